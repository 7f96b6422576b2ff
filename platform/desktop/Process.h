#pragma once
// Starting a program from a command line and asking for its exit code, as the desktop
// platform offers it: the code reads kStillActive while the process runs.

#include <cstdint>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace desktop {

inline constexpr std::uint32_t kStillActive = 259;

class Process {
public:
    // Splits the command line (see SplitCommandLine) and starts the program with the
    // caller's environment and current folder. A program name without a folder is looked
    // up along PATH. Empty when the program cannot be started.
    static std::optional<Process> Start(std::string_view commandLine);

    Process(Process&& other) noexcept;
    Process& operator=(Process&&) = delete;
    ~Process();

    // The exit code, kStillActive while the process runs. A process ended by a signal
    // reports 128 plus the signal number, as a shell would.
    std::uint32_t ExitCode();

private:
    explicit Process(pid_t pid) : pid_(pid) {}
    pid_t pid_ = -1;
    std::optional<std::uint32_t> exitCode_;
};

void Sleep(unsigned milliseconds);

}  // namespace desktop
