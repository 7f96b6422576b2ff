#include "device/store/TableFile.h"

#include "platform/core/DeviceLock.h"

std::u16string GetDataFilePath(std::u16string_view fileName) {
    std::u16string path = handheld::GetModuleFileName();
    const auto slash = path.rfind(u'\\');
    path.erase(slash == std::u16string::npos ? 0 : slash + 1);
    path += fileName;
    return path;
}

bool WriteTableFile(std::uint32_t kind, std::u16string_view path, int count,
                    const std::function<void(handheld::CArchive&)>& writeRows) {
    using namespace handheld;
    // Every writer of this device's tables goes through the one temporary file: only the
    // holder of the device's table lock may write it and rename it over a table.
    DeviceLock lock(kTablesLockName);
    if (!lock.Held())
        return false;
    // A folder, FIFO or link where the table should be is not written over.
    if (!IsRegularFileOrMissing(path))
        return false;
    DeleteFile(kTemporaryTablePath);  // a leftover from an earlier failure; may not exist

    DeviceFile file;
    if (!file.CreateForWriting(kTemporaryTablePath))
        return false;
    FileIdentity writtenIdentity;
    const bool identified = file.Identity(writtenIdentity);

    bool written;
    {
        CArchive archive(file, CArchive::store);
        // The rows are gathered in one buffer and written at once; the former file's size,
        // with a little room for a new row, spares the buffer its growing.
        std::error_code error;
        const std::uintmax_t formerSize = std::filesystem::file_size(ToHostPath(path), error);
        if (!error)
            archive.ReserveForStore(static_cast<std::size_t>(formerSize + formerSize / 16 + 4096));
        archive << kind << static_cast<std::uint32_t>(count);
        writeRows(archive);
        written = archive.Close();
    }
    written = written && file.Sync();
    written = file.Close() && written;
    // The file at the temporary path must still be the one written here: a writer that does
    // not take the lock (an older program) may have replaced it meanwhile, and renaming its
    // file would put another table's rows under this table's name.
    FileIdentity current;
    if (written && (!identified || !IdentityAt(kTemporaryTablePath, current) || !(current == writtenIdentity)))
        return false;
    if (!written) {
        DeleteFile(kTemporaryTablePath);
        return false;
    }

    if (!ReplaceFile(kTemporaryTablePath, path)) {
        DeleteFile(kTemporaryTablePath);
        return false;
    }
    return true;
}
