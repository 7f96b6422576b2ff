// The diary of a device folder, read for the report: which folder, and what each row means.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Diary.h"
#include "device/store/TableFile.h"

namespace fs = std::filesystem;

namespace {

// Each test gets an empty device root in the temporary folder, named by the process id, with the
// program folder inside it, and HANDHELD_ROOT points at that root. The locale is fixed to US
// English so that stored dates parse in one format.
class DiaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LC_ALL", "", 1);
        setenv("LC_TIME", "", 1);
        setenv("LANG", "en_US.UTF-8", 1);
        root_ = fs::temp_directory_path() / ("vesta-diary-" + std::to_string(getpid()));
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(root_);
        program_ = root_ / "Program Files" / "Heronway";
        fs::create_directories(program_);
        setenv("HANDHELD_ROOT", root_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(root_); }

    template <class T> void Write(CRecordTable<T> table) {
        // A device path with backslashes; the file name comes from the record type's kFileName.
        ASSERT_TRUE(WriteTable(std::u16string(u"\\Program Files\\Heronway\\") + T::kFileName, table));
    }

    fs::path root_, program_;
};

// Every moment in these tests falls in February 2026, on the hour.
DateTime At(int day, int hour) { return DateTime::FromParts(2026, 2, day, hour, 0, 0); }

}  // namespace

TEST_F(DiaryTest, TheProgramFolderIsFoundFromTheRootItselfOrTheDefault) {
    // One written table is enough for the program folder to be found.
    Write(CRecordTable<TMeasure>());
    struct Case { std::string argument; bool found; };
    // Found: the root, the program folder itself (also with a trailing "."), and an empty
    // argument, which falls back to HANDHELD_ROOT. Not found: the folder above the program folder,
    // and a folder that does not exist.
    const Case cases[] = {
        {root_.string(), true},
        {program_.string(), true},
        {(root_ / "Program Files" / "Heronway" / ".").string(), true},
        {"", true},  // HANDHELD_ROOT
        {(root_ / "Program Files").string(), false},
        {(root_ / "nowhere").string(), false},
    };
    for (const Case& c : cases) {
        fs::path folder;
        std::string error;
        EXPECT_EQ(FindProgramFolder(c.argument, folder, error), c.found) << c.argument;
        if (c.found)
            EXPECT_TRUE(fs::equivalent(folder, program_)) << c.argument << " gave " << folder;
        else
            EXPECT_NE(error.find("holds no diary"), std::string::npos) << error;
    }
}

TEST_F(DiaryTest, RowsAreReadForWhatTheyMean) {
    CRecordTable<TBloodPressure> readings;
    readings.Append(StoredReading(At(2, 8), 135, 88, 71, u""));
    TBloodPressure german = StoredReading(At(3, 8), 120, 80, 70, u"");
    // A day-first date does not parse under the US locale, so this row drops out of the readings
    // and is counted as an unreadable moment.
    german.date = u"03.02.2026 08:00:00";  // written under another locale: no moment here
    readings.Append(german);
    Write(readings);

    CRecordTable<TCheckTemperature> checks;
    // Read as Fahrenheit and converted, as checked below: (100.4 − 32) × 5/9 = 38.0.
    checks.Append(StoredTemperature(At(2, 20), 100.4, u"in the ear", u""));
    checks.Append(StoredTemperature(At(3, 20), 37.5, u"oral", u""));
    Write(checks);

    CRecordTable<TMedicine> medicines;
    TMedicine drops;
    drops.name = u"Nose Drops";
    drops.measure = u"drops";
    medicines.Append(drops);
    Write(medicines);
    CRecordTable<TTakeMedicine> intakes;
    // The medication's name differs only in case here, yet its measure "drops" is still found.
    intakes.Append(StoredIntake(At(2, 9), u"nose drops", 3, 0, 0));
    // A null moment: this intake is dropped from the diary.
    intakes.Append(StoredIntake(DateTime(0, DateTime::null), u"Nose Drops", 1, 0, 0));
    Write(intakes);

    CRecordTable<TDoctor> doctors;
    TDoctor grey;
    grey.name = u"Dr. Grey";
    // Only a mobile number is given, and it becomes the visit's phone.
    grey.cellular = u"0170 1234";
    doctors.Append(grey);
    Write(doctors);
    CRecordTable<TVisitDoctor> visits;
    TVisitDoctor visit;
    visit.date = At(4, 10);
    visit.doctor = u"Dr. Grey";
    visits.Append(visit);
    Write(visits);

    const Diary diary = ReadDiary(program_);
    ASSERT_EQ(diary.readings.size(), 1u);
    EXPECT_EQ(diary.readings[0].systolic, 135);
    EXPECT_EQ(diary.readings[0].diastolic, 88);
    EXPECT_EQ(diary.readings[0].moment, At(2, 8));
    EXPECT_EQ(diary.unreadableMoments, 1);

    ASSERT_EQ(diary.temperatures.size(), 2u);
    EXPECT_FALSE(diary.temperatures[0].celsius);
    EXPECT_NEAR(diary.temperatures[0].celsiusValue, 38.0, 1e-9);
    EXPECT_TRUE(diary.temperatures[1].celsius);

    ASSERT_EQ(diary.intakes.size(), 1u) << "an intake without a moment has no place in a report";
    EXPECT_EQ(diary.intakes[0].measure, u"drops");
    EXPECT_DOUBLE_EQ(diary.intakes[0].amount, 3.0);

    ASSERT_EQ(diary.visits.size(), 1u);
    EXPECT_EQ(diary.visits[0].phone, u"0170 1234") << "the mobile number when there is no other";
}
