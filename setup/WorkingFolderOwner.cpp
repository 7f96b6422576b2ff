#include "setup/WorkingFolderOwner.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// True when the folder's owner file exists and its lock is free: nobody uses the folder.
// Nothing is followed: the owner file is opened without following a link.
enum class Owner { Live, Gone, NoFile };
Owner OwnerOf(const fs::path& folder) {
    const int fd = ::open((folder / kOwnerFileName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Owner::NoFile : Owner::Live;  // unreadable: leave it alone
    struct stat info {};
    Owner owner = Owner::Live;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        owner = Owner::Gone;
    ::close(fd);
    return owner;
}

}  // namespace

WorkingFolderOwner::WorkingFolderOwner(const std::string& privateFolder)
    : m_path((fs::path(privateFolder) / kOwnerFileName).string()) {
    // Without O_CLOEXEC on purpose: the manager inherits the lock (see the header).
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

WorkingFolderOwner::~WorkingFolderOwner() { Release(); }

void WorkingFolderOwner::Release() {
    if (m_fd < 0)
        return;
    ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
}

int RemoveStaleWorkingFolders(const std::string& parent, const std::string& prefix) {
    std::error_code error;
    int removed = 0;
    for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
        const fs::path folder = it->path();
        if (folder.filename().string().rfind(prefix, 0) != 0)
            continue;
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        Owner owner = OwnerOf(folder);
        if (owner == Owner::NoFile) {
            const auto age =
                std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
            owner = age > kOwnerlessGrace ? Owner::Gone : Owner::Live;
        }
        if (owner != Owner::Gone)
            continue;
        // remove_all never follows a link inside the folder; it removes the link itself.
        std::error_code ignored;
        if (fs::remove_all(folder, ignored) != static_cast<std::uintmax_t>(-1) && !fs::exists(folder, ignored))
            ++removed;
    }
    return removed;
}
