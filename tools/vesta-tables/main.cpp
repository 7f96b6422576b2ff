// vesta-tables: reads and writes the handheld's table files.
//
//   vesta-tables dump [--format json|csv] FILE
//   vesta-tables load --kind N FILE   (rows as JSON on standard input)
//   vesta-tables ics FILE             (visits or intakes as an iCalendar calendar)

#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "Calendar.h"
#include "TableText.h"
#include "device/store/TableFile.h"

namespace {

constexpr const char* kUsage =
    "usage: vesta-tables dump [--format json|csv] FILE\n"
    "       vesta-tables load --kind N FILE < rows.json\n"
    "       vesta-tables ics FILE\n";

int Fail(const std::string& message) {
    std::cerr << "vesta-tables: " << message << "\n";
    return 1;
}

int Usage() {
    std::cerr << kUsage;
    return 2;
}

int Dump(int argc, char** argv) {
    std::string format = "json", file;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc)
            format = argv[++i];
        else if (file.empty() && argv[i][0] != '-')
            file = argv[i];
        else
            return Usage();
    }
    if (file.empty() || (format != "json" && format != "csv"))
        return Usage();

    LoadedTable table;
    std::string error;
    if (!ReadTableFile(file, table, error))
        return Fail(error);
    if (format == "json")
        std::cout << table.rows.dump(2) << "\n";
    else
        PrintCsv(std::cout, table.kind, table.rows);
    if (table.read != table.counted)
        return Fail(file + " is damaged: it counts " + std::to_string(table.counted) +
                    " records but only " + std::to_string(table.read) + " could be read");
    return 0;
}

int Load(int argc, char** argv) {
    std::string file;
    long kind = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc) {
            char* end = nullptr;
            kind = std::strtol(argv[++i], &end, 10);
            if (*end != '\0')
                return Fail(std::string("--kind wants a number from 1 to 9, not \"") + argv[i] + "\"");
        } else if (file.empty() && argv[i][0] != '-') {
            file = argv[i];
        } else {
            return Usage();
        }
    }
    if (file.empty() || kind == 0)
        return Usage();

    const std::string input((std::istreambuf_iterator<char>(std::cin)), {});
    nlohmann::json rows;
    try {
        rows = nlohmann::json::parse(input);
    } catch (const nlohmann::json::parse_error& e) {
        return Fail(std::string("standard input is not valid JSON: ") + e.what());
    }
    std::string error;
    if (!WriteTableFile(file, static_cast<std::uint32_t>(kind), rows, error))
        return Fail(error);
    return 0;
}

int Ics(int argc, char** argv) {
    if (argc != 1 || argv[0][0] == '-')
        return Usage();
    const std::string file = argv[0];
    std::uint32_t kind = 0, count = 0;
    std::string error;
    if (!ReadTableHeader(file, kind, count, error))
        return Fail(error);
    const std::u16string devicePath = UseFolderAsDevice(file);
    if (kind == TVisitDoctor::kKind) {
        CRecordTable<TVisitDoctor> visits;
        ReadTable(devicePath, visits);
        WriteCalendar(std::cout, visits, CurrentUtcStamp());
    } else if (kind == TTakeMedicine::kKind) {
        CRecordTable<TTakeMedicine> intakes;
        ReadTable(devicePath, intakes);
        WriteCalendar(std::cout, intakes, CurrentUtcStamp());
    } else {
        return Fail(file + " holds table kind " + std::to_string(kind) +
                    "; a calendar is made of visits (VisitDoctors.dat) or intakes (TakeMedicines.dat)");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "dump") == 0)
        return Dump(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "load") == 0)
        return Load(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "ics") == 0)
        return Ics(argc - 2, argv + 2);
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage;
        return 0;
    }
    return Usage();
}
