// VestaSetup: installs Heronway on the connected device through the desktop's device
// application manager. It reads no arguments besides --help and --version.

#include <cstdio>

#include "platform/core/StandardOptions.h"
#include "platform/desktop/Resources.h"
#include "setup/Installer.h"
#include "setup/TempFileList.h"

namespace {
// Destroyed at process exit, which deletes the listed files once more.
TempFileList tempFileList;

constexpr const char* kUsage =
    "Usage: VestaSetup\n"
    "Installs Heronway on the connected device: writes the two device packages and ZEP.INI\n"
    "into a fresh private folder under $TMPDIR (/tmp when unset), runs the device application\n"
    "manager CEAppMgr.exe (found through \"InstalledDir\" in the desktop registry, else along\n"
    "PATH) on the ini, waits for it to end and deletes what it wrote. Working folders left\n"
    "by killed runs (this user's, unused) are removed first.\n"
    "\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 once the manager was started (whatever it reported), 1 when the working\n"
    "folder or its files could not be made, 2 for a bad argument, 255 when the manager could\n"
    "not be started.\n";
}  // namespace

int main(int argc, char** argv) {
    if (auto status = handheld::AnswerStandardOptions(argc, argv, "VestaSetup", kUsage))
        return *status;
    if (argc > 1) {
        std::fprintf(stderr, "VestaSetup: unexpected argument \"%s\" (VestaSetup takes none; see --help)\n", argv[1]);
        return 2;
    }
    return RunInstaller(desktop::ThisModule(), tempFileList);
}
