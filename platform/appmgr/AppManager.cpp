/*
 * Installs a device package named by an ini file, or records this program's folder in the desktop
 * registry. RunAppManager picks the mode from its arguments. Install reads the ini through
 * ReadIniFile and ParseIni, follows the CEAppManager section's Component key to a section whose
 * CabFiles lists cabinet names, loads every listed cabinet from the ini's folder, and keeps the
 * first one whose setup info matches the device's processor type. The chosen package is handed to
 * DeviceInstaller while the tables lock is held. Each failure writes one line to err and returns
 * exit code 1; progress lines go to out.
 */
#include "platform/appmgr/AppManager.h"

#include <cstdint>
#include <fstream>
#include <ostream>
#include <sstream>

#include "platform/appmgr/CabPackage.h"
#include "platform/appmgr/DeviceInstaller.h"
#include "platform/appmgr/IniText.h"
#include "platform/appmgr/SetupInfo.h"
#include "platform/core/DeviceFiles.h"
#include "platform/core/DeviceLock.h"
#include "platform/desktop/Registry.h"

namespace appmgr {
namespace {

// Prefix of every line written to out and err.
constexpr const char* kName = "CEAppMgr";
// A real ini is a few hundred bytes; anything near this is not one (a device, a stray file).
constexpr std::uintmax_t kMaxIniBytes = 1 << 20;

// The ini's text, read only when it is a regular file of at most kMaxIniBytes; otherwise
// nothing, with the reason in error.
std::optional<std::string> ReadIniFile(const std::filesystem::path& path, std::string& error) {
    std::error_code fsError;
    // status follows symlinks, so a link to a regular ini is accepted, and a link to a folder or
    // device is refused by the check below.
    const auto status = std::filesystem::status(path, fsError);
    if (fsError || !std::filesystem::exists(status)) {
        error = "cannot read the ini file \"" + path.string() + "\"";
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "the ini file \"" + path.string() + "\" is not a regular file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the ini file \"" + path.string() + "\"";
        return std::nullopt;
    }
    // Read with a bound, so a file that grows while it is read cannot grow the manager.
    std::string text(kMaxIniBytes + 1, '\0');
    // The buffer is one byte over the limit. Reading kMaxIniBytes + 1 bytes is how an oversized
    // file is told apart from one of exactly kMaxIniBytes. gcount then shrinks the buffer to what
    // was actually read.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxIniBytes) {
        error = "the ini file \"" + path.string() + "\" is larger than " + std::to_string(kMaxIniBytes) +
                " bytes, more than any ini";
        return std::nullopt;
    }
    return text;
}

// Packages are found beside the ini: a name in CabFiles is a plain file name.
bool IsPlainFileName(const std::string& name) {
    // Refuses "." and ".." as well as any name holding either slash, so an entry such as
    // "..\\pkg.cab" or "sub/pkg.cab" cannot reach outside the ini's folder.
    return name != "." && name != ".." && name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

// The file of that name in the folder, compared without regard to case: the installer writes
// the names as its resource table keeps them (upper case), the ini names them in mixed case.
std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder, const std::string& name) {
    std::error_code error;
    // The exact spelling is tried first. Only when it is absent is the folder scanned, and the
    // first case-insensitive match in directory order is returned. When the folder cannot be
    // listed, error is set, the loop runs no times and the result is nullopt.
    if (std::filesystem::is_regular_file(folder / name, error))
        return folder / name;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && EqualsIgnoringCase(entry.path().filename().string(), name))
            return entry.path();
    }
    return std::nullopt;
}

