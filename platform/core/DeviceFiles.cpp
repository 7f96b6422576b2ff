/*
 * Maps backslash device paths onto a host folder chosen by DeviceRoot, and wraps a POSIX
 * descriptor in DeviceFile for reads, gathered writes, sync and size. Files are opened only when
 * they are regular. ReplaceFile renames one device path over another and then syncs the target's
 * folder. The write, sync and rename steps consult fault injection first, so tests can make each
 * of them fail on demand. GetModuleFileName reports the running executable as a device path, or a
 * test override.
 */
#include "platform/core/DeviceFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

#include "platform/core/FaultInjection.h"
#include "platform/core/Text.h"

namespace handheld {
namespace {

// An empty string means no override is set.
std::u16string& ModulePathOverride() {
    static std::u16string path;
    return path;
}

std::filesystem::path ExecutablePath() {
    std::error_code error;
    // An empty path stands for "unknown" when the link cannot be read.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

// Each component gets a leading backslash. "Program Files/App/x.exe" becomes "\Program
// Files\App\x.exe".
std::u16string ToDeviceForm(const std::filesystem::path& relative) {
    std::u16string device;
    for (const auto& part : relative) {
        device += u'\\';
        device += Utf8ToUtf16(part.string());
    }
    return device;
}

}  // namespace

// Precedence runs HANDHELD_ROOT, then XDG_DATA_HOME, then HOME/.local/share, then /tmp. Empty
// variables count as unset.
std::filesystem::path DeviceRoot() {
    if (const char* root = std::getenv("HANDHELD_ROOT"); root && *root)
        return std::filesystem::path(root);
    std::filesystem::path data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        data = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        data = std::filesystem::path(home) / ".local" / "share";
    else
        data = "/tmp";
    return data / "heronway" / "device";
}

// An empty result means the root is usable. A root that does not exist yet also counts as usable.
std::string DeviceRootProblem() {
    const std::filesystem::path root = DeviceRoot();
    std::error_code error;
    // Followed through links and "..", so that no spelling of "/" slips by.
    const std::filesystem::path real = std::filesystem::weakly_canonical(std::filesystem::absolute(root, error), error);
    if (!error && real == real.root_path())
        return "the device folder " + root.string()
               + " is the file system's root; set HANDHELD_ROOT to a folder of its own";
    struct stat info {};
    // stat follows links, so a link to a folder is accepted as a folder.
    const bool found = ::stat(root.c_str(), &info) == 0;
    // ENOTDIR means some earlier component of the path is a file.
    if ((found && !S_ISDIR(info.st_mode)) || (!found && errno == ENOTDIR))
        return "the device folder " + root.string() + " is not a folder; set HANDHELD_ROOT to a folder";
    // Other errors, such as a permission refusal, are reported with their system text.
    if (!found && errno != ENOENT)
        return "the device folder " + root.string() + " cannot be reached: " + std::strerror(errno);
    return {};
}

// Both separators split the path. Empty, "." and ".." parts are dropped rather than applied, so
// "\a\..\b" maps to root/a/b and never climbs above the root by name.
std::filesystem::path ToHostPath(std::u16string_view devicePath) {
    std::filesystem::path host = DeviceRoot();
    std::u16string part;
    auto flush = [&] {
        if (!part.empty() && part != u"." && part != u"..")
            host /= Utf16ToUtf8(part);
        part.clear();
    };
    for (char16_t c : devicePath) {
        if (c == u'\\' || c == u'/')
            flush();
        else
            part += c;
    }
    flush();
    return host;
}

// Precedence is the override, then the executable's path relative to the canonical root when it
// lies inside it, then a fallback under \Program Files with the executable's file name.
std::u16string GetModuleFileName() {
    if (!ModulePathOverride().empty())
        return ModulePathOverride();
    const auto exe = ExecutablePath();
    std::error_code error;
    const auto root = std::filesystem::weakly_canonical(DeviceRoot(), error);
    if (!exe.empty() && !error) {
        const auto relative = exe.lexically_relative(root);
        // A relative path starting with ".." means the executable lies outside the device root.
        if (!relative.empty() && *relative.begin() != "..")
            return ToDeviceForm(relative);
    }
    return u"\\Program Files\\Heronway\\" + Utf8ToUtf16(exe.filename().string());
}

void SetModuleFileNameForTesting(std::u16string devicePath) {
    ModulePathOverride() = std::move(devicePath);
}

bool DeleteFile(std::u16string_view devicePath) {
    return ::unlink(ToHostPath(devicePath).c_str()) == 0;
}

DeviceFile::~DeviceFile() { Close(); }

// The moved-from object is left at -1, so its destructor closes nothing.
DeviceFile::DeviceFile(DeviceFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

// The self-move check keeps Close from shutting the descriptor that is about to be kept.
DeviceFile& DeviceFile::operator=(DeviceFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

// Opening never waits (a FIFO without a writer would block a plain open), and only a regular
// file counts as opened: a FIFO, socket, device or folder in a file's place is refused.
static int OpenRegular(const std::filesystem::path& path, int flags, mode_t mode = 0) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool DeviceFile::OpenForReading(std::u16string_view devicePath) { return OpenHostFileForReading(ToHostPath(devicePath)); }

bool DeviceFile::OpenHostFileForReading(const std::filesystem::path& hostPath) {
    Close();
    fd_ = OpenRegular(hostPath, O_RDONLY);
    return fd_ >= 0;
}

bool DeviceFile::CreateForWriting(std::u16string_view devicePath) {
    Close();
    // A link in the file's place is not followed: the write would land elsewhere.
    fd_ = OpenRegular(ToHostPath(devicePath), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    return fd_ >= 0;
}

// The device and inode pair lets a caller compare the opened file with whatever sits at a path.
bool DeviceFile::Identity(FileIdentity& identity) const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0)
        return false;
    identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return true;
}

// lstat reports a link itself, not its target.
bool IdentityAt(std::u16string_view devicePath, FileIdentity& identity) {
    struct stat info {};
    if (::lstat(ToHostPath(devicePath).c_str(), &info) != 0)
        return false;
    identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return true;
}

// A link or folder at the path gives false. Any lookup error other than ENOENT also gives false.
bool IsRegularFileOrMissing(std::u16string_view devicePath) {
    struct stat info {};
    if (::lstat(ToHostPath(devicePath).c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

// Interrupted reads are retried. The result is 0 at end of file and -1 on other errors.
long DeviceFile::Read(void* buffer, std::size_t size) {
    if (fd_ < 0)
        return -1;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

bool DeviceFile::Write(const void* data, std::size_t size) {
    const Piece whole{data, size};
    return WriteGathered(&whole, 1);
}

// Zero-length pieces are dropped up front, so each iovec left has bytes to write.
bool DeviceFile::WriteGathered(const Piece* pieces, std::size_t count) {
    if (fd_ < 0)
        return false;
    if (faults::ShouldFail(faults::Operation::Write)) {
        errno = ENOSPC;
        return false;
    }
    std::vector<iovec> left;
    left.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (pieces[i].size > 0)
            left.push_back({const_cast<void*>(pieces[i].data), pieces[i].size});
    }
    // A call writes at most IOV_MAX pieces, and may write fewer bytes than asked: go on from
    // the first byte not written.
    std::size_t first = 0;
    while (first < left.size()) {
        // For example, pieces of 10 and 5 bytes with writev returning 12: the first piece is
        // finished, and the second advances by 2 with 3 bytes left for the next call.
        const int batch = static_cast<int>(std::min<std::size_t>(left.size() - first, IOV_MAX));
        ssize_t n = ::writev(fd_, left.data() + first, batch);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;  // nothing taken: no progress to wait for
        while (n > 0) {
            iovec& piece = left[first];
            const auto taken = std::min(static_cast<std::size_t>(n), piece.iov_len);
            piece.iov_base = static_cast<unsigned char*>(piece.iov_base) + taken;
            piece.iov_len -= taken;
            n -= static_cast<ssize_t>(taken);
            if (piece.iov_len == 0)
                ++first;
        }
    }
    return true;
}

// An injected sync failure reports EIO without calling fsync.
bool DeviceFile::Sync() {
    if (fd_ < 0)
        return false;
    if (faults::ShouldFail(faults::Operation::Sync)) {
        errno = EIO;
        return false;
    }
    return ::fsync(fd_) == 0;
}

// The descriptor is reset even when close fails, so a second Close, or the destructor, does not
// close it again.
bool DeviceFile::Close() {
    if (fd_ < 0)
        return true;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
}

// Returns -1 when no file is open or fstat fails.
std::int64_t DeviceFile::Size() const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0)
        return -1;
    return info.st_size;
}

// Paths are mapped before the injected failure is checked. rename replaces the target in one step
// when both paths are on the same file system.
bool ReplaceFile(std::u16string_view sourceDevicePath, std::u16string_view targetDevicePath) {
    const auto source = ToHostPath(sourceDevicePath);
    const auto target = ToHostPath(targetDevicePath);
    if (faults::ShouldFail(faults::Operation::Rename)) {
        errno = EIO;
        return false;
    }
    if (::rename(source.c_str(), target.c_str()) != 0)
        return false;
    // The rename is done and visible; syncing the folder makes it survive a power cut.
    // A failure here cannot undo the replace, so it is not reported.
    SyncFolderOf(target);
    return true;
}

// The parent folder is opened read-only and fsynced so that the new directory entry reaches the
// disk. Returns false if either step fails.
bool SyncFolderOf(const std::filesystem::path& hostFile) {
    const int folder = ::open(hostFile.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool synced = ::fsync(folder) == 0;
    ::close(folder);
    return synced;
}

}  // namespace handheld
