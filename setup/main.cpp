// VestaSetup: installs Heronway on the connected device through the desktop's device
// application manager. Command-line arguments are not read.

#include "platform/desktop/Resources.h"
#include "setup/Installer.h"
#include "setup/TempFileList.h"

namespace {
// Destroyed at process exit, which deletes the listed files once more.
TempFileList tempFileList;
}  // namespace

int main() {
    return RunInstaller(desktop::ThisModule(), tempFileList);
}
