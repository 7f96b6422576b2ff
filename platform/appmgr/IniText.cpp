/*
 * Text helpers for the ini and setup files: comparison without regard to case, whitespace
 * trimming, list splitting, and a line-based ini parser whose sections keep their entries in file
 * order. Lookups by name return the first match.
 */
#include "platform/appmgr/IniText.h"

#include <cctype>

namespace appmgr {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative
        // values, which would be undefined.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string Trim(std::string_view text) {
    // Only space, tab, CR and LF count as whitespace. Text made only of these gives an empty
    // string.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> SplitList(std::string_view text, char separator) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // Using <= lets the end of the text close the last item: "a, b," gives "a", "b" and "", and
    // empty text gives one empty item.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        items.push_back(Trim(text.substr(start, end - start)));
        start = end + 1;
    }
    return items;
}

std::optional<std::string> IniSection::Value(std::string_view key) const {
    for (const auto& [name, value] : entries) {
        // When a key is repeated, the first entry's value is returned.
        if (EqualsIgnoringCase(name, key))
            return value;
    }
    return std::nullopt;
}

std::vector<IniSection> ParseIni(std::string_view text) {
    std::vector<IniSection> sections;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        // Lines end at LF; a CR before the LF is removed by the trim.
        start = end + 1;
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            // A header without ']' takes the rest of the line as its name.
            sections.push_back({Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)), {}});
            continue;
        }
        const auto equals = line.find('=');
        // Key lines before the first section and lines without '=' are dropped. The split is at
        // the first '=', so "a=b=c" gives key "a" and value "b=c".
        if (equals == std::string::npos || sections.empty())
            continue;
        sections.back().entries.emplace_back(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
    return sections;
}

const IniSection* FindSection(const std::vector<IniSection>& sections, std::string_view name) {
    for (const auto& section : sections) {
        if (EqualsIgnoringCase(section.name, name))
            return &section;
    }
    return nullptr;
}

}  // namespace appmgr
