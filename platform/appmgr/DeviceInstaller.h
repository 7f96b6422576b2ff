#pragma once
// Installs a package onto the connected device: the device folder HANDHELD_ROOT. Folder and
// file names on the device compare without regard to case, as on the handheld; a file that
// exists under another case is the same file.

#include <filesystem>
#include <functional>
#include <string>

namespace appmgr {

struct CabPackage;
struct SetupInfo;

inline constexpr int kDefaultProcessorType = 2577;
// The device's processor type: the number in "<device root>/processor-type", 2577 (StrongARM)
// when there is no such file. -1 when the file holds no number.
int DeviceProcessorType(const std::filesystem::path& deviceRoot);

// The host path for a device path, reusing folders and files that exist under another case.
std::filesystem::path ResolveDevicePath(const std::filesystem::path& deviceRoot, const std::string& devicePath);

// The shortcut file's content on the device: "<length>#<quoted target>".
std::string ShortcutText(const std::string& target);

class DeviceInstaller {
public:
    using Report = std::function<void(const std::string& line)>;

    DeviceInstaller(std::filesystem::path deviceRoot, Report report);

    // Copies the files (a file marked keep that already exists stays untouched; the others are
    // replaced in one step) and writes the shortcuts. False with a message on the first failure.
    bool Install(const SetupInfo& info, const CabPackage& package, std::string& error);

private:
    bool WriteFile(const std::filesystem::path& path, const std::string& bytes, unsigned mode, std::string& error);

    std::filesystem::path root_;
    Report report_;
};

}  // namespace appmgr
