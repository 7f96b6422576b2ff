// Moments between the diary's local time and ISO 8601, in a time zone with summer time.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "Csv.h"
#include "Moments.h"

using handheld::DateTime;

namespace {

// Pins TZ to Europe/Berlin for each test so that every expected local time below rests on one
// fixed zone with summer time, and puts the caller's TZ back afterwards.
class MomentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // An unset TZ and an empty TZ are different settings, so hadTz_ records which one it was
        // and TearDown can restore that exact state.
        saved_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        setenv("TZ", "Europe/Berlin", 1);
        // tzset makes the C library reread TZ; without it, local-time conversions could keep using
        // the zone they had cached.
        tzset();
    }
    void TearDown() override {
        // Unsets TZ when it was absent before, rather than setting it to an empty string.
        hadTz_ ? setenv("TZ", saved_.c_str(), 1) : unsetenv("TZ");
        tzset();
    }
    std::string saved_;
    bool hadTz_ = false;
};

DateTime At(int y, int mo, int d, int h, int mi, int s = 0) { return DateTime::FromParts(y, mo, d, h, mi, s); }

}  // namespace

TEST_F(MomentsTest, IsoTextsReadAsLocalTime) {
    struct Case { const char* text; DateTime expected; };
    const Case cases[] = {
        {"2026-03-05", At(2026, 3, 5, 0, 0)},
        {"2026-03-05T14:00", At(2026, 3, 5, 14, 0)},
        {"2026-03-05 14:00:07", At(2026, 3, 5, 14, 0, 7)},
        {"2026-03-05T14:00:07.999", At(2026, 3, 5, 14, 0, 7)},
        {"  2026-03-05T14:00:00  ", At(2026, 3, 5, 14, 0)},
        {"2026-03-05T14:00:00+01:00", At(2026, 3, 5, 14, 0)},
        {"2026-03-05T13:00:00Z", At(2026, 3, 5, 14, 0)},
        {"2026-03-05T08:00:00-05:00", At(2026, 3, 5, 14, 0)},
        {"2026-03-05T22:30:00+0930", At(2026, 3, 5, 14, 0)},
        {"2026-03-05T23:00:00+10", At(2026, 3, 5, 14, 0)},
        {"2026-07-01T06:15:00Z", At(2026, 7, 1, 8, 15)},        // summer: +02:00
        {"2026-12-31T23:30:00Z", At(2027, 1, 1, 0, 30)},        // over the year's end
    };
    for (const Case& c : cases) {
        // Each offset form stands for 13:00 UTC, which is 14:00 in Berlin in March. For example,
        // 08:00-05:00 adds 5 hours to give 13:00Z, and +01:00 then gives 14:00. Fractional seconds
        // are dropped.
        const auto moment = ParseIsoMoment(c.text);
        ASSERT_TRUE(moment) << c.text;
        // Only the days value is compared, so any other part of the result is left unchecked.
        EXPECT_EQ(moment->days, c.expected.days) << c.text;
    }
    // 2026 is not a leap year, an hour of 24 or an offset of 25 hours is out of range, and an hour
    // with no minutes is not enough.
    for (const char* bad : {"", "2026-3-5", "2026-02-29", "2026-03-05T24:00", "2026-03-05T14:60", "05.03.2026",
                            "2026-03-05T14:00+25:00", "2026-03-05T14", "2026-03-05X14:00", "tomorrow"})
        EXPECT_FALSE(ParseIsoMoment(bad)) << bad;
    // A field of any length is answered without running out of stack.
    EXPECT_FALSE(ParseIsoMoment(std::string(200000, '1')));
    EXPECT_FALSE(ParseIsoMoment("2026-03-05T14:00:00." + std::string(200000, '9')));
    // Surrounding blanks of any length are trimmed before the date is read.
    EXPECT_EQ(ParseIsoMoment(std::string(200000, ' ') + "2026-03-05 14:00" + std::string(200000, ' '))->days,
              At(2026, 3, 5, 14, 0).days);
}

TEST_F(MomentsTest, LocalTimeIsWrittenWithTheOffsetOfItsMoment) {
    EXPECT_EQ(IsoWithOffset(At(2026, 3, 5, 14, 0)), "2026-03-05T14:00:00+01:00");
    EXPECT_EQ(IsoWithOffset(At(2026, 7, 1, 8, 15, 30)), "2026-07-01T08:15:30+02:00");
    // In Berlin on 2026-03-29 the clocks jump from 02:00 to 03:00, so the offset changes between
    // these two moments.
    EXPECT_EQ(IsoWithOffset(At(2026, 3, 29, 1, 59, 59)), "2026-03-29T01:59:59+01:00");
    EXPECT_EQ(IsoWithOffset(At(2026, 3, 29, 3, 0)), "2026-03-29T03:00:00+02:00");
    // A null DateTime is written as an empty string.
    EXPECT_EQ(IsoWithOffset(DateTime(0.0, DateTime::null)), "");
    // What is written reads back as the same moment.
    for (const DateTime& m : {At(2026, 1, 1, 0, 0), At(2026, 6, 30, 23, 59, 59), At(2026, 10, 25, 12, 0)})
        EXPECT_EQ(ParseIsoMoment(IsoWithOffset(m))->days, m.days);
}

TEST(CsvTest, RecordsAreReadAsWrittenAndNamedByTheirFirstLine) {
    // The text starts with a byte-order mark and mixes CRLF and LF line ends. It has a blank line,
    // a quoted newline and no final line end.
    const std::string text = "\xEF\xBB\xBF" "a,b,c\r\n"
                             "1,\"two, \"\"quoted\"\"\",3\n"
                             "\n"
                             "\"multi\nline\",,\r\n"
                             "last,row,\"\"";
    std::istringstream in(text);
    std::vector<CsvRow> rows;
    std::string error;
    ASSERT_TRUE(ReadCsv(in, rows, error)) << error;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].fields, std::vector<std::string>({"a", "b", "c"}));
    EXPECT_EQ(rows[1].fields, std::vector<std::string>({"1", "two, \"quoted\"", "3"}));
    EXPECT_EQ(rows[2].fields, std::vector<std::string>({"multi\nline", "", ""}));
    EXPECT_EQ(rows[3].fields, std::vector<std::string>({"last", "row", ""}));
    EXPECT_EQ(rows[0].line, 1u);
    EXPECT_EQ(rows[1].line, 2u);
    EXPECT_EQ(rows[2].line, 4u);
    EXPECT_EQ(rows[3].line, 6u);

    // What CsvRecord writes, ReadCsv reads back.
    const std::vector<std::string> fields = {"plain", "com,ma", "quo\"te", "line\r\nbreak", ""};
    // Writing two records back to back checks that each one ends itself, even when a field holds
    // CRLF.
    std::istringstream again(CsvRecord(fields) + CsvRecord(fields));
    rows.clear();
    ASSERT_TRUE(ReadCsv(again, rows, error));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].fields, fields);

    // An unclosed quote, or text after a closing quote, is refused with an error that names the
    // line.
    for (const std::string& bad : {std::string("a,\"open\n"), std::string("a,\"closed\"b\n")}) {
        std::istringstream broken(bad);
        EXPECT_FALSE(ReadCsv(broken, rows, error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}
