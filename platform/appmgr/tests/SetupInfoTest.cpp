/*
 * These tests run ParseSetupInfo on whole setup texts with CR LF line ends. The first checks macro
 * expansion, including %AppName% inside InstallDir, case-insensitive section names, macro names
 * and keywords, removal of a trailing backslash, and the default of replace. The second feeds
 * texts that each break one rule and expects no info and a non-empty error.
 */
#include <gtest/gtest.h>

#include "platform/appmgr/SetupInfo.h"

namespace {

using appmgr::ParseSetupInfo;

// InstallDir refers to %AppName%, so every %InstallDir% below expands to "\Program Files\"
// followed by the app's name.
const std::string kPackage = "[Package]\r\nAppName = Heronway\r\nProcessorType = 4000\r\nInstallDir = %CE1%\\%AppName%\r\n";

TEST(SetupInfo, ExpandsTheDeviceFolders) {
    const auto parsed = ParseSetupInfo(kPackage +
                                       "[files]\r\nVesta.exe = %InstallDir%\\, replace\r\nMeasures.dat = %installdir%, KEEP\r\n"
                                       "Note.txt = %CE17%\r\n"
                                       "[Shortcuts]\r\nHeronway.lnk = %CE17%, %InstallDir%\\Vesta.exe\r\n");
    ASSERT_TRUE(parsed.info) << parsed.error;
    const auto& info = *parsed.info;
    EXPECT_EQ(info.appName, "Heronway");
    EXPECT_EQ(info.processorType, 4000);
    ASSERT_EQ(info.files.size(), 3u);
    EXPECT_EQ(info.files[0].folder, "\\Program Files\\Heronway");
    EXPECT_FALSE(info.files[0].keepExisting);
    EXPECT_TRUE(info.files[1].keepExisting);
    EXPECT_EQ(info.files[2].folder, "\\Windows\\Start Menu");
    EXPECT_FALSE(info.files[2].keepExisting);  // replace unless told otherwise
    ASSERT_EQ(info.shortcuts.size(), 1u);
    EXPECT_EQ(info.shortcuts[0].target, "\\Program Files\\Heronway\\Vesta.exe");
}

TEST(SetupInfo, RefusesWhatItCannotInstallSafely) {
    const std::string files = "[Files]\nVesta.exe = %InstallDir%\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"NoPackageSection", files},
        {"NoAppName", "[Package]\nProcessorType = 2577\n" + files},
        {"ProcessorNotANumber", "[Package]\nAppName = H\nProcessorType = ARM\n" + files},
        {"NoFiles", kPackage},
        {"UnknownFolder", kPackage + "[Files]\nVesta.exe = %CE99%\n"},
        {"UnclosedMacro", kPackage + "[Files]\nVesta.exe = %CE1\n"},
        {"RelativeFolder", kPackage + "[Files]\nVesta.exe = Program Files\n"},
        {"ParentFolder", kPackage + "[Files]\nVesta.exe = %CE1%\\..\\..\\etc\n"},
        {"SeparatorInName", kPackage + "[Files]\n..\\Vesta.exe = %InstallDir%\n"},
        {"SlashInName", kPackage + "[Files]\nsub/Vesta.exe = %InstallDir%\n"},
        {"UnknownDisposition", kPackage + "[Files]\nVesta.exe = %InstallDir%, sometimes\n"},
        {"ShortcutWithoutTarget", kPackage + files + "[Shortcuts]\nHeronway.lnk = %CE17%\n"},
    };
    // Only the refusal and a non-empty message are checked, not the message's wording.
    for (const auto& c : cases) {
        const auto parsed = ParseSetupInfo(c.text);
        EXPECT_FALSE(parsed.info) << c.name;
        EXPECT_FALSE(parsed.error.empty()) << c.name;
    }
}

}  // namespace
