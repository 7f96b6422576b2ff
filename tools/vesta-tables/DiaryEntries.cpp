/*
 * Turns diary records into plain values and builds records from plain values, so each stored quirk
 * is handled in one place. Blood-pressure records hold the two pressures crosswise, moments of
 * readings and checks are locale text, and a temperature's scale is inferred from its value.
 * Medicines and doctors are looked up through one name search.
 */
#include "DiaryEntries.h"

#include <algorithm>
#include <cwctype>

#include "Moments.h"
#include "device/entry/EntryValues.h"
#include "device/entry/LeadTimes.h"
#include "platform/core/Text.h"

using handheld::TextToDouble;
using handheld::TextToInt;

Reading ReadingOf(const TBloodPressure& record) {
    Reading reading;
    reading.moment = StoredMoment(record.date);
    // Mirrors StoredReading, which puts the systolic value in `asystolic`; changing only one side
    // would swap every reading's pressures.
    reading.systolic = TextToInt(record.asystolic);
    reading.diastolic = TextToInt(record.systolic);
    reading.pulse = TextToInt(record.pulse);
    return reading;
}

TBloodPressure StoredReading(const DateTime& moment, int systolic, int diastolic, int pulse,
                             const std::u16string& notes) {
    TBloodPressure record;
    record.date = moment.Format();
    record.systolic = IntegerText(diastolic);
    record.asystolic = IntegerText(systolic);
    record.pulse = IntegerText(pulse);
    record.notes = notes;
    return record;
}

bool IsCelsiusTemperature(double value) { return kCelsiusRange.Holds(value); }

Temperature TemperatureOf(const TCheckTemperature& record) {
    Temperature t;
    t.moment = StoredMoment(record.checkdate);
    t.value = TextToDouble(record.value);
    // 37 lies in 32 to 42 and reads as Celsius; 98.6 does not, so it is taken as Fahrenheit.
    t.celsius = IsCelsiusTemperature(t.value);
    return t;
}

TCheckTemperature StoredTemperature(const DateTime& moment, double value, const std::u16string& method,
                                    const std::u16string& notes) {
    TCheckTemperature record;
    record.checkdate = moment.Format();
    record.value = TwoDecimals(value);
    record.type = method;
    record.notes = notes;
    return record;
}

TTakeMedicine StoredIntake(const DateTime& moment, const std::u16string& medication, double quantity,
                           std::int32_t remind, std::int32_t before) {
    TTakeMedicine record;
    record.date = moment;
    record.name = medication;
    record.quantity = TwoDecimals(quantity);
    record.remind = remind;
    record.before = before;
    return record;
}

namespace {

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
    // Lengths are compared first because the three-iterator std::equal reads `b` only as far as
    // `a` is long.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

// Two passes, so an exact match wins even when a case-blind one comes earlier. For rows "aspirin"
// and "Aspirin" and the name "Aspirin", the second row is returned. The pointer points into `rows`
// and is valid only while that table lives.
template <class T, class Name> const T* FindByName(const CRecordTable<T>& rows, const std::u16string& name, Name nameOf) {
    for (const T& row : rows)
        if (nameOf(row) == name)
            return &row;
    for (const T& row : rows)
        if (SameIgnoringCase(nameOf(row), name))
            return &row;
    return nullptr;
}

}  // namespace

std::u16string MeasureOf(const CRecordTable<TMedicine>& medicines, const std::u16string& medication) {
    const TMedicine* found = FindByName(medicines, medication, [](const TMedicine& m) { return m.name; });
    return found ? found->measure : std::u16string();
}

const TDoctor* DoctorNamed(const CRecordTable<TDoctor>& doctors, const std::u16string& name) {
    return FindByName(doctors, name, [](const TDoctor& d) { return d.name; });
}

std::int32_t LeadTimeIndex(int minutes) {
    // Linear search; the first index holding exactly these minutes is returned.
    for (std::size_t i = 0; i < kLeadTimeMinutes.size(); ++i)
        if (kLeadTimeMinutes[i] == minutes)
            return static_cast<std::int32_t>(i);
    return -1;
}
