#include "device/store/ReminderCheck.h"

#include "device/store/Records.h"

namespace {
PendingReminderCheck* g_check = nullptr;
}

void SetPendingReminderCheck(PendingReminderCheck* check) { g_check = check; }
PendingReminderCheck* GetPendingReminderCheck() { return g_check; }

void ApplyPendingReminderCheck(const TRecord& record, std::int32_t& remind) {
    // A row without a reminder would only be set to 0 again; skip the search for it.
    if (!g_check || remind == 0)
        return;
    std::u16string text;
    record.GetReminderText(text);
    if (!g_check->IsPending(record.GetReminderTitle(), text))
        remind = 0;
}

ReminderCheckLoad::ReminderCheckLoad() : check_(g_check) {
    if (check_)
        check_->BeginLoad();
}

ReminderCheckLoad::~ReminderCheckLoad() {
    if (check_)
        check_->EndLoad();
}
