#pragma once
// A package's setup information ("_setup.inf" in the cabinet): the application's name, the
// processor type the package is for, and where each file and shortcut goes on the device.
// The format is described in docs/INSTALL.md.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace appmgr {

inline constexpr std::string_view kSetupInfoName = "_setup.inf";

struct PackageFile {
    std::string name;         // file in the cabinet and on the device
    std::string folder;       // device folder, "\Program Files\Heronway"
    bool keepExisting = false;  // true: a file already on the device stays as it is
};

struct PackageShortcut {
    std::string name;    // "Heronway.lnk"
    std::string folder;  // "\Windows\Start Menu"
    std::string target;  // "\Program Files\Heronway\Vesta.exe"
};

struct SetupInfo {
    std::string appName;
    int processorType = 0;
    std::string programBuild;
    std::vector<PackageFile> files;
    std::vector<PackageShortcut> shortcuts;
};

struct SetupInfoResult {
    std::optional<SetupInfo> info;
    std::string error;
};

// Reads the text and expands the device folders (%CE1% is "\Program Files", %CE17% is
// "\Windows\Start Menu") and %InstallDir%. Names and folders that could leave the device's
// folders ("..", a separator in a file name) are refused.
SetupInfoResult ParseSetupInfo(std::string_view text);

}  // namespace appmgr
