#pragma once
// A table as other programs want it: columns named by what they mean, moments in ISO 8601
// with their offset, pressures in their right places, temperatures with their scale and
// intakes with their measure. `dump` stays the raw view of the file.
//
// Columns by table:
//   BloodPressures     date, systolic, diastolic, pulse, notes
//   CheckTemperatures  date, temperature, scale, celsius, method, notes
//   TakeMedicines      date, medication, quantity, measure, remind, lead_minutes
//   VisitDoctors       date, doctor, notes, remind, lead_minutes
//   Doctors            name, speciality, address, phone, cellular, notes
//   Medicines          name, measure, notes
//   Measures           name
//   DoctorTypes        speciality
//   TemperatureTypes   method
// The measure of an intake comes from Medicines.dat beside the table.

#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// One value: its CSV text and its JSON value (a number, a boolean, a string or null).
struct ExportCell {
    std::string text;
    nlohmann::json value;
};

struct ExportTable {
    std::vector<std::string> columns;
    std::vector<std::vector<ExportCell>> rows;
    std::vector<std::string> warnings;  // rows exported as stored because they could not be read
    std::string damage;                  // set when the file ends before its last record
};

// Reads the table file at a host path with the tables beside it. False with a message when
// it cannot be read; a damaged file is exported as far as it reads, and `damage` says so.
bool BuildExport(const std::string& hostPath, ExportTable& table, std::string& error);

void PrintExportCsv(std::ostream& out, const ExportTable& table);
void PrintExportJson(std::ostream& out, const ExportTable& table);
