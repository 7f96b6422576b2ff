#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/appmgr/CabPackage.h"
#include "platform/appmgr/DeviceInstaller.h"
#include "platform/appmgr/SetupInfo.h"
#include "platform/core/FaultInjection.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class DeviceInstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("heronway-device-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        auto parsed = appmgr::ParseSetupInfo(
            "[Package]\nAppName = Heronway\nProcessorType = 2577\nInstallDir = %CE1%\\Heronway\n"
            "[Files]\nVesta.exe = %InstallDir%, replace\nMeasures.dat = %InstallDir%, keep\n"
            "[Shortcuts]\nHeronway.lnk = %CE17%, %InstallDir%\\Vesta.exe\n");
        ASSERT_TRUE(parsed.info) << parsed.error;
        info_ = *parsed.info;
        package_.files = {{"VESTA.EXE", "program v2"}, {"Measures.dat", "seed measures"}};
    }
    void TearDown() override { fs::remove_all(root_); }

    bool Install(std::string& error) {
        appmgr::DeviceInstaller installer(root_, [this](const std::string& line) { report_ += line + "\n"; });
        return installer.Install(info_, package_, error);
    }
    fs::path Program() const { return root_ / "Program Files" / "Heronway"; }

    fs::path root_;
    appmgr::SetupInfo info_;
    appmgr::CabPackage package_;
    std::string report_;
};

TEST_F(DeviceInstallerTest, FreshDeviceGetsProgramTableAndShortcut) {
    std::string error;
    ASSERT_TRUE(Install(error)) << error;
    EXPECT_EQ(Read(Program() / "Vesta.exe"), "program v2");
    EXPECT_EQ(Read(Program() / "Measures.dat"), "seed measures");
    EXPECT_EQ(Read(root_ / "Windows" / "Start Menu" / "Heronway.lnk"), "35#\"\\Program Files\\Heronway\\Vesta.exe\"");
    EXPECT_EQ(fs::status(Program() / "Vesta.exe").permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(fs::status(Program() / "Measures.dat").permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(report_,
              "installed \\Program Files\\Heronway\\Vesta.exe\n"
              "installed \\Program Files\\Heronway\\Measures.dat\n"
              "shortcut \\Windows\\Start Menu\\Heronway.lnk -> \\Program Files\\Heronway\\Vesta.exe\n");
}

// Names on the device ignore case: the user's "measures.dat" in "program files\heronway" is the
// table and stays; the old "vesta.exe" is the program and is replaced where it is.
TEST_F(DeviceInstallerTest, ExistingFilesUnderAnotherCaseAreTheSameFiles) {
    const fs::path folder = root_ / "program files" / "HERONWAY";
    Write(folder / "measures.dat", "the user's measures");
    Write(folder / "vesta.exe", "program v1");
    std::string error;
    ASSERT_TRUE(Install(error)) << error;
    EXPECT_EQ(Read(folder / "measures.dat"), "the user's measures");
    EXPECT_EQ(Read(folder / "vesta.exe"), "program v2");
    EXPECT_FALSE(fs::exists(root_ / "Program Files"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST_F(DeviceInstallerTest, MissingPackagedFileFailsWithItsName) {
    package_.files.pop_back();
    std::string error;
    EXPECT_FALSE(Install(error));
    EXPECT_NE(error.find("Measures.dat"), std::string::npos) << error;
}

// An install that fails part way changes no file on the device: the old program stays whole
// and no staged file is left beside it.
TEST_F(DeviceInstallerTest, FailureHalfwayLeavesTheOldProgramWhole) {
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* message;
    } cases[] = {
        // Vesta.exe comes first in the package; the table after it is missing.
        {"LaterFileMissingFromThePackage", [this] { package_.files.pop_back(); }, "Measures.dat"},
        // Everything is staged, then the shortcut's folder cannot be made.
        {"ShortcutFolderBlocked", [this] { Write(root_ / "Windows" / "Start Menu", "a file"); },
         "Start Menu"},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Write(Program() / "Vesta.exe", "program v1");
        c.arrange();
        std::string error;
        EXPECT_FALSE(Install(error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(Read(Program() / "Vesta.exe"), "program v1") << c.name;
        EXPECT_FALSE(fs::exists(Program() / "Measures.dat")) << c.name;
        for (const auto& entry : fs::recursive_directory_iterator(root_))
            EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << c.name << ": " << entry.path();
        EXPECT_EQ(report_, "") << c.name;
    }
}

// The files are renamed into place one by one; when a rename fails part way, the files
// already put in place go back to what they were, and nothing is left under a second name.
TEST_F(DeviceInstallerTest, ARenameFailingPartWayPutsTheFormerFilesBack) {
    // The package's order: Vesta.exe, Measures.dat, then the shortcut.
    for (const int failing : {1, 2, 3}) {
        SCOPED_TRACE(failing);
        TearDown();
        SetUp();
        Write(Program() / "Vesta.exe", "program v1");
        Write(root_ / "Windows" / "Start Menu" / "Heronway.lnk", "the former shortcut");
        handheld::faults::FailNth(handheld::faults::Operation::Rename, failing);
        std::string error;
        EXPECT_FALSE(Install(error));
        handheld::faults::Reset();
        EXPECT_NE(error.find("in place"), std::string::npos) << error;
        EXPECT_EQ(Read(Program() / "Vesta.exe"), "program v1");
        EXPECT_FALSE(fs::exists(Program() / "Measures.dat")) << "a file the device did not have is taken out again";
        EXPECT_EQ(Read(root_ / "Windows" / "Start Menu" / "Heronway.lnk"), "the former shortcut");
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
            EXPECT_EQ(entry.path().string().find(".previous"), std::string::npos) << entry.path();
        }
        EXPECT_EQ(report_, "");
    }
    // The next install goes through and keeps nothing beside the files.
    std::string error;
    ASSERT_TRUE(Install(error)) << error;
    EXPECT_EQ(Read(Program() / "Vesta.exe"), "program v2");
    EXPECT_EQ(std::distance(fs::directory_iterator(Program()), fs::directory_iterator()), 2);
}

TEST_F(DeviceInstallerTest, ProcessorTypeOfTheDevice) {
    EXPECT_EQ(appmgr::DeviceProcessorType(root_), 2577);
    Write(root_ / "processor-type", "4000\n");
    EXPECT_EQ(appmgr::DeviceProcessorType(root_), 4000);
    Write(root_ / "processor-type", "MIPS");
    EXPECT_EQ(appmgr::DeviceProcessorType(root_), -1);
}

}  // namespace
