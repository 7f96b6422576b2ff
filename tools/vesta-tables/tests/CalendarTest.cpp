// Calendars from visits and intakes: what a calendar program needs to keep its events in
// step with the diary, checked in the file and with a real calendar client.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ToolRunner.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

json Visit(double days, const std::string& doctor, const std::string& notes = "") {
    return {{"date", {{"days", days}, {"status", 0}}}, {"doctor", doctor}, {"notes", notes}, {"remind", 0}, {"before", 0}};
}
// The whole part counts days and the fraction is the time of day: 14.0 / 24.0 ≈ 0.5833 puts this
// visit at 14:00. The three moments fall on different days and hours.
constexpr double kMarch5At14 = 46086.0 + 14.0 / 24.0;
constexpr double kMarch9At10 = 46090.0 + 10.0 / 24.0;
constexpr double kMarch12At8 = 46093.0 + 8.0 / 24.0;

// The content lines of a calendar, unfolded.
std::vector<std::string> Lines(const std::string& ics) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits only at CRLF, the iCalendar line end, so a bare LF stays inside a line. A physical
    // line that starts with one space continues the line before it: "DESCRIPTION:a" followed by "
    // b" becomes "DESCRIPTION:ab". If the very first line starts with a space, there is nothing to
    // join it to, and it is kept as a line of its own.
    while (start < ics.size()) {
        std::size_t end = ics.find("\r\n", start);
        if (end == std::string::npos)
            end = ics.size();
        const std::string physical = ics.substr(start, end - start);
        if (!physical.empty() && physical[0] == ' ' && !lines.empty())
            lines.back() += physical.substr(1);
        else
            lines.push_back(physical);
        // Steps over the two bytes of CRLF. If the text ends with CRLF, start lands exactly on the
        // end and no empty line is added. If it ends without one, start passes the end by two and
        // the loop stops.
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> Values(const std::string& ics, const std::string& name) {
    std::vector<std::string> values;
    // Only lines that begin with the bare name and a colon match, so a property with parameters,
    // such as "DTSTART;TZID=...", is not found. Values come back in event order and still escaped.
    for (const std::string& line : Lines(ics))
        if (line.rfind(name + ":", 0) == 0)
            values.push_back(line.substr(name.size() + 1));
    return values;
}

class CalendarTest : public ToolFolderTest {
protected:
    // The base gets the tool's name; Load and Ics then run that tool with their arguments.
    CalendarTest() : ToolFolderTest("vesta-calendar") {}
    void Load(int kind, const std::string& name, const json& rows) {
        const ToolResult r = RunTool("load --kind " + std::to_string(kind) + " " + File(name), rows.dump());
        // An ASSERT in a helper ends only the helper, so after a failed load the test runs on and
        // fails at its later checks.
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::string Ics(const std::string& arguments) {
        const ToolResult r = RunTool("ics " + arguments);
        // EXPECT rather than ASSERT, so the output is returned even after a failure and the
        // caller's checks show what came back.
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
};

}  // namespace

// A visit keeps its UID when other rows come and go or its notes change; identical visits
// still get one UID each.
TEST_F(CalendarTest, UidsFollowTheVisitNotItsRow) {
    Load(9, "VisitDoctors.dat",
         json::array({Visit(kMarch5At14, "Dr. Brown"), Visit(kMarch9At10, "Dr. Grey"), Visit(kMarch12At8, "Dr. Brown")}));
    const std::vector<std::string> first = Values(Ics(File("VisitDoctors.dat")), "UID");
    ASSERT_EQ(first.size(), 3u);
    // The set drops duplicates, so a size of 3 means each UID is distinct.
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 3u);
    for (const std::string& uid : first)
        EXPECT_TRUE(std::regex_match(uid, std::regex("visit-[0-9a-f]{32}@heronway"))) << uid;

    // The first visit is gone and the second has new notes, yet the remaining two keep their UIDs.
    // So a UID is made neither from the row's position nor from the notes.
    Load(9, "VisitDoctors.dat", json::array({Visit(kMarch9At10, "Dr. Grey", "new notes"), Visit(kMarch12At8, "Dr. Brown")}));
    EXPECT_EQ(Values(Ics(File("VisitDoctors.dat")), "UID"), std::vector<std::string>({first[1], first[2]}));

    // Another doctor or another moment is another visit.
    Load(9, "VisitDoctors.dat", json::array({Visit(kMarch9At10, "Dr. Brown"), Visit(kMarch9At10 + 1.0 / 24, "Dr. Grey")}));
    // Dr. Brown now stands at Dr. Grey's moment, and Dr. Grey an hour later. None of these UIDs
    // may equal any of the first three.
    for (const std::string& uid : Values(Ics(File("VisitDoctors.dat")), "UID"))
        EXPECT_EQ(std::count(first.begin(), first.end(), uid), 0) << uid;

    Load(9, "VisitDoctors.dat", json::array({Visit(kMarch9At10, "Dr. Grey"), Visit(kMarch9At10, "Dr. Grey")}));
    const std::vector<std::string> twins = Values(Ics(File("VisitDoctors.dat")), "UID");
    ASSERT_EQ(twins.size(), 2u);
    // Of two identical visits, the first gets the UID the single visit had and the second gets a
    // different one.
    EXPECT_EQ(twins[0], first[1]);
    EXPECT_NE(twins[1], twins[0]);
}

TEST_F(CalendarTest, VisitsCarryTheDoctorsAddressPhoneAndAnHour) {
    // Doctor rows are kind 7. Dr. Brown's address holds a CRLF, an empty line and a semicolon, to
    // show how line breaks and iCalendar's special characters come out.
    Load(7, "Doctors.dat",
         json::array({{{"name", "Dr. Brown"}, {"address", "1 Main St\r\n\r\nSpringfield; North"}, {"phone", "555-1234"},
                       {"cellular", "0170 999"}, {"notes", ""}, {"type", "Cardiology"}},
                      {{"name", "Dr. Grey"}, {"address", ""}, {"phone", ""}, {"cellular", ""}, {"notes", ""}, {"type", "Other"}}}));
    // The visit's doctor is matched without regard to case, as the visit dialog matches it.
    Load(9, "VisitDoctors.dat",
         json::array({Visit(kMarch5At14, "dr. brown", "bring results"), Visit(kMarch9At10, "Dr. Grey"),
                      Visit(kMarch12At8, "Dr. Nobody")}));
    const std::string ics = Ics(File("VisitDoctors.dat"));
    // Each visit gets an hour by default, whether its doctor is known or not.
    EXPECT_EQ(Values(ics, "DURATION"), std::vector<std::string>(3, "PT60M"));
    // There is only one LOCATION. The two line breaks with the empty line between them become a
    // single ", ", and the comma and semicolon are escaped with a backslash. Dr. Grey's address is
    // empty and Dr. Nobody has no doctor row, so neither visit gets one.
    EXPECT_EQ(Values(ics, "LOCATION"), std::vector<std::string>({"1 Main St\\, Springfield\\; North"}));
    // The contact uses the doctor row's spelling, not the visit's lower-case one, followed by the
    // phone.
    EXPECT_EQ(Values(ics, "CONTACT"), std::vector<std::string>({"Dr. Brown\\, 555-1234"}));
    // The notes come first, then phone and mobile on lines of their own, written as the escaped
    // \n. Only the first visit has anything to describe.
    EXPECT_EQ(Values(ics, "DESCRIPTION"),
              std::vector<std::string>({"bring results\\nPhone: 555-1234\\nMobile: 0170 999"}));
    // The summary keeps the visit's own spelling of the doctor.
    EXPECT_EQ(Values(ics, "SUMMARY")[0], "Visit doctor dr. brown");

    EXPECT_EQ(Values(Ics("--duration 30 " + File("VisitDoctors.dat")), "DURATION"),
              std::vector<std::string>(3, "PT30M"));
    // A duration of 0 leaves DURATION out entirely rather than writing PT0M.
    EXPECT_TRUE(Values(Ics("--duration 0 " + File("VisitDoctors.dat")), "DURATION").empty());
}

TEST_F(CalendarTest, IntakesAreSummarisedWithTheirMeasure) {
    // Only Aspirin has a medicine row, so only its summary names a measure; Drops has none and its
    // summary ends at the quantity.
    Load(2, "Medicines.dat", json::array({{{"name", "Aspirin"}, {"measure", "tablets"}, {"notes", ""}}}));
    json intakes = json::array();
    for (const auto& [name, quantity] : {std::pair{"Aspirin", "1.00"}, std::pair{"Drops", "2.50"}})
        intakes.push_back({{"date", {{"days", kMarch5At14}, {"status", 0}}}, {"name", name}, {"quantity", quantity},
                           {"remind", 0}, {"before", 0}});
    Load(8, "TakeMedicines.dat", intakes);
    const std::string ics = Ics(File("TakeMedicines.dat"));
    EXPECT_EQ(Values(ics, "SUMMARY"), std::vector<std::string>({"Take Aspirin 1.00 tablets", "Take Drops 2.50"}));
    // Intakes get no DURATION by default, unlike visits; only --duration gives them one.
    EXPECT_TRUE(Values(ics, "DURATION").empty());
    for (const std::string& uid : Values(ics, "UID"))
        EXPECT_EQ(uid.rfind("intake-", 0), 0u) << uid;
    EXPECT_EQ(Values(Ics("--duration 15 " + File("TakeMedicines.dat")), "DURATION"),
              std::vector<std::string>(2, "PT15M"));
}

TEST_F(CalendarTest, ABadDurationIsRefused) {
    Load(9, "VisitDoctors.dat", json::array({Visit(kMarch5At14, "Dr. Brown")}));
    // A negative, a non-numeric, an empty, a too-large and a fractional value; each must be
    // refused.
    for (const std::string value : {"-5", "abc", "", "10081", "1.5"}) {
        const ToolResult r = RunTool("ics --duration '" + value + "' " + File("VisitDoctors.dat"));
        // Status 2 marks a command-line mistake here and in the export tests, where data errors
        // give 1.
        EXPECT_EQ(r.status, 2) << value;
        EXPECT_NE(r.err.find("--duration"), std::string::npos) << r.err;
        // Nothing reaches stdout, so a refused run leaves no partial calendar in a redirected
        // file.
        EXPECT_EQ(r.out, "");
    }
}

// khal, a calendar client from Debian, imports the calendar into a calendar folder; after a
// visit is deleted in the diary and the calendar exported and imported again, every visit
// is still there once.
TEST_F(CalendarTest, ACalendarClientImportsAgainWithoutDoubling) {
    // std::system returns 0 only when the shell finds khal on the PATH.
    if (std::system("command -v khal >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "khal is not installed (scripts/install-deps.sh installs it)";
    const fs::path calendar = dir_ / "calendar";
    fs::create_directories(calendar);
    // The configuration lives in the test folder. The env line below points HOME and the XDG
    // folders there, so the user's own khal settings and calendars are not used.
    fs::create_directories(dir_ / "config" / "khal");
    // Fixed ISO formats and the Berlin zone make listed times come out as, for example,
    // "2026-03-05 14:00", the strings searched for below.
    std::ofstream(dir_ / "config" / "khal" / "config") << "[calendars]\n[[diary]]\npath = " << calendar.string()
                                                       << "\ntype = calendar\n"
                                                          "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                                                          "longdateformat = %Y-%m-%d\n"
                                                          "datetimeformat = %Y-%m-%d %H:%M\n"
                                                          "longdatetimeformat = %Y-%m-%d %H:%M\n"
                                                          "default_timezone = Europe/Berlin\n"
                                                          "local_timezone = Europe/Berlin\n";
    const std::string env = "HOME=" + dir_.string() + " XDG_CONFIG_HOME=" + (dir_ / "config").string() +
                            " XDG_DATA_HOME=" + (dir_ / "data").string() + " TZ=Europe/Berlin LC_ALL=C.UTF-8";
    auto khal = [&](const std::string& arguments) {
        const std::string out = (dir_ / "khal.out").string();
        // Output and errors go to one file that is then read back. The status is std::system's raw
        // value, which is 0 only on success.
        const int status = std::system(("env " + env + " khal " + arguments + " >" + out + " 2>&1").c_str());
        std::ifstream f(out);
        return std::pair(status, std::string(std::istreambuf_iterator<char>(f), {}));
    };
    auto importIcs = [&]() {
        // Binary mode keeps the CRLF line ends exactly as the tool wrote them.
        std::ofstream(File("visits.ics"), std::ios::binary) << Ics(File("VisitDoctors.dat"));
        const auto [status, out] = khal("import --batch " + File("visits.ics"));
        EXPECT_EQ(status, 0) << out;
    };
    // Counts the .ics files in the calendar folder; the checks below take one file per event.
    auto events = [&]() {
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(calendar))
            n += entry.path().extension() == ".ics";
        return n;
    };

    // Only Dr. Brown has a doctor row, so only his visits carry the location the listing shows.
    Load(7, "Doctors.dat", json::array({{{"name", "Dr. Brown"}, {"address", "1 Main St"}, {"phone", "555-1234"},
                                         {"cellular", ""}, {"notes", ""}, {"type", "Other"}}}));
    Load(9, "VisitDoctors.dat",
         json::array({Visit(kMarch5At14, "Dr. Brown"), Visit(kMarch9At10, "Dr. Grey"), Visit(kMarch12At8, "Dr. Brown")}));
    importIcs();
    ASSERT_EQ(events(), 3u);

    // The first visit is deleted in the diary; the others move up a row.
    Load(9, "VisitDoctors.dat", json::array({Visit(kMarch9At10, "Dr. Grey", "bring results"), Visit(kMarch12At8, "Dr. Brown")}));
    importIcs();
    // Still 3: the deleted March 5 event remains (the listing below finds it), and the two moved
    // visits do not add events of their own.
    EXPECT_EQ(events(), 3u);
    importIcs();
    // A second identical import changes nothing.
    EXPECT_EQ(events(), 3u);

    // The 30 days from March 1 cover all three moments.
    const auto [status, listed] = khal("list --format '{start} {title} @ {location}' 2026-03-01 30d");
    EXPECT_EQ(status, 0) << listed;
    EXPECT_NE(listed.find("2026-03-05 14:00 Visit doctor Dr. Brown @ 1 Main St"), std::string::npos) << listed;
    EXPECT_NE(listed.find("2026-03-12 08:00 Visit doctor Dr. Brown @ 1 Main St"), std::string::npos) << listed;
    // Each name or time must appear exactly once, since a doubled event would list it twice.
    for (const char* title : {"Dr. Grey", "2026-03-05 14:00", "2026-03-12 08:00"}) {
        std::size_t count = 0;
        // Searching again from at + 1 counts every hit, including repeated ones.
        for (std::size_t at = listed.find(title); at != std::string::npos; at = listed.find(title, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << title << "\n" << listed;
    }
}
