#pragma once
// A device package read whole from its cabinet file (libgcab).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace appmgr {

struct PackagedFile {
    std::string name;
    std::string bytes;
};

struct CabPackage {
    std::vector<PackagedFile> files;

    // The file of that name, compared without regard to case; nullptr when absent.
    const PackagedFile* Find(std::string_view name) const;
};

// Empty with a message in error when the file is missing or not a cabinet.
std::optional<CabPackage> LoadCabPackage(const std::filesystem::path& path, std::string& error);

}  // namespace appmgr
