// Drives the vesta-tables command as a user or a script would.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "ToolRunner.h"
#include "platform/core/ProgramGuard.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Rows of every kind, in the dump format, with texts that exercise the encodings.
json RowsOfKind(int kind) {
    // The CSV and calendar tests expect this day count to come out as 2026-03-01 14:30:00; status
    // 0 marks a date that is set.
    const json date = {{"days", 46082.604166666664}, {"status", 0}};
    const std::string longText(300, 'L');
    switch (kind) {
    // An empty name and a 300-character name test both ends of the text encoding in one table.
    case 1: return json::array({{{"name", "tablets"}}, {{"name", ""}}, {{"name", longText}}});
    case 2: return json::array({{{"name", "Aspirin"}, {"measure", "tablets"}, {"notes", "after meals\nwith water"}}});
    case 3: return json::array({{{"name", "Allergy & immunology"}}});
    case 4: return json::array({{{"date", "3/1/2026 2:30:00 PM"}, {"systolic", "80"}, {"asystolic", "120"},
                                 {"pulse", "70"}, {"notes", "\u00e9t\u00e9, \"quoted\""}}});
    case 5: return json::array({{{"type", "oral"}}});
    case 6: return json::array({{{"checkdate", "3/1/2026 2:30:00 PM"}, {"value", "36.60"}, {"type", "oral"}, {"notes", ""}}});
    // The address keeps its CR LF and the notes hold a character outside the Basic Multilingual
    // Plane, which is four bytes in UTF-8.
    case 7: return json::array({{{"name", "Dr. M\u00fcller"}, {"address", "1 Main St\r\nSpringfield"}, {"phone", "555"},
                                 {"cellular", ""}, {"notes", "\U0001F600"}, {"type", "Other"}}});
    case 8: return json::array({{{"date", date}, {"name", "Aspirin"}, {"quantity", "1.50"}, {"remind", 1}, {"before", 2}}});
    // The second visit has status 2 and zero days; the CSV test expects an empty date for it, and
    // the calendar test expects it to be left out.
    case 9: return json::array({{{"date", date}, {"doctor", "Dr. Brown"}, {"notes", "x"}, {"remind", 1}, {"before", 7}},
                                {{"date", {{"days", 0.0}, {"status", 2}}}, {"doctor", ""}, {"notes", ""}, {"remind", 0}, {"before", 0}}});
    }
    // Any kind outside 1 to 9 gives a JSON null.
    return {};
}

class VestaTablesTest : public ToolFolderTest {
protected:
    VestaTablesTest() : ToolFolderTest("vesta-tables") {}
};

}  // namespace

// Every kind is written to the same table.dat, so each load must replace the file it finds rather
// than add to it.
TEST_F(VestaTablesTest, LoadThenDumpRoundTripsEveryKind) {
    for (int kind = 1; kind <= 9; ++kind) {
        const std::string file = File("table.dat");
        const json rows = RowsOfKind(kind);
        const ToolResult load = RunTool("load --kind " + std::to_string(kind) + " " + file, rows.dump());
        ASSERT_EQ(load.status, 0) << load.err;
        const ToolResult dump = RunTool("dump " + file);
        ASSERT_EQ(dump.status, 0) << dump.err;
        json back = json::parse(dump.out);
        // The row count is checked first so that the indexed comparisons below never read past the
        // dump.
        ASSERT_EQ(back.size(), rows.size()) << kind;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Loaded rows carry no id, and each one comes back with id 0.
            EXPECT_EQ(back[i]["id"], 0);
            for (auto& [key, value] : rows[i].items()) {
                // Date fields must keep their days and status exactly; the dump adds a "text"
                // rendering, which is checked only for being a string.
                if (value.is_object()) {
                    EXPECT_EQ(back[i][key]["days"], value["days"]) << kind << " " << key;
                    EXPECT_EQ(back[i][key]["status"], value["status"]) << kind << " " << key;
                    EXPECT_TRUE(back[i][key]["text"].is_string());
                } else {
                    EXPECT_EQ(back[i][key], value) << kind << " " << key;
                }
            }
        }
        // Dumping and loading the dump again gives the same bytes.
        const std::string copy = File("copy.dat");
        // The dump holds the extra "id" and date "text" fields, so load has to accept them where
        // it refuses an unknown field such as "nmae".
        ASSERT_EQ(RunTool("load --kind " + std::to_string(kind) + " " + copy, dump.out).status, 0);
        std::ifstream a(file, std::ios::binary), b(copy, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
                  std::string(std::istreambuf_iterator<char>(b), {})) << kind;
    }
}

