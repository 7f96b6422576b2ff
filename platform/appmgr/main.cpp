// CEAppMgr.exe: stand-in for the desktop's device application manager.

#include <iostream>
#include <string>
#include <vector>

#include "platform/appmgr/AppManager.h"
#include "platform/core/StandardOptions.h"

namespace {

// The usage text is handed to AnswerStandardOptions, which serves --help with it. It also
// documents the exit statuses that RunAppManager returns.
constexpr const char* kUsage =
    "Usage: CEAppMgr.exe INI_FILE\n"
    "       CEAppMgr.exe --register\n"
    "Stand-in for the desktop's device application manager. With INI_FILE it reads the\n"
    "component's CabFiles, finds those packages beside the ini and installs the one for the\n"
    "connected device's processor type into the device folder (HANDHELD_ROOT, default\n"
    "$XDG_DATA_HOME/heronway/device). With --register it records its own folder as\n"
    "\"InstalledDir\" in the desktop registry (DESKTOP_REGISTRY, default\n"
    "$XDG_CONFIG_HOME/desktop-registry.reg).\n"
    "\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when the installation or registration failed, 2 for bad\n"
    "arguments.\n";

}  // namespace

int main(int argc, char** argv) {
    // When the standard options produce a status, main exits with it and the manager does not run.
    if (auto status = handheld::AnswerStandardOptions(argc, argv, "CEAppMgr.exe", kUsage))
        return *status;
    // The program name is dropped, so RunAppManager sees only the user's arguments, printing to
    // the real standard streams.
    return appmgr::RunAppManager(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
