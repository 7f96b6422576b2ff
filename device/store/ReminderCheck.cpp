#include "device/store/ReminderCheck.h"

#include "device/store/Records.h"

namespace {
PendingReminderCheck* g_check = nullptr;
LoadReminderSteps* g_steps = nullptr;
}

void SetPendingReminderCheck(PendingReminderCheck* check) { g_check = check; }
PendingReminderCheck* GetPendingReminderCheck() { return g_check; }
void SetLoadReminderSteps(LoadReminderSteps* steps) { g_steps = steps; }

void ApplyPendingReminderCheck(const TRecord& record, std::int32_t& remind) {
    // A row without a reminder would only be set to 0 again; skip the search for it.
    if (!g_check || remind == 0)
        return;
    if (!g_check->AnyPending()) {
        remind = 0;
        return;
    }
    std::u16string text;
    record.GetReminderText(text);
    if (!g_check->IsPending(record.GetReminderTitle(), text))
        remind = 0;
}

void RunLoadReminderCheck(CRecordTable<TVisitDoctor>& visits, CRecordTable<TTakeMedicine>& intakes,
                          bool tablesSteady) {
    if (g_steps)
        g_steps->BeforeCheck(visits, intakes, tablesSteady);
    {
        ReminderCheckLoad bracket;
        for (TTakeMedicine& intake : intakes)
            ApplyPendingReminderCheck(intake, intake.remind);
        for (TVisitDoctor& visit : visits)
            ApplyPendingReminderCheck(visit, visit.remind);
    }
    if (g_steps)
        g_steps->AfterCheck(visits, intakes, tablesSteady);
}

LoadReminderWork PlanLoadReminderWork(bool tablesSteady) {
    ReminderCheckLoad bracket;  // one look at the notifications answers both questions
    if (g_steps && g_steps->HaveWork(tablesSteady))
        return LoadReminderWork::OverRowsNow;
    if (!g_check)
        return LoadReminderWork::None;
    return g_check->AnyPending() ? LoadReminderWork::OverRowsNow : LoadReminderWork::ClearOnRead;
}

ReminderCheckLoad::ReminderCheckLoad() : check_(g_check) {
    if (check_)
        check_->BeginLoad();
}

ReminderCheckLoad::~ReminderCheckLoad() {
    if (check_)
        check_->EndLoad();
}
