// Export and import through the command, as a person moving diary rows between the handheld
// and a spreadsheet would.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "ToolRunner.h"
#include "platform/core/DeviceLock.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Berlin has +01:00 in winter and +02:00 in summer; the locale decides the stored date text.
const std::string kUs = "LC_ALL= LC_TIME= LANG=en_US.UTF-8 TZ=Europe/Berlin";
// Same zone with German date text, used to show that stored dates follow the locale.
const std::string kGerman = "LC_ALL= LC_TIME= LANG=de_DE.UTF-8 TZ=Europe/Berlin";

json Date(double days) { return {{"days", days}, {"status", 0}}; }
constexpr double kMarch5At14 = 46086.0 + 14.0 / 24.0;   // 2026-03-05 14:00
constexpr double kJuly1At0815 = 46204.0 + 8.25 / 24.0;  // 2026-07-01 08:15

class ExportImportTest : public ToolFolderTest {
protected:
    ExportImportTest() : ToolFolderTest("vesta-export") {}

    // An ASSERT ends only this helper, so a failed load does not stop the test itself.
    void Load(int kind, const std::string& name, const json& rows) {
        const ToolResult r = RunTool("load --kind " + std::to_string(kind) + " " + File(name), rows.dump());
        ASSERT_EQ(r.status, 0) << r.err;
    }
    json Dump(const std::string& name) {
        const ToolResult r = RunTool("dump " + File(name));
        EXPECT_EQ(r.status, 0) << r.err;
        // If the run printed nothing, json::parse throws and the test fails there.
        return json::parse(r.out);
    }
    // Raw file bytes, for checking that a failed import left a table untouched.
    std::string Bytes(const std::string& name) { return FileBytes(File(name)); }
};

}  // namespace

// The file keeps the diastolic value in `systolic`; the export puts each where it belongs.
TEST_F(ExportImportTest, ReadingsExportWithPressuresInPlaceAndTheLocalOffset) {
    // 80 goes in "systolic" and 120 in "asystolic": the crosswise storing the comment above
    // describes.
    Load(4, "BloodPressures.dat",
         json::array({{{"date", "3/5/2026 2:00:00 PM"}, {"systolic", "80"}, {"asystolic", "120"}, {"pulse", "70"},
                       {"notes", "after a walk, \"tired\""}},
                      {{"date", "7/1/2026 8:15:00 AM"}, {"systolic", "95"}, {"asystolic", "150"}, {"pulse", "64"},
                       {"notes", ""}}}));
    const ToolResult csv = RunTool("export " + File("BloodPressures.dat"), "", kUs);
    ASSERT_EQ(csv.status, 0) << csv.err;
    // The first reading falls in winter (+01:00), the second in summer (+02:00). The first note
    // holds a comma and quotes, so it is wrapped in quotes with each inner quote doubled. The
    // empty note leaves the row ending in a bare comma.
    EXPECT_EQ(csv.out,
              "date,systolic,diastolic,pulse,notes\r\n"
              "2026-03-05T14:00:00+01:00,120,80,70,\"after a walk, \"\"tired\"\"\"\r\n"
              "2026-07-01T08:15:00+02:00,150,95,64,\r\n");
    // Nothing on stderr, because every date could be read.
    EXPECT_EQ(csv.err, "");

    const ToolResult js = RunTool("export --format json " + File("BloodPressures.dat"), "", kUs);
    ASSERT_EQ(js.status, 0) << js.err;
    const json rows = json::parse(js.out);
    ASSERT_EQ(rows.size(), 2u);
    // JSON gives the pressures as numbers, not as the stored strings.
    EXPECT_EQ(rows[0]["systolic"], 120);
    EXPECT_EQ(rows[0]["diastolic"], 80);
    EXPECT_EQ(rows[1]["date"], "2026-07-01T08:15:00+02:00");
    // The keys keep the columns' order.
    EXPECT_EQ(js.out.find("\"systolic\""), js.out.find("\"date\"") + js.out.substr(js.out.find("\"date\"")).find("\"systolic\""));
    EXPECT_LT(js.out.find("\"systolic\""), js.out.find("\"diastolic\""));
}

