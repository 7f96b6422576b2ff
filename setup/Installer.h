#pragma once
// The desktop installer: writes the device packages and the ini from its own resources into
// a working folder under the user's temporary folder, runs the device application manager on
// the ini, waits for it to end, copies any desktop documents, and deletes what it wrote.

#include <string>
#include <string_view>

class TempFileList;
namespace desktop {
class ResourceModule;
}

inline constexpr std::string_view kPackageType = "CABFiles";
inline constexpr std::string_view kIniType = "INIFiles";
inline constexpr std::string_view kDocumentType = "DOC";

// The state of the one run.
struct InstallerState {
    std::string workingFolder;  // this run's private folder + "/" + "ZEP/"
    // False when the folder is a link or another user's: nothing is written into it then, as
    // another user could swap the packages before the manager reads them.
    bool workingFolderIsOurs = false;
    std::string iniPath;        // empty until the ini is written
    TempFileList& tempFiles;
    bool writeFailed = false;   // a package or the ini could not be written whole
};

// The working folder inside a folder path, with or without its final "/".
std::string WorkingFolderFor(std::string_view folder);

// The private folder of one run is made under the temporary folder with this prefix.
inline constexpr std::string_view kPrivateFolderPrefix = "heronway-setup.";

// Exit code when the working folder or its files cannot be made; the manager is not started.
inline constexpr int kCannotPrepare = 1;

// Resource-enumeration steps: each writes one resource and says whether to go on.
bool WritePackageFile(InstallerState& state, const desktop::ResourceModule& module, std::string_view type,
                      std::string_view name);
bool WriteIniFile(InstallerState& state, const desktop::ResourceModule& module, std::string_view type,
                  std::string_view name);
bool WriteDesktopDocument(const desktop::ResourceModule& module, std::string_view type, std::string_view name);

// The main routine; returns the process's exit code: 0 once the manager was started (whatever
// its own result), -1 when it could not be started, kCannotPrepare when the working folder or
// the files in it could not be made. The working folder is a fresh private folder of this run
// under the temporary folder, so nothing planted there is read, written or removed.
int RunInstaller(const desktop::ResourceModule& module, TempFileList& tempFiles);
