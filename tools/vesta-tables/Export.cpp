/*
 * Reads one diary table file into named columns, with the columns chosen by the kind in its
 * header. Every cell carries both a CSV text and a JSON value, and the table can then be printed
 * either way. BuildExport must run first; the two printers only walk its columns and rows,
 * matching cells to columns by position. Small helpers turn stored numbers, flags, lead times and
 * moments into cells. Unreadable dates and a short file are recorded in the table's warnings and
 * damage instead of failing the export.
 */
#include "Export.h"

#include <cstdlib>
#include <ostream>

#include "Csv.h"
#include "DiaryEntries.h"
#include "Moments.h"
#include "TableText.h"
#include "device/entry/LeadTimes.h"
#include "device/store/TableFile.h"
#include "platform/core/Text.h"

using nlohmann::json;

namespace {

std::string Utf8(const std::u16string& text) { return handheld::Utf16ToUtf8(text); }

ExportCell Text(const std::u16string& text) { return {Utf8(text), Utf8(text)}; }

// A stored number keeps its text in CSV ("1.50") and is a number in JSON; a text that is not
// wholly a number stays text, so nothing is lost.
ExportCell Number(const std::u16string& stored) {
    const std::string text = Utf8(stored);
    if (!text.empty()) {
        // A whole number is tried first, then a real. "120" gives the integer 120. For "1.50",
        // strtol stops at the dot, so strtod gives 1.5 and the CSV keeps "1.50". Texts holding x
        // or n stay text, so strtod's hexadecimal, infinity and NaN forms never become numbers.
        char* end = nullptr;
        const long whole = std::strtol(text.c_str(), &end, 10);
        if (*end == '\0')
            return {text, whole};
        const double real = std::strtod(text.c_str(), &end);
        if (*end == '\0' && text.find_first_of("xXnN") == std::string::npos)
            return {text, real};
    }
    return {text, text};
}

// Any nonzero flag counts as yes.
ExportCell Flag(std::int32_t value) { return {value ? "yes" : "no", value != 0}; }

ExportCell Minutes(std::int32_t leadIndex) {
    // A negative minute count gives an empty CSV field and JSON null.
    const std::int32_t minutes = LeadTimeMinutes(leadIndex);
    if (minutes < 0)
        return {"", nullptr};
    return {std::to_string(minutes), minutes};
}

ExportCell Moment(const DateTime& value) {
    // When the moment has no readable parts, the ISO text is empty, and the cell becomes an empty
    // field and null rather than an empty string.
    const std::string iso = IsoWithOffset(value);
    if (iso.empty())
        return {"", nullptr};
    return {iso, iso};
}

// A reading's or check's moment; a text this locale cannot read is exported as stored.
ExportCell StoredMomentCell(const std::u16string& stored, std::size_t row, std::vector<std::string>& warnings) {
    if (const auto moment = StoredMoment(stored))
        return Moment(*moment);
    // `row` is the index of the row being built, so the third row (rows.size() == 2) is reported
    // as row 3. An empty stored date is exported empty without a warning.
    if (!stored.empty())
        warnings.push_back("row " + std::to_string(row + 1) + ": the date \"" + Utf8(stored) +
                           "\" does not read in this locale (" + handheld::UserLocaleName() +
                           "); it is exported as stored");
    return Text(stored);
}

std::string TwoDecimalsText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

template <class T> CRecordTable<T> ReadRows(const std::u16string& devicePath, int& read) {
    CRecordTable<T> rows;
    // `read` receives how many records ReadTable could read; BuildExport later compares that with
    // the header's count.
    read = ReadTable(devicePath, rows);
    return rows;
}

}  // namespace

