#pragma once
// The reminder side of saving a visit or an intake, in the order that never loses a
// reminder (RowEdit.h runs the steps): the reminders to withdraw are found first, the new
// one is scheduled, the table is written, and only then are the former ones withdrawn; after
// a failed write the new one is withdrawn instead.
//
// Which reminders go: for a visit, a pending one with the new title and text (saving the same
// visit twice leaves one) and, when the visit as it was had a reminder, that one; for an
// intake, the pending one of the medication it named before.
//
// A reminder the save does not change (the row had one and keeps the same title, text,
// moment and lead time) stays as it is: a pending one is kept, not withdrawn and scheduled
// again, and one whose moment has passed is not raised again at once.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "device/store/Records.h"
#include "device/store/RowEdit.h"
#include "platform/ole/DateTime.h"

class ReminderSwap : public RowReminderSteps {
public:
    // `former` is the row as it was, or null for a new row; `next` the row as it will be.
    ReminderSwap(const TVisitDoctor* former, const TVisitDoctor& next);
    ReminderSwap(const TTakeMedicine* former, const TTakeMedicine& next);

    bool ScheduleNew() override;
    void WithdrawNew() override;
    void WithdrawFormer() override;

private:
    using TitleAndText = std::pair<std::u16string, std::u16string>;
    template <class T> void Describe(const T* former, const T& next);

    std::vector<TitleAndText> formerLookups_;  // whose pending reminder goes once the write stood
    TitleAndText next_;
    bool nextSet_ = false;
    bool unchanged_ = false;
    handheld::DateTime moment_;
    std::int32_t minutesBefore_ = 0;

    std::vector<std::uint32_t> former_;  // found before scheduling
    std::uint32_t scheduled_ = 0;
};
