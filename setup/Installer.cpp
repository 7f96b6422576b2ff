#include "setup/Installer.h"

#include <exception>
#include <optional>

#include "platform/desktop/DesktopFiles.h"
#include "platform/desktop/DesktopFolders.h"
#include "platform/desktop/DesktopMessageBox.h"
#include "platform/desktop/Process.h"
#include "platform/desktop/Resources.h"
#include "setup/AppMgrPath.h"
#include "setup/TempFileList.h"
#include "setup/WorkingFolderOwner.h"

namespace {

constexpr std::string_view kWorkingFolderName = "ZEP/";
// The longest desktop path the shell hands over (a buffer of 1040 bytes with its terminator).
constexpr std::size_t kMaxDesktopPath = 1039;

void ShowError(std::string_view text) {
    desktop::MessageBox(text, "Error", desktop::MessageIcon::Error);
}

// Writes one resource into the working folder, listing the file before it exists.
std::optional<std::string> WriteWorkingFile(InstallerState& state, const desktop::ResourceModule& module,
                                            std::string_view type, std::string_view name) {
    const desktop::ResourceEntry* resource = module.Find(name, type);
    if (!resource || !state.workingFolderIsOurs)
        return std::nullopt;
    const auto bytes = desktop::ResourceModule::Load(*resource);
    std::string path = state.workingFolder + std::string(name);
    state.tempFiles.Add(path);
    if (!desktop::WriteNewFile(path, bytes.data(), bytes.size(), desktop::FileMode::Private)) {
        state.writeFailed = true;
        return std::nullopt;
    }
    return path;
}

std::string DesktopFileName(std::string_view resourceName) {
    std::string name(resourceName);
    for (char& c : name) {
        if (c == '_')
            c = ' ';
    }
    return name;
}

// No component-object library on this desktop; the calls keep the routine's shape.
void CoInitialize() {}
void CoUninitialize() {}

}  // namespace

std::string WorkingFolderFor(std::string_view parent) {
    std::string folder(parent);
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    folder += kWorkingFolderName;
    return folder;
}

bool WritePackageFile(InstallerState& state, const desktop::ResourceModule& module, std::string_view type,
                      std::string_view name) {
    return WriteWorkingFile(state, module, type, name).has_value();
}

bool WriteIniFile(InstallerState& state, const desktop::ResourceModule& module, std::string_view type,
                  std::string_view name) {
    const desktop::ResourceEntry* resource = module.Find(name, type);
    if (!resource || !state.workingFolderIsOurs)
        return false;
    // The ini path is known as soon as the file is about to be written.
    state.iniPath = state.workingFolder + std::string(name);
    return WriteWorkingFile(state, module, type, name).has_value();
}

bool WriteDesktopDocument(const desktop::ResourceModule& module, std::string_view type, std::string_view name) {
    const desktop::ResourceEntry* resource = module.Find(name, type);
    if (!resource) {
        ShowError("1");
        return false;
    }
    const auto bytes = desktop::ResourceModule::Load(*resource);
    const std::string fileName = DesktopFileName(name);

    const desktop::DesktopFolder desktopFolder = desktop::GetDesktopFolder();
    if (desktopFolder.result == desktop::FolderLookup::Failed) {
        ShowError("3");
        return false;
    }
    if (desktopFolder.result == desktop::FolderLookup::NoLocation) {
        ShowError("Cannot find desktop folder.");
        return false;
    }
    std::string path;
    try {
        if (desktopFolder.path.size() > kMaxDesktopPath) {
            ShowError("iaaa");
            ShowError("4");
            return false;
        }
        path = desktopFolder.path;
    } catch (const std::exception&) {
        ShowError("EXCEPTION");
    }
    if (path.empty() || path.back() != '/')
        path += '/';
    path += fileName;
    // The document is the user's to keep: it is not listed for deletion.
    if (!desktop::WriteNewFile(path, bytes.data(), bytes.size(), desktop::FileMode::Shared)) {
        ShowError("5");
        return false;
    }
    return true;
}

int RunInstaller(const desktop::ResourceModule& module, TempFileList& tempFiles) {
    CoInitialize();
    // A fixed name in the shared temporary folder could be planted by another user (a link,
    // or a folder of theirs); a fresh folder made for this run cannot.
    const std::string tempPath = desktop::GetTempPath();
    // What earlier runs left behind when they were killed (this user's, no live owner).
    RemoveStaleWorkingFolders(tempPath, std::string(kPrivateFolderPrefix));
    std::string error;
    const std::string privateFolder =
        desktop::CreatePrivateFolder(tempPath, std::string(kPrivateFolderPrefix), error);
    if (privateFolder.empty()) {
        ShowError("Cannot create a working folder in " + tempPath + ": " + error);
        CoUninitialize();
        return kCannotPrepare;
    }
    WorkingFolderOwner owner(privateFolder);
    InstallerState state{WorkingFolderFor(privateFolder), false, {}, tempFiles};
    state.workingFolderIsOurs = desktop::CreateDirectory(state.workingFolder);

    module.EnumNames(kPackageType, [&](const desktop::ResourceModule& m, std::string_view type, std::string_view name) {
        return WritePackageFile(state, m, type, name);
    });
    module.EnumNames(kIniType, [&](const desktop::ResourceModule& m, std::string_view type, std::string_view name) {
        return WriteIniFile(state, m, type, name);
    });

    int exitCode = 0;
    if (!state.workingFolderIsOurs || state.iniPath.empty() || state.writeFailed) {
        // The manager would only install nothing from an incomplete folder.
        ShowError("Cannot write the installation files into " + state.workingFolder);
        exitCode = kCannotPrepare;
    } else {
        // The manager inherits the installer's environment (and with it the display and the
        // device folder) and current folder.
        const std::string commandLine = AppMgrCommandLine(FindAppMgrPath(), state.iniPath);
        if (auto manager = desktop::Process::Start(commandLine)) {
            while (manager->ExitCode() == desktop::kStillActive)
                desktop::Sleep(1000);
            module.EnumNames(kDocumentType, [](const desktop::ResourceModule& m, std::string_view type, std::string_view name) {
                return WriteDesktopDocument(m, type, name);
            });
        } else {
            ShowError("Unable to run CE Application Manager.");
            exitCode = -1;
        }
    }

    // Only what this run made is removed; the folders go only when they are empty.
    tempFiles.DeleteAll();
    owner.Release();
    desktop::RemoveDirectory(state.workingFolder);
    desktop::RemoveDirectory(privateFolder);
    CoUninitialize();
    return exitCode;
}
