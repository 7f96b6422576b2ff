// VestaSetup run as a process against a fake manager: a script that records its arguments,
// the ini and the working folder's contents, then exits with a chosen code.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "TestProcess.h"

namespace fs = std::filesystem;

namespace {

const char* const kFakeManager = R"sh(rec="$(dirname "$0")/record"
mkdir -p "$rec"
echo "$#" > "$rec/argc"
printf '%s' "$1" > "$rec/arg1"
[ -f "$1" ] && cp "$1" "$rec/ini"
ls -A "$(dirname "$1")" > "$rec/listing"
stat -c '%a %U' "$(dirname "$(dirname "$1")")" > "$rec/private-folder"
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
    // Where an earlier installer kept its working folder, a fixed name others could plant.
    fs::path FixedWorkingFolder() const { return Temp() / "ZEP"; }

    // The ini the manager got lies in <temp>/heronway-setup.XXXXXX/ZEP/, a folder of the run's
    // own that only its owner can enter.
    static void ExpectIniInAPrivateFolder(const fs::path& record, const fs::path& temp) {
        const fs::path ini = ReadFileBytes(record / "arg1");
        EXPECT_EQ(ini.filename(), "ZEP.INI");
        EXPECT_EQ(ini.parent_path().filename(), "ZEP");
        const fs::path privateFolder = ini.parent_path().parent_path();
        EXPECT_EQ(fs::weakly_canonical(privateFolder.parent_path()), fs::weakly_canonical(temp)) << ini;
        EXPECT_EQ(privateFolder.filename().string().rfind("heronway-setup.", 0), 0u) << ini;
        EXPECT_EQ(ReadFileBytes(record / "private-folder"), "700 " + CurrentUserName() + "\n");
    }
    static std::string CurrentUserName() {
        const ProcessResult who = RunProcess("/usr/bin/id", {"-un"}, {{"PATH", "/usr/bin:/bin"}});
        return who.out.substr(0, who.out.find('\n'));
    }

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
    ExpectIniInAPrivateFolder(record, Temp());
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

// A run killed with kill -9 left its working folder (its owner file with no holder): the next
// run removes it; a folder another run has just made (no owner file yet) stays.
TEST_F(InstallerRun, TheNextRunRemovesAKilledRunsFolder) {
    InstallFakeManager(Root());
    Register(Root().string());
    const fs::path killed = Temp() / "heronway-setup.Kil1ed";
    fs::create_directories(killed / "ZEP");
    WriteFileBytes(killed / "ZEP" / "HERONWAY.PPC300_2577.CAB", std::string(4096, 'c'));
    WriteFileBytes(killed / "owner.lock", "");
    const fs::path starting = Temp() / "heronway-setup.Start1";
    fs::create_directories(starting);

    const ProcessResult result = Run();

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(starting));
}

TEST_F(InstallerRun, WithoutInstalledDirTheBareNameIsFoundAlongPath) {
    const fs::path bin = Root() / "bin";
    fs::create_directories(bin);
    InstallFakeManager(bin);
    env_ = Environment(Temp().string());
    env_["PATH"] = bin.string() + ":/usr/bin:/bin";
    const ProcessResult result = Run();
    EXPECT_EQ(result.status, 0) << result.err;
    ExpectIniInAPrivateFolder(bin / "record", Temp());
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

// A planted link in the shared temporary folder must not make the installer write elsewhere.
TEST_F(InstallerRun, LinkInTheWorkingFolderIsNotFollowed) {
    InstallFakeManager(Root());
    Register(Root().string());
    WriteFileBytes(Root() / "victim", "precious");
    fs::create_directories(FixedWorkingFolder());
    fs::create_symlink(Root() / "victim", FixedWorkingFolder() / "ZEP.INI");
    Run();
    EXPECT_EQ(ReadFileBytes(Root() / "victim"), "precious");
}

// Whatever someone left at the fixed place <temp>/ZEP (a link to their folder, their own
// folder, files of an earlier run) is neither read, written nor removed: the run installs
// from its own private folder and leaves the planted thing as it was.
struct PlantedCase {
    const char* name;
    bool link;          // ZEP is a link to a folder elsewhere, else a real folder
    bool otherOwner;    // the folder belongs to another user (needs root to arrange)
    bool staleFiles;    // it holds a stale ini and package
};

void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

class InstallerPlanted : public InstallerRun, public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(InstallerPlanted, InstallsFromItsOwnFolderAndLeavesThePlantedOneAlone) {
    const PlantedCase& param = GetParam();
    if (param.otherOwner && geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    InstallFakeManager(Root());
    Register(Root().string());
    const fs::path elsewhere = Root() / "elsewhere";
    fs::create_directories(elsewhere);
    if (param.link)
        fs::create_directory_symlink(elsewhere, FixedWorkingFolder());
    else
        fs::create_directories(FixedWorkingFolder());
    if (param.staleFiles) {
        WriteFileBytes(FixedWorkingFolder() / "ZEP.INI", "stale");
        WriteFileBytes(FixedWorkingFolder() / "HERONWAY.PPC300_2577.CAB", "stale");
    }
    if (param.otherOwner) {
        ASSERT_EQ(chown(FixedWorkingFolder().c_str(), 65534, 65534), 0);
    }

    const ProcessResult result = Run();

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFileBytes(Root() / "record" / "ini"), ReadFileBytes(ZEP_INI_SOURCE));
    ExpectIniInAPrivateFolder(Root() / "record", Temp());
    ASSERT_TRUE(fs::exists(fs::symlink_status(FixedWorkingFolder())));
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(FixedWorkingFolder())), param.link);
    if (param.staleFiles) {
        EXPECT_EQ(ReadFileBytes(FixedWorkingFolder() / "ZEP.INI"), "stale");
        EXPECT_EQ(ReadFileBytes(FixedWorkingFolder() / "HERONWAY.PPC300_2577.CAB"), "stale");
    } else {
        EXPECT_TRUE(Empty(elsewhere));
    }
    // Only the planted entry is left in the temporary folder: the run's own folder is gone.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Temp()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"ZEP"});
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallerPlanted,
                         ::testing::Values(PlantedCase{"LinkToAnotherFolder", true, false, false},
                                           PlantedCase{"LinkWithFilesBehindIt", true, false, true},
                                           PlantedCase{"AnotherUsersEmptyFolder", false, true, false},
                                           PlantedCase{"AnotherUsersFolderWithFiles", false, true, true},
                                           PlantedCase{"OwnFolderOfAnEarlierRun", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// No folder can be made in the temporary folder: a message naming it, a non-zero status, and
// the manager is not started with an incomplete or empty ini path.
TEST_F(InstallerRun, TemporaryFolderThatCannotHoldAWorkingFolder) {
    InstallFakeManager(Root());
    Register(Root().string());
    const fs::path missing = Root() / "no such temp";
    env_ = Environment(missing.string());
    const ProcessResult result = Run();
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Cannot create a working folder in " + missing.string()), std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(Root() / "record"));
    EXPECT_FALSE(fs::exists(missing));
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
