#pragma once
// Table rows as JSON and CSV, for the vesta-tables tool. Field names and order are the
// records' own.

#include <cstdint>
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

#include "device/store/RecordTable.h"
#include "device/store/TableFile.h"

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

// The store reads and writes device paths: this sets the device root for a host file and
// returns the file's device path. A file in an installed program folder
// (<root>/Program Files/Heronway) keeps that device's root, so that writes go through the
// program's own temporary file; any other file's folder becomes the device root.
std::u16string UseFolderAsDevice(const std::string& hostPath);

// The device path of the table named fileName in the folder of the table at devicePath.
std::u16string SiblingPath(const std::u16string& devicePath, const char16_t* fileName);

// Reads the table file at a host path. Returns false with a message when the file cannot be
// opened or is not a table file.
bool ReadTableFile(const std::string& hostPath, LoadedTable& table, std::string& error);

// Writes rows given as JSON to a table file of the kind through the store's writer. Returns
// false with a message, writing nothing, when a row does not fit the kind's fields.
bool WriteTableFile(const std::string& hostPath, std::uint32_t kind, const nlohmann::json& rows,
                    std::string& error);

// Writes the table through the store's writer: the temporary file, then one atomic replace
// of the table file. False with a message when it could not be written; the file then keeps
// its former contents. In a folder that only stands in for a device root, a file already
// named like the writer's temporary file is someone else's and is never overwritten.
bool TemporaryFileInTheWay(const std::u16string& devicePath, std::string& error);
template <class T> bool WriteRows(const std::u16string& devicePath, CRecordTable<T>& table, std::string& error) {
    if (TemporaryFileInTheWay(devicePath, error))
        return false;
    if (WriteTable(devicePath, table))
        return true;
    error = "cannot write " + handheld::ToHostPath(devicePath).string();
    return false;
}

void PrintCsv(std::ostream& out, std::uint32_t kind, const nlohmann::json& rows);
