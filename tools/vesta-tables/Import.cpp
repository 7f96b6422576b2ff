/*
 * Parses CSV from a stream, checks each data row against the entry dialogs' rules and appends the
 * good records to a table file. ImportCsv reads all records, then Import maps header names to
 * positions and rejects rows whose field count differs from the header's. Each remaining row goes
 * to a reader for its kind, which adds every error for the row to one shared list. Only when no
 * row has an error does AppendAndWrite take the device lock, reread the existing table, append the
 * rows and write the table whole.
 */
#include "Import.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <cmath>
#include <map>

#include "Csv.h"
#include "DiaryEntries.h"
#include "Moments.h"
#include "TableText.h"
#include "device/store/TableFile.h"
#include "platform/core/DeviceLock.h"
#include "platform/core/Text.h"

namespace {

std::string Trimmed(const std::string& text) {
    // Strips only spaces and tabs: "  120\t" becomes "120", and a field of blanks becomes empty,
    // which Required treats as missing.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Lower(std::string text) {
    // The cast to unsigned char keeps bytes of UTF-8 text from reaching std::tolower as negative
    // values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// One data row with the header's column positions: gives values by column name and
// collects what is wrong with them.
class RowReader {
public:
    // Holds references only, so the row, the column map and the error list must outlive the
    // reader; Import creates one reader per row inside its loop.
    RowReader(const CsvRow& row, const std::map<std::string, std::size_t>& columns, std::vector<std::string>& errors)
        : row_(row), columns_(columns), errors_(errors) {}

    bool Has(const std::string& column) const { return columns_.count(column) != 0; }

    std::string Value(const std::string& column) const {
        const auto it = columns_.find(column);
        // An absent column, or one past the row's last field, reads as empty, so optional columns
        // can be read without a Has check.
        if (it == columns_.end() || it->second >= row_.fields.size())
            return {};
        return Trimmed(row_.fields[it->second]);
    }

    bool Required(const std::string& column, std::string& value) {
        value = Value(column);
        // A value made only of blanks counts as missing, the same as an absent column.
        if (value.empty())
            return Error(column + " is missing");
        return true;
    }

    bool Moment(DateTime& moment) {
        std::string text;
        if (!Required("date", text))
            return false;
        const auto parsed = ParseIsoMoment(text);
        if (!parsed)
            return Error("date \"" + text + "\" is not an ISO 8601 date and time");
        moment = *parsed;
        return true;
    }

    bool Whole(const std::string& column, EntryRange range, int& value) {
        // The ranges hold whole numbers, so the casts lose nothing: systolic becomes 30 to 300.
        const int low = static_cast<int>(range.low), high = static_cast<int>(range.high);
        std::string text;
        if (!Required(column, text))
            return false;
        // from_chars takes no leading '+' or blanks and must consume the whole text. "12.5" stops
        // at the dot and is rejected, and a number too large for int fails with
        // result_out_of_range.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size())
            return Error(column + " \"" + text + "\" is not a whole number");
        if (value < low || value > high)
            return Error(column + " " + text + " is outside " + std::to_string(low) + " to " + std::to_string(high));
        return true;
    }

    bool Real(const std::string& column, double& value) {
        std::string text;
        if (!Required(column, text))
            return false;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The isfinite test rejects infinity and NaN, which from_chars accepts for doubles.
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
            return Error(column + " \"" + text + "\" is not a number");
        return true;
    }

    bool Error(const std::string& what) {
        // Always returns false, so callers can report and fail in one statement.
        errors_.push_back("line " + std::to_string(row_.line) + ": " + what);
        return false;
    }

private:
    const CsvRow& row_;
    const std::map<std::string, std::size_t>& columns_;
    std::vector<std::string>& errors_;
};

std::string FieldCountError(const CsvRow& row, std::size_t columns) {
    std::string error = "line " + std::to_string(row.line) + ": " + std::to_string(row.fields.size())
                        + (row.fields.size() == 1 ? " field" : " fields") + " where the header names "
                        + std::to_string(columns) + (columns == 1 ? " column" : " columns");
    if (row.fields.size() > columns)
        error += " (a value that holds a comma must be in double quotes)";
    return error;
}

bool ReadBloodPressure(RowReader& row, TBloodPressure& record) {
    DateTime moment;
    int systolic = 0, diastolic = 0, pulse = 0;
    // Every value is checked, so that one run names everything wrong with the row.
    bool ok = row.Moment(moment);
    // The call comes before `&& ok` so it runs even after an earlier failure. With `ok` first, the
    // remaining checks would be skipped and their errors never reported.
    ok = row.Whole("systolic", kSystolicRange, systolic) && ok;
    ok = row.Whole("diastolic", kDiastolicRange, diastolic) && ok;
    ok = row.Whole("pulse", kPulseRange, pulse) && ok;
    if (ok)
        record = StoredReading(moment, systolic, diastolic, pulse, handheld::Utf8ToUtf16(row.Value("notes")));
    return ok;
}

bool ReadTemperature(RowReader& row, TCheckTemperature& record) {
    DateTime moment;
    double value = 0;
    bool ok = row.Moment(moment);
    if (row.Real("temperature", value)) {
        // The scale is not stored: the value alone says it, so a given scale must agree.
        const std::string scale = Lower(row.Value("scale"));
        // The scale is lowercased first, so "Celsius" and "C" both match.
        const bool saysCelsius = scale == "c" || scale == "celsius" || scale == "\xC2\xB0" "c";
        const bool saysFahrenheit = scale == "f" || scale == "fahrenheit" || scale == "\xC2\xB0" "f";
        const bool celsius = IsCelsiusTemperature(value);
        // At most one error is added, checked in this order: a value in neither range, then an
        // unknown scale, then a scale that disagrees with the range. So 37 with scale "F" is not a
        // Fahrenheit temperature, and 100 with "c" is not a Celsius one.
        if (!(celsius || kFahrenheitRange.Holds(value)))
            ok = row.Error("temperature " + row.Value("temperature") +
                           " is outside 32 to 42 (Celsius) and 90 to 108 (Fahrenheit)");
        else if (!scale.empty() && !saysCelsius && !saysFahrenheit)
            ok = row.Error("scale \"" + row.Value("scale") + "\" is neither Celsius nor Fahrenheit");
        else if ((saysCelsius && !celsius) || (saysFahrenheit && celsius))
            ok = row.Error("temperature " + row.Value("temperature") + " is not a " +
                           (saysCelsius ? "Celsius" : "Fahrenheit") + " temperature");
    } else {
        ok = false;
    }
    // Only the value is stored; the scale column is checked but never written.
    if (ok)
        record = StoredTemperature(moment, value, handheld::Utf8ToUtf16(row.Value("method")),
                                   handheld::Utf8ToUtf16(row.Value("notes")));
    return ok;
}

bool ReadIntake(RowReader& row, TTakeMedicine& record) {
    DateTime moment;
    double quantity = 0;
    std::string medication;
    bool ok = row.Moment(moment);
    ok = row.Required("medication", medication) && ok;
    if (row.Real("quantity", quantity)) {
        if (!kQuantityRange.Holds(quantity))
            ok = row.Error("quantity " + row.Value("quantity") + " is outside 0.001 to 10000000");
    } else {
        ok = false;
    }
    std::int32_t remind = 0, before = 0;
    const std::string flag = Lower(row.Value("remind"));
    // An empty remind field means no reminder. Any text other than the listed yes and no forms is
    // an error.
    if (flag == "yes" || flag == "true" || flag == "1")
        remind = 1;
    else if (!(flag.empty() || flag == "no" || flag == "false" || flag == "0"))
        ok = row.Error("remind \"" + row.Value("remind") + "\" is neither yes nor no");
    // Without lead_minutes, `before` stays 0. With it, the minutes must lie in 0 to 2880 and
    // appear in the lead-time table, and the stored value is their index there, not the minutes.
    if (!row.Value("lead_minutes").empty()) {
        int minutes = 0;
        if (!row.Whole("lead_minutes", {0, 2880}, minutes))
            ok = false;
        else if ((before = LeadTimeIndex(minutes)) < 0)
            ok = row.Error("lead_minutes " + std::to_string(minutes) +
                           " is none of 0, 15, 30, 60, 120, 480, 1440 and 2880");
    }
    if (ok)
        record = StoredIntake(moment, handheld::Utf8ToUtf16(medication), quantity, remind, before);
    return ok;
}

// Reads the table as it stands (a missing file is an empty table), appends the new rows and
// writes it whole, all under the device's table lock. A file that does not read to its end is left alone: writing it back would
// lose the records that could not be read.
template <class T>
bool AppendAndWrite(const std::string& hostPath, const std::vector<T>& added, std::vector<std::string>& errors) {
    std::uint32_t kind = 0, counted = 0;
    std::string error;
    CRecordTable<T> table;
    const std::u16string path = UseFolderAsDevice(hostPath);
    // No other writer on the device (Vesta, another import) changes the table between this
    // read and the write.
    const handheld::DeviceLock lock(handheld::kTablesLockName);
    // The lock lives until the function returns, so it covers the read, the append and the write.
    if (!lock.Held())
        return errors.push_back("another program is writing the tables of this device; nothing was written"),
               false;
    // A missing file skips every check: the table starts empty and WriteRows creates the file.
    if (std::filesystem::exists(hostPath)) {
        if (!ReadTableHeader(hostPath, kind, counted, error))
            return errors.push_back(error), false;
        if (kind != T::kKind)
            return errors.push_back(hostPath + " holds table kind " + std::to_string(kind) + ", not " +
                                    std::to_string(T::kKind) + "; nothing was written"), false;
        if (static_cast<std::uint32_t>(ReadTable(path, table)) != counted)
            return errors.push_back(hostPath + " is damaged (it counts " + std::to_string(counted) +
                                    " records but fewer can be read); nothing was written"), false;
    }
    for (const T& record : added)
        table.Append(record);
    if (!WriteRows(path, table, error))
        return errors.push_back(error + "; nothing was written"), false;
    return true;
}

template <class T, class ReadRow>
ImportResult Import(const std::string& hostPath, const std::vector<CsvRow>& rows,
                    const std::vector<std::string>& required, ReadRow readRow) {
    ImportResult result;
    if (rows.empty()) {
        result.errors.push_back("standard input holds no header line");
        return result;
    }
    std::map<std::string, std::size_t> columns;
    // Header names are trimmed and lowercased. When two columns share a name, emplace keeps the
    // first, so that name reads from the leftmost column.
    for (std::size_t i = 0; i < rows[0].fields.size(); ++i)
        columns.emplace(Lower(Trimmed(rows[0].fields[i])), i);
    // Every missing required column is listed before returning, not only the first.
    for (const std::string& name : required)
        if (!columns.count(name))
            result.errors.push_back("line " + std::to_string(rows[0].line) + ": the header names no \"" + name +
                                    "\" column");
    if (!result.errors.empty())
        return result;

    std::vector<T> added;
    // A bad row does not stop the loop, so one run lists every bad row; its record is simply not
    // kept.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // A row that does not fill the header's columns one to one cannot be read by name: a
        // decimal comma or a comma in a note left unquoted would shift or cut its values.
        if (rows[i].fields.size() != rows[0].fields.size()) {
            result.errors.push_back(FieldCountError(rows[i], rows[0].fields.size()));
            continue;
        }
        RowReader reader(rows[i], columns, result.errors);
        T record;
        if (readRow(reader, record))
            added.push_back(record);
    }
    // No rows: nothing to add, and no file to create.
    if (result.errors.empty() && !added.empty() && AppendAndWrite(hostPath, added, result.errors))
        result.added = static_cast<int>(added.size());
    // `added` is set only after a successful write, so with any error it stays 0.
    return result;
}

}  // namespace

std::optional<ImportKind> ImportKindNamed(const std::string& name) {
    // Names match exactly, with no case folding.
    if (name == "blood-pressure")
        return ImportKind::bloodPressure;
    if (name == "temperature")
        return ImportKind::temperature;
    if (name == "intake")
        return ImportKind::intake;
    return std::nullopt;
}

ImportResult ImportCsv(const std::string& hostPath, ImportKind kind, std::istream& csv) {
    std::vector<CsvRow> rows;
    std::string error;
    // A CSV that does not parse yields its single error, and no rows are examined.
    if (!ReadCsv(csv, rows, error))
        return {{error}, 0};
    switch (kind) {
    case ImportKind::bloodPressure:
        return Import<TBloodPressure>(hostPath, rows, {"date", "systolic", "diastolic", "pulse"}, ReadBloodPressure);
    case ImportKind::temperature:
        return Import<TCheckTemperature>(hostPath, rows, {"date", "temperature"}, ReadTemperature);
    case ImportKind::intake:
        return Import<TTakeMedicine>(hostPath, rows, {"date", "medication", "quantity"}, ReadIntake);
    }
    return {};
}
