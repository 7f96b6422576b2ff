/*
 * Thin wrappers over POSIX file and folder calls. Each reports success as a bool, except the
 * private folder, which returns its path or an error text.
 */
#include "platform/desktop/DesktopFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop {

bool WriteNewFile(const std::string& path, const void* data, std::size_t size, FileMode mode) {
    const mode_t permissions = mode == FileMode::Private ? 0600 : 0666;
    // O_NOFOLLOW makes open fail on a link in the file's place. The permission bits apply only
    // when the file is newly created; an existing file keeps its mode.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, permissions);
    if (fd < 0)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t written = 0;
    bool ok = true;
    // write may take fewer bytes than asked, so the loop resumes at the offset reached. EINTR
    // retries; zero or an error stops with failure.
    while (written < size) {
        ssize_t n = write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // close is checked too, since a write error can first be reported there.
    if (close(fd) != 0)
        ok = false;
    return ok;
}

bool DeleteFile(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

bool CreateDirectory(const std::string& path) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // mkdir's result is ignored: an existing folder is acceptable, and lstat decides the result.
    mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0)
        return false;
    // lstat does not follow a link, so a link to a folder fails the check, as does a folder owned
    // by another user.
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

bool RemoveDirectory(const std::string& path) {
    return rmdir(path.c_str()) == 0;
}

std::string CreatePrivateFolder(const std::string& parent, const std::string& prefix, std::string& error) {
    std::string folder = parent;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    // mkdtemp replaces the six X's in place, which is why the string's own buffer is passed.
    folder += prefix + "XXXXXX";
    if (!mkdtemp(folder.data())) {
        error = std::strerror(errno);
        return {};
    }
    return folder;
}

}  // namespace desktop
