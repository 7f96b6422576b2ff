#pragma once
// Keeps one `handheld-notify run` per device root: the first holds an advisory lock on a file
// in the root until it exits (the system drops the lock even when the process is killed).

#include <filesystem>

namespace handheld {

class InstanceLock {
public:
    explicit InstanceLock(std::filesystem::path path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process now holds the lock; false when another holds it or the lock
    // file cannot be opened (see Error()).
    bool TryAcquire();
    bool HeldElsewhere() const { return heldElsewhere_; }
    const std::string& Error() const { return error_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool heldElsewhere_ = false;
    std::string error_;
};

}  // namespace handheld
