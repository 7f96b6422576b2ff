/*
 * Looks resources up in a fixed table by type and name, comparing both without regard to case, and
 * hands out their bytes as spans over the table's own storage. Find and EnumNames walk the entries
 * in table order, so when two entries match, Find returns the earlier one.
 */
#include "platform/desktop/Resources.h"

#include <cctype>

namespace desktop {

// Strings of different lengths never match. Each char is cast to unsigned char before toupper,
// since passing toupper a negative char value is undefined.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

ResourceModule::ResourceModule(const ResourceEntry* entries, std::size_t count)
    : entries_(entries), count_(count) {}

// This is a linear scan, so a duplicate later in the table is never reached.
const ResourceEntry* ResourceModule::Find(std::string_view name, std::string_view type) const {
    for (std::size_t i = 0; i < count_; ++i) {
        if (EqualsIgnoringCase(entries_[i].type, type) && EqualsIgnoringCase(entries_[i].name, name))
            return &entries_[i];
    }
    return nullptr;
}

// The span points into the entry's own data, so it lives as long as the table and nothing is
// copied.
std::span<const unsigned char> ResourceModule::Load(const ResourceEntry& resource) {
    return {resource.data, resource.size};
}

// found is set before proc runs, so a proc that stops on the first entry still yields false. That
// is the same result as no entry of the type, and the caller cannot tell the two apart.
bool ResourceModule::EnumNames(std::string_view type, const EnumNamesProc& proc) const {
    bool found = false;
    for (std::size_t i = 0; i < count_; ++i) {
        if (!EqualsIgnoringCase(entries_[i].type, type))
            continue;
        found = true;
        if (!proc(*this, entries_[i].type, entries_[i].name))
            return false;
    }
    return found;
}

}  // namespace desktop
