#include "platform/core/ProgramGuard.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/DeviceFiles.h"

namespace handheld {
namespace {

constexpr char kGuardName[] = ".vesta.lock";
// A socket path is short; anything longer in the file is not an address.
constexpr std::size_t kLongestAddress = 4096;

}  // namespace

std::filesystem::path ProgramGuard::FilePath() { return DeviceRoot() / kGuardName; }

ProgramGuard::ProgramGuard() {
    if (std::string problem = DeviceRootProblem(); !problem.empty()) {
        m_problem = std::move(problem);
        return;
    }
    const std::filesystem::path root = DeviceRoot();
    // The device folder of a first start may not be there yet; it is the owner's only.
    std::error_code ignored;
    if (!std::filesystem::exists(root, ignored)) {
        std::filesystem::create_directories(root, ignored);
        ::chmod(root.c_str(), 0700);
    }
    const std::filesystem::path path = FilePath();
    // Never through a link: a planted link would make the guard someone else's file.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    struct stat info {};
    if (m_fd >= 0 && (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(m_fd);
        m_fd = -1;
        errno = EINVAL;
    }
    if (m_fd < 0) {
        m_problem =
            "cannot make the device's guard " + path.string() + ": "
            + (errno == EINVAL ? std::string("something other than a file is in its place") : std::strerror(errno));
        return;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_state = State::Held;
        return;
    }
    const int reason = errno;
    ::close(m_fd);
    m_fd = -1;
    if (reason == EWOULDBLOCK) {
        m_state = State::HeldByAnother;
        m_problem = "Vesta is running on this device (" + root.string() + "); close it first";
    } else {
        m_problem = "cannot lock the device's guard " + path.string() + ": " + std::strerror(reason);
    }
}

ProgramGuard::~ProgramGuard() {
    if (m_fd >= 0)
        ::close(m_fd);  // the lock goes with the last descriptor
}

bool ProgramGuard::RecordAddress(const std::string& address) {
    if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0)
        return false;
    const std::string line = address + "\n";
    return ::pwrite(m_fd, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size());
}

std::string ProgramGuard::RecordedAddress() {
    const int fd = ::open(FilePath().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    struct stat info {};
    std::string text(kLongestAddress + 1, '\0');
    ssize_t n = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        n = ::pread(fd, text.data(), text.size(), 0);
    ::close(fd);
    // Only a whole line counts: the holder may be writing it just now.
    if (n <= 0 || static_cast<std::size_t>(n) > kLongestAddress || text[n - 1] != '\n')
        return {};
    text.resize(static_cast<std::size_t>(n) - 1);
    return text;
}

bool WriterGuard::Allows(std::string& refusal) const {
    if (m_guard.Held())
        return true;
    refusal = m_guard.Problem();
    return false;
}

}  // namespace handheld
