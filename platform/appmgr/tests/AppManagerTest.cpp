// The manager's whole run on the packages the build made.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/appmgr/AppManager.h"
#include "platform/core/DeviceLock.h"
#include "platform/desktop/Registry.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a scratch folder holding a working copy of the built packages and the ini, plus a
// separate device folder that HANDHELD_ROOT points at.
class AppManagerRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time from sharing
        // one scratch folder.
        scratch_ = fs::temp_directory_path() / ("heronway-appmgr-" + std::to_string(getpid()));
        fs::remove_all(scratch_);
        fs::create_directories(Working());
        setenv("HANDHELD_ROOT", Device().c_str(), 1);
        // As the installer writes them: names in upper case, the ini in mixed case.
        for (const char* processor : {"2577", "4000"}) {
            // For example, the file for processor 2577 is copied under its name fully upper-cased,
            // so the manager must find packages whatever the case of the ini's spelling.
            const std::string name = std::string("Heronway.PPC300_") + processor + ".CAB";
            std::string upper = name;
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            fs::copy_file(fs::path(PACKAGE_DIR) / name, Working() / upper);
        }
        fs::copy_file(ZEP_INI_SOURCE, Working() / "ZEP.INI");
    }
    // TearDown also unsets HANDHELD_ROOT, so a later test does not install into a removed folder.
    void TearDown() override {
        fs::remove_all(scratch_);
        unsetenv("HANDHELD_ROOT");
    }

    fs::path Working() const { return scratch_ / "ZEP"; }
    fs::path Device() const { return scratch_ / "device"; }
    // Both streams are emptied first, so each check reads only this run's output.
    int Run(std::vector<std::string> arguments) {
        out_.str("");
        err_.str("");
        return appmgr::RunAppManager(arguments, out_, err_);
    }

    fs::path scratch_;
    std::ostringstream out_;
    std::ostringstream err_;
};

// A fresh device reports processor type 2577, so the 2577 package is the one expected here.
TEST_F(AppManagerRun, InstallsThePackageForTheDevicesProcessor) {
    EXPECT_EQ(Run({(Working() / "ZEP.INI").string()}), 0) << err_.str();
    EXPECT_NE(out_.str().find("installing Heronway from Heronway.PPC300_2577.CAB"), std::string::npos) << out_.str();
    EXPECT_TRUE(fs::exists(Device() / "Program Files" / "Heronway" / "Vesta.exe"));
    EXPECT_TRUE(fs::exists(Device() / "Program Files" / "Heronway" / "Measures.dat"));
}

TEST_F(AppManagerRun, FailuresAreReportedWithANonZeroStatus) {
    const fs::path ini = Working() / "ZEP.INI";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {"NoArguments", [] {}, {}, "usage"},
        {"IniMissing", [&] { fs::remove(ini); }, {ini.string()}, "cannot read the ini file"},
        {"NoComponent", [&] { std::ofstream(ini) << "[CEAppManager]\r\nVersion = 1.0\r\n"; }, {ini.string()},
         "names no component"},
        {"PackageMissing", [&] { fs::remove(Working() / "HERONWAY.PPC300_4000.CAB"); }, {ini.string()},
         "package Heronway.PPC300_4000.CAB is missing"},
        {"PackageDamaged", [&] { std::ofstream(Working() / "HERONWAY.PPC300_2577.CAB") << "MSCF but not really"; },
         {ini.string()}, "not a readable cabinet"},
        {"UnknownProcessor", [&] { fs::create_directories(Device()); std::ofstream(Device() / "processor-type") << "10003"; },
         {ini.string()}, "no package for processor type 10003 (packages for 2577 4000)"},
        // An ini that is not a file, or far larger than any, is not read at all.
        {"IniIsADevice", [] {}, {"/dev/zero"}, "\"/dev/zero\" is not a regular file"},
        {"IniIsAFolder", [] {}, {Working().string()}, "is not a regular file"},
        {"IniTooLarge", [&] { std::ofstream(ini, std::ios::app) << std::string((1 << 20) + 1, ';'); }, {ini.string()},
         "is larger than 1048576 bytes"},
        // Packages are read from beside the ini only, also when a named one exists elsewhere.
        {"PackageUpTheTree",
         [&] {
             // A real cabinet is placed one folder up, so the refusal comes from the name's form
             // and not from a missing file.
             fs::copy_file(Working() / "HERONWAY.PPC300_2577.CAB", scratch_ / "Outside.CAB");
             std::ofstream(ini) << "[CEAppManager]\r\nComponent = ZEP\r\n\r\n[ZEP]\r\nCabFiles = ../Outside.CAB\r\n";
         },
         {ini.string()}, "package ../Outside.CAB in CabFiles is not a file name"},
        {"PackageByAbsolutePath",
         [&] {
             // The absolute path names an existing package beside the ini and is still refused.
             std::ofstream(ini) << "[CEAppManager]\r\nComponent = ZEP\r\n\r\n[ZEP]\r\nCabFiles = "
                                << (Working() / "HERONWAY.PPC300_2577.CAB").string() << "\r\n";
         },
         {ini.string()}, "in CabFiles is not a file name"},
    };
    // TearDown and SetUp rebuild the fixture for each case. Each arrange step therefore starts
    // from unchanged packages, the original ini and an empty device.
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        c.arrange();
        EXPECT_NE(Run(c.arguments), 0) << c.name;
        EXPECT_NE(err_.str().find(c.message), std::string::npos) << c.name << ": " << err_.str();
        // Every failing case, whatever its cause, must leave the program file uninstalled.
        EXPECT_FALSE(fs::exists(Device() / "Program Files" / "Heronway" / "Vesta.exe")) << c.name;
    }
}

