#pragma once
// The executable's own resources: named byte blocks grouped by type ("CABFILES", "INIFILES",
// "DOC", ...). The table keeps type and name in upper case; lookups ignore case.

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

namespace desktop {

struct ResourceEntry {
    const char* type;
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

class ResourceModule {
public:
    // Called once per resource of the enumerated type; returning false stops the enumeration.
    using EnumNamesProc =
        std::function<bool(const ResourceModule& module, std::string_view type, std::string_view name)>;

    ResourceModule(const ResourceEntry* entries, std::size_t count);

    // The resource of that name and type, or nullptr.
    const ResourceEntry* Find(std::string_view name, std::string_view type) const;
    static std::span<const unsigned char> Load(const ResourceEntry& resource);

    // Calls proc for every resource of the type in table order. False when the module has no
    // resource of the type or proc stopped the enumeration.
    bool EnumNames(std::string_view type, const EnumNamesProc& proc) const;

private:
    const ResourceEntry* entries_;
    std::size_t count_;
};

// The resources linked into the running executable (defined by its generated resource table).
const ResourceModule& ThisModule();

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace desktop
