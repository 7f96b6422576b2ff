// The import's CSV reader and its ISO 8601 dates on arbitrary bytes: no crash, no hang, and
// every record it returns starts on a line that exists.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tools/vesta-tables/Csv.h"
#include "tools/vesta-tables/Moments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::vector<CsvRow> rows;
    std::string error;
    if (!ReadCsv(in, rows, error))
        return 0;
    std::size_t lines = 1;
    for (char c : text)
        lines += c == '\n' || c == '\r';
    for (const CsvRow& row : rows) {
        if (row.line < 1 || row.line > lines)
            __builtin_trap();
        for (const std::string& field : row.fields)
            (void)ParseIsoMoment(field);
    }
    return 0;
}
