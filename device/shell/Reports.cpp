/*
 * Turns the document's four diary tables into the report list's contents: each mode's column
 * title, row count and cell texts, the texts a column must be wide enough for, keys for sorting by
 * either column, and the deletion of a row. Each function switches on the mode, and an unknown
 * mode gives an empty or zero answer. ReportSortKeys keeps key vectors for the mode last prepared;
 * Compare, Sort and SortedPositions read only the column that Prepare last made active.
 */
#include "device/shell/Reports.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "device/entry/ReminderSwap.h"
#include "device/store/RowEdit.h"
#include "device/store/VestaDoc.h"
#include "platform/core/Text.h"
#include "platform/framework/qt/Controls.h"
#include "platform/ole/DateText.h"
#include "platform/ole/Collation.h"

using handheld::DateTime;

namespace {

constexpr char16_t kDegreeSign = u'\u00B0';

// A stored value text as the reports read it: the leading decimal number, 0 without one.
double ValueNumber(const std::u16string& value) {
    // Mapping NaN to 0 keeps every key comparable; a NaN key would make the sort's less-than
    // inconsistent.
    const double number = handheld::TextToDouble(value);
    return std::isnan(number) ? 0.0 : number;
}

// A moment's place in time (raw OLE values run backwards within a day before 1899-12-30).
double MomentKey(const DateTime& moment) { return moment.TimelineDays(); }

// A date-time text of the diary tables as a moment; texts that no longer parse go first.
double DateTextKey(const std::u16string& text) {
    DateTime moment;
    // The lowest double still compares below every real moment, so such rows come first ascending
    // and last descending.
    return moment.Parse(text) ? MomentKey(moment) : std::numeric_limits<double>::lowest();
}

// Keys come out in table order, so index i of the result belongs to row position i, which Compare
// relies on.
template <class T, class Key> std::vector<Key> KeysOf(const CRecordTable<T>& table, Key (*key)(const T&)) {
    std::vector<Key> keys;
    keys.reserve(static_cast<std::size_t>(table.GetCount()));
    for (const T& row : table)
        keys.push_back(key(row));
    return keys;
}

}  // namespace

std::u16string ReportValueTitle(int mode) {
    switch (mode) {
    case kBloodPressureReport: return u"S/D/P";
    case kTemperatureReport: return u"Value/Type";
    case kAppointmentReport: return u"Name";
    case kMedicationReport: return u"Medication/Measure";
    default: return {};
    }
}

// This count bounds ReportCellText's positions and sizes the sort keys in Prepare.
int ReportRowCount(const CVestaDoc& doc, int mode) {
    switch (mode) {
    case kBloodPressureReport: return doc.m_bloodPressures.GetCount();
    case kTemperatureReport: return doc.m_checkTemperatures.GetCount();
    case kAppointmentReport: return doc.m_visitDoctors.GetCount();
    case kMedicationReport: return doc.m_takeMedicines.GetCount();
    default: return 0;
    }
}

// A reading from 32 to 42 inclusive counts as Celsius and anything else as Fahrenheit: 37.2 gives
// C, 98.6 gives F, and an empty value (read as 0) gives F.
bool IsCelsiusValue(const std::u16string& value) {
    const double number = ValueNumber(value);
    return number >= 32.0 && number <= 42.0;
}

// Example: value "37.5" with type "oral" gives "37.5°C/oral"; the stored value text is kept as
// written, not the parsed number.
std::u16string TemperatureCell(const TCheckTemperature& check) {
    std::u16string cell = check.value;
    cell += kDegreeSign;
    cell += IsCelsiusValue(check.value) ? u'C' : u'F';
    cell += u'/';
    cell += check.type;
    return cell;
}

std::u16string ReportCellText(const CVestaDoc& doc, int mode, int position, int column) {
    // Out-of-range positions, negative ones included, give an empty cell instead of reaching
    // GetAt.
    if (position < 0 || position >= ReportRowCount(doc, mode))
        return {};
    switch (mode) {
    case kBloodPressureReport: {
        // The entry dialog keeps the systolic reading in `asystolic` and the diastolic one in
        // `systolic`, so this reads systolic/diastolic/pulse.
        const TBloodPressure& row = doc.m_bloodPressures.GetAt(position);
        return column == 0 ? row.date : row.asystolic + u'/' + row.systolic + u'/' + row.pulse;
    }
    case kTemperatureReport: {
        const TCheckTemperature& row = doc.m_checkTemperatures.GetAt(position);
        return column == 0 ? row.checkdate : TemperatureCell(row);
    }
    case kAppointmentReport: {
        const TVisitDoctor& row = doc.m_visitDoctors.GetAt(position);
        // Visits and intakes store DateTime values formatted here, while blood-pressure and
        // temperature dates are stored texts shown as they are.
        return column == 0 ? row.date.Format() : row.doctor;
    }
    case kMedicationReport: {
        const TTakeMedicine& row = doc.m_takeMedicines.GetAt(position);
        return column == 0 ? row.date.Format() : row.name + u'/' + row.quantity;
    }
    default:
        return {};
    }
}

