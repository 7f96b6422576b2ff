/*
 * Turns a package's setup text into a SetupInfo, or into an error message with no info. ParseIni
 * splits the text into sections. The [Package] section supplies the name, processor type, build
 * and install folder. Each key of [Files] and [Shortcuts] becomes one file or shortcut. Folder
 * values go through Expand, which substitutes %NAME% macros from a list that starts with CE1, CE17
 * and AppName and gains InstallDir once that is expanded, and then through IsSafeFolder. Any
 * refusal returns at once, so no partly filled SetupInfo ever leaves ParseSetupInfo.
 */
#include "platform/appmgr/SetupInfo.h"

#include <cstdlib>

#include "platform/appmgr/IniText.h"

namespace appmgr {
namespace {

// The names are views of string literals, so the macro list never points into the parsed text.
struct Macro {
    std::string_view name;
    std::string value;
};

// Replaces every %NAME% by its value; false on an unknown or unclosed one.
bool Expand(std::string_view text, const std::vector<Macro>& macros, std::string& out, std::string& error) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        // The next '%' after the opening one closes the macro. For "%CE1%\App", close is 4, the
        // name is "CE1", and copying resumes at index 5 with "\App".
        const std::size_t close = text.find('%', i + 1);
        if (close == std::string_view::npos) {
            error = "unclosed % in \"" + std::string(text) + "\"";
            return false;
        }
        // For "%%" the name is empty; no macro has an empty name, so it is refused as unknown.
        const std::string_view name = text.substr(i + 1, close - i - 1);
        bool known = false;
        for (const auto& macro : macros) {
            // Case does not matter here, so %installdir% finds InstallDir.
            if (EqualsIgnoringCase(macro.name, name)) {
                out += macro.value;
                known = true;
                break;
            }
        }
        if (!known) {
            error = "unknown folder %" + std::string(name) + "%";
            return false;
        }
        i = close + 1;
    }
    return true;
}

// A device folder: absolute, "\"-separated, no "." or ".." parts.
bool IsSafeFolder(std::string_view folder) {
    // The folder must start with '\' and contain no '/', because only '\' separates parts below.
    if (folder.empty() || folder.front() != '\\' || folder.find('/') != std::string_view::npos)
        return false;
    // Each part between backslashes is checked. "\Program Files\..\..\etc" yields ".." and is
    // refused.
    for (const auto& part : SplitList(folder.substr(1), '\\')) {
        if (part == "." || part == "..")
            return false;
    }
    return true;
}

// A plain name is non-empty, is not "." or "..", and has neither separator, so it cannot name a
// file outside its folder.
bool IsSafeFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/") == std::string_view::npos;
}

}  // namespace

SetupInfoResult ParseSetupInfo(std::string_view text) {
    const auto sections = ParseIni(text);
    const IniSection* package = FindSection(sections, "Package");
    if (!package)
        return {std::nullopt, "no [Package] section"};
    SetupInfo info;
    info.appName = package->Value("AppName").value_or("");
    if (info.appName.empty())
        return {std::nullopt, "no AppName"};
    // strtol with end must consume the whole value. "ARM" gives 0 with end at 'A', and "4000"
    // gives 4000 with end at the terminator. Zero and negatives are refused as well.
    const std::string processor = package->Value("ProcessorType").value_or("");
    char* end = nullptr;
    const long type = std::strtol(processor.c_str(), &end, 10);
    if (processor.empty() || *end != '\0' || type <= 0)
        return {std::nullopt, "no valid ProcessorType"};
    info.processorType = static_cast<int>(type);
    info.programBuild = package->Value("ProgramBuild").value_or("");

    // AppName is in the list before InstallDir is expanded, so "%CE1%\%AppName%" becomes "\Program
    // Files\" followed by the app's name.
    std::vector<Macro> macros = {{"CE1", "\\Program Files"}, {"CE17", "\\Windows\\Start Menu"},
                                 {"AppName", info.appName}};
    std::string error;
    std::string installDir;
    if (!Expand(package->Value("InstallDir").value_or(""), macros, installDir, error))
        return {std::nullopt, error};
    // Without a non-empty InstallDir, any later %InstallDir% fails as an unknown folder.
    if (!installDir.empty())
        macros.push_back({"InstallDir", installDir});

    // The lambda shares macros and error with the function by reference. It strips trailing
    // backslashes but keeps a lone "\": "%InstallDir%\" ends up equal to the expanded InstallDir.
    auto folderOf = [&](const std::string& raw, std::string& folder) {
        if (!Expand(raw, macros, folder, error))
            return false;
        while (folder.size() > 1 && folder.back() == '\\')
            folder.pop_back();
        if (!IsSafeFolder(folder)) {
            error = "folder \"" + folder + "\" is not a device folder";
            return false;
        }
        return true;
    };

    // [Files] may be absent at this point, but the check after the loops still requires at least
    // one file.
    if (const IniSection* files = FindSection(sections, "Files")) {
        for (const auto& [name, value] : files->entries) {
            const auto parts = SplitList(value, ',');
            PackageFile file{name, {}, false};
            if (!IsSafeFileName(name))
                return {std::nullopt, "file name \"" + name + "\" is not a plain name"};
            if (!folderOf(parts[0], file.folder))
                return {std::nullopt, error};
            // The second part defaults to replace. "KEEP" and "keep" both set keepExisting, and
            // any other word is refused.
            const std::string existing = parts.size() > 1 ? parts[1] : "replace";
            if (EqualsIgnoringCase(existing, "keep")) {
                file.keepExisting = true;
            } else if (!EqualsIgnoringCase(existing, "replace")) {
                return {std::nullopt, "file \"" + name + "\": \"" + existing + "\" is neither keep nor replace"};
            }
            info.files.push_back(file);
        }
    }
    if (const IniSection* shortcuts = FindSection(sections, "Shortcuts")) {
        for (const auto& [name, value] : shortcuts->entries) {
            const auto parts = SplitList(value, ',');
            PackageShortcut shortcut{name, {}, {}};
            // A shortcut needs a folder part and a target part. The target is macro-expanded but
            // does not go through the folder check.
            if (!IsSafeFileName(name) || parts.size() < 2)
                return {std::nullopt, "shortcut \"" + name + "\" needs a plain name, a folder and a target"};
            if (!folderOf(parts[0], shortcut.folder))
                return {std::nullopt, error};
            if (!Expand(parts[1], macros, shortcut.target, error))
                return {std::nullopt, error};
            info.shortcuts.push_back(shortcut);
        }
    }
    // An empty or missing [Files] section is refused only after the shortcuts have been read.
    if (info.files.empty())
        return {std::nullopt, "no files to install"};
    return {info, {}};
}

}  // namespace appmgr
