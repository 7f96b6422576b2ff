#include "platform/core/DeviceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "platform/core/DeviceFiles.h"

namespace handheld {
namespace {

constexpr std::chrono::milliseconds kStandardWait{10000};

std::chrono::milliseconds& DefaultWaitSetting() {
    static std::chrono::milliseconds wait = kStandardWait;
    return wait;
}

// One open descriptor per lock file in this process, with the number of holders: flock
// belongs to the open file, so a second descriptor in the same process would wait for the
// first one.
struct Holding {
    int fd = -1;
    int depth = 0;
};

std::map<std::string, Holding>& Holdings() {
    static std::map<std::string, Holding> holdings;
    return holdings;
}

// Waits for the lock in the kernel's queue (a blocking flock), so that a writer is not starved
// by others that take the lock again and again, but never longer than `wait`: the blocking
// call runs on a helper thread, and when the wait is over first, that thread lets go of the
// lock as soon as it gets it.
bool LockWithin(int fd, std::chrono::milliseconds wait) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    struct Attempt {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false, locked = false, abandoned = false;
    };
    auto attempt = std::make_shared<Attempt>();
    const int helperFd = ::dup(fd);
    if (helperFd < 0)
        return false;
    std::thread([attempt, helperFd] {
        int result;
        do
            result = ::flock(helperFd, LOCK_EX);
        while (result != 0 && errno == EINTR);
        std::lock_guard guard(attempt->mutex);
        if (attempt->abandoned) {
            ::close(helperFd);  // the last descriptor of the attempt: the lock goes with it
            return;
        }
        attempt->finished = true;
        attempt->locked = result == 0;
        ::close(helperFd);  // the lock belongs to the open file, which fd still holds
        attempt->done.notify_all();
    }).detach();
    std::unique_lock guard(attempt->mutex);
    if (!attempt->done.wait_for(guard, wait, [&] { return attempt->finished; })) {
        attempt->abandoned = true;
        return false;
    }
    return attempt->locked;
}

bool Acquire(const std::string& path, std::chrono::milliseconds wait) {
    Holding& holding = Holdings()[path];
    if (holding.depth > 0) {
        ++holding.depth;
        return true;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || !LockWithin(fd, wait)) {
        if (fd >= 0)
            ::close(fd);
        Holdings().erase(path);
        return false;
    }
    holding.fd = fd;
    holding.depth = 1;
    return true;
}

void Release(const std::string& path) {
    auto found = Holdings().find(path);
    if (found == Holdings().end() || found->second.depth == 0)
        return;
    if (--found->second.depth == 0) {
        ::close(found->second.fd);  // closing the last descriptor drops the lock
        Holdings().erase(found);
    }
}

}  // namespace

DeviceLock::DeviceLock(std::string name) : DeviceLock(std::move(name), DefaultWait()) {}

DeviceLock::DeviceLock(std::string name, std::chrono::milliseconds wait)
    : key_((DeviceRoot() / name).string()) {
    held_ = Acquire(key_, wait);
}

DeviceLock::~DeviceLock() {
    if (held_)
        Release(key_);
}

std::chrono::milliseconds DeviceLock::DefaultWait() { return DefaultWaitSetting(); }

void DeviceLock::SetDefaultWaitForTesting(std::chrono::milliseconds wait) {
    DefaultWaitSetting() = wait.count() > 0 ? wait : kStandardWait;
}

}  // namespace handheld
