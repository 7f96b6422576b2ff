#pragma once
// Where the desktop's device application manager is installed, and the command line that
// starts it on an ini file.

#include <string>
#include <string_view>

inline constexpr std::string_view kAppMgrKey = "Software\\Microsoft\\Windows CE Services";
inline constexpr std::string_view kInstalledDirValue = "InstalledDir";
inline constexpr std::string_view kAppMgrProgram = "CEAppMgr.exe";

// The manager's full path from "InstalledDir", or the bare program name (found along PATH when
// started) when the value is missing, not text or too long to be a folder.
std::string FindAppMgrPath();

// Both paths quoted, so a folder name with a space cannot make the platform start some other
// program; the line has whatever length the paths need.
std::string AppMgrCommandLine(std::string_view appMgrPath, std::string_view iniPath);
