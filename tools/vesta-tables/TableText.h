#pragma once
// Table rows as JSON and CSV, for the vesta-tables tool. Field names and order are the
// records' own.

#include <cstdint>
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

#include "device/store/RecordTable.h"

// A table file read whole, whatever its kind.
struct LoadedTable {
    std::uint32_t kind = 0;
    nlohmann::json rows;          // array of objects, one per record
    std::uint32_t counted = 0;    // records the header announces
    std::uint32_t read = 0;       // records that could be read
};

// Reads the kind and count of the table file at a host path; false with a message when the
// file cannot be opened or is shorter than a header.
bool ReadTableHeader(const std::string& hostPath, std::uint32_t& kind, std::uint32_t& count, std::string& error);

// The store reads and writes device paths: this makes the folder of a host file the device
// root and returns the file's device path.
std::u16string UseFolderAsDevice(const std::string& hostPath);

// Reads the table file at a host path. Returns false with a message when the file cannot be
// opened or is not a table file.
bool ReadTableFile(const std::string& hostPath, LoadedTable& table, std::string& error);

// Writes rows given as JSON to a table file of the kind through the store's writer. Returns
// false with a message, writing nothing, when a row does not fit the kind's fields.
bool WriteTableFile(const std::string& hostPath, std::uint32_t kind, const nlohmann::json& rows,
                    std::string& error);

void PrintCsv(std::ostream& out, std::uint32_t kind, const nlohmann::json& rows);
