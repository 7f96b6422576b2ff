/*
 * Tests the device-file layer against a temporary folder given as HANDHELD_ROOT. It covers how
 * device paths map to host paths under that folder, where the root defaults, file permissions,
 * replacement in one step, injected faults, gathered writes, failures on missing files, and which
 * roots are refused. The fixture makes the root before each test. Afterwards it clears armed
 * faults and the module-name setting and deletes the folder, so no test leaks state into the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/core/DeviceFiles.h"
#include "platform/core/FaultInjection.h"

using namespace handheld;
namespace fs = std::filesystem;

class DeviceFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test runs that happen at the same time from sharing a
        // root.
        root_ = fs::temp_directory_path() / ("devicefiles-" + std::to_string(::getpid()));
        fs::create_directories(root_);
        setenv("HANDHELD_ROOT", root_.c_str(), 1);
    }
    void TearDown() override {
        faults::Reset();
        SetModuleFileNameForTesting({});
        unsetenv("HANDHELD_ROOT");
        fs::remove_all(root_);
    }
    fs::path root_;
};

TEST_F(DeviceFilesTest, DevicePathsLieUnderTheRoot) {
    EXPECT_EQ(ToHostPath(u"\\tmp.dat"), root_ / "tmp.dat");
    EXPECT_EQ(ToHostPath(u"\\Program Files\\Heronway\\Vesta.exe"),
              root_ / "Program Files" / "Heronway" / "Vesta.exe");
    // No way out of the root, whatever the path says.
    EXPECT_EQ(ToHostPath(u"\\..\\..\\etc\\passwd"), root_ / "etc" / "passwd");
    // The bare separator maps to the root itself, not to a child of it.
    EXPECT_EQ(ToHostPath(u"\\"), root_);
}

TEST_F(DeviceFilesTest, RootDefaultsToTheXdgDataHome) {
    // HANDHELD_ROOT is cleared so that the fallback is what gets tested; the expected path adds
    // fixed subfolders under XDG_DATA_HOME.
    unsetenv("HANDHELD_ROOT");
    setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
    EXPECT_EQ(DeviceRoot(), fs::path("/tmp/xdg-data/heronway/device"));
    unsetenv("XDG_DATA_HOME");
}

TEST_F(DeviceFilesTest, ProgramStartedOutsideTheRootRunsAsTheInstalledProgram) {
    const std::u16string path = GetModuleFileName();
    // rfind at position 0 is a prefix test: the module name must start with the installed
    // program's folder, even though the test binary runs from elsewhere.
    EXPECT_EQ(path.rfind(u"\\Program Files\\Heronway\\", 0), 0u);
}

TEST_F(DeviceFilesTest, CreatedFilesAreForTheOwnerOnly) {
    DeviceFile file;
    ASSERT_TRUE(file.CreateForWriting(u"\\private.dat"));
    ASSERT_TRUE(file.Write("x", 1));
    ASSERT_TRUE(file.Close());
    struct stat info {};
    ASSERT_EQ(::stat((root_ / "private.dat").c_str(), &info), 0);
    // Only the permission bits are compared: 0600 is read and write for the owner and nothing for
    // group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DeviceFilesTest, ReplaceSwapsContentsInOneStep) {
    for (auto [name, text] : {std::pair{u"\\a.dat", "new"}, std::pair{u"\\b.dat", "old"}}) {
        DeviceFile file;
        ASSERT_TRUE(file.CreateForWriting(name));
        ASSERT_TRUE(file.Write(text, 3));
    }
    // After the replace, the source is gone and the target holds the source's three bytes. The
    // zero-filled buffer gives EXPECT_STREQ its terminator.
    ASSERT_TRUE(ReplaceFile(u"\\a.dat", u"\\b.dat"));
    EXPECT_FALSE(fs::exists(root_ / "a.dat"));
    DeviceFile file;
    ASSERT_TRUE(file.OpenForReading(u"\\b.dat"));
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "new");
}

TEST_F(DeviceFilesTest, InjectedFaultsHitExactlyTheNthCall) {
    DeviceFile file;
    ASSERT_TRUE(file.CreateForWriting(u"\\f.dat"));
    // FailNth arms one failure for the n-th following call of that operation only: with n = 2, the
    // first write passes, the second fails and the third passes again.
    faults::FailNth(faults::Operation::Write, 2);
    EXPECT_TRUE(file.Write("a", 1));
    EXPECT_FALSE(file.Write("b", 1));
    EXPECT_TRUE(file.Write("c", 1));
    faults::FailNth(faults::Operation::Sync, 1);
    EXPECT_FALSE(file.Sync());
    EXPECT_TRUE(file.Sync());
    faults::FailNth(faults::Operation::Rename, 1);
    // A failed rename must leave the source file where it was.
    EXPECT_FALSE(ReplaceFile(u"\\f.dat", u"\\g.dat"));
    EXPECT_TRUE(fs::exists(root_ / "f.dat"));
}

// More pieces than one system call takes, empty ones among them, land in order; the whole
// gathered write is one fault point.
TEST_F(DeviceFilesTest, AGatheredWriteLandsEveryPieceInOrder) {
    std::vector<std::string> texts;
    // Every seventh piece (i = 0, 7, 14, ...) is empty, so empty pieces are scattered among the
    // 2500.
    for (int i = 0; i < 2500; ++i)
        texts.push_back(i % 7 == 0 ? std::string() : std::to_string(i) + ",");
    texts.push_back(std::string(300000, 'z'));  // more than a pipe or a page takes at once
    std::vector<DeviceFile::Piece> pieces;
    std::string expected;
    for (const std::string& text : texts) {
        // The pieces point into texts, which is not resized after this loop; growing it would
        // leave these pointers dangling.
        pieces.push_back({text.data(), text.size()});
        expected += text;
    }
    DeviceFile file;
    ASSERT_TRUE(file.CreateForWriting(u"\\g.dat"));
    ASSERT_TRUE(file.WriteGathered(pieces.data(), pieces.size()));
    faults::FailNth(faults::Operation::Write, 1);
    // With the fault armed, the gathered write fails as a whole on its first write call.
    EXPECT_FALSE(file.WriteGathered(pieces.data(), 1));
    ASSERT_TRUE(file.Close());
    std::ifstream in(root_ / "g.dat", std::ios::binary);
    // Comparing with == inside EXPECT_TRUE keeps a failure message from printing both strings of
    // some 300 KB.
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == expected);
}

TEST_F(DeviceFilesTest, MissingFilesReportFailure) {
    DeviceFile file;
    EXPECT_FALSE(file.OpenForReading(u"\\missing.dat"));
    EXPECT_FALSE(DeleteFile(u"\\missing.dat"));
    EXPECT_FALSE(file.CreateForWriting(u"\\no such folder\\x.dat"));
}

// A device root every program refuses, with the line it says, and roots that are fine (one not
// made yet among them: the install makes it).
TEST_F(DeviceFilesTest, TheFileSystemsRootAndNonFoldersAreNoDevice) {
    std::ofstream(root_ / "a file") << "x";
    fs::create_directory(root_ / "a folder");
    fs::create_directory_symlink("/", root_ / "link to the root");
    struct Case {
        fs::path root;
        const char* says;  // nullptr: accepted
    };
    // The three spellings of "/" and a link to it all count as the file system's root. A path
    // below a regular file is "not a folder" just as the file itself is.
    const Case cases[] = {
        {"/", "is the file system's root"},    {"/.", "is the file system's root"},
        {"//", "is the file system's root"},   {root_ / "link to the root", "is the file system's root"},
        {root_ / "a file", "is not a folder"}, {root_ / "a file" / "below", "is not a folder"},
        {root_ / "a folder", nullptr},         {root_ / "not made yet", nullptr},
    };
    for (const Case& c : cases) {
        // The loop changes HANDHELD_ROOT before each call, so each problem text belongs to that
        // case's root.
        setenv("HANDHELD_ROOT", c.root.c_str(), 1);
        const std::string problem = DeviceRootProblem();
        if (!c.says) {
            EXPECT_EQ(problem, "") << c.root;
            continue;
        }
        // A refusal must contain the expected phrase, name the root it refused, and fit on one
        // line.
        EXPECT_NE(problem.find(c.says), std::string::npos) << c.root << ": " << problem;
        EXPECT_NE(problem.find(c.root.string()), std::string::npos) << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    }
}
