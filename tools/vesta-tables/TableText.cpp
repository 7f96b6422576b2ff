/*
 * Converts table records between the store's CRecordTable and JSON, prints them as CSV, and maps
 * host paths onto the device paths the store works with. Kind-specific work runs inside
 * WithRecordType, which hands a templated lambda the record type for a kind; T::Fields then visits
 * each field by name, and those names are the JSON keys and CSV columns. UseFolderAsDevice sets
 * HANDHELD_ROOT for the whole process, so each read or write of a host path goes through it first.
 * Writes go through WriteRows, which first checks for a stray temporary file.
 */
#include "TableText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

#include <nlohmann/json.hpp>

#include "Csv.h"
#include "device/store/TableFile.h"
#include "platform/core/Text.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Local wall-clock time without an offset, as stored. Empty when GetParts rejects the value.
std::string IsoText(const DateTime& value) {
    handheld::DateTimeParts p;
    if (!value.GetParts(p))
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day,
                  p.hour, p.minute, p.second);
    return text;
}

json ToJson(const std::u16string& text) { return handheld::Utf16ToUtf8(text); }
json ToJson(std::int32_t value) { return value; }
// The raw days and status are what load reads back. The "text" field is for people only: FromJson
// ignores it, so editing it changes nothing.
json ToJson(const DateTime& value) {
    return {{"days", value.days}, {"status", value.status}, {"text", handheld::Utf16ToUtf8(value.Format())}};
}

std::string TypeError(const std::string& field, const char* expected) {
    return "field \"" + field + "\" must be " + expected;
}

bool FromJson(const json& value, const std::string& field, std::u16string& out, std::string& error) {
    if (!value.is_string())
        return error = TypeError(field, "a string"), false;
    out = handheld::Utf8ToUtf16(value.get<std::string>());
    return true;
}

bool FromJson(const json& value, const std::string& field, std::int32_t& out, std::string& error) {
    // The range is checked as int64 before narrowing, so e.g. 3000000000 is refused rather than
    // wrapped; 1.5 fails is_number_integer.
    if (!value.is_number_integer() || value.get<std::int64_t>() < INT32_MIN || value.get<std::int64_t>() > INT32_MAX)
        return error = TypeError(field, "a 32-bit integer"), false;
    out = value.get<std::int32_t>();
    return true;
}

bool FromJson(const json& value, const std::string& field, DateTime& out, std::string& error) {
    // "days" may be any JSON number, integer or fractional, as it is read as a double.
    if (!value.is_object() || !value.contains("days") || !value["days"].is_number() ||
        !value.contains("status") || !value["status"].is_number_integer())
        return error = TypeError(field, "an object with a number \"days\" and an integer \"status\""), false;
    out.days = value["days"].get<double>();
    out.status = value["status"].get<std::int32_t>();
    return true;
}

template <class T> json RowsToJson(const CRecordTable<T>& table) {
    json rows = json::array();
    for (const T& row : table) {
        json object = json::object();
        T::Fields(row, [&](const char* name, const auto& field) { object[name] = ToJson(field); });
        rows.push_back(std::move(object));
    }
    return rows;
}

// A field missing from a row keeps T's default value, while a key that names no field refuses the
// whole input.
template <class T> bool RowsFromJson(const json& rows, CRecordTable<T>& table, std::string& error) {
    if (!rows.is_array())
        return error = "the rows must be a JSON array of objects", false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const json& object = rows[i];
        const std::string where = "row " + std::to_string(i + 1) + ": ";
        if (!object.is_object())
            return error = where + "not a JSON object", false;
        T record;
        std::size_t known = 0;
        bool ok = true;
        // Once one field fails, the rest are skipped so that `error` keeps the first failure,
        // prefixed with the row number.
        T::Fields(record, [&](const char* name, auto& field) {
            if (!ok || !object.contains(name))
                return;
            ++known;
            if (!FromJson(object[name], name, field, error))
                ok = false, error = where + error;
        });
        if (!ok)
            return false;
        // JSON object keys are unique, so a count equal to the object's size means every key
        // matched a field. Only otherwise is the object scanned to name the stray key, e.g. 3
        // fields matched against 4 keys when a "colour" key is present.
        if (known != object.size()) {
            for (auto it = object.begin(); it != object.end(); ++it) {
                bool isField = false;
                T::Fields(record, [&](const char* name, auto&) { isField |= it.key() == name; });
                if (!isField)
                    return error = where + "unknown field \"" + it.key() + "\"", false;
            }
        }
        // A row is appended only after all of its fields have been checked.
        table.Append(record);
    }
    return true;
}

}  // namespace

