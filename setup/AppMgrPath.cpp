#include "setup/AppMgrPath.h"

#include "platform/desktop/CommandLine.h"
#include "platform/desktop/Registry.h"

namespace {

// The value is read into a buffer of this many bytes with a terminator after it; a longer one
// would have been cut, so it does not name a usable folder.
constexpr std::size_t kMaxValueBytes = 1039;

std::string InstalledDir() {
    // Reading is all that is needed: a user who may not change this part of the registry
    // must still find the manager.
    auto key = desktop::RegistryKey::OpenLocalMachine(kAppMgrKey, desktop::KeyAccess::Read);
    if (!key)
        return {};
    auto value = key->QueryValue(kInstalledDirValue);
    if (!value)
        return {};
    if (value->type != desktop::RegistryValue::Type::String && value->type != desktop::RegistryValue::Type::ExpandString)
        return {};
    if (value->data.size() + 1 > kMaxValueBytes)
        return {};
    // The stored text runs to its first zero byte.
    return value->data.substr(0, value->data.find('\0'));
}

}  // namespace

std::string FindAppMgrPath() {
    std::string path = InstalledDir();
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += kAppMgrProgram;
    return path;
}

std::string AppMgrCommandLine(std::string_view appMgrPath, std::string_view iniPath) {
    return desktop::QuoteArgument(appMgrPath) + " " + desktop::QuoteArgument(iniPath);
}
