/*
 * Fills a scratch device folder with two diaries of table files. WriteSampleDiary builds plausible
 * readings, temperature checks, medications, intakes, doctors and visits, varied by a seeded
 * generator so each run writes the same values. WriteWildDiary fills the same tables with extreme
 * numbers, texts where numbers belong and very long fields. Both create the device folder under
 * root and set HANDHELD_ROOT before building any table. Every table then goes through Write, which
 * aborts the process if the store's writer fails.
 */
#include "SampleDiary.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "DiaryEntries.h"
#include "device/store/TableFile.h"

namespace fs = std::filesystem;

namespace {

// Day 1 passes 0 to Minus, day 8 passes -7 and day -3 passes 4, so rows can be placed inside or
// outside the four weeks of readings.
DateTime At(int day, int hour, int minute) { return DateTime::FromParts(2026, 2, 1, hour, minute, 0).Minus(-(day - 1), 0, 0, 0); }

// The same numbers on every machine: a small linear congruential generator.
class Numbers {
public:
    // Each call advances the state once, keeps the bits from 16 upward and reduces them to the
    // high - low + 1 possible values, so Next(-8, 10) gives one of 19 values from -8 to 10. high
    // must not be below low. Adding or removing a call shifts every value after it.
    int Next(int low, int high) {
        state_ = state_ * 1103515245u + 12345u;
        return low + static_cast<int>((state_ >> 16) % static_cast<unsigned>(high - low + 1));
    }

private:
    // Unsigned arithmetic wraps, so the multiply in Next is well defined, and a fixed seed gives a
    // fixed sequence.
    unsigned state_ = 20260201u;
};

template <class T> void Write(CRecordTable<T>& table) {
    // Every table lands in the same device folder under its record type's kFileName.
    const std::u16string path = std::u16string(u"\\Program Files\\Heronway\\") + T::kFileName;
    if (!WriteTable(path, table))
        std::abort();
}

}  // namespace

void WriteSampleDiary(const fs::path& root) {
    fs::create_directories(root / "Program Files" / "Heronway");
    setenv("HANDHELD_ROOT", root.c_str(), 1);
    Numbers n;

    CRecordTable<TBloodPressure> readings;
    for (int day = 1; day <= 28; ++day) {
        // Higher in the second week, when the cold came with little sleep.
        const int strain = day >= 8 && day <= 14 ? 12 : 0;
        // Mornings fall between 7:30 and 7:50. On days 8 to 14 the systolic gains 12 and the
        // diastolic 6 (strain / 2).
        readings.Append(StoredReading(At(day, 7, 30 + n.Next(0, 20)), 128 + strain + n.Next(-8, 10),
                                      82 + strain / 2 + n.Next(-5, 6), 68 + n.Next(-6, 10), u""));
        // Days divisible by 3 have no evening reading, so 28 mornings and 19 evenings, plus the
        // early reading below, make 48 rows.
        if (day % 3 != 0)
            readings.Append(StoredReading(At(day, 20, n.Next(0, 45)), 122 + strain + n.Next(-8, 10),
                                          78 + strain / 2 + n.Next(-5, 6), 72 + n.Next(-6, 10), u"evening"));
    }
    // One reading before the period, which the report leaves out.
    readings.Append(StoredReading(At(-3, 8, 0), 170, 105, 90, u""));
    Write(readings);

    CRecordTable<TCheckTemperature> checks;
    // Eight fever values for days 8 to 15, each at 19:00.
    const double cold[] = {37.1, 37.8, 38.4, 38.6, 38.1, 37.6, 37.2, 36.9};
    for (int i = 0; i < 8; ++i) {
        // The ear thermometer reads Fahrenheit.
        const bool fahrenheit = i % 3 == 1;
        // Indexes 1, 4 and 7 are converted: 37.8 becomes 100.04, 38.1 becomes 100.58 and 36.9
        // becomes 98.42, so the table mixes both scales.
        const double value = fahrenheit ? cold[i] * 9 / 5 + 32 : cold[i];
        checks.Append(StoredTemperature(At(8 + i, 19, 0), value, fahrenheit ? u"in the ear" : u"oral", u""));
    }
    // One later oral check on day 24, after the fever.
    checks.Append(StoredTemperature(At(24, 8, 0), 36.6, u"oral", u""));
    Write(checks);

    CRecordTable<TMedicine> medicines;
    for (const auto& [name, measure] : {std::pair{u"Ramipril 5 mg", u"tablets"}, std::pair{u"Ibuprofen 400", u"tablets"},
                                        std::pair{u"Nasal spray", u"spray"}}) {
        TMedicine m;
        m.name = name;
        m.measure = measure;
        medicines.Append(m);
    }
    Write(medicines);

    CRecordTable<TTakeMedicine> intakes;
    for (int day = 1; day <= 28; ++day) {
        // One tablet every morning. The second medication runs on days 9 to 13, the five days
        // named at the day 11 visit, and the spray is taken with quantity 2 on days 8 to 14.
        intakes.Append(StoredIntake(At(day, 8, 0), u"Ramipril 5 mg", 1.0, 0, 0));
        if (day >= 9 && day <= 13)
            intakes.Append(StoredIntake(At(day, 12, 30), u"Ibuprofen 400", 1.0, 0, 0));
        if (day >= 8 && day <= 14)
            intakes.Append(StoredIntake(At(day, 21, 0), u"Nasal spray", 2.0, 0, 0));
    }
    Write(intakes);

    CRecordTable<TDoctor> doctors;
    for (const auto& [name, phone, type] : {std::tuple{u"Dr. Brown", u"030 555 1234", u"Cardiology"},
                                            std::tuple{u"Dr. Grey", u"030 555 9876", u"General practice"}}) {
        TDoctor d;
        d.name = name;
        d.phone = phone;
        d.type = type;
        // The CR LF gives the calendar's OneLine two address lines to join.
        d.address = u"Hauptstra\u00dfe 1\r\nBerlin";
        doctors.Append(d);
    }
    Write(doctors);

    CRecordTable<TVisitDoctor> visits;
    auto visit = [&](DateTime when, const char16_t* doctor, const char16_t* notes) {
        TVisitDoctor v;
        v.date = when;
        v.doctor = doctor;
        v.notes = notes;
        visits.Append(v);
    };
    // Day -10 lies before the readings and days 38 and 60 after them. The last visit has empty
    // notes.
    visit(At(-10, 9, 0), u"Dr. Brown", u"before the period");
    visit(At(11, 16, 0), u"Dr. Grey", u"cold, fever; ibuprofen for five days");
    visit(At(20, 9, 30), u"Dr. Brown", u"blood pressure check, bring the diary");
    visit(At(38, 10, 0), u"Dr. Brown", u"results of the 24-hour measurement");
    visit(At(60, 8, 15), u"Dr. Grey", u"");
    Write(visits);
}

