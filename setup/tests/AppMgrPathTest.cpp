/*
 * Tests the pieces that find and start the device application manager. FindAppMgrPath reads the
 * registry export named by DESKTOP_REGISTRY and falls back to the bare program name.
 * AppMgrCommandLine quotes the manager and ini paths so the platform's splitter gives them back
 * unchanged. WorkingFolderFor builds the ZEP folder path. Each registry case writes its own export
 * into a per-process folder before the lookup, and the fixture removes it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/desktop/CommandLine.h"
#include "setup/AppMgrPath.h"
#include "setup/Installer.h"

namespace fs = std::filesystem;

namespace {

// Hex2("A") gives "41,00,00,00": the character and then the terminating zero each become a low
// byte followed by a zero high byte, each byte as two lowercase hex digits, with commas between
// bytes and none before the first.
std::string Hex2(const std::string& text) {
    // An expandable string as the registry exports it: UTF-16LE with its terminator.
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (char c : text + '\0') {
        for (unsigned char byte : {static_cast<unsigned char>(c), static_cast<unsigned char>(0)}) {
            if (!out.empty())
                out += ',';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}

struct RegistryCase {
    const char* name;
    std::string fileText;  // empty: no registry file at all
    std::string expected;
    // When set, the export is made read-only after writing, so the lookup must work without write
    // access.
    bool readOnly = false;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const RegistryCase& c, std::ostream* os) { *os << c.name; }

const std::string kKey = "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows CE Services]\n";
const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";

std::vector<RegistryCase> RegistryCases() {
    // 1038 characters is the longest InstalledDir these cases accept; TooLong adds one more
    // character and expects the bare name.
    const std::string longest(1038, 'd');
    // Every case without a usable text value expects the bare CEAppMgr.exe, which the installer
    // then looks for along PATH.
    return {
        {"NoRegistryFile", "", "CEAppMgr.exe"},
        {"KeyMissing", kHeader + "[HKEY_LOCAL_MACHINE\\Software\\Other]\n\"InstalledDir\"=\"/opt/ce\"\n",
         "CEAppMgr.exe"},
        {"ValueMissing", kHeader + kKey + "\"Other\"=\"/opt/ce\"\n", "CEAppMgr.exe"},
        {"Folder", kHeader + kKey + "\"InstalledDir\"=\"/opt/ce\"\n", "/opt/ce/CEAppMgr.exe"},
        {"FolderEndingInSlash", kHeader + kKey + "\"InstalledDir\"=\"/opt/ce/\"\n", "/opt/ce/CEAppMgr.exe"},
        {"NamesIgnoreCase", kHeader + "[hkey_local_machine\\SOFTWARE\\microsoft\\windows ce services]\n"
                                      "\"installeddir\"=\"/opt/ce\"\n",
         "/opt/ce/CEAppMgr.exe"},
        {"EscapedText", kHeader + kKey + "\"InstalledDir\"=\"/opt/a \\\"b\\\" \\\\c\"\n",
         "/opt/a \"b\" \\c/CEAppMgr.exe"},
        {"ExpandableStringTakenAsStored", kHeader + kKey + "\"InstalledDir\"=hex(2):" + Hex2("%CESERVICES%/bin") + "\n",
         "%CESERVICES%/bin/CEAppMgr.exe"},
        {"NotText", kHeader + kKey + "\"InstalledDir\"=dword:00000001\n", "CEAppMgr.exe"},
        {"LongestThatFits", kHeader + kKey + "\"InstalledDir\"=\"" + longest + "\"\n", longest + "/CEAppMgr.exe"},
        {"TooLong", kHeader + kKey + "\"InstalledDir\"=\"" + longest + "d\"\n", "CEAppMgr.exe"},
        // A user who may not change this part of the registry still finds the manager.
        {"ReadOnlyRegistry", kHeader + kKey + "\"InstalledDir\"=\"/opt/ce\"\n", "/opt/ce/CEAppMgr.exe", true},
    };
}

class FindAppMgrPathTest : public ::testing::TestWithParam<RegistryCase> {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("heronway-registry-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        // Only the variable is set here; the test body writes the file, and NoRegistryFile leaves
        // it absent.
        setenv("DESKTOP_REGISTRY", (folder_ / "registry.reg").c_str(), 1);
    }
    void TearDown() override {
        // Write permission is restored first so a read-only export can be removed; errorCode_
        // absorbs the failure when no file was written.
        fs::permissions(folder_ / "registry.reg", fs::perms::owner_all, errorCode_);
        fs::remove_all(folder_, errorCode_);
        unsetenv("DESKTOP_REGISTRY");
    }
    fs::path folder_;
    std::error_code errorCode_;
};

TEST_P(FindAppMgrPathTest, PathFromInstalledDir) {
    const RegistryCase& param = GetParam();
    if (!param.fileText.empty()) {
        std::ofstream(folder_ / "registry.reg") << param.fileText;
        if (param.readOnly)
            fs::permissions(folder_ / "registry.reg", fs::perms::owner_read | fs::perms::group_read);
    }
    EXPECT_EQ(FindAppMgrPath(), param.expected);
}

INSTANTIATE_TEST_SUITE_P(Registry, FindAppMgrPathTest, ::testing::ValuesIn(RegistryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An export path that exists but cannot be read falls back the same way as a missing one.
TEST(FindAppMgrPath, UnreadableRegistryGivesTheBareName) {
    const fs::path folder = fs::temp_directory_path() / ("heronway-registry-dir-" + std::to_string(getpid()));
    fs::create_directories(folder);
    setenv("DESKTOP_REGISTRY", folder.c_str(), 1);  // a folder cannot be read as a file
    EXPECT_EQ(FindAppMgrPath(), "CEAppMgr.exe");
    unsetenv("DESKTOP_REGISTRY");
    fs::remove_all(folder);
}

// However long and whatever they hold, the two paths come back whole when the platform splits
// the command line.
TEST(AppMgrCommandLine, PathsSurviveTheSplit) {
    // Runs of 300 characters and a space check that neither length nor blanks cut or split a path.
    const std::string longFolder = "/opt/" + std::string(300, 'x') + "/with space";
    // The empty ini must come back as an empty argument, and a backslash before a quote must
    // survive the quoting.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/opt/ce services/CEAppMgr.exe", "/tmp/my temp/ZEP/ZEP.INI"},
        {longFolder + "/CEAppMgr.exe", "/tmp/" + std::string(300, 't') + "/ZEP/ZEP.INI"},
        {"CEAppMgr.exe", ""},
        {"/opt/ce/CEAppMgr.exe", "/tmp/odd\\\"name\\/ZEP/ZEP.INI"},
    };
    for (const auto& [manager, ini] : cases) {
        const std::string line = AppMgrCommandLine(manager, ini);
        EXPECT_EQ(desktop::SplitCommandLine(line), (std::vector<std::string>{manager, ini})) << line;
    }
    // Plain paths are each wrapped in double quotes and joined by one space.
    EXPECT_EQ(AppMgrCommandLine("/opt/ce/CEAppMgr.exe", "/tmp/ZEP/ZEP.INI"), "\"/opt/ce/CEAppMgr.exe\" \"/tmp/ZEP/ZEP.INI\"");
}

TEST(WorkingFolder, OneSlashBeforeZep) {
    // ZEP/ is appended with exactly one slash, whether or not the temporary folder ends in one;
    // spaces are kept as they are.
    EXPECT_EQ(WorkingFolderFor("/tmp"), "/tmp/ZEP/");
    EXPECT_EQ(WorkingFolderFor("/tmp/"), "/tmp/ZEP/");
    EXPECT_EQ(WorkingFolderFor("/home/u/my temp"), "/home/u/my temp/ZEP/");
}

}  // namespace
