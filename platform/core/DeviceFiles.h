#pragma once
// The handheld's file system, emulated on one host folder.
//
// The device root "\" is the folder named by HANDHELD_ROOT, or
// $XDG_DATA_HOME/heronway/device (~/.local/share/heronway/device) when it is unset.
// Device paths use "\" as separator: "\tmp.dat" is <root>/tmp.dat and
// "\Program Files\Heronway\Vesta.exe" is <root>/Program Files/Heronway/Vesta.exe.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace handheld {

// The platform's longest path, in UTF-16 units with the terminator (MAX_PATH on the device).
inline constexpr std::size_t kMaxPath = 260;

std::filesystem::path DeviceRoot();

// Why the device root cannot be one, as one line for the person ("the device folder / is the
// file system's root; ..."); empty when it can. The file system's root is refused (every
// device file would land beside the system's own), and so is anything there that is not a
// folder; a root not made yet is fine, since the install makes it. Every program that works
// on the device asks this before it touches a file.
std::string DeviceRootProblem();
std::filesystem::path ToHostPath(std::u16string_view devicePath);

// The running program's own device path. When the executable lies under the device root this
// is its device path; an executable started from elsewhere (a build folder) runs as the
// installed program, "\Program Files\Heronway\<name>", so it finds the device's tables.
std::u16string GetModuleFileName();
// Tests pin the module path; an empty text restores the real one.
void SetModuleFileNameForTesting(std::u16string devicePath);

// Deletes a file; false when it could not be deleted (a missing file counts as a failure).
bool DeleteFile(std::u16string_view devicePath);

// Which file a path or an open file is: the same identity means the same file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of what lies at the path, without following a link; false when nothing does.
bool IdentityAt(std::u16string_view devicePath, FileIdentity& identity);

// True when the path holds a regular file or nothing at all; false for a folder, FIFO,
// socket, device or link in its place.
bool IsRegularFileOrMissing(std::u16string_view devicePath);

// A file opened on the device. Every operation reports failure by its result; the object
// closes the descriptor when it is destroyed.
class DeviceFile {
public:
    DeviceFile() = default;
    ~DeviceFile();
    DeviceFile(const DeviceFile&) = delete;
    DeviceFile& operator=(const DeviceFile&) = delete;
    DeviceFile(DeviceFile&& other) noexcept;
    DeviceFile& operator=(DeviceFile&& other) noexcept;

    // Opens a regular file; anything else in its place (FIFO, socket, device, folder) is
    // refused at once, without waiting for a peer.
    bool OpenForReading(std::u16string_view devicePath);
    // The same for a file named by its host path (the desktop tools take such names). When
    // something other than a regular file is in its place, errno is EINVAL.
    bool OpenHostFileForReading(const std::filesystem::path& hostPath);
    // Creates or truncates the file, readable and writable by the owner only. A link or
    // anything but a regular file in its place is refused.
    bool CreateForWriting(std::u16string_view devicePath);
    bool Identity(FileIdentity& identity) const;
    bool IsOpen() const { return fd_ >= 0; }

    // Reads up to size bytes; returns the number read, 0 at the end, -1 on error.
    long Read(void* buffer, std::size_t size);
    bool Write(const void* data, std::size_t size);
    // Bytes lying in several places, written one after the other as one write (one fault
    // point, as Write), with as few system calls as the system allows.
    struct Piece {
        const void* data;
        std::size_t size;
    };
    bool WriteGathered(const Piece* pieces, std::size_t count);
    bool Sync();
    bool Close();
    // Size of the open file in bytes, or -1.
    std::int64_t Size() const;

private:
    int fd_ = -1;
};

// Syncs the folder that holds the host file, so that the file's name in it survives a power
// cut (syncing a file keeps its bytes, not its entry in the folder).
bool SyncFolderOf(const std::filesystem::path& hostFile);

// Replaces target with source in one step (rename) and makes the change durable by syncing
// the folder that holds target. Both must lie on one file system.
bool ReplaceFile(std::u16string_view sourceDevicePath, std::u16string_view targetDevicePath);

}  // namespace handheld
