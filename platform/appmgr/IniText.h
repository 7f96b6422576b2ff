#pragma once
// Reading of the small ini-style texts the manager meets: the application manager's ini and
// a package's setup information. Sections and keys compare without regard to case; values
// are trimmed; ";" starts a comment line; lines may end in CR LF or LF.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace appmgr {

struct IniSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;  // in file order

    std::optional<std::string> Value(std::string_view key) const;
};

std::vector<IniSection> ParseIni(std::string_view text);
const IniSection* FindSection(const std::vector<IniSection>& sections, std::string_view name);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
std::string Trim(std::string_view text);
std::vector<std::string> SplitList(std::string_view text, char separator);

}  // namespace appmgr
