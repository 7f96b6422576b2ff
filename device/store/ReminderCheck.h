#pragma once
// Where reading a visit or an intake asks whether its reminder is still pending.
//
// The reminder service lives above the record store, so it installs itself here at start-up.
// Without an installed check (tools, tests of the store alone) a record keeps the `remind`
// flag its file holds.

#include <cstdint>
#include <string>

class TRecord;

class PendingReminderCheck {
public:
    virtual ~PendingReminderCheck() = default;
    virtual bool IsPending(const std::u16string& title, const std::u16string& text) = 0;
    // A document load brackets its reads with these, so that the check can answer every row
    // of one load from one look at the platform's notifications.
    virtual void BeginLoad() {}
    virtual void EndLoad() {}
};

void SetPendingReminderCheck(PendingReminderCheck* check);
PendingReminderCheck* GetPendingReminderCheck();

// The last step of reading a record with a reminder: `remind` becomes 0 when the reminder
// that the record's title and text name is no longer pending.
void ApplyPendingReminderCheck(const TRecord& record, std::int32_t& remind);

// Keeps one load's bracket open for its lifetime.
class ReminderCheckLoad {
public:
    ReminderCheckLoad();
    ~ReminderCheckLoad();
    ReminderCheckLoad(const ReminderCheckLoad&) = delete;
    ReminderCheckLoad& operator=(const ReminderCheckLoad&) = delete;

private:
    PendingReminderCheck* check_;
};
