#pragma once
// The device's program guard: an flock on "\.vesta.lock" at the device root. The running Vesta
// holds it for its whole life, and a tool that writes tables holds it for the time of its
// write, so that a second Vesta never runs beside the first (whatever their environments:
// the lock lives in the device folder itself, never in a per-user or per-session folder) and
// a tool never writes behind a running program's back, whose next save would put its older
// tables over the change.
//
// Taking it never waits. The result is one of three: held, held by another process, or not
// to be had at all (no usable device folder, a file that cannot be made); the last two come
// with one line saying why. The system drops the lock when the process ends, however it ends.
//
// The holder can record where it answers later starts (a local socket's path) in the file;
// a later start reads it back.

#include <filesystem>
#include <string>

namespace handheld {

class ProgramGuard {
public:
    enum class State { Held, HeldByAnother, Unavailable };

    ProgramGuard();
    ~ProgramGuard();
    ProgramGuard(const ProgramGuard&) = delete;
    ProgramGuard& operator=(const ProgramGuard&) = delete;

    State GetState() const { return m_state; }
    bool Held() const { return m_state == State::Held; }
    // Why the guard is not held, as one line without the program's name.
    const std::string& Problem() const { return m_problem; }

    // Writes the address into the held guard's file; false when it could not.
    bool RecordAddress(const std::string& address);
    // The address the device's guard file holds; empty when none.
    static std::string RecordedAddress();

    // The guard file of the current device root.
    static std::filesystem::path FilePath();

private:
    State m_state = State::Unavailable;
    std::string m_problem;
    int m_fd = -1;
};

// The one check every writing tool makes before it writes the device's tables: the guard,
// held for as long as the returned object lives, or a refusal with its one line. A tool that
// refuses ends with status 1.
class WriterGuard {
public:
    WriterGuard() = default;
    // True when the tool may write; otherwise `refusal` says why.
    bool Allows(std::string& refusal) const;

private:
    ProgramGuard m_guard;
};

}  // namespace handheld
