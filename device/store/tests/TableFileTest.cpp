/*
 * Tests the table file format and its reader and writer on a scratch device. It covers the header
 * and record bytes, how damaged or foreign files are read, lead times and remind flags on visits
 * and intakes, and file modes. It also covers the temporary file a write goes through and failures
 * injected into each write, sync and rename call. Expected files are built with the FileFixtures
 * byte builders and compared byte for byte with what WriteTable wrote. MessageRecorder captures
 * message boxes, so a test can check that the store itself never shows one.
 */
#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

#include "device/store/ReminderCheck.h"
#include "device/store/TableFile.h"
#include "platform/framework/base/MessageBox.h"
#include "FileFixtures.h"

namespace fs = std::filesystem;
using handheld::faults::Operation;

namespace {

// These are the device paths handed to ReadTable and WriteTable; the scratch device maps them to
// the files that device.Table returns.
const std::u16string kMeasures = u"\\Program Files\\Heronway\\Measures.dat";
const std::u16string kVisits = u"\\Program Files\\Heronway\\VisitDoctors.dat";
const std::u16string kIntakes = u"\\Program Files\\Heronway\\TakeMedicines.dat";

// Every table file starts with two little-endian 32-bit words: the table's kind, then the record
// count.
Bytes Header(std::uint32_t kind, std::uint32_t count) {
    Bytes b;
    PutU32(b, kind);
    PutU32(b, count);
    return b;
}

// Kind 1 is the measures table here. Each record is an id and a name text, and every record gets
// the same id so a test can check that ids are not kept.
Bytes MeasureFile(std::uint32_t count, std::initializer_list<const char16_t*> names, std::uint32_t id = 0) {
    Bytes b = Header(1, count);
    for (const char16_t* name : names) {
        PutU32(b, id);
        PutText(b, name);
    }
    return b;
}

// Kind 9 is the visits table here. Each record holds an id, a date, the doctor, empty notes, then
// remind and before as 32-bit words taken from the pairs.
Bytes VisitFile(std::initializer_list<std::pair<std::int32_t, std::int32_t>> remindBefore) {
    Bytes b = Header(9, static_cast<std::uint32_t>(remindBefore.size()));
    for (auto [remind, before] : remindBefore) {
        PutU32(b, 0);
        PutDate(b, 0, 46000.5);
        PutText(b, u"Dr. Brown");
        PutText(b, u"");
        PutU32(b, static_cast<std::uint32_t>(remind));
        PutU32(b, static_cast<std::uint32_t>(before));
    }
    return b;
}

// Records every message box instead of showing it.
class MessageRecorder {
public:
    MessageRecorder() {
        // The presenter returns IDOK as if the person had pressed OK; the previous presenter is
        // kept so the destructor can put it back.
        previous_ = handheld::SetMessageBoxPresenter([this](const std::u16string& text, unsigned style) {
            messages.push_back({text, style});
            return handheld::IDOK;
        });
    }
    ~MessageRecorder() { handheld::SetMessageBoxPresenter(previous_); }
    std::vector<std::pair<std::u16string, unsigned>> messages;

private:
    handheld::MessageBoxPresenter previous_;
};

template <class T> CRecordTable<T> Read(const std::u16string& path) {
    CRecordTable<T> table;
    ReadTable(path, table);
    return table;
}

}  // namespace

class TableFileTest : public ::testing::Test {
protected:
    ScratchDevice device;
};

TEST_F(TableFileTest, DataFilesLieBesideTheProgram) {
    // GetDataFilePath places a bare file name in the program's folder on the device.
    EXPECT_EQ(GetDataFilePath(u"Measures.dat"), kMeasures);
}

TEST_F(TableFileTest, WrittenSizes) {
    CRecordTable<TMeasure> table;
    ASSERT_TRUE(WriteTable(kMeasures, table));
    // An empty table writes the 8-byte header alone.
    EXPECT_EQ(ScratchDevice::ReadBytes(device.Table("Measures.dat")), Header(1, 0));

    table.Append(TMeasure{});
    ASSERT_TRUE(WriteTable(kMeasures, table));
    EXPECT_EQ(ScratchDevice::ReadBytes(device.Table("Measures.dat")), MeasureFile(1, {u""}));
    // One default measure gives 8 header bytes, a 4-byte id and a 4-byte text prefix with no
    // characters, 16 bytes in all.
    EXPECT_EQ(ScratchDevice::ReadBytes(device.Table("Measures.dat")).size(), 16u);
}

