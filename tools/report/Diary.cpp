/*
 * Finds a device's program folder and reads its diary tables into one Diary. FindProgramFolder
 * accepts either a device root or the program folder itself. ReadDiary then reads each table
 * through Read, which turns a missing file into an empty table. Readings and temperature checks
 * whose moment cannot be read are counted and dropped, while intakes and visits whose moment names
 * no day are dropped without a count. Intakes and visits take their measure and phone from the
 * medicines and doctors tables read alongside them.
 */
#include "Diary.h"

#include "TableText.h"
#include "device/store/TableFile.h"
#include "platform/core/DeviceFiles.h"
#include "platform/core/Text.h"

namespace fs = std::filesystem;

namespace {

const fs::path kProgramFolder = fs::path("Program Files") / "Heronway";

// A single one of the six table files is enough to call a folder a diary.
bool HoldsTables(const fs::path& folder) {
    for (const char16_t* name : {TBloodPressure::kFileName, TCheckTemperature::kFileName, TTakeMedicine::kFileName,
                                 TVisitDoctor::kFileName, TMeasure::kFileName, TDoctor::kFileName})
        if (fs::exists(folder / handheld::Utf16ToUtf8(name)))
            return true;
    return false;
}

// A table file that does not exist gives an empty table rather than an error, so a fresh or
// partial install reads as a diary with fewer entries.
template <class T> CRecordTable<T> Read(const fs::path& folder) {
    CRecordTable<T> rows;
    const std::string file = (folder / handheld::Utf16ToUtf8(T::kFileName)).string();
    if (fs::exists(file))
        ReadTable(UseFolderAsDevice(file), rows);
    return rows;
}

// A moment that names a day: a damaged file may hold a "valid" date of 1e308 days or NaN.
bool IsDate(const DateTime& moment) {
    // GetParts fails for a moment that names no day, so the result carries that failure through as
    // false.
    handheld::DateTimeParts parts;
    return moment.GetParts(parts);
}

}  // namespace

bool FindProgramFolder(const std::string& argument, fs::path& folder, std::string& error) {
    std::error_code ec;
    const fs::path given = argument.empty() ? handheld::DeviceRoot() : fs::path(argument);
    // The program folder under the given path is tried first, so a device root resolves to its
    // program folder even when the root itself also holds table files. Errors from is_directory
    // land in ec and count as "not a folder".
    for (const fs::path& candidate : {given / kProgramFolder, given}) {
        if (fs::is_directory(candidate, ec) && HoldsTables(candidate)) {
            // The found folder is made absolute and normalized, so later messages and file names
            // do not depend on the working folder or on "." and ".." parts.
            folder = fs::absolute(candidate).lexically_normal();
            return true;
        }
    }
    // The message names both places that were tried.
    error = given.string() + " holds no diary: neither it nor its " + kProgramFolder.string() +
            " folder has any of the table files";
    return false;
}

Diary ReadDiary(const fs::path& folder) {
    Diary diary;
    for (const TBloodPressure& r : Read<TBloodPressure>(folder)) {
        const Reading reading = ReadingOf(r);
        // An unreadable moment is counted in unreadableMoments rather than dropped silently, so a
        // report can say how many readings it left out.
        if (!reading.moment) {
            ++diary.unreadableMoments;
            continue;
        }
        diary.readings.push_back({*reading.moment, reading.systolic, reading.diastolic, reading.pulse});
    }
    for (const TCheckTemperature& r : Read<TCheckTemperature>(folder)) {
        const Temperature t = TemperatureOf(r);
        if (!t.moment) {
            ++diary.unreadableMoments;
            continue;
        }
        diary.temperatures.push_back({*t.moment, t.value, t.celsius, t.Celsius()});
    }
    const CRecordTable<TMedicine> medicines = Read<TMedicine>(folder);
    // Each intake keeps the quantity text as stored, its parsed amount, and the measure looked up
    // by medication name in the medicines table.
    for (const TTakeMedicine& r : Read<TTakeMedicine>(folder))
        if (IsDate(r.date))
            diary.intakes.push_back({r.date, r.name, r.quantity, handheld::TextToDouble(r.quantity),
                                     MeasureOf(medicines, r.name)});
    const CRecordTable<TDoctor> doctors = Read<TDoctor>(folder);
    for (const TVisitDoctor& r : Read<TVisitDoctor>(folder)) {
        if (!IsDate(r.date))
            continue;
        const TDoctor* doctor = DoctorNamed(doctors, r.doctor);
        // The phone is the doctor's phone, or the cellular number when phone is empty. A visit
        // whose doctor is not in the doctors table gets an empty phone.
        diary.visits.push_back({r.date, r.doctor, r.notes,
                                doctor ? (doctor->phone.empty() ? doctor->cellular : doctor->phone) : u""});
    }
    return diary;
}
