/*
 * Tests the record types and CRecordTable. It covers how copy construction and assignment treat
 * the id, the default values, reminder titles and texts, the order in which Fields visits fields,
 * and the deferred read that a table runs on its first use. Measures builds tables of one-letter
 * measures and Order reads them back, so a row order shows as a short string.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "device/store/RecordTable.h"
#include "device/store/Records.h"

TEST(Records, CopyConstructionKeepsIdAssignmentNever) {
    TDoctor original;
    original.id = 1234;
    original.name = u"Dr. Brown";
    original.type = u"Cardiology";

    const TDoctor copied(original);
    EXPECT_EQ(copied.id, 1234);
    EXPECT_EQ(copied.name, u"Dr. Brown");

    TDoctor assigned;
    // Assignment copies every field except id, so assigned keeps the 0 it got from default
    // construction.
    assigned = original;
    EXPECT_EQ(assigned.id, 0);
    EXPECT_EQ(assigned.name, u"Dr. Brown");
    EXPECT_EQ(assigned.type, u"Cardiology");

    CRecordTable<TDoctor> table;
    table.Append(original);
    // Append stores the row with id 0 even though original holds 1234.
    EXPECT_EQ(table.GetAt(0).id, 0) << "a table row never holds a file's id";
}

TEST(Records, DefaultsAreEmpty) {
    const TVisitDoctor visit;
    EXPECT_EQ(visit.id, 0);
    EXPECT_EQ(visit.date.days, 0.0);
    EXPECT_EQ(visit.date.status, DateTime::valid);
    EXPECT_TRUE(visit.doctor.empty());
    EXPECT_EQ(visit.remind, 0);
    EXPECT_EQ(visit.before, 0);
}

TEST(Records, ReminderTitlesAndTexts) {
    TVisitDoctor visit;
    visit.doctor = u"Dr. Brown";
    visit.date = DateTime::FromParts(2026, 3, 1, 14, 30, 0);
    std::u16string text;
    visit.GetReminderText(text);
    EXPECT_EQ(visit.GetReminderTitle(), u"Visit Doctor");
    // The visit text joins the doctor's name and the date's Format output around a line break.
    EXPECT_EQ(text, u"Visit doctor Dr. Brown\nat " + visit.date.Format() + u".");

    TTakeMedicine intake;
    intake.name = u"Aspirin";
    intake.GetReminderText(text);
    EXPECT_EQ(intake.GetReminderTitle(), u"Take Medication");
    EXPECT_EQ(text, u"Reminder to take Aspirin\nmedication.");

    const TBloodPressure reading;
    text = u"not cleared";
    // A blood pressure reading has no reminder: the text passed in is cleared, not left as it was.
    reading.GetReminderText(text);
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(reading.GetReminderTitle().empty());
}

TEST(Records, FieldsAreListedInRecordOrder) {
    std::vector<std::string> names;
    TVisitDoctor visit;
    // Fields calls the visitor once per field with its name and a reference to it; this generic
    // lambda only collects the names.
    TVisitDoctor::Fields(visit, [&](const char* name, auto&) { names.push_back(name); });
    EXPECT_EQ(names, (std::vector<std::string>{"id", "date", "doctor", "notes", "remind", "before"}));
    names.clear();
    TBloodPressure reading;
    TBloodPressure::Fields(reading, [&](const char* name, auto&) { names.push_back(name); });
    EXPECT_EQ(names, (std::vector<std::string>{"id", "date", "systolic", "asystolic", "pulse", "notes"}));
}

TEST(RecordTable, RemoveAtMovesLaterRowsDown) {
    CRecordTable<TMeasure> table;
    for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e"}) {
        TMeasure m;
        m.name = name;
        table.Append(m);
    }
    // Removing index 2 drops "c", and "d" and "e" shift down to indexes 2 and 3.
    table.RemoveAt(2);
    ASSERT_EQ(table.GetCount(), 4);
    std::u16string order;
    for (const auto& row : table)
        order += row.name;
    EXPECT_EQ(order, u"abde");
}

namespace {

CRecordTable<TMeasure> Measures(std::u16string names) {
    CRecordTable<TMeasure> table;
    for (char16_t name : names) {
        TMeasure m;
        m.name = std::u16string(1, name);
        table.Append(m);
    }
    return table;
}

std::u16string Order(const CRecordTable<TMeasure>& table) {
    std::u16string order;
    for (const auto& row : table)
        order += row.name;
    return order;
}

}  // namespace

// A table handed the read of its rows runs it once, on its first use of any kind, and the
// rows read come after the rows it held; every use then sees them.
TEST(RecordTable, AReadLeftForLaterRunsOnceAtTheFirstUseOfAnyKind) {
    struct Case {
        const char* use;
        void (*run)(CRecordTable<TMeasure>&);
        const char16_t* after;
    };
    const Case cases[] = {
        {"count", [](CRecordTable<TMeasure>& t) { EXPECT_EQ(t.GetCount(), 3); }, u"abc"},
        {"row", [](CRecordTable<TMeasure>& t) { EXPECT_EQ(t.GetAt(2).name, u"c"); }, u"abc"},
        {"const row", [](CRecordTable<TMeasure>& t) { EXPECT_EQ(std::as_const(t).GetAt(1).name, u"b"); }, u"abc"},
        {"walk", [](CRecordTable<TMeasure>& t) { EXPECT_EQ(Order(t), u"abc"); }, u"abc"},
        {"append", [](CRecordTable<TMeasure>& t) { t.Append(Measures(u"z").GetAt(0)); }, u"abcz"},
        {"insert", [](CRecordTable<TMeasure>& t) { t.Insert(0, Measures(u"z").GetAt(0)); }, u"zabc"},
        {"remove", [](CRecordTable<TMeasure>& t) { t.RemoveAt(1); }, u"ac"},
        {"copy", [](CRecordTable<TMeasure>& t) { EXPECT_EQ(Order(CRecordTable<TMeasure>(t)), u"abc"); }, u"abc"},
        {"second read", [](CRecordTable<TMeasure>& t) { t.DeferRead([](CRecordTable<TMeasure>& rows) { rows.Append(Measures(u"d").GetAt(0)); }); }, u"abcd"},
    };
    // Each case starts from a table holding "a" whose deferred read appends "b" and "c", so every
    // use sees "abc" before its own change. That is why removing index 1 gives "ac" and inserting
    // at 0 gives "zabc". With a second DeferRead, the first read still runs before the second, so
    // "d" comes after "b" and "c".
    for (const Case& c : cases) {
        CRecordTable<TMeasure> table = Measures(u"a");
        int reads = 0;
        table.DeferRead([&reads](CRecordTable<TMeasure>& rows) {
            ++reads;
            for (const auto& row : Measures(u"bc"))
                rows.Append(row);
        });
        // Nothing has been read yet, because DeferRead only takes the function.
        EXPECT_EQ(reads, 0) << c.use;
        c.run(table);
        EXPECT_EQ(Order(table), c.after) << c.use;
        // The read ran exactly once, whatever the use, and the Order walk that follows did not run
        // it again.
        EXPECT_EQ(reads, 1) << c.use;
    }
}

TEST(RecordTable, RowsGivenToATableReplaceARowReadLeftForLater) {
    CRecordTable<TMeasure> table;
    bool read = false;
    table.DeferRead([&read](CRecordTable<TMeasure>&) { read = true; });
    // Assigning rows drops the pending read without running it, so only "x" and "y" remain.
    table = Measures(u"xy");
    EXPECT_EQ(Order(table), u"xy");
    EXPECT_FALSE(read);
}
