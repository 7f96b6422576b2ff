// vesta-tables: reads and writes the handheld's table files, exports them for other
// programs, imports readings from elsewhere and prints a report for the doctor.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Calendar.h"
#include "Export.h"
#include "Import.h"
#include "PlanCommand.h"
#include "ReportWriter.h"
#include "CommandArguments.h"
#include "TableText.h"
#include "device/store/TableFile.h"
#include "platform/core/ProgramGuard.h"

namespace {

// Printed with every command-line error and ahead of the --help text.
constexpr const char* kUsage =
    "usage: vesta-tables dump [--format json|csv] FILE\n"
    "       vesta-tables load --kind N FILE < rows.json\n"
    "       vesta-tables export [--format csv|json] FILE\n"
    "       vesta-tables import --kind blood-pressure|temperature|intake FILE < rows.csv\n"
    "       vesta-tables ics [--duration MINUTES] FILE\n"
    "       vesta-tables report [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--png] -o FILE.pdf\n"
    "                           [DEVICE-FOLDER]\n"
    "       vesta-tables plan --medication NAME --quantity Q --at HH:MM[,HH:MM...]\n"
    "                         --from YYYY-MM-DD (--days N | --until YYYY-MM-DD) [--lead 0|15|30]\n"
    "                         [DEVICE-FOLDER]\n"
    "       vesta-tables unplan --medication NAME --from YYYY-MM-DD [DEVICE-FOLDER]\n"
    "       vesta-tables --help | --version\n";

constexpr const char* kHelp =
    "\n"
    "Reads and writes the table files of the Heronway health diary (the .dat files in\n"
    "<device>/Program Files/Heronway).\n"
    "\n"
    "  dump      every record as stored, field by field, as JSON (default) or CSV\n"
    "  load      replaces FILE with the records given as JSON in dump's form\n"
    "  export    the table with columns named by meaning, as CSV (default) or JSON:\n"
    "            systolic and diastolic in their places, moments in ISO 8601 with the\n"
    "            local offset, temperatures with their scale, intakes with their measure\n"
    "            (read from Medicines.dat beside FILE)\n"
    "  import    appends rows from CSV on standard input to FILE, as the diary's dialogs\n"
    "            would store them; the header names the columns, in any order:\n"
    "              blood-pressure  date, systolic, diastolic, pulse [, notes]\n"
    "              temperature     date, temperature [, scale, method, notes]\n"
    "              intake          date, medication, quantity [, remind, lead_minutes]\n"
    "            dates in ISO 8601, with or without an offset; a bad row is named by its\n"
    "            line and nothing is written unless every row is good; close Vesta on\n"
    "            that device first, as it keeps its tables in memory\n"
    "  ics       the visits (VisitDoctors.dat) or intakes (TakeMedicines.dat) in FILE as an\n"
    "            iCalendar calendar on standard output; visits last an hour and intakes\n"
    "            have no duration unless --duration says otherwise; each event keeps its\n"
    "            UID from one export to the next\n"
    "  report    a printable A4 report for the doctor: blood pressure and pulse, body\n"
    "            temperature, the medication taken and the doctor visits of the period,\n"
    "            with summary figures, written to the PDF that -o (--output) names; the\n"
    "            period runs from --from to --to, both included (by default the four\n"
    "            weeks up to today); --png also writes FILE-1.png, FILE-2.png, ... one\n"
    "            per page; DEVICE-FOLDER is the device root or its program folder, by\n"
    "            default the installed program under HANDHELD_ROOT\n"
    "  plan      plans a medication (named as in Medicines.dat) once: one intake row per\n"
    "            day and time of day in TakeMedicines.dat, from --from for --days days or\n"
    "            until --until (included), each as the Take Medication dialog stores it;\n"
    "            with --lead each row gets its reminder that many minutes before; times\n"
    "            keep their wall-clock time across daylight-saving changes; all rows and\n"
    "            reminders or none; at most 3660 rows\n"
    "  unplan    withdraws the medication's intakes from --from on (never one whose\n"
    "            moment has passed) with their reminders, in one step\n"
    "\n"
    "load, import, plan and unplan refuse to write while Vesta runs on the table's device\n"
    "(it keeps its tables in memory and would save them over the change): close Vesta first.\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read or written, the input was refused or\n"
    "Vesta runs on that device, 2 the command line was wrong.\n";

// Exit status 1, as the help text lists it: a file problem, refused input, or Vesta running on the
// device.
int Fail(const std::string& message) {
    std::cerr << "vesta-tables: " << message << "\n";
    return 1;
}

// Exit status 2, reserved for command-line mistakes; the full usage follows the message.
int UsageError(const std::string& message) {
    std::cerr << "vesta-tables: " << message << "\n" << kUsage << "Try 'vesta-tables --help' for more.\n";
    return 2;
}

// A table is written only while no Vesta runs on its device: the program keeps its tables in
// memory and its next save would put them back over the change. The guard is held until the
// returned object goes; without it the command refuses with one line.
std::unique_ptr<handheld::WriterGuard> GuardTheDevice(const std::string& tableFile, std::string& refusal) {
    // Called only to set HANDHELD_ROOT for the table's device before the guard is made; the
    // returned device path is not needed here.
    UseFolderAsDevice(tableFile);
    auto guard = std::make_unique<handheld::WriterGuard>();
    // On refusal the unique_ptr is dropped here, so nothing stays held.
    if (!guard->Allows(refusal)) {
        refusal += "; nothing was written";
        return nullptr;
    }
    return guard;
}

// Something other than a regular file in the table's place (a FIFO, a device, a folder) is
// never read nor replaced.
bool NotARegularFile(const std::string& file) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

using Arguments = CommandArguments;

// Reads "--name VALUE" for the allowed names and one table file.
std::optional<Arguments> Parse(const char* command, int argc, char** argv, const std::vector<std::string>& allowed,
                               std::string& error) {
    // Unlike `plan` and `unplan`, these commands always name one table file.
    return ParseCommandArguments({command, allowed, "table file", /*operandRequired=*/true}, argc, argv, error);
}

// The fallback is returned when the option was not given, for example the default --format.
std::string Option(const Arguments& a, const std::string& name, const std::string& fallback) {
    const auto it = a.options.find(name);
    return it == a.options.end() ? fallback : it->second;
}

// The readable records are printed before the damage check, so a damaged table still comes out in
// full as far as it reads, and the command then exits 1.
int Dump(int argc, char** argv) {
    std::string error;
    const auto args = Parse("dump", argc, argv, {"--format"}, error);
    if (!args)
        return UsageError(error);
    const std::string format = Option(*args, "--format", "json");
    if (format != "json" && format != "csv")
        return UsageError("--format wants json or csv, not \"" + format + "\"");

    LoadedTable table;
    if (!ReadTableFile(args->operand, table, error))
        return Fail(error);
    if (format == "json")
        std::cout << table.rows.dump(2) << "\n";
    else
        PrintCsv(std::cout, table.kind, table.rows);
    if (table.read != table.counted)
        return Fail(args->operand + " is damaged: it counts " + std::to_string(table.counted) +
                    " records but only " + std::to_string(table.read) + " could be read");
    return 0;
}

int Load(int argc, char** argv) {
    std::string error;
    const auto args = Parse("load", argc, argv, {"--kind"}, error);
    if (!args)
        return UsageError(error);
    const std::string kindText = Option(*args, "--kind", "");
    // Checked apart from the number, because strtol on an empty text returns 0 with `end` already
    // at the terminator.
    if (kindText.empty())
        return UsageError("load wants --kind N, the table kind from 1 to 9");
    char* end = nullptr;
    const long kind = std::strtol(kindText.c_str(), &end, 10);
    // Numbers above 9 pass here and are refused as unknown kinds by WriteTableFile.
    if (*end != '\0' || kind <= 0)
        return Fail("--kind wants a number from 1 to 9, not \"" + kindText + "\"");

    // All of standard input is read and parsed before the table file is touched, so bad JSON
    // leaves the file as it was.
    const std::string input((std::istreambuf_iterator<char>(std::cin)), {});
    nlohmann::json rows;
    try {
        rows = nlohmann::json::parse(input);
    } catch (const nlohmann::json::parse_error& e) {
        return Fail(std::string("standard input is not valid JSON: ") + e.what());
    }
    // Checked before the guard, so that something like a FIFO in the table's place is refused
    // without taking it.
    if (NotARegularFile(args->operand))
        return Fail(args->operand + " is not a table file (it is not a regular file); nothing was written");
    const auto guard = GuardTheDevice(args->operand, error);
    if (!guard)
        return Fail(error);
    // On any refusal here WriteTableFile writes nothing, and its message is printed.
    if (!WriteTableFile(args->operand, static_cast<std::uint32_t>(kind), rows, error))
        return Fail(error);
    return 0;
}

// Export's default format is CSV, unlike dump's JSON.
int Export(int argc, char** argv) {
    std::string error;
    const auto args = Parse("export", argc, argv, {"--format"}, error);
    if (!args)
        return UsageError(error);
    const std::string format = Option(*args, "--format", "csv");
    if (format != "json" && format != "csv")
        return UsageError("--format wants csv or json, not \"" + format + "\"");

    ExportTable table;
    if (!BuildExport(args->operand, table, error))
        return Fail(error);
    if (format == "json")
        PrintExportJson(std::cout, table);
    else
        PrintExportCsv(std::cout, table);
    // Warnings go to stderr after the table, so stdout carries only the export.
    for (const std::string& warning : table.warnings)
        std::cerr << "vesta-tables: " << warning << "\n";
    // Damage found while building is reported after the output, with exit status 1.
    return table.damage.empty() ? 0 : Fail(table.damage);
}

// The guard is taken before standard input is read, so a refused device consumes no input.
int Import(int argc, char** argv) {
    std::string error;
    const auto args = Parse("import", argc, argv, {"--kind"}, error);
    if (!args)
        return UsageError(error);
    const std::string kindName = Option(*args, "--kind", "");
    const auto kind = ImportKindNamed(kindName);
    if (!kind)
        return UsageError(kindName.empty() ? "import wants --kind blood-pressure, temperature or intake"
                                           : "--kind wants blood-pressure, temperature or intake, not \"" +
                                                 kindName + "\"");
    const auto guard = GuardTheDevice(args->operand, error);
    if (!guard)
        return Fail(error);
    // ImportCsv collects every bad row rather than stopping at the first one, and all of them are
    // printed before the refusal.
    const ImportResult result = ImportCsv(args->operand, *kind, std::cin);
    for (const std::string& message : result.errors)
        std::cerr << "vesta-tables: " << message << "\n";
    if (!result.errors.empty()) {
        std::cerr << "vesta-tables: nothing was imported\n";
        return 1;
    }
    std::cerr << "vesta-tables: " << result.added << (result.added == 1 ? " row" : " rows") << " added to "
              << args->operand << "\n";
    return 0;
}

int Ics(int argc, char** argv) {
    std::string error;
    const auto args = Parse("ics", argc, argv, {"--duration"}, error);
    if (!args)
        return UsageError(error);
    CalendarOptions options;
    // One timestamp for the whole run, so every event in this calendar carries the same stamp.
    options.stamp = CurrentUtcStamp();
    if (args->options.count("--duration")) {
        const std::string text = args->options.at("--duration");
        char* end = nullptr;
        const long minutes = std::strtol(text.c_str(), &end, 10);
        // The empty check is needed because strtol on "" returns 0 with `end` at the terminator; 7
        // * 24 * 60 = 10080 minutes, one week.
        if (text.empty() || *end != '\0' || minutes < 0 || minutes > 7 * 24 * 60)
            return UsageError("--duration wants minutes from 0 to 10080, not \"" + text + "\"");
        options.durationMinutes = static_cast<int>(minutes);
    }

    std::uint32_t kind = 0, count = 0;
    if (!ReadTableHeader(args->operand, kind, count, error))
        return Fail(error);
    // Sets HANDHELD_ROOT for the file's device; the doctors or medicines table is then read from
    // the same folder through SiblingPath.
    const std::u16string devicePath = UseFolderAsDevice(args->operand);
    if (kind == TVisitDoctor::kKind) {
        CRecordTable<TVisitDoctor> visits;
        CRecordTable<TDoctor> doctors;
        // The counts returned by ReadTable are not checked here, so a damaged table yields a
        // calendar of whatever records could be read.
        ReadTable(devicePath, visits);
        ReadTable(SiblingPath(devicePath, TDoctor::kFileName), doctors);
        WriteCalendar(std::cout, visits, doctors, options);
    } else if (kind == TTakeMedicine::kKind) {
        CRecordTable<TTakeMedicine> intakes;
        CRecordTable<TMedicine> medicines;
        ReadTable(devicePath, intakes);
        ReadTable(SiblingPath(devicePath, TMedicine::kFileName), medicines);
        WriteCalendar(std::cout, intakes, medicines, options);
    } else {
        return Fail(args->operand + " holds table kind " + std::to_string(kind) +
                    "; a calendar is made of visits (VisitDoctors.dat) or intakes (TakeMedicines.dat)");
    }
    return 0;
}

}  // namespace

// Sub-commands get the arguments after the command name, so their parsers see only their own
// options and operand.
int main(int argc, char** argv) {
    if (argc < 2)
        return UsageError("which command?");
    const std::string command = argv[1];
    // --help and --version answer at once, wherever they stand, and do nothing else.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << kUsage << kHelp;
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "vesta-tables " << VESTA_TABLES_VERSION << "\n";
            return 0;
        }
    }
    if (command == "dump")
        return Dump(argc - 2, argv + 2);
    if (command == "load")
        return Load(argc - 2, argv + 2);
    if (command == "export")
        return Export(argc - 2, argv + 2);
    if (command == "import")
        return Import(argc - 2, argv + 2);
    if (command == "ics")
        return Ics(argc - 2, argv + 2);
    if (command == "plan")
        return RunPlanCommand(argc - 2, argv + 2);
    if (command == "unplan")
        return RunUnplanCommand(argc - 2, argv + 2);
    if (command == "report")
        return RunReportCommand(argc - 2, argv + 2);
    // Reached for any first argument that names no command, including an option such as --format
    // given first.
    return UsageError("unknown command \"" + command + "\"");
}