TEST_F(VestaTablesTest, CsvHasAHeaderAndIsoDates) {
    const std::string file = File("VisitDoctors.dat");
    json rows = RowsOfKind(9);
    rows[0]["notes"] = "a, \"b\"";
    ASSERT_EQ(RunTool("load --kind 9 " + file, rows.dump()).status, 0);
    const ToolResult csv = RunTool("dump --format csv " + file);
    ASSERT_EQ(csv.status, 0) << csv.err;
    // The header lists the kind's fields after id. Lines end in CR LF. A field holding a comma is
    // quoted, with its inner quotes doubled. The status-2 date and the empty texts come out as
    // empty fields.
    EXPECT_EQ(csv.out,
              "id,date,doctor,notes,remind,before\r\n"
              "0,2026-03-01T14:30:00,Dr. Brown,\"a, \"\"b\"\"\",1,7\r\n"
              "0,,,,0,0\r\n");
}

TEST_F(VestaTablesTest, BadInputIsRefusedWithoutWritingAFile) {
    struct Case { const char* what; std::string arguments; std::string input; const char* message; };
    // 4294967296 is 2 to the 32nd, one past the largest unsigned 32-bit value. An unknown kind is
    // refused even when the array is empty.
    const Case cases[] = {
        {"not JSON", "load --kind 1", "[{", "not valid JSON"},
        {"not an array", "load --kind 1", "{\"name\": \"x\"}", "JSON array"},
        {"wrong field type", "load --kind 1", "[{\"name\": 5}]", "\"name\" must be a string"},
        {"unknown field", "load --kind 1", "[{\"nmae\": \"x\"}]", "unknown field \"nmae\""},
        {"integer out of range", "load --kind 9", "[{\"remind\": 4294967296}]", "32-bit integer"},
        {"date without days", "load --kind 9", "[{\"date\": {\"status\": 0}}]", "\"days\""},
        {"unknown kind", "load --kind 12", "[]", "unknown table kind 12"},
    };
    for (const auto& c : cases) {
        // Every case uses the same name, so a case that wrongly wrote the file would also show in
        // every later one.
        const std::string file = File("refused.dat");
        const ToolResult r = RunTool(c.arguments + " " + file, c.input);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_FALSE(fs::exists(file)) << c.what;
    }
}

