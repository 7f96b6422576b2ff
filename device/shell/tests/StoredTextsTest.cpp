// Edit then OK with nothing typed writes every stored text back byte for byte, in every
// dialog that edits a text: any length, and every kind of line break a table may hold.
#include <functional>
#include <string>
#include <vector>

#include "device/entry/BloodPressureDlg.h"
#include "device/entry/CheckTemperatureDlg.h"
#include "device/entry/VisitDoctorDlg.h"
#include "device/reference/ModifyDoctorDlg.h"
#include "device/reference/ModifyMedicationDlg.h"
#include "device/testing/DialogTest.h"
#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/Dialog.h"

using namespace handheld;
namespace hht = handheld::testing;

namespace {

// `units` code units: lines of text joined by `lineBreak`.
std::u16string LongText(std::size_t units, const std::u16string& lineBreak) {
    // Appends whole lines with their break until the text reaches `units`, then cuts it to exactly
    // `units`, so the end can fall inside a line or between the units of a two-unit break.
    std::u16string text;
    // The line holds characters outside ASCII, so a text conversion that changes them would change
    // the length or the content of the text.
    const std::u16string line = u"12 Harbour Street, \u00C5rhus \u2014 Zw\u00F6lfte Etage, Tel. 023 9200 1234";
    while (text.size() < units) {
        text += line;
        text += lineBreak;
    }
    text.resize(units);
    return text;
}

struct StoredText {
    const char* name;
    std::u16string text;
};

const std::vector<StoredText>& StoredTexts() {
    // Built once, on the first call, and shared by every editor. Each entry is 40000 units long
    // except the last, which puts every kind of break into one short text.
    static const std::vector<StoredText> texts = {
        {"40000 units on one line", LongText(40000, u"; ")},
        {"CR LF", LongText(40000, u"\r\n")},
        {"lone LF", LongText(40000, u"\n")},
        {"lone CR", LongText(40000, u"\r")},
        {"CR CR LF", LongText(40000, u"\r\r\n")},
        {"U+2028", LongText(40000, u"\u2028")},
        {"U+2029", LongText(40000, u"\u2029")},
        {"every kind at once", u"a\rb\nc\r\nd\r\r\ne\u2028f\u2029g\r\n"},
    };
    return texts;
}

// One dialog that edits texts: how a row with the text is stored, and where the texts are
// read back from after Edit then OK.
struct Editor {
    const char* name;
    std::function<void(CVestaDoc&, const std::u16string&)> store;
    std::function<std::intptr_t()> edit;  // on row 0, in edit mode
    std::function<std::vector<std::u16string>(CVestaDoc&)> texts;
};

// Opens the dialog on the existing row 0 instead of a new one. The test requires the returned
// value to be IDOK.
template <class Dialog> std::intptr_t EditRowZero() {
    Dialog dialog;
    dialog.m_editMode = true;
    dialog.m_editedIndex = 0;
    return dialog.DoModal();
}

std::vector<Editor> Editors() {
    // A fixed moment, so every run stores the same dates.
    const DateTime moment = DateTime::FromParts(2026, 3, 2, 9, 30, 0);
    return {
        {"visit notes",
         [moment](CVestaDoc& doc, const std::u16string& text) {
             // The visit names "Dr Brown", so a doctor with that name is put into m_doctors first.
             TDoctor doctor;
             doctor.name = u"Dr Brown";
             doc.m_doctors.Append(doctor);
             TVisitDoctor visit;
             visit.date = moment;
             visit.doctor = u"Dr Brown";
             visit.notes = text;
             doc.m_visitDoctors.Append(visit);
         },
         EditRowZero<CVisitDoctorDlg>, [](CVestaDoc& doc) { return std::vector{doc.m_visitDoctors.GetAt(0).notes}; }},
        {"reading notes",
         [moment](CVestaDoc& doc, const std::u16string& text) {
             TBloodPressure reading;
             reading.date = moment.Format();
             // The fields are stored crosswise: `asystolic` holds the systolic 120 and `systolic`
             // holds the diastolic 80.
             reading.asystolic = u"120";
             reading.systolic = u"80";
             reading.pulse = u"60";
             reading.notes = text;
             doc.m_bloodPressures.Append(reading);
         },
         EditRowZero<CBloodPressureDlg>, [](CVestaDoc& doc) { return std::vector{doc.m_bloodPressures.GetAt(0).notes}; }},
        {"check notes",
         [moment](CVestaDoc& doc, const std::u16string& text) {
             TCheckTemperature check;
             check.checkdate = moment.Format();
             // The value is in "%.2f" form and lies within 32 to 42, so it reads as Celsius.
             check.value = u"36.60";
             check.notes = text;
             doc.m_checkTemperatures.Append(check);
         },
         EditRowZero<CCheckTemperatureDlg>,
         [](CVestaDoc& doc) { return std::vector{doc.m_checkTemperatures.GetAt(0).notes}; }},
        {"doctor: name, address, phone, cellular, notes",
         [](CVestaDoc& doc, const std::u16string& text) {
             // The doctor type is added before the doctor whose `type` names it. The same text
             // goes into all five free-text fields, so every field is checked.
             TDoctorType type;
             type.name = u"Cardiology";
             doc.m_doctorTypes.Append(type);
             TDoctor doctor;
             doctor.name = text;
             doctor.type = u"Cardiology";
             doctor.address = text;
             doctor.phone = text;
             doctor.cellular = text;
             doctor.notes = text;
             doc.m_doctors.Append(doctor);
         },
         EditRowZero<CModifyDoctorDlg>,
         [](CVestaDoc& doc) {
             // `type` is left out because the test fixes it and never varies it.
             const TDoctor& d = doc.m_doctors.GetAt(0);
             return std::vector{d.name, d.address, d.phone, d.cellular, d.notes};
         }},
        {"medication: name, notes",
         [](CVestaDoc& doc, const std::u16string& text) {
             // The measure "tablets" is added first, so the medicine's `measure` names an existing
             // row.
             TMeasure measure;
             measure.name = u"tablets";
             doc.m_measures.Append(measure);
             TMedicine medicine;
             medicine.name = text;
             medicine.measure = u"tablets";
             medicine.notes = text;
             doc.m_medicines.Append(medicine);
         },
         EditRowZero<CModifyMedicationDlg>,
         [](CVestaDoc& doc) {
             const TMedicine& m = doc.m_medicines.GetAt(0);
             return std::vector{m.name, m.notes};
         }},
    };
}

class StoredTextsTest : public DialogTest {
protected:
    StoredTextsTest() : DialogTest("texts") {}
};

TEST_F(StoredTextsTest, EditThenOkWithNothingTypedKeepsEveryStoredTextExactly) {
    for (const Editor& editor : Editors()) {
        for (const StoredText& stored : StoredTexts()) {
            SCOPED_TRACE(std::string(editor.name) + ", " + stored.name);
            // A new document for each pairing, so row 0 is always the row just stored.
            doc = std::make_unique<CVestaDoc>();
            editor.store(*doc, stored.text);
            // This must be set up before edit(), because DoModal does not return until the dialog
            // closes. The handler presses OK without typing anything.
            hht::RunNextModal([](CDialog&) { EXPECT_EQ(ui::PressOk(), ""); });
            ASSERT_EQ(editor.edit(), IDOK);
            for (const std::u16string& text : editor.texts(*doc)) {
                // The sizes are compared first, so a change in length shows both numbers. The full
                // comparison uses EXPECT_TRUE because EXPECT_EQ would print both 40000-unit texts.
                EXPECT_EQ(text.size(), stored.text.size());
                EXPECT_TRUE(text == stored.text) << "the text came back changed";
            }
        }
    }
}

}  // namespace
