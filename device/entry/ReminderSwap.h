#pragma once
// The reminder side of saving or removing a visit or an intake, in the order that never
// loses a reminder (RowEdit.h runs the steps): the reminders to withdraw are found first, the
// new one is scheduled, the table is written, and only then are the former ones withdrawn;
// after a failed write the new one is withdrawn instead.
//
// Which reminders go: for a visit, those pending with the new title and text (saving the same
// visit twice leaves one) and, when the visit as it was had a reminder, those with its former
// title and text; for an intake, those of the medication it named before; for a removed row
// that has a reminder, those with its title and text. Of each text only what the table's
// other rows do not want goes (ReminderClaims.h), and never one set for a moment one of them
// wants.
//
// A reminder the save does not change (the row had one and keeps the same title, text,
// moment and lead time) stays as it is: a pending one is kept, not withdrawn and scheduled
// again, and one whose moment has passed is not raised again at once.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/entry/ReminderClaims.h"
#include "device/store/Records.h"
#include "device/store/RowEdit.h"
#include "platform/ole/DateTime.h"

class ReminderSwap : public RowReminderSteps {
public:
    // Putting `next` at row `index` of `rows`, or appending it (kNewRow, or any index past the
    // last row). Made just before the change, it keeps a reference to `rows`: the rows other
    // than the changed one are asked what they want when the change runs.
    ReminderSwap(const CRecordTable<TVisitDoctor>& rows, int index, const TVisitDoctor& next);
    ReminderSwap(const CRecordTable<TTakeMedicine>& rows, int index, const TTakeMedicine& next);
    // Removing row `index` of `rows`: its reminder goes once the write stood.
    static ReminderSwap Removing(const CRecordTable<TVisitDoctor>& rows, int index);
    static ReminderSwap Removing(const CRecordTable<TTakeMedicine>& rows, int index);

    bool ScheduleNew() override;
    void WithdrawNew() override;
    void WithdrawFormer() override;

private:
    ReminderSwap() = default;
    template <class T> void Describe(const CRecordTable<T>& rows, int index, const T* next);
    template <class T> void LookFor(const T& row);
    void AddFormer(std::uint32_t handle);  // once, however often it is found

    // A title and text whose pending reminders the change may leave over.
    struct Lookup {
        TitleAndText asFormed;  // as the row forms it
        TitleAndText stored;    // as the platform holds it
    };
    std::vector<Lookup> lookups_;
    // The moments the table's other rows still want a reminder with a title and text at,
    // up to a number (TimesWanted).
    std::function<std::vector<std::string>(const TitleAndText&, const std::vector<PendingReminder>&,
                                           const handheld::DateTime&, std::size_t)>
        wantedByOthers_;
    TitleAndText next_;
    TitleAndText nextStored_;  // as the platform holds it
    bool nextSet_ = false;
    bool unchanged_ = false;
    handheld::DateTime moment_;
    std::int32_t minutesBefore_ = 0;

    std::vector<std::uint32_t> former_;  // found before scheduling
    std::uint32_t scheduled_ = 0;
};