// Either way the writer's temporary file lies on the table's own file system.
std::u16string UseFolderAsDevice(const std::string& hostPath) {
    const fs::path absolute = fs::absolute(hostPath).lexically_normal();
    const fs::path folder = absolute.parent_path();
    const std::u16string name = handheld::Utf8ToUtf16(absolute.filename().string());
    // Example: "/media/dev/Program Files/Heronway/Medicines.dat" sets HANDHELD_ROOT to
    // "/media/dev" and returns "\Program Files\Heronway\Medicines.dat". "/tmp/x/Medicines.dat"
    // sets it to "/tmp/x" and returns "\Medicines.dat".
    if (folder.filename() == "Heronway" && folder.parent_path().filename() == "Program Files") {
        setenv("HANDHELD_ROOT", folder.parent_path().parent_path().c_str(), 1);
        return u"\\Program Files\\Heronway\\" + name;
    }
    setenv("HANDHELD_ROOT", folder.c_str(), 1);
    return u"\\" + name;
}

std::u16string SiblingPath(const std::u16string& devicePath, const char16_t* fileName) {
    // When the path holds no backslash, rfind gives npos and npos + 1 wraps to 0, so the result is
    // the bare file name.
    return devicePath.substr(0, devicePath.rfind(u'\\') + 1) + fileName;
}

bool ReadTableHeader(const std::string& hostPath, std::uint32_t& kind, std::uint32_t& count, std::string& error) {
    // Opened without waiting, and read only when it is a regular file: a FIFO or a device in
    // the table's place would otherwise hold the tool until someone writes to it.
    handheld::DeviceFile file;
    if (!file.OpenHostFileForReading(hostPath)) {
        // EINVAL from OpenHostFileForReading marks the case of a file that is not regular.
        if (errno == EINVAL)
            return error = hostPath + " is not a table file (it is not a regular file)", false;
        return error = "cannot open " + hostPath + ": " + std::strerror(errno), false;
    }
    unsigned char header[8] = {};
    if (file.Read(header, sizeof header) != sizeof header)
        return error = hostPath + " is not a table file (it is shorter than a table header)", false;
    // Both header words are little-endian. The top byte is widened to 32 bits before the 24-bit
    // shift so it does not go through int's sign bit.
    kind = header[0] | header[1] << 8 | header[2] << 16 | static_cast<std::uint32_t>(header[3]) << 24;
    count = header[4] | header[5] << 8 | header[6] << 16 | static_cast<std::uint32_t>(header[7]) << 24;
    return true;
}

bool ReadTableFile(const std::string& hostPath, LoadedTable& table, std::string& error) {
    if (!ReadTableHeader(hostPath, table.kind, table.counted, error))
        return false;

    const std::u16string devicePath = UseFolderAsDevice(hostPath);
    // `read` may fall short of `counted`; the caller decides what to do about it, as Dump does
    // after printing.
    const bool known = WithRecordType(table.kind, [&]<class T>() {
        CRecordTable<T> rows;
        table.read = static_cast<std::uint32_t>(ReadTable(devicePath, rows));
        table.rows = RowsToJson(rows);
    });
    if (!known)
        return error = hostPath + " is not a table file (kind " + std::to_string(table.kind) +
                       ", expected 1 to 9)", false;
    return true;
}

bool TemporaryFileInTheWay(const std::u16string& devicePath, std::string& error) {
    const bool onTheDevice = devicePath.rfind(u"\\Program Files\\Heronway\\", 0) == 0;
    if (onTheDevice || !fs::exists(handheld::ToHostPath(kTemporaryTablePath)))
        return false;
    error = "refusing to write: " + handheld::ToHostPath(kTemporaryTablePath).string() +
            " exists, and the table writer uses that name for its temporary file";
    return true;
}

bool WriteTableFile(const std::string& hostPath, std::uint32_t kind, const json& rows, std::string& error) {
    bool ok = false;
    // `ok` stays false when a row is refused, and `error` then holds RowsFromJson's message.
    const bool known = WithRecordType(kind, [&]<class T>() {
        CRecordTable<T> table;
        if (!RowsFromJson(rows, table, error))
            return;
        ok = WriteRows(UseFolderAsDevice(hostPath), table, error);
    });
    if (!known)
        error = "unknown table kind " + std::to_string(kind) + " (expected 1 to 9)";
    return known && ok;
}

void PrintCsv(std::ostream& out, std::uint32_t kind, const json& rows) {
    // The probe only supplies field names and types; the values come from rows in dump's form, and
    // lines end in CRLF.
    WithRecordType(kind, [&]<class T>() {
        T probe;
        std::string line;
        T::Fields(probe, [&](const char* name, auto&) { line += (line.empty() ? "" : ",") + std::string(name); });
        out << line << "\r\n";
        for (const json& row : rows) {
            line.clear();
            bool first = true;
            T::Fields(probe, [&](const char* name, const auto& field) {
                using Field = std::decay_t<decltype(field)>;
                std::string cell;
                // Dates are rebuilt from the raw days and status, so an invalid one becomes an
                // empty cell through IsoText.
                if constexpr (std::is_same_v<Field, DateTime>)
                    cell = IsoText(DateTime(row[name]["days"].template get<double>(),
                                            row[name]["status"].template get<std::int32_t>()));
                else if constexpr (std::is_same_v<Field, std::int32_t>)
                    cell = std::to_string(row[name].template get<std::int32_t>());
                else
                    cell = row[name].template get<std::string>();
                line += (first ? "" : ",") + CsvField(cell);
                first = false;
            });
            out << line << "\r\n";
        }
    });
}
