#pragma once
// A plan's intakes added to the intakes table, or withdrawn from it, in one step each: one
// table write, whatever the number of rows, with the reminders in the order that never loses
// one (device/store/RowEdit.h says why):
//
// - Adding: every new row's reminder is scheduled first (the first the platform refuses undoes
//   those already scheduled, and nothing is written: ReminderNotSet), then the rows are
//   appended and the table written once; when the write fails the rows leave memory again and
//   their reminders are withdrawn.
// - Withdrawing: the reminders that only the withdrawn rows want are found first, the rows
//   leave the table and it is written once; only once the write stood are those reminders
//   withdrawn. When the write fails the rows go back to their places and every reminder stays.
//
// The device's table lock is held throughout, so that no other writer sees half a plan. A
// crash at any point leaves at worst reminders too many (the next start withdraws them as
// orphans), never a row without its reminder.

#include <functional>
#include <string>
#include <vector>

#include "device/store/RecordTable.h"
#include "device/store/Records.h"
#include "device/store/SaveResult.h"
#include "platform/ole/DateTime.h"

class CVestaDoc;

// Writes the intakes table: the document's own write in the program, a plain table write in
// the tools.
using IntakeTableWriter = std::function<SaveResult(CRecordTable<TTakeMedicine>&)>;

// Appends `rows` to `intakes` and schedules each row's reminder (rows with `remind` 0 get none).
SaveResult AppendIntakes(CRecordTable<TTakeMedicine>& intakes, const std::vector<TTakeMedicine>& rows,
                         const IntakeTableWriter& write);
SaveResult AppendIntakes(CVestaDoc& doc, const std::vector<TTakeMedicine>& rows);

struct Withdrawal {
    SaveResult result;
    int rows = 0;  // rows withdrawn (0 when the write failed)
};

// Withdraws the intakes of `medication` (the name as the rows store it) whose moment is on
// `fromDay` or later and has not passed at `now`: the diary keeps what was due before. Their
// reminders go with them, except one another row still wants. No such row: nothing is
// written, and the result is Saved with 0 rows.
Withdrawal WithdrawIntakes(CRecordTable<TTakeMedicine>& intakes, const std::u16string& medication,
                           const handheld::DateTime& fromDay, const handheld::DateTime& now,
                           const IntakeTableWriter& write);
Withdrawal WithdrawIntakes(CVestaDoc& doc, const std::u16string& medication, const handheld::DateTime& fromDay);
