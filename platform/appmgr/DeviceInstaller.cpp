/*
 * Writes a package's files and shortcuts into the device folder so that the device ends up holding
 * either the whole new set or its former files. Install stages each file through Stage as
 * "<target>.partial" and records it in staged_. PutInPlace then renames every staged file over its
 * target, keeping each replaced file as "<target>.previous" until all renames have succeeded.
 * DiscardStaged removes whatever staged files remain after a failure. ResolveDevicePath maps
 * backslash device paths to host paths without regard to case, and CreateDeviceFolders makes the
 * folders along the way.
 */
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
#include "platform/core/DeviceFiles.h"
#include "platform/core/FaultInjection.h"

namespace appmgr {
namespace {

// Mode for packaged files whose name ends in ".exe", in any case.
constexpr unsigned kProgramMode = 0755;
// Table files hold health data: readable by the owner only.
constexpr unsigned kDataMode = 0600;
// Mode for shortcut files.
constexpr unsigned kShortcutMode = 0644;

// Joins folder and name with one backslash: "\\" with "a.exe" gives "\\a.exe"; "\\Windows" with
// "a.exe" gives "\\Windows\\a.exe".
std::string DevicePath(const std::string& folder, const std::string& name) {
    return folder == "\\" ? folder + name : folder + "\\" + name;
}

// Loops because write may take fewer bytes than asked. EINTR retries. A return of 0 counts as
// failure, so the loop cannot spin without progress.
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
    // A missing or unopenable file gives kDefaultProcessorType. Any content is trimmed first, so
    // "2577\n" reads as 2577.
    if (!in)
        return kDefaultProcessorType;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text = Trim(text);
    char* end = nullptr;
    const long type = std::strtol(text.c_str(), &end, 10);
    // Empty text, trailing non-digits ("12x") or a number at or below zero give -1.
    if (text.empty() || *end != '\0' || type <= 0)
        return -1;
    return static_cast<int>(type);
}

std::filesystem::path ResolveDevicePath(const std::filesystem::path& deviceRoot, const std::string& devicePath) {
    std::filesystem::path host = deviceRoot;
    // Empty parts, from leading, doubled or trailing backslashes, are skipped. A part missing as
    // spelled is looked up without regard to case in the folder reached so far; if nothing
    // matches, it is kept as spelled, so a file not yet there still resolves. Example: with
    // root/windows present, "\\Windows\\App.exe" gives root/windows/App.exe.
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
    // Example: target "a.exe" is quoted to "\"a.exe\"", 7 characters, giving "7#\"a.exe\"".
    return std::to_string(quoted.size()) + "#" + quoted;
}

bool CreateDeviceFolders(const std::filesystem::path& folder, std::string& error) {
    std::error_code fsError;
    if (std::filesystem::is_directory(folder, fsError))
        return true;
    // Parents are created first, by recursion. The recursion ends at a path with no parent or at
    // the root, whose parent is itself.
    if (folder.has_parent_path() && folder.parent_path() != folder && !CreateDeviceFolders(folder.parent_path(), error))
        return false;
    // mkdir's mode is narrowed by the umask, never widened: 0700 stays 0700.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    // mkdir reports any existing entry as EEXIST, which also covers a folder created by another
    // process in the meantime. Only an entry that is not a folder is refused here.
    if (!std::filesystem::is_directory(folder, fsError)) {
        error = "cannot create " + folder.string() + ": a file of that name is in the way";
        return false;
    }
    return true;
}

DeviceInstaller::DeviceInstaller(std::filesystem::path deviceRoot, Report report)
    : root_(std::move(deviceRoot)), report_(std::move(report)) {}

bool DeviceInstaller::Stage(const std::filesystem::path& target, const std::string& bytes, unsigned mode,
                            std::string& error) {
    // The staged file sits in its target's folder, so the later rename stays within one
    // filesystem.
    const std::filesystem::path staged = target.string() + ".partial";
    // O_NOFOLLOW refuses to open through a symlink at the .partial name. O_TRUNC clears a file
    // left by an earlier run. The umask narrows the open mode, so fchmodat below sets the mode
    // again.
    int fd = open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        error = "cannot create " + staged.string() + ": " + std::strerror(errno);
        return false;
    }
    // Recorded as soon as the file exists, even if writing then fails, so that DiscardStaged
    // removes it.
    staged_.push_back({staged, target});
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    // errno from write or fsync is saved before close can overwrite it, and the message prefers
    // it.
    const int writeErrno = errno;
    ok = (close(fd) == 0) && ok;
    if (ok)
        ok = fchmodat(AT_FDCWD, staged.c_str(), mode, 0) == 0;
    if (!ok)
        error = "cannot write " + staged.string() + ": " + std::strerror(writeErrno ? writeErrno : errno);
    return ok;
}

