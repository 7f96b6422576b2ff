#include "platform/ole/LocaleMemory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/DeviceFiles.h"
#include "platform/ole/DateText.h"

namespace handheld {
namespace {

// Plenty for a lifetime of switches; a damaged file cannot grow the list without end.
constexpr std::size_t kMaxRemembered = 16;
// Sixteen names of at most 64 characters take about 1 KiB; a larger file is not ours.
constexpr off_t kMaxListBytes = 64 * 1024;

std::filesystem::path ListPath() {
    std::u16string module = GetModuleFileName();
    module = module.substr(0, module.find_last_of(u'\\') + 1);
    return ToHostPath(module + u"locales");
}

bool IsLocaleName(const std::string& name) {
    if (name.empty() || name.size() > 64)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '@';
    });
}

struct Remembered {
    std::filesystem::path path;
    std::vector<std::string> names;
    bool loaded = false;
};

std::mutex& RememberedMutex() {
    static std::mutex mutex;
    return mutex;
}

// The file's text when it is a regular file of a sane size; empty otherwise. Opened without
// blocking, so a FIFO in its place cannot stop start-up, and never read past the bound, so a
// link to a device or a huge file cannot eat memory: such a file is ignored and replaced.
std::string ReadListFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kMaxListBytes) {
        text.resize(std::size_t(kMaxListBytes));
        std::size_t length = 0;
        for (ssize_t got = 0; length < text.size(); length += std::size_t(got)) {
            got = ::read(fd, text.data() + length, text.size() - length);
            if (got < 0 && errno == EINTR) {
                got = 0;
                continue;
            }
            if (got <= 0)
                break;
        }
        text.resize(length);
    }
    ::close(fd);
    return text;
}

// The list as read from the file, read again when the device root has changed.
Remembered& Load() {
    static Remembered remembered;
    const auto path = ListPath();
    if (remembered.loaded && remembered.path == path)
        return remembered;
    remembered = Remembered{path, {}, true};
    const std::string text = ReadListFile(path);
    std::size_t start = 0;
    while (start < text.size() && remembered.names.size() < kMaxRemembered) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (IsLocaleName(line) &&
            std::find(remembered.names.begin(), remembered.names.end(), line) ==
                remembered.names.end())
            remembered.names.push_back(line);
    }
    return remembered;
}

// Write a temporary file beside it, then rename: a reader never sees half a list.
bool Save(const std::filesystem::path& path, const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names)
        text += name + "\n";
    const std::string temporary = path.string() + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool RememberUserLocale() {
    std::lock_guard lock(RememberedMutex());
    Remembered& remembered = Load();
    const std::string current = UserLocaleName();
    if (!IsLocaleName(current))
        return false;
    if (!remembered.names.empty() && remembered.names.front() == current)
        return true;
    auto& names = remembered.names;
    names.erase(std::remove(names.begin(), names.end(), current), names.end());
    names.insert(names.begin(), current);
    if (names.size() > kMaxRemembered)
        names.resize(kMaxRemembered);
    std::error_code ignored;
    if (!std::filesystem::is_directory(remembered.path.parent_path(), ignored))
        return false;  // no program folder (not installed): nothing to remember beside
    return Save(remembered.path, names);
}

std::vector<std::string> EarlierLocales() {
    std::lock_guard lock(RememberedMutex());
    std::vector<std::string> names = Load().names;
    const std::string current = UserLocaleName();
    names.erase(std::remove(names.begin(), names.end(), current), names.end());
    return names;
}

bool ParseInAnyKnownLocale(std::u16string_view text, DateTime& moment) {
    if (moment.Parse(text))
        return true;
    for (const auto& locale : EarlierLocales()) {
        DateTimeParts parts;
        if (!datetext::ParseIn(locale, text, parts))
            continue;
        moment = DateTime::FromParts(parts.year, parts.month, parts.day, parts.hour,
                                     parts.minute, parts.second);
        if (moment.status == DateTime::valid)
            return true;
    }
    moment = DateTime(0.0, DateTime::invalid);
    return false;
}

void ForgetRememberedLocalesForTesting() {
    std::lock_guard lock(RememberedMutex());
    Load() = Remembered{};
}

}  // namespace handheld
