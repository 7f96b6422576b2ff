/*
 * Holds an exclusive, non-blocking flock on a lock file for as long as the open descriptor lives,
 * and the destructor closes it. TryAcquire creates the folder and the file if they are missing. On
 * failure it records a message and whether another holder was the cause.
 */
#include "platform/notify/raiser/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace handheld {

InstanceLock::InstanceLock(std::filesystem::path path) : path_(std::move(path)) {}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool InstanceLock::TryAcquire() {
    std::error_code ignored;
    std::filesystem::create_directories(path_.parent_path(), ignored);
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        error_ = path_.string() + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
        return true;
    // Only EWOULDBLOCK means another holder; any other flock error counts as a real failure.
    heldElsewhere_ = errno == EWOULDBLOCK;
    error_ = path_.string() + ": " + std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
    return false;
}

}  // namespace handheld
