#pragma once
// One running program per device folder, as on the handheld: a later start on the same device
// brings the running program's window to the front and ends. The first start holds the
// device's program guard (platform/core/ProgramGuard.h, a lock on a file in the device folder
// itself), so that no environment (another XDG_RUNTIME_DIR, none, a folder planted in /tmp)
// gives a second program on one device, and a crash (which drops the lock with the process)
// never blocks a start. It answers later starts on a local socket in the user's runtime folder
// and records the socket's path in the guard file, where a later start finds it.

#include <string>

namespace handheld {

enum class InstanceStart {
    First,                // go on: this is the device's program
    BroughtOtherToFront,  // another start runs on this device and came to the front
    OtherDidNotAnswer,    // another start holds the device but did not answer in time
    CannotGuard,          // the guard could not be made or taken: the program must not run
    NoneRuns,             // only asked to bring the program to the front, and none runs
};

// At the very start of main, before the application object runs. With CannotGuard (or
// OtherDidNotAnswer) `problem` holds one line saying why. Scripted runs (HANDHELD_SCRIPT)
// drive the program from outside: they hold the guard when it is free, so that no tool
// writes behind them, and run beside a program that holds it.
InstanceStart ClaimDeviceInstance(int argc, char** argv, std::string& problem);

// Only asks the program running on this device to come to the front; starts nothing.
// BroughtOtherToFront, NoneRuns, OtherDidNotAnswer or CannotGuard (with `problem`).
InstanceStart BringRunningProgramToFront(int argc, char** argv, std::string& problem);

// Once the main window exists: later starts on this device are answered by bringing it to
// the front. Does nothing in a process that did not claim the device.
void AnswerLaterStarts();

}  // namespace handheld