TEST_F(ExportImportTest, ADateThisLocaleCannotReadIsExportedAsStoredWithAWarning) {
    Load(4, "BloodPressures.dat",
         json::array({{{"date", "05.03.2026 14:00:00"}, {"systolic", "80"}, {"asystolic", "120"}, {"pulse", "70"},
                       {"notes", ""}}}));
    const ToolResult us = RunTool("export " + File("BloodPressures.dat"), "", kUs);
    EXPECT_EQ(us.status, 0);
    // The unreadable text is exported as stored, still followed by the swapped pressures.
    EXPECT_NE(us.out.find("\r\n05.03.2026 14:00:00,120,80,70,"), std::string::npos) << us.out;
    // The warning counts data rows from 1, not CSV lines.
    EXPECT_NE(us.err.find("row 1"), std::string::npos) << us.err;
    // Read in the locale that wrote it, the same text is a moment.
    const ToolResult de = RunTool("export " + File("BloodPressures.dat"), "", kGerman);
    // +01:00 because March 5 is winter time in Berlin.
    EXPECT_NE(de.out.find("\r\n2026-03-05T14:00:00+01:00,120,80,70,"), std::string::npos) << de.out;
    EXPECT_EQ(de.err, "");
}

TEST_F(ExportImportTest, EveryKindOfTableExportsWithColumnsNamedByMeaning) {
    // Medicines are loaded first so intake rows can show their measure.
    Load(2, "Medicines.dat", json::array({{{"name", "Aspirin"}, {"measure", "tablets"}, {"notes", ""}}}));
    struct Case { int kind; std::string file; json rows; std::string csv; };
    // Worked values: 98.60 is taken as Fahrenheit and converted, (98.60 − 32) × 5 / 9 = 37.00,
    // while 36.60 is taken as Celsius and kept. "aspirin" finds Aspirin's measure regardless of
    // case, and "Unknown" finds none. A "before" of 2 lists 30 lead minutes and 3 lists 60. An
    // intake with remind 0 and "before" 9 gets an empty lead, while a visit with remind 0 and
    // "before" 0 gets 0. A visit date with status 2 exports as an empty field.
    const Case cases[] = {
        {1, "Measures.dat", json::array({{{"name", "drops"}}}), "name\r\ndrops\r\n"},
        {2, "Medicines.dat", json::array({{{"name", "Aspirin"}, {"measure", "tablets"}, {"notes", "n"}}}),
         "name,measure,notes\r\nAspirin,tablets,n\r\n"},
        {3, "DoctorTypes.dat", json::array({{{"name", "Cardiology"}}}), "speciality\r\nCardiology\r\n"},
        {5, "TemperatureTypes.dat", json::array({{{"type", "oral"}}}), "method\r\noral\r\n"},
        {6, "CheckTemperatures.dat",
         json::array({{{"checkdate", "3/5/2026 2:00:00 PM"}, {"value", "98.60"}, {"type", "oral"}, {"notes", ""}},
                      {{"checkdate", "3/5/2026 2:00:00 PM"}, {"value", "36.60"}, {"type", "in the ear"}, {"notes", ""}}}),
         "date,temperature,scale,celsius,method,notes\r\n"
         "2026-03-05T14:00:00+01:00,98.60,Fahrenheit,37.00,oral,\r\n"
         "2026-03-05T14:00:00+01:00,36.60,Celsius,36.60,in the ear,\r\n"},
        {7, "Doctors.dat",
         json::array({{{"name", "Dr. Brown"}, {"address", "1 Main St\r\nSpringfield"}, {"phone", "555-1234"},
                       {"cellular", ""}, {"notes", ""}, {"type", "Cardiology"}}}),
         "name,speciality,address,phone,cellular,notes\r\nDr. Brown,Cardiology,\"1 Main St\r\nSpringfield\",555-1234,,\r\n"},
        {8, "TakeMedicines.dat",
         json::array({{{"date", Date(kMarch5At14)}, {"name", "aspirin"}, {"quantity", "1.50"}, {"remind", 1}, {"before", 2}},
                      {{"date", Date(kJuly1At0815)}, {"name", "Unknown"}, {"quantity", "2.00"}, {"remind", 0}, {"before", 9}}}),
         "date,medication,quantity,measure,remind,lead_minutes\r\n"
         "2026-03-05T14:00:00+01:00,aspirin,1.50,tablets,yes,30\r\n"
         "2026-07-01T08:15:00+02:00,Unknown,2.00,,no,\r\n"},
        {9, "VisitDoctors.dat",
         json::array({{{"date", Date(kMarch5At14)}, {"doctor", "Dr. Brown"}, {"notes", "fasting"}, {"remind", 1}, {"before", 3}},
                      {{"date", {{"days", 0.0}, {"status", 2}}}, {"doctor", "x"}, {"notes", ""}, {"remind", 0}, {"before", 0}}}),
         "date,doctor,notes,remind,lead_minutes\r\n"
         "2026-03-05T14:00:00+01:00,Dr. Brown,fasting,yes,60\r\n"
         ",x,,no,0\r\n"},
    };
    // Each case reloads its table. The Medicines case writes Aspirin with tablets again, so the
    // later intake case still finds that measure.
    for (const Case& c : cases) {
        Load(c.kind, c.file, c.rows);
        const ToolResult r = RunTool("export --format csv " + File(c.file), "", kUs);
        EXPECT_EQ(r.status, 0) << c.file << ": " << r.err;
        EXPECT_EQ(r.out, c.csv) << c.file;
    }
    // In JSON the flags are booleans, the numbers numbers, and a missing moment null.
    const json visits = json::parse(RunTool("export --format json " + File("VisitDoctors.dat"), "", kUs).out);
    // remind 1 becomes true, and "before" 3 becomes the number 60.
    EXPECT_EQ(visits[0]["remind"], true);
    EXPECT_EQ(visits[0]["lead_minutes"], 60);
    // The status-2 date is null, not an empty string.
    EXPECT_TRUE(visits[1]["date"].is_null());
    const json checks = json::parse(RunTool("export --format json " + File("CheckTemperatures.dat"), "", kUs).out);
    EXPECT_DOUBLE_EQ(checks[0]["temperature"].get<double>(), 98.6);
    // The Fahrenheit reading's converted value, 37.0.
    EXPECT_DOUBLE_EQ(checks[0]["celsius"].get<double>(), 37.0);
}

