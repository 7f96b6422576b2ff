#pragma once
// Appends diary rows from CSV, as the entry dialogs would have stored them.
//
// The first record names the columns, in any order and case; columns not named below are
// ignored, so the export's own CSV reads back. Dates are ISO 8601 with or without an offset
// (a moment with one is stored as the local time it is here).
//   blood-pressure  date, systolic, diastolic, pulse; notes if present
//   temperature     date, temperature; scale, method and notes if present
//   intake          date, medication, quantity; remind and lead_minutes if present
// Each value must be one the dialog accepts (systolic 30 to 300, diastolic 5 to 180, pulse
// 0 to 250; a temperature from 32 to 42 or from 90 to 108; a quantity from 0.001 to
// 10000000). A row must have exactly as many fields as the header: an unquoted comma in a
// value would otherwise shift or cut it. Nothing is written unless every row is good.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

enum class ImportKind { bloodPressure, temperature, intake };

// "blood-pressure", "temperature" or "intake".
std::optional<ImportKind> ImportKindNamed(const std::string& name);

struct ImportResult {
    std::vector<std::string> errors;  // "line 3: systolic \"abc\" is not a whole number", ...
    int added = 0;
};

// Reads the CSV and appends its rows to the table file at a host path (created when it does
// not exist) through the store's writer. On any error nothing is written.
ImportResult ImportCsv(const std::string& hostPath, ImportKind kind, std::istream& csv);
