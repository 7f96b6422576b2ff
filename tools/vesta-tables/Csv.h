#pragma once
// Comma-separated values as RFC 4180 has them: records end in CR LF, and a field that holds
// a comma, a quote or a line break is quoted, its quotes doubled.

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

// One field, quoted when it needs to be.
std::string CsvField(const std::string& text);
// A record of fields, ending in CR LF.
std::string CsvRecord(const std::vector<std::string>& fields);

struct CsvRow {
    std::size_t line = 0;  // the line the record starts on, counting from 1
    std::vector<std::string> fields;
};

// Reads every record. Lines may end in CR LF or LF alone; a quoted field may span lines; a
// UTF-8 byte-order mark before the first record is skipped; lines with nothing on them are
// no records. Returns false with a message naming the line when a quote is left open or
// text follows a closing quote.
bool ReadCsv(std::istream& in, std::vector<CsvRow>& rows, std::string& error);
