// VestaSetup run as a process against a fake manager: a script that records its arguments,
// the ini and the working folder's contents, then exits with a chosen code.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "TestProcess.h"

namespace fs = std::filesystem;

namespace {

const char* const kFakeManager = R"sh(rec="$(dirname "$0")/record"
mkdir -p "$rec"
echo "$#" > "$rec/argc"
printf '%s' "$1" > "$rec/arg1"
[ -f "$1" ] && cp "$1" "$rec/ini"
ls -A "$(dirname "$1")" > "$rec/listing"
exit "${FAKE_APPMGR_EXIT:-0}"
)sh";

class InstallerRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Temp());
        fs::create_directories(Root() / "home");
    }

    fs::path Root() const { return scratch_.Path(); }
    // A folder name with a space, as under "Program Files".
    fs::path Temp() const { return Root() / "tmp dir"; }
    fs::path Registry() const { return Root() / "registry.reg"; }
    fs::path WorkingFolder() const { return Temp() / "ZEP"; }

    fs::path InstallFakeManager(const fs::path& folder) {
        WriteScript(folder / "CEAppMgr.exe", kFakeManager);
        return folder;
    }
    void Register(const std::string& installedDir) {
        WriteFileBytes(Registry(), "Windows Registry Editor Version 5.00\n\n"
                                   "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows CE Services]\n"
                                   "\"InstalledDir\"=\"" + installedDir + "\"\n");
    }

    std::map<std::string, std::string> Environment(const std::string& tmpdir) const {
        return {{"PATH", "/usr/bin:/bin"},
                {"HOME", (Root() / "home").string()},
                {"XDG_CONFIG_HOME", (Root() / "config").string()},
                {"TMPDIR", tmpdir},
                {"DESKTOP_REGISTRY", Registry().string()},
                {"FAKE_APPMGR_EXIT", exitCode_}};
    }

    ProcessResult Run(const std::string& program = VESTASETUP_PATH) {
        return RunProcess(program, {}, env_.empty() ? Environment(Temp().string()) : env_);
    }

    static bool Empty(const fs::path& folder) { return fs::is_empty(folder); }

    ScratchFolder scratch_;
    std::string exitCode_ = "0";
    std::map<std::string, std::string> env_;
};

struct TempCase {
    const char* name;
    bool trailingSlash;
    const char* managerFolder;  // under the scratch folder
};

void PrintTo(const TempCase& c, std::ostream* os) { *os << c.name; }

class InstallerTempFolder : public InstallerRun, public ::testing::WithParamInterface<TempCase> {};

// The manager gets the ini path as one argument, its folder holds both packages and the ini,
// and afterwards nothing is left in the temporary folder.
TEST_P(InstallerTempFolder, ManagerGetsIniAndNothingIsLeft) {
    const TempCase& param = GetParam();
    const fs::path managerFolder = Root() / param.managerFolder;
    fs::create_directories(managerFolder);
    InstallFakeManager(managerFolder);
    // A program where an unquoted command line would be cut at the first space.
    WriteScript(Root() / "app", "touch \"$(dirname \"$0\")/wrong-program-ran\"\n");
    Register(managerFolder.string());
    env_ = Environment(Temp().string() + (param.trailingSlash ? "/" : ""));

    const ProcessResult result = Run();

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(fs::exists(Root() / "wrong-program-ran"));
    const fs::path record = managerFolder / "record";
    EXPECT_EQ(ReadFileBytes(record / "argc"), "1\n");
    EXPECT_EQ(ReadFileBytes(record / "arg1"), (WorkingFolder() / "ZEP.INI").string());
    EXPECT_EQ(ReadFileBytes(record / "ini"), ReadFileBytes(ZEP_INI_SOURCE));
    EXPECT_EQ(ReadFileBytes(record / "listing"),
              "HERONWAY.PPC300_2577.CAB\nHERONWAY.PPC300_4000.CAB\nZEP.INI\n");
    EXPECT_TRUE(Empty(Temp()));
}

const std::string kLongFolder = [] {
    std::string folder = "manager with a long install path";
    while (folder.size() < 300)
        folder += "/and deeper";
    return folder;
}();