// Stored exactly as the blood-pressure dialog stores a reading taken at that moment: the
// locale's date text and the pressures crosswise.
TEST_F(ExportImportTest, ImportedReadingsAreStoredAsTheDialogStoresThem) {
    // An existing row, to show that the import appends rather than replaces.
    Load(4, "BloodPressures.dat",
         json::array({{{"date", "3/1/2026 9:00:00 AM"}, {"systolic", "81"}, {"asystolic", "121"}, {"pulse", "71"},
                       {"notes", "kept"}}}));
    // Columns come in any order and are matched regardless of case ("Diastolic"). The unknown
    // "source" column is ignored, and the missing notes column stores "".
    const std::string csv =
        "pulse,Diastolic,source,systolic,date\n"
        "70,80,cuff,120,2026-03-05T14:00:00+01:00\n"
        "66,85,cuff,135,2026-03-05T13:00:00Z\n"
        "64,95,,150,2026-07-01 08:15\n";
    const ToolResult r = RunTool("import --kind blood-pressure " + File("BloodPressures.dat"), csv, kUs);
    ASSERT_EQ(r.status, 0) << r.err;
    const json rows = Dump("BloodPressures.dat");
    // One kept row plus three imported ones.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]["notes"], "kept");
    // 14:00+01:00 and 13:00Z are the same moment, so both store 2:00 PM. "2026-07-01 08:15" has no
    // offset, a space instead of T and no seconds; it is read as local time, 8:15:00 AM. Each row
    // keeps diastolic in "systolic" and systolic in "asystolic".
    const json expected[] = {
        {{"id", 0}, {"date", "3/5/2026 2:00:00 PM"}, {"systolic", "80"}, {"asystolic", "120"}, {"pulse", "70"}, {"notes", ""}},
        {{"id", 0}, {"date", "3/5/2026 2:00:00 PM"}, {"systolic", "85"}, {"asystolic", "135"}, {"pulse", "66"}, {"notes", ""}},
        {{"id", 0}, {"date", "7/1/2026 8:15:00 AM"}, {"systolic", "95"}, {"asystolic", "150"}, {"pulse", "64"}, {"notes", ""}},
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i + 1], expected[i]) << i;

    // In a German locale the same moment is stored in the German form.
    const ToolResult de = RunTool("import --kind blood-pressure " + File("German.dat"),
                                  "date,systolic,diastolic,pulse\n2026-03-05T14:00:00+01:00,120,80,70\n", kGerman);
    ASSERT_EQ(de.status, 0) << de.err;
    // The same moment stored in German date text.
    EXPECT_EQ(Dump("German.dat")[0]["date"], "05.03.2026 14:00:00");
}

