/*
 * Tests where the desktop and temporary folders are found, under a HOME pointed at a per-process
 * scratch directory so the real user's folders are never read. The fixture also clears
 * XDG_CONFIG_HOME, and user-dirs.dirs is then read from HOME/.config.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/desktop/DesktopFolders.h"

namespace fs = std::filesystem;
using desktop::FolderLookup;

namespace {

class DesktopFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test runs from sharing one directory.
        home_ = fs::temp_directory_path() / ("heronway-home-" + std::to_string(getpid()));
        fs::create_directories(home_ / ".config");
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override { fs::remove_all(home_); }
    fs::path home_;
};

// While Schreibtisch does not exist, the lookup reports NoLocation. Once it does, $HOME in the
// file's line is replaced by the fixture's home to give the path.
TEST_F(DesktopFolderTest, UserDirsNameTheDesktop) {
    std::ofstream(home_ / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                          "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                                          "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    EXPECT_EQ(desktop::GetDesktopFolder().result, FolderLookup::NoLocation);
    fs::create_directories(home_ / "Schreibtisch");
    const auto folder = desktop::GetDesktopFolder();
    EXPECT_EQ(folder.result, FolderLookup::Found);
    EXPECT_EQ(folder.path, (home_ / "Schreibtisch").string());
}

TEST_F(DesktopFolderTest, WithoutUserDirsTheDesktopIsHomeDesktop) {
    fs::create_directories(home_ / "Desktop");
    EXPECT_EQ(desktop::GetDesktopFolder().path, (home_ / "Desktop").string());
}

// Without HOME the result is Failed, which is distinct from NoLocation.
TEST_F(DesktopFolderTest, NoHomeNoDesktop) {
    unsetenv("HOME");
    EXPECT_EQ(desktop::GetDesktopFolder().result, FolderLookup::Failed);
}

// An empty TMPDIR is treated like an unset one. A set TMPDIR is returned exactly as given,
// trailing slash kept.
TEST(TempPath, TmpdirOrTmp) {
    setenv("TMPDIR", "/var/tmp/mine/", 1);
    EXPECT_EQ(desktop::GetTempPath(), "/var/tmp/mine/");
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(desktop::GetTempPath(), "/tmp");
    unsetenv("TMPDIR");
    EXPECT_EQ(desktop::GetTempPath(), "/tmp");
}

}  // namespace
