#pragma once
// The nine record types of the diary and their common base.
//
// Records are plain values held by value in the document's tables. A record never points at
// another record: where it names one (the doctor of a visit, the measure of a medication) it
// holds a copy of that record's name, taken when it is saved.
//
// Copying: the copy constructor copies every field including `id`; copy-assignment copies
// every field except `id`, so a row filled by assignment keeps its own `id` (always 0). The
// tables fill their rows by assignment, which is why an `id` read from a file is never kept.

#include <cstdint>
#include <string>

#include "platform/ole/DateTime.h"

namespace handheld {
class CArchive;
}

using handheld::DateTime;

class TRecord {
public:
    std::int32_t id = 0;

    TRecord() = default;
    TRecord(const TRecord&) = default;
    TRecord& operator=(const TRecord&) { return *this; }  // never carries `id`
    virtual ~TRecord() = default;

    // The reminder of a record is identified by its title and text; empty for records that
    // have no reminder.
    virtual void GetReminderText(std::u16string& out) const { out.clear(); }
    virtual std::u16string GetReminderTitle() const { return {}; }
    // How the reminder text begins whatever the locale writes a moment as: the whole text
    // unless a moment is part of it.
    virtual void GetReminderTextStart(std::u16string& out) const { GetReminderText(out); }
    // Reads the record from, or writes it to, the archive according to its direction:
    // `id` first, then the fields in record order.
    virtual void Serialize(handheld::CArchive& archive) = 0;
};

// Each type lists its fields once, in record order, for the archive and for the tools:
// Fields(record, visit) calls visit(name, field) for `id` and then every field.

class TMeasure : public TRecord {
public:
    static constexpr std::uint32_t kKind = 1;
    static constexpr const char16_t* kFileName = u"Measures.dat";
    std::u16string name;

    template <class R, class V> static void Fields(R& r, V&& visit) {
        visit("id", r.id);
        visit("name", r.name);
    }
    void Serialize(handheld::CArchive& archive) override;
};

class TMedicine : public TRecord {
public:
    static constexpr std::uint32_t kKind = 2;
    static constexpr const char16_t* kFileName = u"Medicines.dat";
    std::u16string name;
    std::u16string measure;  // copy of the chosen TMeasure's name
    std::u16string notes;

    template <class R, class V> static void Fields(R& r, V&& visit) {
        visit("id", r.id);
        visit("name", r.name);
        visit("measure", r.measure);
        visit("notes", r.notes);
    }
    void Serialize(handheld::CArchive& archive) override;
};

class TDoctorType : public TRecord {
public:
    static constexpr std::uint32_t kKind = 3;
    static constexpr const char16_t* kFileName = u"DoctorTypes.dat";
    std::u16string name;

    template <class R, class V> static void Fields(R& r, V&& visit) {
        visit("id", r.id);
        visit("name", r.name);
    }
    void Serialize(handheld::CArchive& archive) override;
};

// One blood-pressure reading. The pressure fields are stored crosswise, and stored files
// depend on it: `systolic` holds the diastolic value and `asystolic` the systolic value.
class TBloodPressure : public TRecord {
public:
    static constexpr std::uint32_t kKind = 4;
    static constexpr const char16_t* kFileName = u"BloodPressures.dat";
    std::u16string date;       // date-time text of the reading
    std::u16string systolic;   // the diastolic value, "%d"
    std::u16string asystolic;  // the systolic value, "%d"
    std::u16string pulse;      // "%d"
    std::u16string notes;

    template <class R, class V> static void Fields(R& r, V&& visit) {
        visit("id", r.id);
        visit("date", r.date);
        visit("systolic", r.systolic);
        visit("asystolic", r.asystolic);
        visit("pulse", r.pulse);
        visit("notes", r.notes);
    }
    void Serialize(handheld::CArchive& archive) override;
};

class TTemperatureType : public TRecord {
public:
    static constexpr std::uint32_t kKind = 5;
    static constexpr const char16_t* kFileName = u"TemperatureTypes.dat";
    std::u16string type;

    template <class R, class V> static void Fields(R& r, V&& visit) {
        visit("id", r.id);
        visit("type", r.type);
    }
    void Serialize(handheld::CArchive& archive) override;
};