TEST_F(ExportImportTest, ABadRowIsNamedByItsLineAndNothingIsWritten) {
    Load(4, "BloodPressures.dat",
         json::array({{{"date", "3/1/2026 9:00:00 AM"}, {"systolic", "81"}, {"asystolic", "121"}, {"pulse", "71"},
                       {"notes", ""}}}));
    // The bytes before any attempt; each failing case must leave them exactly as they are.
    const std::string before = Bytes("BloodPressures.dat");
    const std::string header = "date,systolic,diastolic,pulse\r\n";
    const std::string good = "2026-03-05T14:00:00,120,80,70\r\n";
    struct Case { std::string kind, csv, message; };
    const Case cases[] = {
        {"blood-pressure", header + good + "2026-03-06T14:00:00,,80,70\r\n", "line 3: systolic is missing"},
        {"blood-pressure", header + good + "2026-03-06T14:00:00,120,80,\r\n", "line 3: pulse is missing"},
        // A row is read by the header's columns only when it has as many fields: a spreadsheet's
        // unquoted decimal comma or a comma in a note would shift or cut its values.
        {"blood-pressure", header + good + "2026-03-06T14:00:00,120,80\r\n", "line 3: 3 fields where the header names 4 columns"},
        {"temperature", "date,temperature\r\n2026-03-06T10:00:00,37,5\r\n",
         "line 2: 3 fields where the header names 2 columns (a value that holds a comma must be in double quotes)"},
        {"blood-pressure", "date,systolic,diastolic,pulse,notes\r\n2026-03-06T10:00:00,120,80,70,\"calm, rested\"\r\n"
                           "2026-03-06T11:00:00,120,80,70,felt dizzy, then fainted\r\n",
         "line 3: 6 fields where the header names 5 columns"},
        {"blood-pressure", "date,systolic,diastolic,pulse,notes\r\n2026-03-06T10:00:00,120,80,70\r\n",
         "line 2: 4 fields where the header names 5 columns"},
        {"blood-pressure", header + "2026-03-06T14:00:00,abc,80,70\r\n", "line 2: systolic \"abc\" is not a whole number"},
        {"blood-pressure", header + "2026-03-06T14:00:00,120.5,80,70\r\n", "line 2: systolic \"120.5\" is not a whole number"},
        {"blood-pressure", header + good + good + "yesterday,120,80,70\r\n",
         "line 4: date \"yesterday\" is not an ISO 8601 date and time"},
        {"blood-pressure", header + "2026-02-30T10:00:00,120,80,70\r\n", "line 2: date \"2026-02-30T10:00:00\""},
        {"blood-pressure", header + "2026-03-06T25:00:00,120,80,70\r\n", "line 2: date"},
        {"blood-pressure", header + "2026-03-06T10:00:00,301,80,70\r\n", "line 2: systolic 301 is outside 30 to 300"},
        {"blood-pressure", header + "2026-03-06T10:00:00,120,4,70\r\n", "line 2: diastolic 4 is outside 5 to 180"},
        {"blood-pressure", header + "2026-03-06T10:00:00,120,80,251\r\n", "line 2: pulse 251 is outside 0 to 250"},
        // A quoted note over two lines: the bad row after it is still named by its own line.
        {"blood-pressure", "date,systolic,diastolic,pulse,notes\n" + std::string("2026-03-06T10:00:00,120,80,70,\"a\nb\"\n") +
                               "2026-03-06T11:00:00,120,80,x,\n", "line 4: pulse \"x\""},
        {"blood-pressure", "date,systolic,pulse\r\n" + good, "line 1: the header names no \"diastolic\" column"},
        {"blood-pressure", "", "no header line"},
        {"blood-pressure", header + "\"2026-03-06T10:00:00,120,80,70\r\n", "line 2: a quoted field is never closed"},
        {"temperature", "date,temperature\r\n2026-03-06T10:00:00,45\r\n", "line 2: temperature 45 is outside"},
        {"temperature", "date,temperature,scale\r\n2026-03-06T10:00:00,98.6,Celsius\r\n",
         "line 2: temperature 98.6 is not a Celsius temperature"},
        {"intake", "date,medication,quantity\r\n2026-03-06T10:00:00,Aspirin,0\r\n", "line 2: quantity 0 is outside"},
        {"intake", "date,medication,quantity\r\n2026-03-06T10:00:00,,1\r\n", "line 2: medication is missing"},
        {"intake", "date,medication,quantity,lead_minutes\r\n2026-03-06T10:00:00,A,1,20\r\n",
         "line 2: lead_minutes 20 is none of"},
    };
    // Every case targets the same file. Status 1 marks a data error, as against 2 for a
    // command-line mistake.
    for (const Case& c : cases) {
        const ToolResult r = RunTool("import --kind " + c.kind + " " + File("BloodPressures.dat"), c.csv, kUs);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << "\n" << r.err;
        // One bad row stops all rows, including the good ones before it.
        EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err;
        EXPECT_EQ(Bytes("BloodPressures.dat"), before) << c.message;
    }
    // A table of another kind, or one that does not read to its end, is never written over.
    Load(1, "Measures.dat", json::array({{{"name", "drops"}}, {{"name", "tablets"}}}));
    const ToolResult wrongKind = RunTool("import --kind blood-pressure " + File("Measures.dat"), header + good, kUs);
    EXPECT_EQ(wrongKind.status, 1);
    EXPECT_NE(wrongKind.err.find("kind 1"), std::string::npos) << wrongKind.err;
    // Cutting 3 bytes off the end leaves a table that does not read to its end.
    fs::resize_file(File("BloodPressures.dat"), fs::file_size(File("BloodPressures.dat")) - 3);
    const std::string damaged = Bytes("BloodPressures.dat");
    const ToolResult cut = RunTool("import --kind blood-pressure " + File("BloodPressures.dat"), header + good, kUs);
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.err.find("damaged"), std::string::npos) << cut.err;
    // The damaged file is left exactly as it was, neither repaired nor replaced.
    EXPECT_EQ(Bytes("BloodPressures.dat"), damaged);
}

