#include "device/store/TableFile.h"

#include "platform/framework/base/MessageBox.h"

namespace {
bool g_lastFailureReported = false;
}

bool LastWriteFailureWasReported() { return g_lastFailureReported; }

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
    g_lastFailureReported = false;
    DeleteFile(kTemporaryTablePath);  // a leftover from an earlier failure; may not exist

    DeviceFile file;
    if (!file.CreateForWriting(kTemporaryTablePath))
        return false;

    bool written;
    {
        CArchive archive(file, CArchive::store);
        archive << kind << static_cast<std::uint32_t>(count);
        writeRows(archive);
        written = archive.Close();
    }
    written = written && file.Sync();
    written = file.Close() && written;
    if (!written) {
        DeleteFile(kTemporaryTablePath);
        return false;
    }

    if (!ReplaceFile(kTemporaryTablePath, path)) {
        AfxMessageBox(kDataCannotBeSaved, MB_OK | MB_ICONSTOP);
        g_lastFailureReported = true;
        DeleteFile(kTemporaryTablePath);
        return false;
    }
    return true;
}
