// The handheld program: the one application object and the platform's entry point.
#include <cstdio>
#include <cstring>
#include <string>

#include "device/shell/VestaApp.h"
#include "platform/core/DeviceFiles.h"
#include "platform/core/StandardOptions.h"
#include "platform/framework/qt/DeviceInstance.h"

// The program's one application object, constructed before main runs.
CVestaApp theApp;

namespace {

constexpr const char* kUsage =
    "Usage: Vesta.exe [--bring-to-front]\n"
    "Heronway, the health diary, on the emulated handheld's screen. Its tables are the files\n"
    "beside the installed program on the device; start it with `heronway`, which installs it\n"
    "there first. One program runs per device: a second start brings the running one's window\n"
    "to the front and ends. A device folder that cannot be guarded (its lock file\n"
    "\\.vesta.lock cannot be made) is refused, and so is the file system's root.\n"
    "\n"
    "  --bring-to-front  only bring the program running on this device to the front:\n"
    "                    exit 0 when it came, 3 when none runs, 1 when it did not answer\n"
    "  --help            show this text and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Environment: HANDHELD_ROOT (the device folder), HANDHELD_SCALE (the screen's scale on the\n"
    "desktop, 1 to 10 such as 1.75; by default the zoom last chosen with Ctrl+plus and\n"
    "Ctrl+minus, else 2), HANDHELD_NOW (a fixed clock), HANDHELD_SCRIPT (lines that drive the\n"
    "program; see the project's docs/AUTOMATION.md).\n";

// --bring-to-front found no program on the device.
constexpr int kNoneRuns = 3;

}  // namespace

// The order matters: --help and --version answer before the device folder is checked, the folder
// is checked before any instance is claimed, and only the First or NoneRuns outcome of the claim
// goes on to AfxWinMain.
int main(int argc, char** argv) {
    if (auto status = handheld::AnswerStandardOptions(argc, argv, "Vesta.exe", kUsage))
        return *status;
    // A non-empty problem text means the device folder is refused, the file system's root for
    // example; nothing else is tried and the exit status is 1.
    if (const std::string problem = handheld::DeviceRootProblem(); !problem.empty()) {
        std::fprintf(stderr, "Vesta.exe: %s\n", problem.c_str());
        return 1;
    }
    std::string problem;
    // This option never starts the program: it exits with 0, 3 or 1 depending on the answer, so a
    // script can tell whether a program was already running on the device.
    if (argc == 2 && std::strcmp(argv[1], "--bring-to-front") == 0) {
        switch (handheld::BringRunningProgramToFront(argc, argv, problem)) {
        case handheld::InstanceStart::BroughtOtherToFront:
            return 0;
        case handheld::InstanceStart::NoneRuns:
            return kNoneRuns;
        default:
            std::fprintf(stderr, "Vesta.exe: %s\n", problem.c_str());
            return 1;
        }
    }
    // A second start whose running program answers ends with 0 after raising that window; one
    // whose program does not answer ends with 1 and the problem text.
    switch (handheld::ClaimDeviceInstance(argc, argv, problem)) {
    case handheld::InstanceStart::First:
        break;
    case handheld::InstanceStart::BroughtOtherToFront:
        return 0;
    case handheld::InstanceStart::OtherDidNotAnswer:
        std::fprintf(stderr, "Vesta.exe: %s\n", problem.c_str());
        return 1;
    case handheld::InstanceStart::CannotGuard:
        // Unguarded, a second program or a tool could write over this one's saves.
        std::fprintf(stderr, "Vesta.exe: %s; Heronway does not start without it\n", problem.c_str());
        return 1;
    // NoneRuns here also falls through to start the program, just as First does.
    case handheld::InstanceStart::NoneRuns:
        break;
    }
    return handheld::AfxWinMain(argc, argv);
}