bool BuildExport(const std::string& hostPath, ExportTable& table, std::string& error) {
    std::uint32_t kind = 0, counted = 0;
    // The header supplies the kind that picks the columns and the record count used to detect
    // damage.
    if (!ReadTableHeader(hostPath, kind, counted, error))
        return false;
    const std::u16string path = UseFolderAsDevice(hostPath);
    int read = 0;
    auto& rows = table.rows;
    auto& warnings = table.warnings;

    switch (kind) {
    case TBloodPressure::kKind:
        table.columns = {"date", "systolic", "diastolic", "pulse", "notes"};
        for (const TBloodPressure& r : ReadRows<TBloodPressure>(path, read))
            // The record keeps the pressures crosswise: `asystolic` is the systolic value.
            rows.push_back({StoredMomentCell(r.date, rows.size(), warnings), Number(r.asystolic),
                            Number(r.systolic), Number(r.pulse), Text(r.notes)});
        break;
    case TCheckTemperature::kKind:
        table.columns = {"date", "temperature", "scale", "celsius", "method", "notes"};
        for (const TCheckTemperature& r : ReadRows<TCheckTemperature>(path, read)) {
            const Temperature t = TemperatureOf(r);
            // The Celsius value is rounded to two decimals and the JSON value is parsed back from
            // that text, so both forms agree. For a stored 98.6: (98.6 - 32) * 5 / 9 = 37, giving
            // "37.00" and 37.0.
            const std::string celsius = TwoDecimalsText(t.Celsius());
            rows.push_back({StoredMomentCell(r.checkdate, rows.size(), warnings), Number(r.value),
                            {t.celsius ? "Celsius" : "Fahrenheit", t.celsius ? "Celsius" : "Fahrenheit"},
                            {celsius, std::strtod(celsius.c_str(), nullptr)}, Text(r.type), Text(r.notes)});
        }
        break;
    case TTakeMedicine::kKind: {
        table.columns = {"date", "medication", "quantity", "measure", "remind", "lead_minutes"};
        CRecordTable<TMedicine> medicines;
        // The medicines table is read only to look up measures; its read count is not checked, so
        // `damage` speaks only of the intake table.
        ReadTable(SiblingPath(path, TMedicine::kFileName), medicines);
        for (const TTakeMedicine& r : ReadRows<TTakeMedicine>(path, read))
            rows.push_back({Moment(r.date), Text(r.name), Number(r.quantity), Text(MeasureOf(medicines, r.name)),
                            Flag(r.remind), Minutes(r.before)});
        break;
    }
    case TVisitDoctor::kKind:
        table.columns = {"date", "doctor", "notes", "remind", "lead_minutes"};
        for (const TVisitDoctor& r : ReadRows<TVisitDoctor>(path, read))
            rows.push_back({Moment(r.date), Text(r.doctor), Text(r.notes), Flag(r.remind), Minutes(r.before)});
        break;
    case TDoctor::kKind:
        table.columns = {"name", "speciality", "address", "phone", "cellular", "notes"};
        for (const TDoctor& r : ReadRows<TDoctor>(path, read))
            rows.push_back({Text(r.name), Text(r.type), Text(r.address), Text(r.phone), Text(r.cellular), Text(r.notes)});
        break;
    case TMedicine::kKind:
        table.columns = {"name", "measure", "notes"};
        for (const TMedicine& r : ReadRows<TMedicine>(path, read))
            rows.push_back({Text(r.name), Text(r.measure), Text(r.notes)});
        break;
    case TMeasure::kKind:
        table.columns = {"name"};
        for (const TMeasure& r : ReadRows<TMeasure>(path, read))
            rows.push_back({Text(r.name)});
        break;
    case TDoctorType::kKind:
        table.columns = {"speciality"};
        for (const TDoctorType& r : ReadRows<TDoctorType>(path, read))
            rows.push_back({Text(r.name)});
        break;
    case TTemperatureType::kKind:
        table.columns = {"method"};
        for (const TTemperatureType& r : ReadRows<TTemperatureType>(path, read))
            rows.push_back({Text(r.type)});
        break;
    default:
        error = hostPath + " is not a table file (kind " + std::to_string(kind) + ", expected 1 to 9)";
        return false;
    }
    // Rows that did read are still exported; a short count is reported through `damage`, and the
    // call still succeeds.
    if (static_cast<std::uint32_t>(read) != counted)
        table.damage = hostPath + " is damaged: it counts " + std::to_string(counted) +
                       " records but only " + std::to_string(read) + " could be read";
    return true;
}

void PrintExportCsv(std::ostream& out, const ExportTable& table) {
    out << CsvRecord(table.columns);
    for (const auto& row : table.rows) {
        std::vector<std::string> fields;
        for (const ExportCell& cell : row)
            fields.push_back(cell.text);
        out << CsvRecord(fields);
    }
}

void PrintExportJson(std::ostream& out, const ExportTable& table) {
    // The columns keep their order in every object, as in the CSV.
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const auto& row : table.rows) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        // Cells are keyed by position, so a row may not hold more cells than there are columns;
        // BuildExport builds each row with one cell per column.
        for (std::size_t i = 0; i < row.size(); ++i)
            object[table.columns[i]] = row[i].value;
        rows.push_back(std::move(object));
    }
    out << rows.dump(2) << "\n";
}
