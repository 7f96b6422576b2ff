#pragma once
// The user's temporary and desktop folders.

#include <filesystem>
#include <optional>
#include <string>

namespace desktop {

// $TMPDIR, or /tmp when it is unset or empty; returned as set, with or without a final "/".
std::string GetTempPath();

enum class FolderLookup { Failed, NoLocation, Found };

struct DesktopFolder {
    FolderLookup result = FolderLookup::Failed;
    std::string path;
};

// The XDG desktop folder: XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (or
// ~/.config/user-dirs.dirs), else ~/Desktop. Failed when no home folder is known;
// NoLocation when the folder does not exist.
DesktopFolder GetDesktopFolder();

// $XDG_CONFIG_HOME, or ~/.config; empty when neither is known.
std::filesystem::path ConfigHome();

}  // namespace desktop
