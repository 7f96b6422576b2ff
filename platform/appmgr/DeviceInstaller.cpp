#include "platform/appmgr/DeviceInstaller.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/appmgr/CabPackage.h"
#include "platform/appmgr/IniText.h"
#include "platform/appmgr/SetupInfo.h"

namespace appmgr {
namespace {

constexpr unsigned kProgramMode = 0755;
// Table files hold health data: readable by the owner only.
constexpr unsigned kDataMode = 0600;
constexpr unsigned kShortcutMode = 0644;

std::string DevicePath(const std::string& folder, const std::string& name) {
    return folder == "\\" ? folder + name : folder + "\\" + name;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int DeviceProcessorType(const std::filesystem::path& deviceRoot) {
    std::ifstream in(deviceRoot / "processor-type");
    if (!in)
        return kDefaultProcessorType;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text = Trim(text);
    char* end = nullptr;
    const long type = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || type <= 0)
        return -1;
    return static_cast<int>(type);
}

std::filesystem::path ResolveDevicePath(const std::filesystem::path& deviceRoot, const std::string& devicePath) {
    std::filesystem::path host = deviceRoot;
    for (const auto& part : SplitList(devicePath, '\\')) {
        if (part.empty())
            continue;
        std::filesystem::path next = host / part;
        std::error_code error;
        if (!std::filesystem::exists(next, error)) {
            for (const auto& entry : std::filesystem::directory_iterator(host, error)) {
                if (EqualsIgnoringCase(entry.path().filename().string(), part)) {
                    next = entry.path();
                    break;
                }
            }
        }
        host = next;
    }
    return host;
}

std::string ShortcutText(const std::string& target) {
    const std::string quoted = "\"" + target + "\"";
    return std::to_string(quoted.size()) + "#" + quoted;
}

DeviceInstaller::DeviceInstaller(std::filesystem::path deviceRoot, Report report)
    : root_(std::move(deviceRoot)), report_(std::move(report)) {}

bool DeviceInstaller::WriteFile(const std::filesystem::path& path, const std::string& bytes, unsigned mode,
                                std::string& error) {
    // Written beside the target and renamed over it, so the device never holds half a file.
    const std::filesystem::path partial = path.string() + ".partial";
    int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        error = "cannot create " + partial.string() + ": " + std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    const int writeErrno = errno;
    ok = (close(fd) == 0) && ok;
    if (ok)
        ok = fchmodat(AT_FDCWD, partial.c_str(), mode, 0) == 0 && rename(partial.c_str(), path.c_str()) == 0;
    if (!ok) {
        error = "cannot write " + path.string() + ": " + std::strerror(writeErrno ? writeErrno : errno);
        unlink(partial.c_str());
    }
    return ok;
}

bool DeviceInstaller::Install(const SetupInfo& info, const CabPackage& package, std::string& error) {
    for (const auto& file : info.files) {
        const PackagedFile* packaged = package.Find(file.name);
        if (!packaged) {
            error = "the package has no file " + file.name;
            return false;
        }
        const std::string devicePath = DevicePath(file.folder, file.name);
        const std::filesystem::path folder = ResolveDevicePath(root_, file.folder);
        std::error_code fsError;
        std::filesystem::create_directories(folder, fsError);
        if (fsError) {
            error = "cannot create " + folder.string() + ": " + fsError.message();
            return false;
        }
        const std::filesystem::path target = ResolveDevicePath(root_, devicePath);
        const bool exists = std::filesystem::exists(std::filesystem::symlink_status(target, fsError));
        if (exists && file.keepExisting) {
            report_("kept " + devicePath + " (already on the device)");
            continue;
        }
        const bool program = file.name.size() > 4 && EqualsIgnoringCase(file.name.substr(file.name.size() - 4), ".exe");
        if (!WriteFile(target, packaged->bytes, program ? kProgramMode : kDataMode, error))
            return false;
        report_((exists ? "replaced " : "installed ") + devicePath);
    }
    for (const auto& shortcut : info.shortcuts) {
        const std::string devicePath = DevicePath(shortcut.folder, shortcut.name);
        std::error_code fsError;
        std::filesystem::create_directories(ResolveDevicePath(root_, shortcut.folder), fsError);
        if (fsError) {
            error = "cannot create the folder " + shortcut.folder + ": " + fsError.message();
            return false;
        }
        if (!WriteFile(ResolveDevicePath(root_, devicePath), ShortcutText(shortcut.target), kShortcutMode, error))
            return false;
        report_("shortcut " + devicePath + " -> " + shortcut.target);
    }
    return true;
}

}  // namespace appmgr
