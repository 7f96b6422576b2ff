#pragma once
// The four reports of the home view, apart from the list that shows them: which table each
// one lists, the texts of its two columns, the keys its comparisons sort by, and the removal
// of one of its rows.

#include <cstdint>
#include <string>
#include <vector>

#include "device/store/SaveResult.h"

class CVestaDoc;
class TCheckTemperature;
namespace handheld {
class ColumnFit;
}

// Which report the home view's list holds.
enum ReportMode : int {
    kNoReport = 0,
    kBloodPressureReport = 1,
    kTemperatureReport = 2,
    kAppointmentReport = 3,
    kMedicationReport = 4,
};

inline bool IsReport(int mode) { return mode >= kBloodPressureReport && mode <= kMedicationReport; }

// The heading of column 1 (column 0 is always "Date/Time").
std::u16string ReportValueTitle(int mode);
// How many rows the report's table holds.
int ReportRowCount(const CVestaDoc& doc, int mode);

// The text of a report cell: column 0 the moment, column 1 the value. Empty for a position
// the table does not hold.
std::u16string ReportCellText(const CVestaDoc& doc, int mode, int position, int column);

// Puts every text of a report column into the fit that finds the column's width, without
// writing out more texts than the fit needs: a value's pieces go in apart, and in a long
// report the moments written from the table's date values are represented by the widest
// text their pattern can write for the table's years.
void FitReportColumn(const CVestaDoc& doc, int mode, int column, handheld::ColumnFit& fit);

// A temperature value reads as Celsius from 32 to 42 inclusive, anything else as Fahrenheit.
// The number only picks the letter; the cell shows the stored text.
bool IsCelsiusValue(const std::u16string& value);
std::u16string TemperatureCell(const TCheckTemperature& check);

// The sort keys of a report's columns for one build of its list. A column's keys are taken
// from the table the first time a sort by that column needs them (dates parsed once), so that
// a tap on a heading only looks up prepared keys.
class ReportSortKeys {
public:
    // Forgets the keys of the former build: the next Prepare takes them from the table.
    void Clear();
    // Makes `column` the one Compare and Sort use, taking its keys from the table unless
    // this build has them already.
    void Prepare(const CVestaDoc& doc, int mode, int column);

    // The comparison of the rows at table positions p1 and p2: -1 when the first goes first
    // in the given direction, +1 when it goes after, 0 when the keys are equal. Columns that
    // have no key compare equal; report 1's and 4's column 1 answer +1 for every pair.
    int Compare(std::uintptr_t p1, std::uintptr_t p2, bool ascending) const;

    // Every table position in the order a stable sort by Compare gives: rows whose keys are
    // equal, and every row of a column that answers +1 throughout, keep their table order.
    std::vector<std::uintptr_t> SortedPositions(bool ascending) const;
    // Re-orders positions as shown by a stable sort by Compare: rows whose keys are equal,
    // and every row of a column that answers +1 throughout, keep the order they had.
    void Sort(std::vector<std::uintptr_t>& positions, bool ascending) const;

private:
    enum class Kind { none, alwaysAfter, number };
    struct ColumnKeys {
        bool prepared = false;
        Kind kind = Kind::none;
        // Column 0: each row's moment in days; report 2's column 1: the value; report 3's
        // column 1: the rank of the doctor's name in the person's alphabetical order.
        std::vector<double> numbers;
    };
    static ColumnKeys TakeKeys(const CVestaDoc& doc, int mode, int column);

    int preparedMode = kNoReport;
    std::size_t rowCount = 0;
    ColumnKeys columns[2];
    int activeColumn = -1;  // -1: a column without keys
    const ColumnKeys& Active() const;
};

// Removes the row at `position` of the report's table and writes the table at once. When
// the write fails, the row goes back where it was; the result says what happened. A deleted visit's
// pending reminder is withdrawn: nobody should be reminded of a visit that is gone.
SaveResult DeleteReportRow(CVestaDoc& doc, int mode, int position);