void WriteWildDiary(const fs::path& root) {
    fs::create_directories(root / "Program Files" / "Heronway");
    setenv("HANDHELD_ROOT", root.c_str(), 1);
    // Exactly 40 000 characters of one letter.
    const std::u16string longNote(40000, u'n');
    std::u16string longLines;
    // Each pass adds 26 characters ending in CR LF. After 1538 passes the text has 39 988, so a
    // 1539th pass brings it to 40 014.
    while (longLines.size() < 40000)
        longLines += u"felt dizzy, then fainted\r\n";

    CRecordTable<TBloodPressure> readings;
    // systolic, diastolic and pulse as stored texts; the file keeps the diastolic in `systolic`.
    auto reading = [&](int day, const char16_t* systolic, const char16_t* diastolic, const char16_t* pulse) {
        TBloodPressure r;
        r.date = At(day, 8, 0).Format();
        r.asystolic = systolic;
        r.systolic = diastolic;
        r.pulse = pulse;
        r.notes = longNote;
        readings.Append(r);
    };
    // Day 2 holds the largest 32-bit int and day 3 the smallest. Day 4 has a number beyond 32
    // bits, day 5 floating-point texts in integer fields, and day 6 an ordinary reading.
    reading(2, u"2147483647", u"80", u"70");
    reading(3, u"-2147483648", u"-2147483648", u"NaN");
    reading(4, u"120", u"99999999999", u"-1");
    reading(5, u"nan", u"inf", u"1e308");
    reading(6, u"130", u"85", u"72");
    Write(readings);

    CRecordTable<TCheckTemperature> checks;
    int day = 2;
    // day++ places these on days 2 to 7. "1e999" lies beyond the range of a double.
    for (const char16_t* value : {u"1e308", u"-1e308", u"NaN", u"1e999", u"37.20", u"98.60"}) {
        TCheckTemperature t;
        t.checkdate = At(day++, 20, 0).Format();
        t.value = value;
        t.type = longNote;
        t.notes = longLines;
        checks.Append(t);
    }
    Write(checks);

    CRecordTable<TMedicine> medicines;
    TMedicine medicine;
    medicine.name = longNote;
    medicine.measure = longNote;
    medicines.Append(medicine);
    Write(medicines);

    CRecordTable<TTakeMedicine> intakes;
    // Each quantity gives two rows, one with a short name and one with a long name, all on day 10
    // at 8:00. The two "1e308" rows with the short name share kind, moment and name, so the
    // calendar's UidMaker must number them.
    for (const char16_t* quantity : {u"1e308", u"1e308", u"NaN", u"-inf"}) {
        TTakeMedicine i;
        i.date = At(10, 8, 0);
        i.name = u"Aspirin";
        i.quantity = quantity;
        intakes.Append(i);
        i.name = longNote;
        intakes.Append(i);
    }
    Write(intakes);

    CRecordTable<TDoctor> doctors;
    TDoctor doctor;
    doctor.name = longNote;
    doctor.phone = longNote;
    doctors.Append(doctor);
    Write(doctors);

    CRecordTable<TVisitDoctor> visits;
    // Ordinary visits on days 11 and 40 surround three DateTime values built straight from
    // doubles.
    for (const DateTime& when : {At(11, 9, 0), DateTime(1e308), DateTime(std::nan("")), DateTime(-1e308), At(40, 9, 0)}) {
        TVisitDoctor v;
        v.date = when;
        v.doctor = longNote;
        v.notes = longLines;
        visits.Append(v);
    }
    Write(visits);
}
