#include "device/store/ReminderCheck.h"

#include "device/store/Records.h"

namespace {
PendingReminderCheck* g_check = nullptr;
LoadReminderSteps* g_steps = nullptr;
int g_workDepth = 0;

template <class Row> void CheckRows(CRecordTable<Row>& rows) {
    SetRemindFlags(rows, [](const Row& row) {
        std::int32_t remind = row.remind;
        ApplyPendingReminderCheck(row, remind);
        return remind;
    });
}
}  // namespace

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
    // A visit's text carries its moment in the locale's words, the costly part to form: rows
    // whose text cannot begin any pending one are settled without it.
    std::u16string start;
    record.GetReminderTextStart(start);
    const std::u16string title = record.GetReminderTitle();
    if (!g_check->AnyPendingStartingWith(title, start)) {
        remind = 0;
        return;
    }
    std::u16string text;
    record.GetReminderText(text);
    if (!g_check->IsPending(title, text))
        remind = 0;
}

void RunLoadReminderCheck(CRecordTable<TVisitDoctor>& visits, CRecordTable<TTakeMedicine>& intakes,
                          bool tablesSteady) {
    if (g_steps)
        g_steps->BeforeCheck(visits, intakes, tablesSteady);
    {
        ReminderCheckLoad bracket;
        CheckRows(intakes);
        CheckRows(visits);
    }
    if (g_steps)
        g_steps->AfterCheck(visits, intakes, tablesSteady);
}

LoadReminderPlan PlanLoadReminderWork(bool tablesSteady) {
    using enum LoadReminderWork;
    ReminderCheckLoad bracket;  // one look at the notifications answers every question
    const bool stepsWork = g_steps && g_steps->HaveWork(tablesSteady);
    if (!g_check)
        return stepsWork ? LoadReminderPlan{OverRowsNow, OverRowsNow} : LoadReminderPlan{None, None};
    if (stepsWork && g_steps->NeedEveryRow())
        return {OverRowsNow, OverRowsNow};
    // Otherwise the steps look only at rows the check leaves a reminder, and the check leaves
    // none in a table whose reminder title no pending notification carries.
    auto work = [](const std::u16string& title) { return g_check->AnyPendingTitled(title) ? OverRowsNow : ClearOnRead; };
    return {work(TVisitDoctor().GetReminderTitle()), work(TTakeMedicine().GetReminderTitle())};
}

ReminderCheckLoad::ReminderCheckLoad() : check_(g_check) {
    if (check_)
        check_->BeginLoad();
}

ReminderCheckLoad::~ReminderCheckLoad() {
    if (check_)
        check_->EndLoad();
}

ReminderWork::ReminderWork(const CRecordTable<TVisitDoctor>& visits, const CRecordTable<TTakeMedicine>& intakes)
    : m_visits(visits), m_intakes(intakes), m_steps(g_workDepth++ == 0 ? g_steps : nullptr) {
    if (m_steps)
        m_steps->BeginWork();
}

ReminderWork::~ReminderWork() {
    if (m_steps)
        m_steps->EndWork(m_visits, m_intakes);
    --g_workDepth;
}
