/*
 * Shows the damaged-copy notice first, whatever the status, then the message that matches a failed
 * status; only SaveStatus::Saved returns true.
 */
#include "device/shell/base/SaveMessages.h"

#include "platform/core/Text.h"
#include "platform/framework/base/MessageBox.h"

using namespace handheld;

bool TellSaveOutcome(const SaveResult& result) {
    if (!result.damagedCopy.empty()) {
        AfxMessageBox(result.damagedTable + u" was damaged and could be read only in part. The file as it was is kept in " +
                          Utf8ToUtf16(result.damagedCopy) + u".",
                      MB_OK | MB_ICONEXCLAMATION);
    }
    switch (result.status) {
    case SaveStatus::Saved: return true;
    case SaveStatus::NotWritten: AfxMessageBox(kDataCannotBeSaved, MB_OK | MB_ICONSTOP); return false;
    case SaveStatus::ReminderNotSet: AfxMessageBox(kReminderCannotBeSet, MB_OK | MB_ICONSTOP); return false;
    }
    // Reached only for a status that none of the cases names, which counts as not saved.
    return false;
}
