// The whole install chain: VestaSetup -> CEAppMgr.exe -> the program and tables in a fresh
// device folder, and a reinstall that keeps the user's data.

#include <gtest/gtest.h>

#include <filesystem>

#include "TestProcess.h"

namespace fs = std::filesystem;

namespace {

// Each test starts from an empty scratch root that holds the temp folder, the registry export and
// the device tree, with the manager registered in that export before anything runs.
class InstallChain : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Root() / "tmp");
        // Registering the manager as installing it would: its own folder becomes InstalledDir.
        const ProcessResult registered = RunProcess(APPMGR_PATH, {"--register"}, Environment());
        // Without a registered InstalledDir, the installer would look for the manager along PATH,
        // which holds only system folders here.
        ASSERT_EQ(registered.status, 0) << registered.err;
    }

    fs::path Root() const { return scratch_.Path(); }
    fs::path Device() const { return Root() / "device"; }
    fs::path ProgramFolder() const { return Device() / "Program Files" / "Heronway"; }

    // Only these variables reach the child processes, so TMPDIR, the registry and the device root
    // all point inside the scratch root and no outside setting leaks in.
    std::map<std::string, std::string> Environment() const {
        return {{"PATH", "/usr/bin:/bin"},
                {"HOME", Root().string()},
                {"TMPDIR", (Root() / "tmp").string()},
                {"DESKTOP_REGISTRY", (Root() / "registry.reg").string()},
                {"HANDHELD_ROOT", Device().string()}};
    }

    ProcessResult Install() { return RunProcess(VESTASETUP_PATH, {}, Environment()); }

    ScratchFolder scratch_;
};

TEST_F(InstallChain, InstallsProgramTablesAndShortcutIntoAFreshDevice) {
    const ProcessResult result = Install();
    ASSERT_EQ(result.status, 0) << result.out << result.err;

    const fs::path program = ProgramFolder() / "Vesta.exe";
    EXPECT_EQ(ReadFileBytes(program), ReadFileBytes(VESTA_PATH));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
    // All three seed tables must arrive byte for byte as shipped.
    for (const char* table : {"Measures.dat", "TemperatureTypes.dat", "DoctorTypes.dat"})
        EXPECT_EQ(ReadFileBytes(ProgramFolder() / table), ReadFileBytes(fs::path(SEED_DIR) / table)) << table;
    EXPECT_EQ(ReadFileBytes(Device() / "Windows" / "Start Menu" / "Heronway.lnk"),
              "35#\"\\Program Files\\Heronway\\Vesta.exe\"");
    // Without a processor-type file, the manager picks the 2577 package.
    EXPECT_NE(result.out.find("from Heronway.PPC300_2577.CAB"), std::string::npos) << result.out;
    // The installer's private working folder is gone after the run.
    EXPECT_TRUE(fs::is_empty(Root() / "tmp"));
}

TEST_F(InstallChain, ReinstallKeepsTheUsersTablesAndReplacesTheProgram) {
    ASSERT_EQ(Install().status, 0);
    // The user's table is changed and the program is damaged, so the reinstall shows which file is
    // kept and which is restored.
    WriteFileBytes(ProgramFolder() / "Measures.dat", "the user's own measures");
    WriteFileBytes(ProgramFolder() / "Vesta.exe", "damaged");

    const ProcessResult result = Install();

    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFileBytes(ProgramFolder() / "Measures.dat"), "the user's own measures");
    EXPECT_EQ(ReadFileBytes(ProgramFolder() / "Vesta.exe"), ReadFileBytes(VESTA_PATH));
}

TEST_F(InstallChain, DeviceWithTheOtherProcessorGetsItsPackage) {
    // Writing 4000 into processor-type makes the manager pick the other package, and its output
    // names that package.
    WriteFileBytes(Device() / "processor-type", "4000\n");
    const ProcessResult result = Install();
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("from Heronway.PPC300_4000.CAB"), std::string::npos) << result.out;
    EXPECT_EQ(ReadFileBytes(ProgramFolder() / "Vesta.exe"), ReadFileBytes(VESTA_PATH));
}

// The manager's failure is its own: the installer still ends with 0 and cleans up.
TEST_F(InstallChain, DeviceWithoutAPackageIsReportedByTheManager) {
    // No package matches 10003, so the manager reports this on stderr and installs nothing.
    WriteFileBytes(Device() / "processor-type", "10003\n");
    const ProcessResult result = Install();
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.err.find("no package for processor type 10003"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(ProgramFolder() / "Vesta.exe"));
    EXPECT_TRUE(fs::is_empty(Root() / "tmp"));
}

}  // namespace
