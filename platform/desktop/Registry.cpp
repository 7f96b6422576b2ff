/*
 * Keeps a local-machine registry as one text file in .reg format, found through DESKTOP_REGISTRY
 * or the config home, and reads and edits it as text. The reg functions work on the text alone:
 * LogicalLines joins continued hex lines, KeyOfLine and ParseValueLine classify each line, and
 * FindValue and WithString scan a key's section. RegistryKey holds only the full key name and its
 * access. Every query and every SetString re-reads the whole file; SetString writes the new text
 * to a side file and renames it over the old one.
 */
#include "platform/desktop/Registry.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/desktop/DesktopFolders.h"
#include "platform/desktop/Resources.h"

namespace desktop {
namespace {

constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE\\";
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// Logical lines: a line ending in "\" continues on the next (long hex values are split so).
std::vector<std::string> LogicalLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    bool continuing = false;
    std::size_t start = 0;
    // Running while start == size also emits the part after the last newline, which is an empty
    // line when the text ends in one: "a\n" gives "a" and "".
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (continuing) {
            // Continuation lines lose their leading blanks, so the indented rest of a split hex
            // list joins directly onto the part before it.
            std::size_t first = line.find_first_not_of(" \t");
            line = first == std::string::npos ? std::string() : line.substr(first);
        }
        current += line;
        // A trailing backslash continues only on a line holding "=hex"; anywhere else, such as the
        // end of a string value, it stays part of the line.
        continuing = !current.empty() && current.back() == '\\' && current.find("=hex") != std::string::npos;
        if (continuing) {
            current.pop_back();
        } else {
            lines.push_back(current);
            current.clear();
        }
        start = end + 1;
    }
    // Text ending in the middle of a continuation still yields its joined line.
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

// "[HKEY_LOCAL_MACHINE\...]" gives the full key name; empty for other lines.
std::optional<std::string> KeyOfLine(const std::string& line) {
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] != '[')
        return std::nullopt;
    // The name runs from the first '[' to the last ']', so a ']' inside the name is kept.
    std::size_t close = line.rfind(']');
    if (close == std::string::npos || close < first)
        return std::nullopt;
    return line.substr(first + 1, close - first - 1);
}