namespace {

// Up to this many moments are written and fitted one by one, as the list would measure them.
constexpr int kMomentsWrittenEach = 64;

// The moments of a table's rows as the reports write them: each one in a short report, else
// the widest text the pattern writes for the years the table spans.
template <class T> void FitMoments(const CRecordTable<T>& table, handheld::ColumnFit& fit) {
    // Up to 64 rows each formatted text is added; beyond that only the widest text the pattern
    // writes for the year range is added, together with the table's row count.
    if (table.GetCount() <= kMomentsWrittenEach) {
        for (const T& row : table)
            fit.Add(row.date.Format());
        return;
    }
    const DateTime* first = nullptr;
    const DateTime* last = nullptr;
    for (const T& row : table) {
        if (row.date.status != DateTime::valid)
            continue;  // written as an empty text
        // first and last point into the table and are chosen by day value, giving the years of the
        // earliest and latest valid moments.
        if (!first || row.date.days < first->days)
            first = &row.date;
        if (!last || row.date.days > last->days)
            last = &row.date;
    }
    handheld::DateTimeParts from, to;
    // With no valid moment, or with parts that cannot be taken, nothing is added to the fit.
    if (!first || !first->GetParts(from) || !last->GetParts(to))
        return;
    const auto estimate = [&fit](std::u16string_view text) { return fit.Estimate(text); };
    fit.AddWidest(handheld::datetext::WidestText(estimate, from.year, to.year), std::size_t(table.GetCount()));
}

}  // namespace

void FitReportColumn(const CVestaDoc& doc, int mode, int column, handheld::ColumnFit& fit) {
    switch (mode) {
    case kBloodPressureReport:
        // The texts fitted here mirror ReportCellText piece by piece, so a change to a cell's
        // format belongs in both places.
        for (const TBloodPressure& row : doc.m_bloodPressures) {
            if (column == 0)
                fit.Add(row.date);
            else
                fit.Add({row.asystolic, u"/", row.systolic, u"/", row.pulse});
        }
        break;
    case kTemperatureReport:
        for (const TCheckTemperature& row : doc.m_checkTemperatures) {
            if (column == 0)
                fit.Add(row.checkdate);
            else
                fit.Add({row.value, IsCelsiusValue(row.value) ? u"\u00B0C" : u"\u00B0F", u"/", row.type});
        }
        break;
    case kAppointmentReport:
        if (column == 0)
            FitMoments(doc.m_visitDoctors, fit);
        else
            for (const TVisitDoctor& row : doc.m_visitDoctors)
                fit.Add(row.doctor);
        break;
    case kMedicationReport:
        if (column == 0)
            FitMoments(doc.m_takeMedicines, fit);
        else
            for (const TTakeMedicine& row : doc.m_takeMedicines)
                fit.Add({row.name, u"/", row.quantity});
        break;
    default:
        break;
    }
}

// Drops both columns' cached keys and leaves no column active, so the next Prepare builds whatever
// it needs.
void ReportSortKeys::Clear() {
    preparedMode = kNoReport;
    rowCount = 0;
    for (ColumnKeys& keys : columns)
        keys = {};
    activeColumn = -1;
}

const ReportSortKeys::ColumnKeys& ReportSortKeys::Active() const {
    static const ColumnKeys noKeys;
    // With no active column, a shared empty set of keys is answered instead of indexing columns
    // with -1.
    return activeColumn < 0 ? noKeys : columns[activeColumn];
}

void ReportSortKeys::Prepare(const CVestaDoc& doc, int mode, int column) {
    // Keys are kept for one mode at a time: a new mode drops both columns' keys and takes its row
    // count, while within the same mode each column's keys are built once and reused until Clear.
    if (mode != preparedMode) {
        Clear();
        preparedMode = mode;
        rowCount = static_cast<std::size_t>(ReportRowCount(doc, mode));
    }
    // Any other column leaves none active, and sorting then keeps the present order.
    if (column != 0 && column != 1) {
        activeColumn = -1;
        return;
    }
    ColumnKeys& keys = columns[column];
    if (!keys.prepared) {
        keys = TakeKeys(doc, mode, column);
        keys.prepared = true;
    }
    activeColumn = column;
}

