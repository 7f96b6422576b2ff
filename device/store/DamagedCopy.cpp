/*
 * Makes a copy of a table file beside it under a new, unused name, before a save replaces the
 * file. The data and the folder entry are both synced, so the copy survives a power cut.
 * StampedName proposes the candidate names, the open loop claims the first name that is free, and
 * WriteAll writes out each chunk that is read.
 */
#include "device/store/DamagedCopy.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Clock.h"
#include "platform/core/DeviceFiles.h"

namespace {

std::string StampedName(const std::string& table, int attempt) {
    const handheld::LocalTime now = handheld::CurrentLocalTime();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, ".damaged-%04d%02d%02d-%02d%02d", now.year, now.month, now.day, now.hour,
                  now.minute);
    std::string name = table + stamp;
    // Attempt 1 gets the plain stamp. Attempt 2 gets the stamp followed by "-2", and so on.
    if (attempt > 1)
        name += "-" + std::to_string(attempt);
    return name;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // write can write fewer bytes than asked. The loop moves on past them, and it retries when
        // a signal interrupts the call.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool KeepDamagedCopy(std::u16string_view tableDevicePath, std::string& copyHostPath) {
    handheld::DeviceFile source;
    if (!source.OpenForReading(tableDevicePath))
        return handheld::IsRegularFileOrMissing(tableDevicePath);  // gone: nothing to keep
    const std::string table = handheld::ToHostPath(tableDevicePath).string();

    int fd = -1;
    // O_EXCL makes open fail with EEXIST when the name is taken, and only that error moves on to
    // the next name. Any other error stops the loop, as does reaching 999 attempts.
    for (int attempt = 1; attempt < 1000 && fd < 0; ++attempt) {
        copyHostPath = StampedName(table, attempt);
        fd = ::open(copyHostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return false;

    bool ok = true;
    char buffer[65536];
    for (;;) {
        // Read returns 0 at the end of the file and a negative value on an error.
        const long n = source.Read(buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 || !WriteAll(fd, buffer, static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    ok = ok && ::fsync(fd) == 0;
    // close runs even after a failure, so the descriptor is never left open.
    ok = ::close(fd) == 0 && ok;
    // The copy's name must be on the disk before the table is rewritten, or a power cut
    // could leave the new table and no copy of the old one.
    ok = ok && handheld::SyncFolderOf(copyHostPath);
    // A partial or unsynced copy is removed. copyHostPath still holds its name.
    if (!ok)
        ::unlink(copyHostPath.c_str());
    return ok;
}
