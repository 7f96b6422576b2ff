#pragma once
// Files and folders on the desktop, with the results the installer looks at.

#include <cstddef>
#include <string>

namespace desktop {

enum class FileMode { Private, Shared };

// Creates the file for writing, replacing an existing one, and writes all the bytes in one
// write. Private files are readable by the owner only. A symbolic link in the file's place is
// not followed: in a shared temporary folder it could point anywhere.
bool WriteNewFile(const std::string& path, const void* data, std::size_t size, FileMode mode);

// False when the file could not be deleted (a missing file included).
bool DeleteFile(const std::string& path);

// Creates a folder readable by the owner only. True when it now exists as a real folder of
// this user (a symbolic link or someone else's folder does not count).
bool CreateDirectory(const std::string& path);
bool RemoveDirectory(const std::string& path);

// Creates a fresh folder with a unique name (prefix + six random characters) in parent,
// readable by the owner only, as mkdtemp does: nobody else can have planted it. Returns its
// path, or an empty path with the reason in error.
std::string CreatePrivateFolder(const std::string& parent, const std::string& prefix, std::string& error);

}  // namespace desktop