std::filesystem::path OwnFolder() {
    std::error_code error;
    // When the link cannot be read, the result is an empty path.
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

// One loaded cabinet with its parsed setup info, kept once its processor type matches. name is the
// spelling from CabFiles, used in messages.
struct Candidate {
    std::string name;
    CabPackage package;
    SetupInfo info;
};

int Install(const std::filesystem::path& iniPath, std::ostream& out, std::ostream& err) {
    std::string readError;
    const auto iniText = ReadIniFile(iniPath, readError);
    if (!iniText) {
        err << kName << ": " << readError << "\n";
        return 1;
    }
    const auto sections = ParseIni(*iniText);
    const IniSection* manager = FindSection(sections, "CEAppManager");
    // Each lookup falls back to empty. A missing CEAppManager section, Component key, component
    // section or CabFiles key therefore all end in the same "names no component" message.
    const std::string component = manager ? manager->Value("Component").value_or("") : "";
    const IniSection* componentSection = component.empty() ? nullptr : FindSection(sections, component);
    const std::string cabList = componentSection ? componentSection->Value("CabFiles").value_or("") : "";
    if (cabList.empty()) {
        err << kName << ": " << iniPath.string() << " names no component with CabFiles\n";
        return 1;
    }
    // Falls back to the component's section name; it is used only in the no-package message.
    const std::string description = componentSection->Value("Description").value_or(component);

    // Every name is checked before the device is touched, so a bad entry fails without creating
    // any device folder. Empty entries, such as the one a trailing comma leaves, pass here and are
    // skipped below.
    for (const auto& cabName : SplitList(cabList, ',')) {
        if (!cabName.empty() && !IsPlainFileName(cabName)) {
            err << kName << ": package " << cabName << " in CabFiles is not a file name: packages are read from beside the ini\n";
            return 1;
        }
    }

    const std::filesystem::path root = handheld::DeviceRoot();
    if (const std::string problem = handheld::DeviceRootProblem(); !problem.empty()) {
        err << kName << ": no device: " << problem << "\n";
        return 1;
    }
    std::string folderError;
    if (!CreateDeviceFolders(root, folderError)) {
        err << kName << ": no device: the device folder " << root.string() << " cannot be created (" << folderError
            << ")\n";
        return 1;
    }
    // -1 means the processor-type file exists but holds no positive number; a missing file gives
    // the default type instead.
    const int processor = DeviceProcessorType(root);
    if (processor < 0) {
        err << kName << ": " << (root / "processor-type").string() << " holds no processor type\n";
        return 1;
    }
    out << kName << ": device " << root.string() << ", processor type " << processor << "\n";

    // Every package the ini names is read; the one for the device's processor is installed.
    std::optional<Candidate> chosen;
    std::vector<std::string> offered;
    // Every cabinet is loaded and parsed even after a match is found, so an unreadable later
    // package still fails the install. Only the first match is chosen. offered records each type
    // in CabFiles order for the error message, e.g. "(packages for 2577 4000)".
    for (const auto& cabName : SplitList(cabList, ',')) {
        if (cabName.empty())
            continue;
        const auto cabPath = FindInFolder(iniPath.parent_path(), cabName);
        if (!cabPath) {
            err << kName << ": package " << cabName << " is missing beside the ini\n";
            return 1;
        }
        std::string error;
        auto package = LoadCabPackage(*cabPath, error);
        if (!package) {
            err << kName << ": " << cabPath->string() << " is not a readable cabinet: " << error << "\n";
            return 1;
        }
        const PackagedFile* setupFile = package->Find(kSetupInfoName);
        if (!setupFile) {
            err << kName << ": " << cabName << " has no " << kSetupInfoName << "\n";
            return 1;
        }
        auto parsed = ParseSetupInfo(setupFile->bytes);
        if (!parsed.info) {
            err << kName << ": " << cabName << ": " << kSetupInfoName << ": " << parsed.error << "\n";
            return 1;
        }
        offered.push_back(std::to_string(parsed.info->processorType));
        if (!chosen && parsed.info->processorType == processor)
            chosen = Candidate{cabName, std::move(*package), std::move(*parsed.info)};
    }
    if (!chosen) {
        err << kName << ": " << description << " has no package for processor type " << processor;
        if (!offered.empty()) {
            err << " (packages for";
            for (const auto& type : offered)
                err << " " << type;
            err << ")";
        }
        err << "\n";
        return 1;
    }

    out << kName << ": installing " << chosen->info.appName << " from " << chosen->name;
    if (!chosen->info.programBuild.empty())
        out << " (program built for " << chosen->info.programBuild << ")";
    out << "\n";
    // The package may bring tables that are missing on the device; the lock keeps a running
    // Vesta or vesta-tables from writing the same table between the look and the rename.
    const handheld::DeviceLock tablesLock(handheld::kTablesLockName);
    // When the lock was not obtained, the install stops before any file is staged.
    if (!tablesLock.Held()) {
        err << kName << ": installation of " << chosen->info.appName
            << " failed: another program is writing the device's tables; try again when it has finished\n";
        return 1;
    }
    // DeviceInstaller calls this only after the whole package is in place, so out lists no files
    // for a failed install.
    DeviceInstaller installer(root, [&](const std::string& line) { out << kName << ": " << line << "\n"; });
    std::string error;
    if (!installer.Install(chosen->info, chosen->package, error)) {
        err << kName << ": installation of " << chosen->info.appName << " failed: " << error << "\n";
        return 1;
    }
    out << kName << ": " << chosen->info.appName << " installed\n";
    return 0;
}

}  // namespace

bool RegisterInstalledDir(const std::string& folder, std::string& error) {
    // A failure to create the key and a failure to set the value give the same message, naming the
    // registry file.
    auto key = desktop::RegistryKey::CreateLocalMachine("Software\\Microsoft\\Windows CE Services");
    if (!key || !key->SetString("InstalledDir", folder)) {
        error = "cannot write " + desktop::RegistryFilePath().string();
        return false;
    }
    return true;
}

int RunAppManager(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    // "--register" counts only as the sole argument. Any other single non-empty argument is an ini
    // path; any other argument count gives the usage text and exit code 2.
    if (arguments.size() == 1 && arguments[0] == "--register") {
        const std::string folder = OwnFolder().string();
        std::string error;
        if (!RegisterInstalledDir(folder, error)) {
            err << kName << ": " << error << "\n";
            return 1;
        }
        out << kName << ": registered InstalledDir=" << folder << " in " << desktop::RegistryFilePath().string() << "\n";
        return 0;
    }
    if (arguments.size() != 1 || arguments[0].empty()) {
        err << "usage: CEAppMgr.exe INI_FILE | CEAppMgr.exe --register\n";
        return 2;
    }
    return Install(arguments[0], out, err);
}

}  // namespace appmgr