bool DeviceInstaller::PutInPlace(std::string& error) {
    // Each file the package replaces stays on the device under a second name until every
    // file is in place, so that a rename failing part way can put the former ones back: the
    // device then holds the old program whole rather than part of each.
    struct Placed {
        std::filesystem::path target, previous;
        bool hadPrevious = false;
    };
    std::vector<Placed> placed;
    auto rollBack = [&] {
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            if (it->hadPrevious)
                rename(it->previous.c_str(), it->target.c_str());
            else
                unlink(it->target.c_str());
        }
    };
    for (std::size_t i = 0; i < staged_.size(); ++i) {
        Placed file{staged_[i].target, staged_[i].target.string() + ".previous"};
        unlink(file.previous.c_str());  // left by an install that was cut off
        // A hard link keeps the current target under ".previous" while rename replaces the target
        // name. ENOENT means there is no current file, as in a fresh install; any other link error
        // stops the install.
        file.hadPrevious = link(file.target.c_str(), file.previous.c_str()) == 0;
        const int linkErrno = errno;
        bool ok = file.hadPrevious || linkErrno == ENOENT;
        if (!ok)
            error = "cannot keep " + file.target.string() + " while the package is put in place: " +
                    std::strerror(linkErrno);
        if (ok) {
            // An injected rename failure is reported as EIO, taking the same rollback path as a
            // real one.
            const bool failed = handheld::faults::ShouldFail(handheld::faults::Operation::Rename);
            if (failed)
                errno = EIO;
            if (failed || rename(staged_[i].staged.c_str(), file.target.c_str()) != 0) {
                error = "cannot put " + file.target.string() + " in place: " + std::strerror(errno);
                ok = false;
            }
        }
        // The failing file's own .previous link is removed. rollBack then walks the placed files
        // in reverse, renaming each .previous back over its target, or unlinking a new file that
        // had no former one.
        if (!ok) {
            if (file.hadPrevious)
                unlink(file.previous.c_str());
            rollBack();
            // The first i staged files were already renamed away, so they are dropped from
            // staged_. The rest, including the failing one, stay for DiscardStaged to unlink.
            staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i));
            return false;
        }
        placed.push_back(std::move(file));
    }
    // The .previous links are removed and each target's folder is synced only after every rename
    // has succeeded.
    for (const Placed& file : placed) {
        if (file.hadPrevious)
            unlink(file.previous.c_str());
        handheld::SyncFolderOf(file.target);
    }
    staged_.clear();
    return true;
}

void DeviceInstaller::DiscardStaged() {
    for (const auto& file : staged_)
        unlink(file.staged.c_str());
    staged_.clear();
}

bool DeviceInstaller::Install(const SetupInfo& info, const CabPackage& package, std::string& error) {
    // Everything is written beside its target first; nothing on the device changes until the
    // whole package is there.
    std::vector<std::string> lines;  // what was done, in the package's order
    bool ok = true;
    for (const auto& file : info.files) {
        const PackagedFile* packaged = package.Find(file.name);
        if (!packaged) {
            error = "the package has no file " + file.name;
            ok = false;
            break;
        }
        const std::string devicePath = DevicePath(file.folder, file.name);
        // The folder is resolved and created before the target, so the target resolves inside
        // whichever folder the case-insensitive lookup reached.
        if (!CreateDeviceFolders(ResolveDevicePath(root_, file.folder), error)) {
            ok = false;
            break;
        }
        const std::filesystem::path target = ResolveDevicePath(root_, devicePath);
        std::error_code fsError;
        // symlink_status makes a dangling symlink at the target count as existing.
        const bool exists = std::filesystem::exists(std::filesystem::symlink_status(target, fsError));
        if (exists && file.keepExisting) {
            lines.push_back("kept " + devicePath + " (already on the device)");
            continue;
        }
        // The name must be longer than ".exe" alone; "APP.EXE" gets kProgramMode.
        const bool program = file.name.size() > 4 && EqualsIgnoringCase(file.name.substr(file.name.size() - 4), ".exe");
        if (!Stage(target, packaged->bytes, program ? kProgramMode : kDataMode, error)) {
            ok = false;
            break;
        }
        lines.push_back((exists ? "replaced " : "installed ") + devicePath);
    }
    // Shortcuts are staged only when every file was staged, and the loop stops at the first
    // failure.
    for (std::size_t i = 0; ok && i < info.shortcuts.size(); ++i) {
        const auto& shortcut = info.shortcuts[i];
        const std::string devicePath = DevicePath(shortcut.folder, shortcut.name);
        ok = CreateDeviceFolders(ResolveDevicePath(root_, shortcut.folder), error) &&
             Stage(ResolveDevicePath(root_, devicePath), ShortcutText(shortcut.target), kShortcutMode, error);
        lines.push_back("shortcut " + devicePath + " -> " + shortcut.target);
    }
    if (!ok || !PutInPlace(error)) {
        DiscardStaged();
        return false;
    }
    // Lines are reported only here, after PutInPlace succeeded, in the order the files and
    // shortcuts were handled.
    for (const auto& line : lines)
        report_(line);
    return true;
}

}  // namespace appmgr