// A package may bring tables the device lacks: while another program holds the device's
// tables lock (a Vesta or vesta-tables saving), the manager waits its bounded time, then
// fails and changes nothing rather than rename a table over the other writer's.
TEST_F(AppManagerRun, WaitsForTheTablesLockAndFailsWithoutIt) {
    fs::create_directories(Device());
    // The pipe makes the parent wait until the child really holds the lock before the manager
    // runs.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // The child locks the same lock file name the manager uses in the device folder. pause
        // keeps the lock held until the child is killed.
        const int fd = open((Device() / handheld::kTablesLockName).c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || flock(fd, LOCK_EX) != 0)
            _exit(1);
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    const auto standardWait = handheld::DeviceLock::DefaultWait();
    // The standard wait is saved and shortened to 200 ms so the failing run ends quickly. It is
    // restored at the end of the test.
    handheld::DeviceLock::SetDefaultWaitForTesting(std::chrono::milliseconds(200));
    const int status = Run({(Working() / "ZEP.INI").string()});
    // Killing the child closes its descriptor and releases the flock, which lets the second
    // install succeed.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);

    EXPECT_NE(status, 0);
    EXPECT_NE(err_.str().find("another program is writing the device's tables"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(Device() / "Program Files" / "Heronway" / "Vesta.exe"));

    // Once the other writer is done, the same install goes through.
    EXPECT_EQ(Run({(Working() / "ZEP.INI").string()}), 0) << err_.str();
    EXPECT_TRUE(fs::exists(Device() / "Program Files" / "Heronway" / "Measures.dat"));
    handheld::DeviceLock::SetDefaultWaitForTesting(standardWait);
}

// The device folders the manager makes hold health data: the owner's only, also under the
// usual umask 022.
TEST_F(AppManagerRun, DeviceFoldersAreTheOwnersOnly) {
    // Under umask 022, folders made with default modes would come out 0755, so owner-only folders
    // show that the manager sets their modes itself.
    const mode_t previous = umask(022);
    const int status = Run({(Working() / "ZEP.INI").string()});
    umask(previous);
    ASSERT_EQ(status, 0) << err_.str();
    // The checked folders include those the manager creates on the way to the program and shortcut
    // folders.
    for (const fs::path& folder : {Device(), Device() / "Program Files", Device() / "Program Files" / "Heronway",
                                   Device() / "Windows", Device() / "Windows" / "Start Menu"})
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
}

TEST_F(AppManagerRun, RegisterRecordsItsOwnFolder) {
    const fs::path registry = scratch_ / "config" / "desktop-registry.reg";
    // The registry file is redirected into the scratch folder, which TearDown removes.
    setenv("DESKTOP_REGISTRY", registry.c_str(), 1);
    EXPECT_EQ(Run({"--register"}), 0) << err_.str();
    auto key = desktop::RegistryKey::OpenLocalMachine("Software\\Microsoft\\Windows CE Services", desktop::KeyAccess::Read);
    ASSERT_TRUE(key);
    // RunAppManager runs inside the test process, so its own folder is that of the test binary
    // read from /proc/self/exe.
    EXPECT_EQ(key->QueryValue("InstalledDir")->data, fs::read_symlink("/proc/self/exe").parent_path().string());
    unsetenv("DESKTOP_REGISTRY");
}

}  // namespace
