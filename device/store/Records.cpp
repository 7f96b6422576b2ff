#include "device/store/Records.h"

#include "platform/framework/base/Archive.h"

namespace {

// Moves every field of a record through the archive in record order.
template <class R> void SerializeFields(R& record, handheld::CArchive& archive) {
    if (archive.IsStoring())
        R::Fields(record, [&](const char*, const auto& field) { archive << field; });
    else
        R::Fields(record, [&](const char*, auto& field) { archive >> field; });
}

}  // namespace

void TMeasure::Serialize(handheld::CArchive& archive) { SerializeFields(*this, archive); }
void TMedicine::Serialize(handheld::CArchive& archive) { SerializeFields(*this, archive); }
void TDoctorType::Serialize(handheld::CArchive& archive) { SerializeFields(*this, archive); }
void TBloodPressure::Serialize(handheld::CArchive& archive) { SerializeFields(*this, archive); }
void TTemperatureType::Serialize(handheld::CArchive& archive) { SerializeFields(*this, archive); }
void TCheckTemperature::Serialize(handheld::CArchive& archive) { SerializeFields(*this, archive); }
void TDoctor::Serialize(handheld::CArchive& archive) { SerializeFields(*this, archive); }

void TTakeMedicine::GetReminderText(std::u16string& out) const {
    out = u"Reminder to take " + name + u"\nmedication.";
}

std::u16string TTakeMedicine::GetReminderTitle() const { return u"Take Medication"; }

// An intake keeps the lead time it read, even one its dialog does not offer. Whether its
// reminder is still pending is asked once the whole document is loaded (ReminderCheck.h).
void TTakeMedicine::Serialize(handheld::CArchive& archive) { SerializeFields(*this, archive); }

void TVisitDoctor::GetReminderText(std::u16string& out) const {
    GetReminderTextStart(out);
    out += date.Format();
    out += u'.';
}

void TVisitDoctor::GetReminderTextStart(std::u16string& out) const { out = u"Visit doctor " + doctor + u"\nat "; }

std::u16string TVisitDoctor::GetReminderTitle() const { return u"Visit Doctor"; }

void TVisitDoctor::Serialize(handheld::CArchive& archive) {
    SerializeFields(*this, archive);
    if (archive.IsLoading() && !archive.Failed()) {
        if (before < 0 || before > 7) {
            before = 0;
            archive.NoteNonCanonical();  // a store writes the 0, not the value the file held
        }
    }
}