INSTANTIATE_TEST_SUITE_P(Cases, InstallerTempFolder,
                         ::testing::Values(TempCase{"WithoutSlash", false, "app mgr"},
                                           TempCase{"WithSlash", true, "app mgr"},
                                           TempCase{"InstalledDirEndsInSlash", false, "app mgr/"},
                                           TempCase{"CommandLineLongerThan259", false, kLongFolder.c_str()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallerRun, ManagerFailureStillEndsWithZeroAndCleansUp) {
    InstallFakeManager(Root());
    Register(Root().string());
    exitCode_ = "3";
    const ProcessResult result = Run();
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(fs::exists(Root() / "record" / "ini"));
    EXPECT_TRUE(Empty(Temp()));
}

TEST_F(InstallerRun, WithoutInstalledDirTheBareNameIsFoundAlongPath) {
    const fs::path bin = Root() / "bin";
    fs::create_directories(bin);
    InstallFakeManager(bin);
    env_ = Environment(Temp().string());
    env_["PATH"] = bin.string() + ":/usr/bin:/bin";
    const ProcessResult result = Run();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFileBytes(bin / "record" / "arg1"), (WorkingFolder() / "ZEP.INI").string());
}

// The manager cannot be started: the message, the written files deleted, the working folder
// removed, and -1 as the exit code (255 as the process status).
TEST_F(InstallerRun, MissingManager) {
    Register((Root() / "nowhere").string());
    const ProcessResult result = Run();
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.err, "Error: Unable to run CE Application Manager.\n");
    EXPECT_TRUE(Empty(Temp()));
}

TEST_F(InstallerRun, LeftoversOfAnEarlierRunAreReplaced) {
    InstallFakeManager(Root());
    Register(Root().string());
    WriteFileBytes(WorkingFolder() / "ZEP.INI", "stale");
    WriteFileBytes(WorkingFolder() / "HERONWAY.PPC300_2577.CAB", "stale");
    const ProcessResult result = Run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(ReadFileBytes(Root() / "record" / "ini"), ReadFileBytes(ZEP_INI_SOURCE));
    EXPECT_TRUE(Empty(Temp()));
}

// A planted link in the shared temporary folder must not make the installer write elsewhere.
TEST_F(InstallerRun, LinkInTheWorkingFolderIsNotFollowed) {
    InstallFakeManager(Root());
    Register(Root().string());
    WriteFileBytes(Root() / "victim", "precious");
    fs::create_directories(WorkingFolder());
    fs::create_symlink(Root() / "victim", WorkingFolder() / "ZEP.INI");
    Run();
    EXPECT_EQ(ReadFileBytes(Root() / "victim"), "precious");
}

TEST_F(InstallerRun, WorkingFolderThatIsALinkGetsNoFiles) {
    InstallFakeManager(Root());
    Register(Root().string());
    fs::create_directories(Root() / "elsewhere");
    fs::create_directory_symlink(Root() / "elsewhere", WorkingFolder());
    const ProcessResult result = Run();
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(Empty(Root() / "elsewhere"));
    EXPECT_FALSE(fs::exists(Root() / "record" / "ini"));
}

class InstallerDesktopDocument : public InstallerRun {
protected:
    void SetUp() override {
        InstallerRun::SetUp();
        InstallFakeManager(Root());
        Register(Root().string());
        WriteFileBytes(Root() / "config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/My Desktop\"\n");
    }
    fs::path Desktop() const { return Root() / "home" / "My Desktop"; }
};

TEST_F(InstallerDesktopDocument, UnderscoresBecomeSpacesAndAnOldFileIsReplaced) {
    fs::create_directories(Desktop());
    WriteFileBytes(Desktop() / "READ ME FIRST.TXT", "an older copy that is longer than the new one....................");
    const ProcessResult result = Run(VESTASETUP_WITH_DOC_PATH);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFileBytes(Desktop() / "READ ME FIRST.TXT"), ReadFileBytes(DOC_SOURCE));
    EXPECT_TRUE(Empty(Temp()));
}

TEST_F(InstallerDesktopDocument, MissingDesktopFolderIsReportedAndTheRunStillSucceeds) {
    const ProcessResult result = Run(VESTASETUP_WITH_DOC_PATH);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "Error: Cannot find desktop folder.\n");
    EXPECT_TRUE(Empty(Temp()));
}

TEST_F(InstallerDesktopDocument, TheRealBuildCarriesNoDocument) {
    fs::create_directories(Desktop());
    const ProcessResult result = Run();
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(Empty(Desktop()));
}

}  // namespace