// A spreadsheet in a comma-decimal locale writes "37,5" unquoted, and a note may hold a comma:
// each such row is named, and the good rows around them are not written either.
TEST_F(ExportImportTest, RowsWithAnUnquotedCommaAreNamedAndNothingIsWritten) {
    const std::string csv = "date,temperature,notes\r\n"
                            "2026-03-05T08:00:00,36.6,fine\r\n"
                            "2026-03-05T20:00:00,37,5,\r\n"
                            "2026-03-06T08:00:00,38.2,felt dizzy, then fainted\r\n"
                            "2026-03-06T20:00:00,37.1,\"better, slept\"\r\n";
    const ToolResult r = RunTool("import --kind temperature " + File("CheckTemperatures.dat"), csv, kUs);
    EXPECT_EQ(r.status, 1);
    // Both bad lines are reported, not only the first.
    EXPECT_NE(r.err.find("line 3: 4 fields where the header names 3 columns"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 4: 4 fields where the header names 3 columns"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("line 2"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("line 5"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err;
    // The table did not exist before and is not created.
    EXPECT_FALSE(fs::exists(File("CheckTemperatures.dat")));
}

// What the export writes, the import reads back into the same records.
TEST_F(ExportImportTest, ExportThenImportIntoAnEmptyTableGivesTheSameRecords) {
    Load(2, "Medicines.dat", json::array({{{"name", "Aspirin"}, {"measure", "tablets"}, {"notes", ""}}}));
    struct Case { int kind; std::string file, importKind; json rows; };
    // Diastolic 5, systolic 300 and pulses 0 and 250 are range ends from the refusal messages and
    // must be accepted. The note with CRLF, comma and quotes, and the é, test quoting and UTF-8.
    const Case cases[] = {
        {4, "BloodPressures.dat", "blood-pressure",
         json::array({{{"date", "3/5/2026 2:00:00 PM"}, {"systolic", "80"}, {"asystolic", "120"}, {"pulse", "70"},
                       {"notes", "line one\r\nline, \"two\""}},
                      {{"date", "10/25/2026 2:30:00 AM"}, {"systolic", "95"}, {"asystolic", "151"}, {"pulse", "0"},
                       {"notes", ""}},
                      {{"date", "12/31/2026 11:59:59 PM"}, {"systolic", "5"}, {"asystolic", "300"}, {"pulse", "250"},
                       {"notes", "\u00e9"}}})},
        {6, "CheckTemperatures.dat", "temperature",
         json::array({{{"checkdate", "3/5/2026 2:00:00 PM"}, {"value", "98.60"}, {"type", "oral"}, {"notes", "n"}},
                      {{"checkdate", "7/1/2026 8:15:00 AM"}, {"value", "36.60"}, {"type", ""}, {"notes", ""}}})},
        {8, "TakeMedicines.dat", "intake",
         json::array({{{"date", Date(kMarch5At14)}, {"name", "Aspirin"}, {"quantity", "1.50"}, {"remind", 1}, {"before", 2}},
                      {{"date", Date(kJuly1At0815)}, {"name", "Other"}, {"quantity", "2.00"}, {"remind", 0}, {"before", 0}}})},
    };
    // 10/25/2026 2:30 happens twice in Berlin; either offset brings back the same wall-clock time.
    for (const Case& c : cases) {
        Load(c.kind, c.file, c.rows);
        const ToolResult exported = RunTool("export " + File(c.file), "", kUs);
        ASSERT_EQ(exported.status, 0) << exported.err;
        fs::create_directories(dir_ / "copy");
        // The intake export names measures from Medicines.dat, so the copy folder gets the same
        // medicines for the import.
        fs::copy_file(File("Medicines.dat"), dir_ / "copy" / "Medicines.dat", fs::copy_options::overwrite_existing);
        const std::string copy = "copy/" + c.file;
        const ToolResult imported = RunTool("import --kind " + c.importKind + " " + File(copy), exported.out, kUs);
        ASSERT_EQ(imported.status, 0) << c.file << ": " << imported.err;
        // The two tables must match byte for byte; on failure both are dumped as JSON to show
        // which field differs.
        EXPECT_EQ(Bytes(copy), Bytes(c.file)) << c.file << "\n" << Dump(copy).dump(1) << "\n" << Dump(c.file).dump(1);
    }
}

TEST_F(ExportImportTest, HelpAndVersionAnswerAtOnceAndTouchNothing) {
    const std::string file = File("BloodPressures.dat");
    const std::string csv = "date,systolic,diastolic,pulse\n2026-03-05T14:00:00,120,80,70\n";
    // --help takes effect wherever it stands, even after a file or next to an invalid --format.
    for (const std::string& arguments : {std::string("--help"), std::string("-h"), "import --kind blood-pressure " + file + " --help",
                                         "report -o " + File("r.pdf") + " --help", std::string("export --format xml --help")}) {
        const ToolResult r = RunTool(arguments, csv);
        EXPECT_EQ(r.status, 0) << arguments;
        // Usage goes to stdout and also names the report command.
        EXPECT_EQ(r.out.rfind("usage: vesta-tables", 0), 0u) << arguments;
        EXPECT_NE(r.out.find("vesta-tables report"), std::string::npos);
        EXPECT_EQ(r.err, "") << arguments;
    }
    const ToolResult version = RunTool("import --kind blood-pressure " + file + " --version", csv);
    EXPECT_EQ(version.status, 0);
    // Major.minor with an optional patch number, then a newline.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("vesta-tables [0-9]+\\.[0-9]+(\\.[0-9]+)?\n"))) << version.out;
    // The CSV on stdin is never read, and no file appears in the test folder.
    EXPECT_TRUE(fs::is_empty(dir_)) << "nothing written";
}

TEST_F(ExportImportTest, CommandLineMistakesAreNamed) {
    const std::string file = File("BloodPressures.dat");
    struct Case { std::string arguments; const char* message; };
    const Case cases[] = {
        {"", "which command"},
        {"frobnicate " + file, "unknown command \"frobnicate\""},
        {"export", "export wants a table file"},
        {"export --format xml " + file, "--format wants csv or json, not \"xml\""},
        {"export --colour " + file, "export has no option --colour"},
        {"export " + file + " " + file, "one too many"},
        {"import " + file, "import wants --kind"},
        {"import --kind pressure " + file, "--kind wants blood-pressure, temperature or intake, not \"pressure\""},
        {"ics --duration", "--duration wants a value"},
    };
    for (const Case& c : cases) {
        const ToolResult r = RunTool(c.arguments);
        // Every mistake gives status 2 and a message naming it.
        EXPECT_EQ(r.status, 2) << c.arguments;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << "\n" << r.err;
    }
    // None of these runs writes anything.
    EXPECT_TRUE(fs::is_empty(dir_));
}

// A table in a device's program folder is written the way the program writes it: through the
// temporary file at the device root, which is gone afterwards. A file of that name in a plain
// folder is someone else's and stops the write.
TEST_F(ExportImportTest, ATableOnTheDeviceIsWrittenThroughTheDevicesTemporaryFile) {
    // The table lies under "Program Files" inside dir_/device, which the test treats as the device
    // root.
    const fs::path program = dir_ / "device" / "Program Files" / "Heronway";
    fs::create_directories(program);
    // This tmp.dat sits in the program folder, not at the root, and must be left alone.
    std::ofstream(program / "tmp.dat") << "not the writer's";
    const std::string csv = "date,systolic,diastolic,pulse\n2026-03-05T14:00:00,120,80,70\n";
    const ToolResult r = RunTool("import --kind blood-pressure '" + (program / "BloodPressures.dat").string() + "'", csv, kUs);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("1 row added"), std::string::npos) << r.err;
    // The root's tmp.dat, which carried the write, is gone afterwards.
    EXPECT_FALSE(fs::exists(dir_ / "device" / "tmp.dat"));
    std::ifstream kept(program / "tmp.dat");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "not the writer's");

    // A tmp.dat beside a table in a plain folder belongs to someone else and blocks the write.
    std::ofstream(dir_ / "tmp.dat") << "mine";
    const ToolResult refused = RunTool("import --kind blood-pressure " + File("BloodPressures.dat"), csv, kUs);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("tmp.dat exists"), std::string::npos) << refused.err;
    // Refused before writing: no table is made, and the other file keeps its content.
    EXPECT_FALSE(fs::exists(File("BloodPressures.dat")));
    EXPECT_EQ(Bytes("tmp.dat"), "mine");

    // A header alone adds nothing and creates no file.
    fs::remove(dir_ / "tmp.dat");
    const ToolResult empty = RunTool("import --kind blood-pressure " + File("BloodPressures.dat"),
                                     "date,systolic,diastolic,pulse\n", kUs);
    EXPECT_EQ(empty.status, 0) << empty.err;
    // A header with zero rows gives status 0 and creates no file.
    EXPECT_FALSE(fs::exists(File("BloodPressures.dat")));
}