// Reads a quoted text with \\ and \" escapes starting at text[pos] == '"'.
std::optional<std::string> ReadQuoted(const std::string& text, std::size_t& pos) {
    if (pos >= text.size() || text[pos] != '"')
        return std::nullopt;
    std::string out;
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '\\' && pos + 1 < text.size()) {
            out += text[++pos];
        } else if (c == '"') {
            ++pos;
            return out;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

std::optional<std::string> HexBytes(std::string_view list) {
    std::string bytes;
    std::string digits;
    // flush turns the digits gathered since the last comma into one byte. An empty group, as after
    // a trailing comma, adds nothing.
    auto flush = [&]() -> bool {
        if (digits.empty())
            return true;
        char* end = nullptr;
        long value = std::strtol(digits.c_str(), &end, 16);
        // Example: "4a, ff" gives the bytes 0x4A and 0xFF. "100" fails because it exceeds 255, and
        // "zz" fails because strtol stops before the end.
        if (*end != '\0' || value < 0 || value > 255)
            return false;
        bytes += static_cast<char>(value);
        digits.clear();
        return true;
    };
    for (char c : list) {
        if (c == ',') {
            if (!flush())
                return std::nullopt;
        } else if (c != ' ' && c != '\t') {
            digits += c;
        }
    }
    if (!flush())
        return std::nullopt;
    return bytes;
}

// An expandable string is stored as UTF-16LE with its terminator; the text runs to the first
// zero. Characters outside ASCII are kept as UTF-8.
std::string Utf16LeText(const std::string& bytes) {
    std::string text;
    // Reads little-endian 16-bit units, ignoring a trailing odd byte, and writes each unit as one
    // to three UTF-8 bytes. Example: the bytes E9 00 give the unit 0xE9, which becomes 0xC3 0xA9.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        unsigned unit = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (unit == 0)
            break;
        if (unit < 0x80) {
            text += static_cast<char>(unit);
        } else if (unit < 0x800) {
            text += static_cast<char>(0xC0 | (unit >> 6));
            text += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (unit >> 12));
            text += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return text;
}

struct ValueLine {
    std::string name;
    std::optional<RegistryValue> value;  // empty for a deletion or a value we cannot read
};

std::optional<ValueLine> ParseValueLine(const std::string& line) {
    std::size_t pos = line.find_first_not_of(" \t");
    if (pos == std::string::npos)
        return std::nullopt;
    ValueLine result;
    // "@" is the key's default value, which keeps the empty name.
    if (line[pos] == '@') {
        ++pos;
    } else {
        auto name = ReadQuoted(line, pos);
        if (!name)
            return std::nullopt;
        result.name = *name;
    }
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string::npos || line[pos] != '=')
        return std::nullopt;
    pos = line.find_first_not_of(" \t", pos + 1);
    // "name=" with nothing after it returns the name with no value.
    if (pos == std::string::npos)
        return result;
    std::string_view rest = std::string_view(line).substr(pos);
    if (rest.front() == '"') {
        // An unclosed string leaves the value empty, just like a deletion.
        if (auto text = ReadQuoted(line, pos))
            result.value = RegistryValue{RegistryValue::Type::String, *text};
    } else if (rest.rfind("dword:", 0) == 0) {
        std::string digits(rest.substr(6));
        char* end = nullptr;
        // Example: "dword:0000002a" reads 42 and is stored little-endian as the bytes 2a 00 00 00.
        // Empty digits or trailing characters leave no value.
        unsigned long number = std::strtoul(digits.c_str(), &end, 16);
        if (!digits.empty() && *end == '\0') {
            std::string bytes(4, '\0');
            for (int i = 0; i < 4; ++i)
                bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
            result.value = RegistryValue{RegistryValue::Type::Dword, bytes};
        }
    } else if (rest.rfind("hex(2):", 0) == 0) {
        if (auto bytes = HexBytes(rest.substr(7)))
            result.value = RegistryValue{RegistryValue::Type::ExpandString, Utf16LeText(*bytes)};
    } else if (rest.rfind("hex", 0) == 0) {
        // Any other hex form, such as "hex:" or "hex(7):", is read as raw bytes after its first
        // colon.
        std::size_t colon = rest.find(':');
        if (colon != std::string_view::npos) {
            if (auto bytes = HexBytes(rest.substr(colon + 1)))
                result.value = RegistryValue{RegistryValue::Type::Binary, *bytes};
        }
    }
    return result;
}

std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        // The inverse of ReadQuoted: only backslash and quote need a backslash in front.
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file gives an empty text, not a failure.
    if (in.bad())
        return std::nullopt;
    return text.str();
}

bool Writable(const std::filesystem::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    // A file with no write bit at all is refused even when access would allow the write, as it
    // does for the superuser.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return access(path.c_str(), W_OK) == 0;
}

std::string FullKeyName(std::string_view subKey) {
    return std::string(kLocalMachine) + std::string(subKey);
}

}  // namespace

