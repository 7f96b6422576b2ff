#pragma once
// The diary's records read for what they mean, and built back the way the entry dialogs
// build them. The tables keep some things in a form only the program knows: the two blood
// pressures crosswise (`systolic` holds the diastolic value), moments of readings as locale
// text, temperatures without their scale, intakes without their measure. Every tool that
// reads or writes diary rows goes through here, so that each of these rules lives once.

#include <optional>
#include <string>

#include "device/store/RecordTable.h"
#include "device/store/Records.h"

// The values the entry dialogs accept. A table may hold others (written by `load`, or read
// from a damaged file); the import takes none of them, and the report draws none of them.
struct EntryRange {
    double low, high;
    bool Holds(double value) const { return value >= low && value <= high; }  // false for NaN
};
inline constexpr EntryRange kSystolicRange{30, 300}, kDiastolicRange{5, 180}, kPulseRange{0, 250};
inline constexpr EntryRange kCelsiusRange{32, 42}, kFahrenheitRange{90, 108};
inline constexpr EntryRange kQuantityRange{0.001, 10000000};

// One blood-pressure reading.
struct Reading {
    std::optional<DateTime> moment;  // empty when the stored text does not read in this locale
    int systolic = 0;
    int diastolic = 0;
    int pulse = 0;
};
Reading ReadingOf(const TBloodPressure& record);
// The record the blood-pressure dialog stores for these values at this moment.
TBloodPressure StoredReading(const DateTime& moment, int systolic, int diastolic, int pulse,
                             const std::u16string& notes);

// One temperature check. The value has no stored scale: 32 to 42 reads as Celsius, anything
// else as Fahrenheit, as in the program's report.
struct Temperature {
    std::optional<DateTime> moment;
    double value = 0.0;    // as stored, in its own scale
    bool celsius = true;
    double Celsius() const { return celsius ? value : (value - 32.0) * 5.0 / 9.0; }
};
Temperature TemperatureOf(const TCheckTemperature& record);
bool IsCelsiusTemperature(double value);
// The record the temperature dialog stores.
TCheckTemperature StoredTemperature(const DateTime& moment, double value, const std::u16string& method,
                                    const std::u16string& notes);

// The record the intake dialog stores (the reminder flags as given).
TTakeMedicine StoredIntake(const DateTime& moment, const std::u16string& medication, double quantity,
                           std::int32_t remind, std::int32_t before);

// The measure of a medication by name (the intake keeps only the name): the first
// medication whose name matches exactly, else one that matches without regard to case;
// empty when none does.
std::u16string MeasureOf(const CRecordTable<TMedicine>& medicines, const std::u16string& medication);
// The doctor of a visit by name, matched the same way; null when none matches.
const TDoctor* DoctorNamed(const CRecordTable<TDoctor>& doctors, const std::u16string& name);

// The lead-time index for a number of minutes, or -1 when the lead-time table has no such entry.
std::int32_t LeadTimeIndex(int minutes);