ReportSortKeys::ColumnKeys ReportSortKeys::TakeKeys(const CVestaDoc& doc, int mode, int column) {
    ColumnKeys keys;
    // Column 0 sorts by moment: date texts are parsed for blood pressure and temperature, and
    // stored moments are used for visits and intakes.
    if (column == 0) {
        keys.kind = Kind::number;
        switch (mode) {
        case kBloodPressureReport:
            keys.numbers = KeysOf<TBloodPressure, double>(doc.m_bloodPressures,
                                                          [](const TBloodPressure& r) { return DateTextKey(r.date); });
            break;
        case kTemperatureReport:
            keys.numbers = KeysOf<TCheckTemperature, double>(
                doc.m_checkTemperatures, [](const TCheckTemperature& r) { return DateTextKey(r.checkdate); });
            break;
        case kAppointmentReport:
            keys.numbers = KeysOf<TVisitDoctor, double>(doc.m_visitDoctors,
                                                        [](const TVisitDoctor& r) { return MomentKey(r.date); });
            break;
        case kMedicationReport:
            keys.numbers = KeysOf<TTakeMedicine, double>(doc.m_takeMedicines,
                                                         [](const TTakeMedicine& r) { return MomentKey(r.date); });
            break;
        default:
            keys.kind = Kind::none;
        }
    } else if (column == 1) {
        switch (mode) {
        case kBloodPressureReport:
        case kMedicationReport:
            // These second columns have no keys: Compare always answers 1, and Sort leaves the
            // positions as they are.
            keys.kind = Kind::alwaysAfter;
            break;
        case kTemperatureReport:
            keys.kind = Kind::number;
            keys.numbers = KeysOf<TCheckTemperature, double>(
                doc.m_checkTemperatures, [](const TCheckTemperature& r) { return ValueNumber(r.value); });
            break;
        case kAppointmentReport: {
            // Names in the person's alphabetical order, case ignored: each row's rank in it.
            keys.kind = Kind::number;
            // Converting names to ranks in the user's collation lets the same number comparison
            // serve this text column.
            const std::vector<int> ranks = handheld::RanksForUser(KeysOf<TVisitDoctor, std::u16string>(
                doc.m_visitDoctors, [](const TVisitDoctor& r) { return r.doctor; }));
            keys.numbers.assign(ranks.begin(), ranks.end());
            break;
        }
        default:
            break;
        }
    }
    return keys;
}

int ReportSortKeys::Compare(std::uintptr_t p1, std::uintptr_t p2, bool ascending) const {
    int order = 0;  // -1 when the first key is smaller, +1 when it is larger
    const ColumnKeys& keys = Active();
    const std::vector<double>& numbers = keys.numbers;
    switch (keys.kind) {
    case Kind::none:
        return 0;
    case Kind::alwaysAfter:
        return 1;
    case Kind::number:
        // A position outside the prepared keys compares equal instead of reading past the vector.
        if (p1 >= numbers.size() || p2 >= numbers.size())
            return 0;
        // A two-way less-than gives 0 for equal keys; descending order just negates the result.
        order = numbers[p1] < numbers[p2] ? -1 : numbers[p2] < numbers[p1] ? 1 : 0;
        break;
    }
    return ascending ? order : -order;
}

std::vector<std::uintptr_t> ReportSortKeys::SortedPositions(bool ascending) const {
    std::vector<std::uintptr_t> positions(rowCount);
    // Positions start in table order, for example 0, 1, 2 for three rows, and are then reordered
    // by the active keys.
    std::iota(positions.begin(), positions.end(), std::uintptr_t{0});
    Sort(positions, ascending);
    return positions;
}

void ReportSortKeys::Sort(std::vector<std::uintptr_t>& positions, bool ascending) const {
    if (Active().kind != Kind::number)
        return;  // every pair compares equal, or the second never goes first
    // A stable sort keeps rows with equal keys in table order whichever direction is asked for.
    std::stable_sort(positions.begin(), positions.end(), [&](std::uintptr_t a, std::uintptr_t b) {
        return Compare(a, b, ascending) < 0;
    });
}

// Each case removes the row through RemoveRow and returns its save result; an unknown mode returns
// a default SaveResult without touching the document.
SaveResult DeleteReportRow(CVestaDoc& doc, int mode, int position) {
    switch (mode) {
    case kBloodPressureReport: return RemoveRow(doc, doc.m_bloodPressures, position);
    case kTemperatureReport: return RemoveRow(doc, doc.m_checkTemperatures, position);
    case kAppointmentReport: {
        // The visit's reminder goes with it, unless another visit still wants it.
        ReminderSwap reminder = ReminderSwap::Removing(doc.m_visitDoctors, position);
        return RemoveRow(doc, doc.m_visitDoctors, position, &reminder);
    }
    case kMedicationReport: {
        // Every intake of a medication has the same reminder text: the one that goes is set
        // for this intake's moment, and only when no other intake wants it.
        ReminderSwap reminder = ReminderSwap::Removing(doc.m_takeMedicines, position);
        return RemoveRow(doc, doc.m_takeMedicines, position, &reminder);
    }
    default:
        return {};
    }
}