TEST_F(TableFileTest, FileIdsAreReadAsZeroAndWrittenBackAsZero) {
    ScratchDevice::WriteBytes(device.Table("Measures.dat"), MeasureFile(2, {u"tablets", u"drops"}, 1234));
    auto table = Read<TMeasure>(kMeasures);
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetAt(0).id, 0);
    ASSERT_TRUE(WriteTable(kMeasures, table));
    // The ids of 1234 in the file read as 0 and are written back as 0, while the names and the
    // count survive.
    EXPECT_EQ(ScratchDevice::ReadBytes(device.Table("Measures.dat")), MeasureFile(2, {u"tablets", u"drops"}, 0));
}

TEST_F(TableFileTest, ReadingKeepsWhatTheFileSoundlyHolds) {
    struct Case { const char* what; Bytes bytes; std::u16string names; };
    Bytes cutMidRecord = MeasureFile(3, {u"a", u"b", u"c"});
    cutMidRecord.resize(cutMidRecord.size() - 3);
    Bytes trailing = MeasureFile(1, {u"a"});
    trailing.insert(trailing.end(), {1, 2, 3});
    // When the count and the records disagree, the reader keeps the smaller of the two, stops at
    // the first record it cannot read whole and ignores bytes after the counted ones. A wrong
    // kind, a header shorter than 8 bytes or an empty file gives no rows.
    const Case cases[] = {
        {"count 3 with 5 records", MeasureFile(3, {u"a", u"b", u"c", u"d", u"e"}), u"abc"},
        {"count larger than the records", MeasureFile(5, {u"a", u"b"}), u"ab"},
        {"count claims 4 billion", MeasureFile(0xFFFFFFFF, {u"a"}), u"a"},
        {"file ends inside the last record", cutMidRecord, u"ab"},
        {"bytes after the last record", trailing, u"a"},
        {"wrong kind", [] { Bytes b = MeasureFile(1, {u"a"}); b[0] = 2; return b; }(), u""},
        {"header only half there", Bytes{1, 0, 0, 0, 1}, u""},
        {"empty file", Bytes{}, u""},
    };
    for (const auto& c : cases) {
        ScratchDevice::WriteBytes(device.Table("Measures.dat"), c.bytes);
        std::u16string names;
        for (const auto& row : Read<TMeasure>(kMeasures))
            names += row.name;
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST_F(TableFileTest, MissingFileLeavesTheTableAsItWas) {
    CRecordTable<TMeasure> table;
    table.Append(TMeasure{});
    // A missing file reads 0 records and leaves the row the table already held.
    EXPECT_EQ(ReadTable(kMeasures, table), 0);
    EXPECT_EQ(table.GetCount(), 1);
}

TEST_F(TableFileTest, ReadingAppendsAfterExistingRows) {
    ScratchDevice::WriteBytes(device.Table("Measures.dat"), MeasureFile(1, {u"b"}));
    CRecordTable<TMeasure> table;
    TMeasure a;
    a.name = u"a";
    table.Append(a);
    // ReadTable appends, so the file's "b" lands at index 1 after the "a" already there.
    ReadTable(kMeasures, table);
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetAt(1).name, u"b");
}

TEST_F(TableFileTest, LeadTimeFixUpOnReading) {
    // Visit lead times of 8 and -1 read as 0, while 7 and 0 are kept.
    ScratchDevice::WriteBytes(device.Table("VisitDoctors.dat"), VisitFile({{0, 8}, {0, -1}, {0, 7}, {0, 0}}));
    auto visits = Read<TVisitDoctor>(kVisits);
    ASSERT_EQ(visits.GetCount(), 4);
    EXPECT_EQ(visits.GetAt(0).before, 0);
    EXPECT_EQ(visits.GetAt(1).before, 0);
    EXPECT_EQ(visits.GetAt(2).before, 7);
    EXPECT_EQ(visits.GetAt(3).before, 0);

    // An intake record written by hand: a kind 8 header, an id, a date, the name, a second text,
    // remind 0 and before 5.
    Bytes intake = Header(8, 1);
    PutU32(intake, 0);
    PutDate(intake, 0, 46000.25);
    PutText(intake, u"Aspirin");
    PutText(intake, u"1.00");
    PutU32(intake, 0);
    PutU32(intake, 5);
    ScratchDevice::WriteBytes(device.Table("TakeMedicines.dat"), intake);
    auto intakes = Read<TTakeMedicine>(kIntakes);
    ASSERT_EQ(intakes.GetCount(), 1);
    // Unlike the visits above, the intake keeps its lead time of 5.
    EXPECT_EQ(intakes.GetAt(0).before, 5) << "an intake keeps the lead time it read";
    EXPECT_EQ(intakes.GetAt(0).name, u"Aspirin");
    EXPECT_EQ(intakes.GetAt(0).date.days, 46000.25);
}

// Answers from a fixed set of pending reminders and remembers what it was asked.
class FakeReminders : public PendingReminderCheck {
public:
    // Keys are the title and the text joined by "|". Every question is recorded in asked, and only
    // keys in pending answer true.
    bool IsPending(const std::u16string& title, const std::u16string& text) override {
        asked.push_back(title + u"|" + text);
        return pending.count(title + u"|" + text) > 0;
    }
    void BeginLoad() override { ++loads; }
    bool AnyPending() override { return anyPending; }
    std::set<std::u16string> pending;
    bool anyPending = true;
    std::vector<std::u16string> asked;
    int loads = 0;
};

TEST_F(TableFileTest, RemindFlagSurvivesOnlyWhileTheReminderIsPending) {
    // Two rows have remind 1 and one has 0; all share the same doctor and date, and so the same
    // reminder text.
    ScratchDevice::WriteBytes(device.Table("VisitDoctors.dat"), VisitFile({{1, 3}, {1, 3}, {0, 3}}));
    FakeReminders reminders;
    SetPendingReminderCheck(&reminders);
    TVisitDoctor probe;
    probe.doctor = u"Dr. Brown";
    probe.date = DateTime(46000.5);
    std::u16string text;
    // Builds the reminder text the rows produce, to compare with what the check is asked.
    probe.GetReminderText(text);

    // The check runs over the loaded tables, as a document load runs it.
    auto readAndCheck = [] {
        auto visits = Read<TVisitDoctor>(kVisits);
        CRecordTable<TTakeMedicine> intakes;
        // The intakes table is empty, so only the visits are checked.
        RunLoadReminderCheck(visits, intakes);
        return visits;
    };
    EXPECT_EQ(Read<TVisitDoctor>(kVisits).GetAt(0).remind, 1) << "reading alone keeps the flag";
    EXPECT_TRUE(reminders.asked.empty());

    auto none = readAndCheck();
    EXPECT_EQ(none.GetAt(0).remind, 0) << "no reminder pending: the flag is cleared";
    EXPECT_EQ(none.GetAt(2).remind, 0);
    // Only the two rows with remind 1 are looked up; the row with 0 stays 0.
    EXPECT_EQ(reminders.asked.size(), 2u) << "rows without a reminder are not looked up";
    EXPECT_EQ(reminders.asked.front(), u"Visit Doctor|" + text);

    // Both flagged rows share this key, so both keep their flag.
    reminders.pending.insert(u"Visit Doctor|" + text);
    auto pending = readAndCheck();
    EXPECT_EQ(pending.GetAt(0).remind, 1);
    EXPECT_EQ(pending.GetAt(1).remind, 1);

    // A check that knows nothing at all is pending clears every flag without being asked.
    reminders.anyPending = false;
    // With AnyPending false the check clears every flag without asking, so asked stays empty.
    reminders.asked.clear();
    auto nothing = readAndCheck();
    EXPECT_EQ(nothing.GetAt(0).remind, 0);
    EXPECT_EQ(nothing.GetAt(1).remind, 0);
    EXPECT_TRUE(reminders.asked.empty());
    // Clears the check so later tests do not reach this stack object.
    SetPendingReminderCheck(nullptr);
}

TEST_F(TableFileTest, FilesAreForTheOwnerOnlyAndNoTemporaryFileStays) {
    CRecordTable<TMeasure> table;
    table.Append(TMeasure{});
    ASSERT_TRUE(WriteTable(kMeasures, table));
    struct stat info {};
    ASSERT_EQ(::stat(device.Table("Measures.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The write goes through tmp.dat at the device root, which must be gone after a successful
    // write.
    EXPECT_FALSE(fs::exists(device.root / "tmp.dat"));
}

TEST_F(TableFileTest, ALeftoverTemporaryFileIsReplaced) {
    // A leftover tmp.dat holds 100 bytes; the written file is exactly the empty-table header, so
    // none of those bytes carried over.
    ScratchDevice::WriteBytes(device.root / "tmp.dat", Bytes(100, 0xAA));
    CRecordTable<TMeasure> table;
    ASSERT_TRUE(WriteTable(kMeasures, table));
    EXPECT_EQ(ScratchDevice::ReadBytes(device.Table("Measures.dat")), Header(1, 0));
}

TEST_F(TableFileTest, EveryFailingStepLeavesTheOldFileAndReportsFailure) {
    CRecordTable<TMeasure> old;
    TMeasure m;
    m.name = u"tablets";
    old.Append(m);
    ASSERT_TRUE(WriteTable(kMeasures, old));
    const Bytes before = ScratchDevice::ReadBytes(device.Table("Measures.dat"));

    CRecordTable<TMeasure> bigger;
    // 3000 rows with up to 49 extra name characters make the write flush several times, so each
    // operation has more than one call to fail.
    for (int i = 0; i < 3000; ++i) {  // several buffer flushes, so several writes to fail
        m.name = u"measure " + std::u16string(static_cast<std::size_t>(i % 50), u'x');
        bigger.Append(m);
    }
    for (Operation op : {Operation::Write, Operation::Sync, Operation::Rename}) {
        // Each operation starts from the one-row file whose bytes are held in before.
        ASSERT_TRUE(WriteTable(kMeasures, old));
        for (int n = 1;; ++n) {
            MessageRecorder recorder;
            handheld::faults::FailNth(op, n);
            const bool saved = WriteTable(kMeasures, bigger);
            handheld::faults::Reset();
            // Once n passes the number of calls of this operation in one write, the save succeeds
            // and the loop ends.
            if (saved)
                break;  // the n-th call no longer exists: every call has been failed once
            EXPECT_EQ(ScratchDevice::ReadBytes(device.Table("Measures.dat")), before)
                << "operation " << static_cast<int>(op) << " call " << n;
            EXPECT_FALSE(fs::exists(device.root / "tmp.dat"));
            // The store only reports; the shell tells the person.
            EXPECT_TRUE(recorder.messages.empty());
            // The test stops if a save still fails when n reaches 100.
            ASSERT_LT(n, 100);
        }
    }
}

TEST_F(TableFileTest, NoTemporaryFileMeansNoWrite) {
    // A device root that cannot take "\tmp.dat" (here: a folder of that name).
    fs::create_directories(device.root / "tmp.dat" / "x");
    // A folder holds the temporary file's name, so the write returns false, never creates the
    // table file and shows no message.
    CRecordTable<TMeasure> table;
    MessageRecorder recorder;
    EXPECT_FALSE(WriteTable(kMeasures, table));
    EXPECT_FALSE(fs::exists(device.Table("Measures.dat")));
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(TableFileTest, BloodPressureFieldsRoundTripAsStored) {
    CRecordTable<TBloodPressure> readings;
    TBloodPressure r;
    // The date, systolic, asystolic and pulse fields are all texts; the round trip also carries
    // notes that contain a CRLF and a non-ASCII character.
    r.date = u"3/1/2026 9:30:00 AM";
    r.systolic = u"80";
    r.asystolic = u"120";
    r.pulse = u"70";
    r.notes = u"after a walk\r\nsecond line \u00B0";
    readings.Append(r);
    const std::u16string path = u"\\Program Files\\Heronway\\BloodPressures.dat";
    ASSERT_TRUE(WriteTable(path, readings));
    auto back = Read<TBloodPressure>(path);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetAt(0).systolic, u"80");
    EXPECT_EQ(back.GetAt(0).asystolic, u"120");
    EXPECT_EQ(back.GetAt(0).notes, r.notes);
}