TEST_F(VestaTablesTest, UnreadableFilesGiveAClearMessage) {
    std::ofstream(File("short.dat")) << "abc";
    // An eight-byte header naming a kind the tool does not know; the dump is expected to report it
    // as kind 12.
    std::ofstream(File("kind.dat"), std::ios::binary).write("\x0C\0\0\0\0\0\0\0", 8);
    ASSERT_EQ(::mkfifo(File("fifo.dat").c_str(), 0600), 0);  // nobody writes to it: a read would wait
    // A directory in a table's place has to be refused as well, rather than read as an empty file.
    fs::create_directory(File("folder.dat"));
    struct Case { std::string file; const char* message; };
    const Case cases[] = {
        {File("missing.dat"), "cannot open"},
        {File("short.dat"), "not a table file"},
        {File("kind.dat"), "kind 12"},
        {File("fifo.dat"), "not a regular file"},
        {File("folder.dat"), "not a regular file"},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool("dump " + c.file);
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// While Vesta runs on a device (it holds the device's guard; here the test holds it), a command
// that writes that device's tables refuses with one line and status 1 and writes nothing: the
// program's next save would put its older tables over the change. Reading goes on.
TEST_F(VestaTablesTest, WritersRefuseWhileTheProgramRunsOnTheDevice) {
    // The table name matches the blood-pressure table that the import writer below targets.
    const std::string table = File("BloodPressures.dat");
    ASSERT_EQ(RunTool("load --kind 4 " + table, RowsOfKind(4).dump()).status, 0);
    const std::string before = FileBytes(table);
    const std::string csv = "date,systolic,diastolic,pulse\n2026-03-05T14:00:00,120,80,70\n";
    struct Case {
        std::string arguments;
        std::string input;
    };
    const Case writers[] = {
        {"load --kind 4 " + table, RowsOfKind(4).dump()},
        {"import --kind blood-pressure " + table, csv},
        {"load --kind 7 " + File("Doctors.dat"), RowsOfKind(7).dump()},  // a table not there yet
    };
    {
        // The guard is taken while HANDHELD_ROOT names the test folder, and the variable is
        // cleared before any command runs. The commands therefore must find the device from the
        // tables' paths, not from this process's environment.
        setenv("HANDHELD_ROOT", dir_.c_str(), 1);
        const handheld::ProgramGuard running;
        unsetenv("HANDHELD_ROOT");
        ASSERT_TRUE(running.Held()) << running.Problem();
        for (const auto& c : writers) {
            const ToolResult r = RunTool(c.arguments, c.input);
            EXPECT_EQ(r.status, 1) << c.arguments;
            // The whole stderr is compared: one line naming the device folder, so any extra output
            // fails the test.
            EXPECT_EQ(r.err, "vesta-tables: Vesta is running on this device (" + dir_.string()
                                 + "); close it first; nothing was written\n");
        }
        // The existing table keeps its exact bytes despite both a load and an import aimed at it.
        EXPECT_EQ(FileBytes(table), before);
        EXPECT_FALSE(fs::exists(File("Doctors.dat")));
        // Commands that only read, dump and export, still succeed while the guard is held.
        EXPECT_EQ(RunTool("dump " + table).status, 0);
        EXPECT_EQ(RunTool("export " + table).status, 0);
    }
    // Once the guard goes out of scope, the same commands succeed. This shows the refusals came
    // from the guard and not from the arguments.
    for (const auto& c : writers)
        EXPECT_EQ(RunTool(c.arguments, c.input).status, 0) << c.arguments;
}

// The file system's root is no device: a table there is not written, and neither the guard
// nor the table lock is made beside the system's files.
TEST_F(VestaTablesTest, TheFileSystemsRootIsNoDevice) {
    // The process id keeps concurrent runs from sharing one name at the root.
    const std::string table = "/heronway-test-" + std::to_string(getpid()) + ".dat";
    const ToolResult r = RunTool("load --kind 4 " + table, RowsOfKind(4).dump());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is the file system's root"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(table));
    // The table lock would be named .vesta.lock beside the table; the test makes sure none appears
    // at the root.
    EXPECT_FALSE(fs::exists("/.vesta.lock"));
    // The file is removed even though it is expected not to exist, so a failing run leaves nothing
    // at the root.
    fs::remove(table);
}

// A FIFO nobody writes to, in a table's place: no command waits on it (`timeout` ends one that
// would, with status 124), none reads or replaces it.
TEST_F(VestaTablesTest, AFifoInATablesPlaceNeverHoldsTheTool) {
    // The fifo sits under Program Files/Heronway, so the report below, given the device folder,
    // finds it among the tables.
    const fs::path program = dir_ / "Program Files" / "Heronway";
    fs::create_directories(program);
    const std::string fifo = (program / "BloodPressures.dat").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The path contains a space, so it is quoted for the command line RunTool builds.
    const std::string quoted = "'" + fifo + "'";
    struct Case {
        std::string arguments;
        std::string input;
        int status;
    };
    const Case cases[] = {
        {"dump " + quoted, "", 1},
        {"dump --format csv " + quoted, "", 1},
        {"export " + quoted, "", 1},
        {"ics " + quoted, "", 1},
        {"import --kind blood-pressure " + quoted, "date,systolic,diastolic,pulse\n2026-03-05T14:00:00,120,80,70\n", 1},
        {"load --kind 4 " + quoted, RowsOfKind(4).dump(), 1},
        // The report reads every table of the device; one that is no file is left out.
        {"report --from 2026-03-01 --to 2026-03-31 -o " + File("report.pdf") + " " + dir_.string(), "", 0},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool(c.arguments, c.input, "timeout 60");
        EXPECT_EQ(r.status, c.status) << c.arguments << ": " << r.err;
        // After each command the path must still be a fifo, which shows no command replaced it
        // with a regular file.
        EXPECT_TRUE(fs::is_fifo(fifo)) << c.arguments;
    }
}

TEST_F(VestaTablesTest, DamagedTablesAreDumpedAsFarAsTheyGoAndReported) {
    const std::string file = File("Measures.dat");
    ASSERT_EQ(RunTool("load --kind 1 " + file, RowsOfKind(1).dump()).status, 0);
    fs::resize_file(file, fs::file_size(file) - 10);
    const ToolResult r = RunTool("dump " + file);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(json::parse(r.out).size(), 2u);
    EXPECT_NE(r.err.find("counts 3 records but only 2"), std::string::npos) << r.err;
}

namespace {

// Unfolds an iCalendar stream into content lines, checking the line rules on the way.
std::vector<std::string> ContentLines(const std::string& stream) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < stream.size()) {
        const std::size_t end = stream.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        if (end == std::string::npos)
            break;
        const std::string physical = stream.substr(start, end - start);
        // Physical lines are limited to 75 octets; size() counts bytes, so multi-byte UTF-8
        // characters count at their full width.
        EXPECT_LE(physical.size(), 75u) << physical;
        EXPECT_EQ(physical.find('\n'), std::string::npos);
        // A line that starts with a space continues the previous content line; the space is
        // dropped and the rest is appended.
        if (!physical.empty() && physical[0] == ' ')
            lines.back() += physical.substr(1);
        else
            lines.push_back(physical);
        // Skips the CR LF so the next physical line starts right after it.
        start = end + 2;
    }
    return lines;
}

}  // namespace

