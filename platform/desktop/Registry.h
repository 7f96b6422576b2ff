#pragma once
// The desktop registry, stood in for by one text file in the registry-export format:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\Software\Microsoft\Windows CE Services]
//   "InstalledDir"="/opt/ceservices"
//
// The file is $DESKTOP_REGISTRY, or $XDG_CONFIG_HOME/desktop-registry.reg. Key and value
// names compare without regard to case. A file that the user may not write (no write bit set,
// whoever the user is) stands for a part of the registry the user may not change: it opens
// for reading only.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace desktop {

enum class KeyAccess { Read, ReadWrite };

struct RegistryValue {
    enum class Type { String, ExpandString, Dword, Binary };
    Type type = Type::String;
    // The text for the string types (as stored, never expanded), the raw bytes otherwise.
    std::string data;
};

std::filesystem::path RegistryFilePath();

class RegistryKey {
public:
    // Opens a key under HKEY_LOCAL_MACHINE; empty when the file cannot be read, the key is
    // not in it, or write access is asked for and not granted.
    static std::optional<RegistryKey> OpenLocalMachine(std::string_view subKey, KeyAccess access);
    // Like OpenLocalMachine, creating the file and the key when they are missing.
    static std::optional<RegistryKey> CreateLocalMachine(std::string_view subKey);

    std::optional<RegistryValue> QueryValue(std::string_view name) const;
    // Sets a string value and writes the file; needs write access.
    bool SetString(std::string_view name, std::string_view value);

private:
    RegistryKey(std::string keyName, KeyAccess access) : keyName_(std::move(keyName)), access_(access) {}
    std::string keyName_;
    KeyAccess access_;
};

// Parsing and editing of the file's text, for the key above and for tests.
namespace reg {
std::optional<RegistryValue> FindValue(std::string_view fileText, std::string_view keyName, std::string_view valueName);
bool HasKey(std::string_view fileText, std::string_view keyName);
std::string WithString(std::string_view fileText, std::string_view keyName, std::string_view valueName,
                       std::string_view value);
}  // namespace reg

}  // namespace desktop
