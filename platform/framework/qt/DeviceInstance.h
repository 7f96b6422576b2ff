#pragma once
// One running program per device folder, as on the handheld: a later start on the same device
// brings the running program's window to the front and ends. The first start holds an flock
// on a file named after the device folder in the user's runtime folder, so a crash (which
// drops the lock with the process) never blocks a start; it answers later starts on a local
// socket beside the lock.

namespace handheld {

enum class InstanceStart {
    First,                  // go on: this is the device's program (or the check does not apply)
    BroughtOtherToFront,    // another start runs on this device and came to the front
    OtherDidNotAnswer,      // another start holds the device but did not answer in time
};

// At the very start of main, before the application object runs. Scripted runs
// (HANDHELD_SCRIPT) drive the program from outside and are not checked; when the lock cannot
// be had for another reason (no usable runtime folder) the program starts as usual.
InstanceStart ClaimDeviceInstance(int argc, char** argv);

// Once the main window exists: later starts on this device are answered by bringing it to
// the front. Does nothing in a process that did not claim the device.
void AnswerLaterStarts();

}  // namespace handheld