TEST_F(VestaTablesTest, VisitsBecomeAWellFormedCalendar) {
    const std::string file = File("VisitDoctors.dat");
    json rows = RowsOfKind(9);
    // The notes carry a semicolon, a comma and a CR LF to be escaped. With the 100 n's and the
    // accented letters, the DESCRIPTION line is longer than 75 octets and has to be folded.
    rows[0]["notes"] = "bring results; fasting, no coffee\r\n" + std::string(100, 'n') + "\u00e9\u00e9\u00e9";
    rows[0]["before"] = 3;
    // This visit's days have no fraction, so it falls at midnight; it still gets an event and an
    // alarm.
    rows.push_back({{"date", {{"days", 46082.0}, {"status", 0}}}, {"doctor", "Dr. Grey"}, {"notes", ""},
                    {"remind", 1}, {"before", 7}});
    ASSERT_EQ(RunTool("load --kind 9 " + file, rows.dump()).status, 0);
    const ToolResult ics = RunTool("ics " + file);
    ASSERT_EQ(ics.status, 0) << ics.err;

    const std::vector<std::string> lines = ContentLines(ics.out);
    std::vector<std::string> open;
    std::map<std::string, int> seen;
    for (const std::string& line : lines) {
        // Without a colon, find gives npos, and both name and value become the whole line.
        const std::string name = line.substr(0, line.find(':'));
        const std::string value = line.substr(line.find(':') + 1);
        if (name == "BEGIN") {
            open.push_back(value);
        } else if (name == "END") {
            ASSERT_FALSE(open.empty());
            EXPECT_EQ(open.back(), value);
            open.pop_back();
        } else {
            ASSERT_FALSE(open.empty()) << line;
            // Properties are counted per enclosing component, for example "VEVENT/UID", so the
            // same property in a nested VALARM is counted apart.
            ++seen[open.back() + "/" + name];
        }
    }
    EXPECT_TRUE(open.empty());
    EXPECT_EQ(seen["VCALENDAR/VERSION"], 1);
    EXPECT_EQ(seen["VCALENDAR/PRODID"], 1);
    // The null-dated visit has no moment and is left out.
    EXPECT_EQ(seen["VEVENT/UID"], 2);
    EXPECT_EQ(seen["VEVENT/DTSTAMP"], 2);
    EXPECT_EQ(seen["VALARM/ACTION"], 2);
    EXPECT_EQ(seen["VALARM/TRIGGER"], 2);

    auto has = [&](const std::string& wanted) {
        return std::find(lines.begin(), lines.end(), wanted) != lines.end();
    };
    // Start times are written as floating local times with no zone or Z suffix.
    EXPECT_TRUE(has("DTSTART:20260301T143000"));
    EXPECT_TRUE(has("SUMMARY:Visit doctor Dr. Brown"));
    EXPECT_TRUE(has("TRIGGER:-PT60M"));
    // The visits with before 3 and 7 give -PT2880M and -PT60M, so before is a code for a lead
    // time, not a count of minutes.
    EXPECT_TRUE(has("TRIGGER:-PT2880M"));
    // After unfolding, the semicolon and comma appear backslash-escaped and the CR LF appears as a
    // literal \n.
    EXPECT_TRUE(has("DESCRIPTION:bring results\\; fasting\\, no coffee\\n" + std::string(100, 'n') +
                    "\u00e9\u00e9\u00e9"));
    EXPECT_TRUE(has("ACTION:DISPLAY"));
}

TEST_F(VestaTablesTest, CalendarsAreMadeOfVisitsOrIntakesOnly) {
    const std::string file = File("Measures.dat");
    ASSERT_EQ(RunTool("load --kind 1 " + file, RowsOfKind(1).dump()).status, 0);
    const ToolResult r = RunTool("ics " + file);
    // Any kind other than visits or intakes is refused, with a message that mentions visits.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("visits"), std::string::npos) << r.err;

    const std::string intakes = File("TakeMedicines.dat");
    ASSERT_EQ(RunTool("load --kind 8 " + intakes, RowsOfKind(8).dump()).status, 0);
    const ToolResult ics = RunTool("ics " + intakes);
    ASSERT_EQ(ics.status, 0);
    // The summary uses the quantity text exactly as stored, 1.50, and the intake's before 2 gives
    // a 30-minute alarm.
    EXPECT_NE(ics.out.find("SUMMARY:Take Aspirin 1.50\r\n"), std::string::npos) << ics.out;
    EXPECT_NE(ics.out.find("TRIGGER:-PT30M\r\n"), std::string::npos);
}
