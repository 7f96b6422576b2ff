/*
 * Tests the registry file in two layers: the desktop::reg text functions on strings built in
 * place, and RegistryKey on a real file chosen through DESKTOP_REGISTRY. The text tests fix how
 * export-format lines decode and how setting a value leaves the rest of the text alone. The file
 * tests fix case-insensitive key names and the read-only rules.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/desktop/Registry.h"

namespace fs = std::filesystem;
namespace reg = desktop::reg;
using desktop::RegistryValue;

namespace {

// This is the full key name as it appears in the file, whereas RegistryKey callers pass only the
// part under HKEY_LOCAL_MACHINE.
const std::string kKey = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows CE Services";

// The text mixes the forms a lookup must get past: CRLF line ends, a comment, the same value name
// under another key first, and backslash escapes in a string. It also has a hex list continued
// onto the next line by a trailing backslash, a dword, and the default value written as @. Dword
// 0000010a comes back as the bytes 0a 01 00 00, and the empty name finds @. A subkey of kKey is a
// separate key.
TEST(RegistryText, ReadsTheExportFormat) {
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "; a comment\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"
        "\"InstalledDir\"=\"/wrong\"\r\n\r\n"
        "[" + kKey + "]\r\n"
        "\"InstalledDir\"=\"C:\\\\Program Files\\\\Sync \\\"2\\\"\"\r\n"
        "\"Bin\"=hex:01,02,\\\r\n"
        "  03\r\n"
        "\"Count\"=dword:0000010a\r\n"
        "@=\"default\"\r\n";
    auto dir = reg::FindValue(text, kKey, "installeddir");
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->type, RegistryValue::Type::String);
    EXPECT_EQ(dir->data, "C:\\Program Files\\Sync \"2\"");
    auto bin = reg::FindValue(text, kKey, "Bin");
    ASSERT_TRUE(bin);
    EXPECT_EQ(bin->data, std::string("\x01\x02\x03"));
    auto count = reg::FindValue(text, kKey, "Count");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->type, RegistryValue::Type::Dword);
    EXPECT_EQ(count->data, std::string("\x0a\x01\x00\x00", 4));
    EXPECT_EQ(reg::FindValue(text, kKey, "")->data, "default");
    EXPECT_FALSE(reg::FindValue(text, kKey, "Missing"));
    EXPECT_FALSE(reg::FindValue(text, kKey + "\\Sub", "InstalledDir"));
}

// An empty file gets a header and the key. A file without the key gets it appended after a blank
// line. An existing value is replaced in place, and a new value goes at the end of its key's
// block, before the blank line. Quotes in the value are written escaped with a backslash and read
// back unescaped.
TEST(RegistryText, SettingAValueKeepsEverythingElse) {
    const std::string other = "[HKEY_LOCAL_MACHINE\\Software\\Other]\n\"A\"=\"1\"\n";
    struct Case {
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"", "Windows Registry Editor Version 5.00\n\n[" + kKey + "]\n\"InstalledDir\"=\"/opt/a \\\"b\\\"\"\n"},
        {"Windows Registry Editor Version 5.00\n\n" + other,
         "Windows Registry Editor Version 5.00\n\n" + other + "\n[" + kKey + "]\n\"InstalledDir\"=\"/opt/a \\\"b\\\"\"\n"},
        {"[" + kKey + "]\n\"InstalledDir\"=\"/old\"\n\"Keep\"=\"k\"\n\n" + other,
         "[" + kKey + "]\n\"InstalledDir\"=\"/opt/a \\\"b\\\"\"\n\"Keep\"=\"k\"\n\n" + other},
        {"[" + kKey + "]\n\"Keep\"=\"k\"\n\n" + other,
         "[" + kKey + "]\n\"Keep\"=\"k\"\n\"InstalledDir\"=\"/opt/a \\\"b\\\"\"\n\n" + other},
    };
    for (const auto& c : cases) {
        const std::string after = reg::WithString(c.before, kKey, "InstalledDir", "/opt/a \"b\"");
        EXPECT_EQ(after, c.after) << c.before;
        EXPECT_EQ(reg::FindValue(after, kKey, "InstalledDir")->data, "/opt/a \"b\"");
    }
}

class RegistryFile : public ::testing::Test {
protected:
    // The per-process path is never created here, so CreateLocalMachine has to make the file
    // itself.
    void SetUp() override {
        path_ = fs::temp_directory_path() / ("heronway-reg-" + std::to_string(getpid()) + ".reg");
        setenv("DESKTOP_REGISTRY", path_.c_str(), 1);
    }
    void TearDown() override {
        // The error_code form of remove keeps a test that never made the file from throwing in
        // teardown.
        std::error_code error;
        fs::remove(path_, error);
        unsetenv("DESKTOP_REGISTRY");
    }
    fs::path path_;
};

// The reader's key name differs from the writer's only in case and still finds the value.
// SetString fails on a key opened with KeyAccess::Read even though the file itself is writable.
TEST_F(RegistryFile, CreateSetAndReadBack) {
    auto key = desktop::RegistryKey::CreateLocalMachine("Software\\Microsoft\\Windows CE Services");
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->SetString("InstalledDir", "/opt/ce"));
    auto reader = desktop::RegistryKey::OpenLocalMachine("software\\microsoft\\windows ce services",
                                                         desktop::KeyAccess::Read);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->QueryValue("InstalledDir")->data, "/opt/ce");
    EXPECT_FALSE(reader->SetString("InstalledDir", "/elsewhere"));  // opened for reading only
}

// A file without write bits is a part of the registry the user may not change: reading works,
// asking for write access does not (for root too).
TEST_F(RegistryFile, ReadOnlyFileOpensOnlyForReading) {
    std::ofstream(path_) << "[" << kKey << "]\n\"InstalledDir\"=\"/opt/ce\"\n";
    // Only owner_read is left, so no write bit is set for anyone. CreateLocalMachine is refused
    // too, even though the key already exists.
    fs::permissions(path_, fs::perms::owner_read);
    const std::string sub = "Software\\Microsoft\\Windows CE Services";
    EXPECT_TRUE(desktop::RegistryKey::OpenLocalMachine(sub, desktop::KeyAccess::Read));
    EXPECT_FALSE(desktop::RegistryKey::OpenLocalMachine(sub, desktop::KeyAccess::ReadWrite));
    EXPECT_FALSE(desktop::RegistryKey::CreateLocalMachine(sub));
}

}  // namespace