namespace reg {

bool HasKey(std::string_view fileText, std::string_view keyName) {
    for (const auto& line : LogicalLines(fileText)) {
        // Case is ignored, so a header in lower case matches too.
        if (auto key = KeyOfLine(line); key && EqualsIgnoringCase(*key, keyName))
            return true;
    }
    return false;
}

std::optional<RegistryValue> FindValue(std::string_view fileText, std::string_view keyName,
                                       std::string_view valueName) {
    // Every key header resets inKey, so a key that appears in two sections is scanned in both.
    bool inKey = false;
    std::optional<RegistryValue> found;
    for (const auto& line : LogicalLines(fileText)) {
        if (auto key = KeyOfLine(line)) {
            inKey = EqualsIgnoringCase(*key, keyName);
            continue;
        }
        if (!inKey)
            continue;
        // A matching deletion line or unreadable value sets found to empty, which hides any
        // earlier value.
        if (auto value = ParseValueLine(line); value && EqualsIgnoringCase(value->name, valueName))
            found = value->value;  // A later line for the same value wins, as on import.
    }
    return found;
}

std::string WithString(std::string_view fileText, std::string_view keyName, std::string_view valueName,
                       std::string_view value) {
    const std::string newLine = "\"" + Escaped(valueName) + "\"=\"" + Escaped(value) + "\"";
    std::vector<std::string> lines = LogicalLines(fileText);
    // Trailing blank lines are dropped so that an appended section follows exactly one blank line
    // and the output ends in a single newline.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (lines.empty())
        lines.push_back(std::string(kHeader));

    std::optional<std::size_t> keyLine;
    // Only the first section of the key is edited.
    for (std::size_t i = 0; i < lines.size() && !keyLine; ++i) {
        if (auto key = KeyOfLine(lines[i]); key && EqualsIgnoringCase(*key, keyName))
            keyLine = i;
    }
    if (!keyLine) {
        lines.push_back("");
        lines.push_back("[" + std::string(keyName) + "]");
        lines.push_back(newLine);
    } else {
        std::size_t end = *keyLine + 1;
        bool replaced = false;
        for (; end < lines.size() && !KeyOfLine(lines[end]); ++end) {
            auto parsed = ParseValueLine(lines[end]);
            // Every line of this value in the section is replaced, not only the first one.
            if (parsed && EqualsIgnoringCase(parsed->name, valueName)) {
                lines[end] = newLine;
                replaced = true;
            }
        }
        if (!replaced) {
            // After the key's last value line, before the blank line that ends the section.
            while (end > *keyLine + 1 && lines[end - 1].empty())
                --end;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), newLine);
        }
    }
    std::string out;
    // Lines are always joined with "\n", so CRLF endings become LF and split hex values come out
    // on one line.
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

}  // namespace reg

std::filesystem::path RegistryFilePath() {
    // A non-empty DESKTOP_REGISTRY takes precedence; without it and without a config home there is
    // no registry file.
    if (const char* path = std::getenv("DESKTOP_REGISTRY"); path && *path)
        return path;
    const auto config = ConfigHome();
    return config.empty() ? std::filesystem::path() : config / "desktop-registry.reg";
}

std::optional<RegistryKey> RegistryKey::OpenLocalMachine(std::string_view subKey, KeyAccess access) {
    const auto path = RegistryFilePath();
    if (path.empty())
        return std::nullopt;
    auto text = ReadWholeFile(path);
    if (!text)
        return std::nullopt;
    const std::string keyName = FullKeyName(subKey);
    // Opening needs the key's section to exist already; this call never creates it.
    if (!reg::HasKey(*text, keyName))
        return std::nullopt;
    // Writability is checked only here; a key opened ReadOnly later refuses SetString.
    if (access == KeyAccess::ReadWrite && !Writable(path))
        return std::nullopt;
    return RegistryKey(keyName, access);
}

std::optional<RegistryKey> RegistryKey::CreateLocalMachine(std::string_view subKey) {
    const auto path = RegistryFilePath();
    if (path.empty())
        return std::nullopt;
    std::error_code error;
    // Only a missing file is created, holding just the header. The key's section appears with the
    // first SetString.
    if (!std::filesystem::exists(path, error)) {
        // The error is ignored here; a folder that could not be made shows up as the failed write
        // below.
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary);
        out << kHeader << "\n";
        if (!out)
            return std::nullopt;
    }
    if (!Writable(path))
        return std::nullopt;
    return RegistryKey(FullKeyName(subKey), KeyAccess::ReadWrite);
}

std::optional<RegistryValue> RegistryKey::QueryValue(std::string_view name) const {
    // The whole file is read again on each query; a file gone since opening gives nullopt.
    auto text = ReadWholeFile(RegistryFilePath());
    if (!text)
        return std::nullopt;
    return reg::FindValue(*text, keyName_, name);
}

bool RegistryKey::SetString(std::string_view name, std::string_view value) {
    if (access_ != KeyAccess::ReadWrite)
        return false;
    const auto path = RegistryFilePath();
    auto text = ReadWholeFile(path);
    if (!text)
        return false;
    const std::string updated = reg::WithString(*text, keyName_, name, value);
    // Replace the file in one step so a reader never sees half of it.
    const auto temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << updated;
        out.flush();
        // A failed write returns false before the rename, leaving the registry file unchanged.
        if (!out)
            return false;
    }
    std::error_code error;
    // rename replaces the existing registry file as a whole.
    std::filesystem::rename(temporary, path, error);
    return !error;
}

}  // namespace desktop
