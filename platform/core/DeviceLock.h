#pragma once
// An advisory lock on a file at the device root, shared by every process that works on one
// device (Vesta, vesta-tables, the manager). It serialises work that must not interleave,
// such as writing the one temporary file and renaming it over a table.
//
// Taking it waits a bounded time, never forever: a lock that cannot be had within the wait
// is reported by Held() being false, and the caller fails its operation. Within one process
// the lock nests: an inner lock on the same file while an outer one is held is held at once.
// The system drops the lock when the process ends, however it ends.

#include <chrono>
#include <string>

namespace handheld {

class DeviceLock {
public:
    // `name` is a file name at the device root, for instance ".tables.lock".
    explicit DeviceLock(std::string name);
    DeviceLock(std::string name, std::chrono::milliseconds wait);
    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    bool Held() const { return held_; }

    // How long a lock is waited for when no wait is given (tests shorten it).
    static std::chrono::milliseconds DefaultWait();
    static void SetDefaultWaitForTesting(std::chrono::milliseconds wait);

private:
    std::string key_;
    bool held_ = false;
};

// The lock every writer of the device's tables takes around its write and replace.
inline constexpr const char* kTablesLockName = ".tables.lock";

}  // namespace handheld
