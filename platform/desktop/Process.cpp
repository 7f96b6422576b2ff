#include "platform/desktop/Process.h"

#include <cerrno>
#include <chrono>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "platform/desktop/CommandLine.h"

extern char** environ;

namespace desktop {

std::optional<Process> Process::Start(std::string_view commandLine) {
    std::vector<std::string> parts = SplitCommandLine(commandLine);
    if (parts.empty() || parts.front().empty())
        return std::nullopt;
    std::vector<char*> argv;
    for (auto& part : parts)
        argv.push_back(part.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawnp searches PATH only for a name without a slash, like the platform's
    // search for a bare program name; it reports a program that cannot be run as an error.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return std::nullopt;
    return Process(pid);
}

Process::Process(Process&& other) noexcept : pid_(other.pid_), exitCode_(other.exitCode_) {
    other.pid_ = -1;
}

Process::~Process() {
    // A process nobody waits for any more is reaped when it ends; the installer always
    // waits, so this only matters for a caller that gives up early.
    if (pid_ > 0 && !exitCode_)
        waitpid(pid_, nullptr, WNOHANG);
}

std::uint32_t Process::ExitCode() {
    if (exitCode_)
        return *exitCode_;
    int status = 0;
    pid_t result;
    do {
        result = waitpid(pid_, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0)
        return kStillActive;
    if (result < 0) {
        exitCode_ = 1;  // The process is gone and its status with it.
    } else if (WIFEXITED(status)) {
        exitCode_ = static_cast<std::uint32_t>(WEXITSTATUS(status));
    } else {
        exitCode_ = 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    }
    return *exitCode_;
}

void Sleep(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace desktop