// While another program holds the device's table lock (as Vesta does while it writes), the
// import waits its bounded time and then gives up without writing.
TEST_F(ExportImportTest, AnImportWaitsForTheDevicesTableLockAndGivesUpWithoutWriting) {
    const fs::path root = dir_ / "device";
    const fs::path program = root / "Program Files" / "Heronway";
    fs::create_directories(program);
    const char* before = std::getenv("HANDHELD_ROOT");
    // The old value is saved so it can be restored for later tests.
    const std::string saved = before ? before : "";
    // Set before the lock is made, so this process and the tool run with the same device root.
    setenv("HANDHELD_ROOT", root.c_str(), 1);
    {
        // The lock is held until the end of this block, which spans the whole tool run.
        const handheld::DeviceLock held(handheld::kTablesLockName);
        ASSERT_TRUE(held.Held());
        const ToolResult r = RunTool("import --kind blood-pressure '" + (program / "BloodPressures.dat").string() + "'",
                                     "date,systolic,diastolic,pulse\n2026-03-05T14:00:00,120,80,70\n", kUs);
        // The tool gives up with status 1 and leaves no table behind.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("another program is writing"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(program / "BloodPressures.dat"));
    }
    // Restores the earlier value, or removes the variable if there was none.
    before ? setenv("HANDHELD_ROOT", saved.c_str(), 1) : unsetenv("HANDHELD_ROOT");
}

// The tool stays light: QtCore and QtGui for dates and the report, never Qt Widgets.
TEST_F(ExportImportTest, TheToolLinksNoWidgets) {
    const std::string listing = (dir_ / "ldd.txt").string();
    // ldd lists the shared libraries of the binary whose path the VESTA_TABLES macro gives.
    ASSERT_EQ(std::system(("ldd " + std::string(VESTA_TABLES) + " >" + listing).c_str()), 0);
    std::ifstream f(listing);
    const std::string libraries(std::istreambuf_iterator<char>(f), {});
    EXPECT_NE(libraries.find("libQt6Gui"), std::string::npos) << libraries;
    // Qt Gui must be linked and Qt Widgets must not.
    EXPECT_EQ(libraries.find("libQt6Widgets"), std::string::npos) << libraries;
}
