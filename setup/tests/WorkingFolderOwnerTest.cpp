// The installer's leftovers: working folders of runs that were killed are removed at the next
// run; folders still in use, other users' folders, links and other names are kept.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "setup/WorkingFolderOwner.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPrefix[] = "heronway-setup.";

class WorkingFolderOwnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp_ = fs::temp_directory_path() / ("heronway-leftovers-" + std::to_string(getpid()));
        fs::remove_all(temp_);
        fs::create_directories(temp_);
    }
    void TearDown() override { fs::remove_all(temp_); }

    // A working folder as a run leaves it: ZEP/ with a package, and its owner file unless not.
    fs::path Folder(const std::string& suffix, bool withOwnerFile = true) {
        const fs::path folder = temp_ / (kPrefix + suffix);
        fs::create_directories(folder / "ZEP");
        std::ofstream(folder / "ZEP" / "ZEP.INI") << "[CEAppManager]\n";
        if (withOwnerFile)
            std::ofstream(folder / kOwnerFileName) << "";
        return folder;
    }
    static void Age(const fs::path& folder, std::chrono::minutes by) {
        fs::last_write_time(folder, fs::last_write_time(folder) - by);
    }
    fs::path temp_;
};

TEST_F(WorkingFolderOwnerTest, OnlyThisUsersFoldersWithNoLiveOwnerGo) {
    const fs::path killed = Folder("killed1");
    const fs::path inUse = Folder("inuse01", false);
    const WorkingFolderOwner running(inUse.string());
    ASSERT_TRUE(running.Held());
    const fs::path oldWithoutOwner = Folder("old0001", false);
    Age(oldWithoutOwner, kOwnerlessGrace + std::chrono::minutes(1));
    const fs::path newWithoutOwner = Folder("new0001", false);
    const fs::path otherName = temp_ / "heronway-other.abc123";
    fs::create_directories(otherName);
    std::ofstream(otherName / kOwnerFileName) << "";
    // A link with the prefix is not followed, nor is a link inside a removed folder.
    const fs::path outside = temp_ / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / kOwnerFileName) << "";
    std::ofstream(outside / "keep") << "x";
    fs::create_directory_symlink(outside, temp_ / (std::string(kPrefix) + "link001"));
    fs::create_directory_symlink(outside, killed / "ZEP" / "link");
    fs::path othersFolder;
    if (geteuid() == 0) {  // only the superuser can make a folder that is another user's
        othersFolder = Folder("others1");
        ASSERT_EQ(::chown(othersFolder.c_str(), 65534, 65534), 0);
    }

    EXPECT_EQ(RemoveStaleWorkingFolders(temp_.string(), kPrefix), 2);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(oldWithoutOwner));
    EXPECT_TRUE(fs::exists(inUse / "ZEP" / "ZEP.INI"));
    EXPECT_TRUE(fs::exists(newWithoutOwner));
    EXPECT_TRUE(fs::exists(otherName));
    EXPECT_TRUE(fs::is_symlink(temp_ / (std::string(kPrefix) + "link001")));
    EXPECT_TRUE(fs::exists(outside / "keep"));
    if (!othersFolder.empty())
        EXPECT_TRUE(fs::exists(othersFolder / "ZEP" / "ZEP.INI"));
}

// The owner's lock lives as long as a process holds it, and goes with a kill -9: the folder
// is kept while its run lives and removed at the next run after it was killed.
TEST_F(WorkingFolderOwnerTest, AKilledRunsFolderGoesAtTheNextRun) {
    const fs::path folder = temp_ / (std::string(kPrefix) + "child01");
    fs::create_directories(folder);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const WorkingFolderOwner owner(folder.string());
        const char held = owner.Held() ? 'y' : 'n';
        (void)!write(ready[1], &held, 1);
        for (;;)
            pause();
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    EXPECT_EQ(RemoveStaleWorkingFolders(temp_.string(), kPrefix), 0);
    EXPECT_TRUE(fs::exists(folder / kOwnerFileName));

    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(RemoveStaleWorkingFolders(temp_.string(), kPrefix), 1);
    EXPECT_FALSE(fs::exists(folder));
}

// A run that ends as it should leaves no owner file behind for its folder's removal.
TEST_F(WorkingFolderOwnerTest, ReleaseDeletesTheOwnerFile) {
    const fs::path folder = Folder("done001", false);
    WorkingFolderOwner owner(folder.string());
    ASSERT_TRUE(owner.Held());
    owner.Release();
    EXPECT_FALSE(fs::exists(folder / kOwnerFileName));
    EXPECT_FALSE(owner.Held());
}

}  // namespace
