#pragma once
// Installs a package onto the connected device: the device folder HANDHELD_ROOT. Folder and
// file names on the device compare without regard to case, as on the handheld; a file that
// exists under another case is the same file.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// Creates the folder and any missing parents, each one readable by the owner only (the device
// holds health data), whatever the umask. False with a message when that fails.
bool CreateDeviceFolders(const std::filesystem::path& folder, std::string& error);

class DeviceInstaller {
public:
    using Report = std::function<void(const std::string& line)>;

    DeviceInstaller(std::filesystem::path deviceRoot, Report report);

    // Copies the files (a file marked keep that already exists stays untouched; the others are
    // replaced) and writes the shortcuts. Every file is first written whole beside its target;
    // only when all of them are there are they renamed into place, so a failure leaves the
    // files on the device as they were (the old program whole). False with a message on the
    // first failure.
    bool Install(const SetupInfo& info, const CabPackage& package, std::string& error);

private:
    struct StagedFile {
        std::filesystem::path staged;
        std::filesystem::path target;
    };

    bool Stage(const std::filesystem::path& target, const std::string& bytes, unsigned mode, std::string& error);
    bool PutInPlace(std::string& error);
    void DiscardStaged();

    std::filesystem::path root_;
    Report report_;
    std::vector<StagedFile> staged_;
};

}  // namespace appmgr