class TCheckTemperature : public TRecord {
public:
    static constexpr std::uint32_t kKind = 6;
    static constexpr const char16_t* kFileName = u"CheckTemperatures.dat";
    std::u16string checkdate;  // date-time text of the check
    std::u16string value;      // "%.2f"; 32 to 42 reads as Celsius, anything else Fahrenheit
    std::u16string type;       // copy of the chosen TTemperatureType's type, or empty
    std::u16string notes;

    template <class R, class V> static void Fields(R& r, V&& visit) {
        visit("id", r.id);
        visit("checkdate", r.checkdate);
        visit("value", r.value);
        visit("type", r.type);
        visit("notes", r.notes);
    }
    void Serialize(handheld::CArchive& archive) override;
};

class TDoctor : public TRecord {
public:
    static constexpr std::uint32_t kKind = 7;
    static constexpr const char16_t* kFileName = u"Doctors.dat";
    std::u16string name;
    std::u16string address;
    std::u16string phone;
    std::u16string cellular;
    std::u16string notes;
    std::u16string type;  // copy of the chosen TDoctorType's name

    template <class R, class V> static void Fields(R& r, V&& visit) {
        visit("id", r.id);
        visit("name", r.name);
        visit("address", r.address);
        visit("phone", r.phone);
        visit("cellular", r.cellular);
        visit("notes", r.notes);
        visit("type", r.type);
    }
    void Serialize(handheld::CArchive& archive) override;
};

class TTakeMedicine : public TRecord {
public:
    static constexpr std::uint32_t kKind = 8;
    static constexpr const char16_t* kFileName = u"TakeMedicines.dat";
    DateTime date;
    std::u16string name;      // copy of the chosen TMedicine's name
    std::u16string quantity;  // "%.2f"
    std::int32_t remind = 0;  // nonzero: a reminder is set
    std::int32_t before = 0;  // lead-time index

    template <class R, class V> static void Fields(R& r, V&& visit) {
        visit("id", r.id);
        visit("date", r.date);
        visit("name", r.name);
        visit("quantity", r.quantity);
        visit("remind", r.remind);
        visit("before", r.before);
    }
    void GetReminderText(std::u16string& out) const override;
    std::u16string GetReminderTitle() const override;
    void Serialize(handheld::CArchive& archive) override;
};

class TVisitDoctor : public TRecord {
public:
    static constexpr std::uint32_t kKind = 9;
    static constexpr const char16_t* kFileName = u"VisitDoctors.dat";
    DateTime date;
    std::u16string doctor;  // copy of the chosen TDoctor's name
    std::u16string notes;
    std::int32_t remind = 0;
    std::int32_t before = 0;  // lead-time index 0..7

    template <class R, class V> static void Fields(R& r, V&& visit) {
        visit("id", r.id);
        visit("date", r.date);
        visit("doctor", r.doctor);
        visit("notes", r.notes);
        visit("remind", r.remind);
        visit("before", r.before);
    }
    void GetReminderText(std::u16string& out) const override;
    void GetReminderTextStart(std::u16string& out) const override;
    std::u16string GetReminderTitle() const override;
    void Serialize(handheld::CArchive& archive) override;
};

// Calls f.template operator()<T>() with the record type of a table kind (1 to 9); false for
// any other kind.
template <class F> bool WithRecordType(std::uint32_t kind, F&& f) {
    switch (kind) {
    case TMeasure::kKind: f.template operator()<TMeasure>(); return true;
    case TMedicine::kKind: f.template operator()<TMedicine>(); return true;
    case TDoctorType::kKind: f.template operator()<TDoctorType>(); return true;
    case TBloodPressure::kKind: f.template operator()<TBloodPressure>(); return true;
    case TTemperatureType::kKind: f.template operator()<TTemperatureType>(); return true;
    case TCheckTemperature::kKind: f.template operator()<TCheckTemperature>(); return true;
    case TDoctor::kKind: f.template operator()<TDoctor>(); return true;
    case TTakeMedicine::kKind: f.template operator()<TTakeMedicine>(); return true;
    case TVisitDoctor::kKind: f.template operator()<TVisitDoctor>(); return true;
    default: return false;
    }
}
