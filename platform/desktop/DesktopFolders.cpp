/*
 * Finds the user's temporary, config and desktop folders from the environment. ConfigHome feeds
 * GetDesktopFolder, which prefers XDG_DESKTOP_DIR from user-dirs.dirs and falls back to
 * $HOME/Desktop. It reports Found only when the chosen folder exists.
 */
#include "platform/desktop/DesktopFolders.h"

#include <cstdlib>
#include <fstream>

namespace desktop {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable reads as empty, so callers treat unset and empty alike.
    return value ? std::string(value) : std::string();
}

// The value of XDG_DESKTOP_DIR in a user-dirs.dirs file: a shell assignment whose value is
// "$HOME/..." or an absolute path.
std::optional<std::string> DesktopDirFromUserDirs(const std::filesystem::path& file, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    // A missing or unreadable file gives no lines and so no value.
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        // Only lines that start exactly with the key count, so indented or commented-out lines are
        // skipped.
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty())
                return std::nullopt;
            // Example: "$HOME/Desktop" with home /home/u gives /home/u/Desktop; substr(5) drops
            // the five characters of "$HOME".
            value = home + value.substr(5);
        }
        // The first matching line decides. A value that is not absolute gives nullopt, and the
        // caller then falls back to ~/Desktop.
        if (value.empty() || value.front() != '/')
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::string GetTempPath() {
    std::string path = Environment("TMPDIR");
    return path.empty() ? std::string("/tmp") : path;
}

std::filesystem::path ConfigHome() {
    std::string config = Environment("XDG_CONFIG_HOME");
    if (!config.empty())
        return config;
    std::string home = Environment("HOME");
    if (home.empty())
        return {};
    return std::filesystem::path(home) / ".config";
}

DesktopFolder GetDesktopFolder() {
    const std::string home = Environment("HOME");
    std::optional<std::string> path;
    if (const auto config = ConfigHome(); !config.empty())
        path = DesktopDirFromUserDirs(config / "user-dirs.dirs", home);
    if (!path) {
        // Failed only when neither user-dirs.dirs nor HOME yields a path.
        if (home.empty())
            return {FolderLookup::Failed, {}};
        path = home + "/Desktop";
    }
    std::error_code error;
    // The error-code overload does not throw; any error counts as NoLocation.
    if (!std::filesystem::is_directory(*path, error))
        return {FolderLookup::NoLocation, {}};
    return {FolderLookup::Found, *path};
}

}  // namespace desktop
