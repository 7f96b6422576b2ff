#pragma once
// The stand-in device application manager:
//   CEAppMgr.exe INI_FILE   installs the ini's package for the connected device's processor
//   CEAppMgr.exe --register records this program's folder as "InstalledDir"
// The connected device is the device folder (HANDHELD_ROOT). Progress goes to out, failures
// to err; the result is the exit code (0 on success).

#include <iosfwd>
#include <string>
#include <vector>

namespace appmgr {

int RunAppManager(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// Writes "InstalledDir" = folder into the stand-in desktop registry.
bool RegisterInstalledDir(const std::string& folder, std::string& error);

}  // namespace appmgr
