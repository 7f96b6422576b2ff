// The handheld program: the one application object and the platform's entry point.
#include <cstdio>

#include "device/shell/VestaApp.h"
#include "platform/core/StandardOptions.h"
#include "platform/framework/qt/DeviceInstance.h"

CVestaApp theApp;

namespace {

constexpr const char* kUsage =
    "Usage: Vesta.exe\n"
    "Heronway, the health diary, on the emulated handheld's screen. Its tables are the files\n"
    "beside the installed program on the device; start it with `heronway`, which installs it\n"
    "there first. One program runs per device: a second start brings the running one's window\n"
    "to the front and ends.\n"
    "\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Environment: HANDHELD_ROOT (the device folder), HANDHELD_SCALE (the screen's scale on the\n"
    "desktop, 2 by default), HANDHELD_NOW (a fixed clock), HANDHELD_SCRIPT (lines that drive\n"
    "the program; see the project's docs/AUTOMATION.md).\n";

}  // namespace

int main(int argc, char** argv) {
    if (auto status = handheld::AnswerStandardOptions(argc, argv, "Vesta.exe", kUsage))
        return *status;
    switch (handheld::ClaimDeviceInstance(argc, argv)) {
    case handheld::InstanceStart::First:
        break;
    case handheld::InstanceStart::BroughtOtherToFront:
        return 0;
    case handheld::InstanceStart::OtherDidNotAnswer:
        std::fputs("Vesta.exe: Heronway already runs on this device but did not come to the front\n", stderr);
        return 1;
    }
    return handheld::AfxWinMain(argc, argv);
}
