// A new medication opens with the first measure in the person's alphabet, not by character
// code ("Öl" goes with O in German and after Z in Swedish).
#include <cstdlib>
#include <optional>
#include <string>

#include "device/reference/ModifyMedicationDlg.h"
#include "device/resources/ResourceIds.h"
#include "device/testing/DialogTest.h"
#include "platform/framework/qt/Dialog.h"

using namespace handheld;
namespace hht = handheld::testing;

namespace {

// Saves LC_ALL before each test and puts it back afterwards, unsetting it if it was unset. The
// locale switched in the test therefore does not leak into later tests.
class AlphabetTest : public DialogTest {
protected:
    AlphabetTest() : DialogTest("alphabet") {}
    void SetUp() override {
        DialogTest::SetUp();
        if (const char* lcAll = std::getenv("LC_ALL"))
            saved = lcAll;
    }
    void TearDown() override {
        if (saved)
            setenv("LC_ALL", saved->c_str(), 1);
        else
            unsetenv("LC_ALL");
        DialogTest::TearDown();
    }
    std::optional<std::string> saved;
};

TEST_F(AlphabetTest, ANewMedicationOpensWithTheFirstMeasureOfThePersonsAlphabet) {
    struct Case {
        const char* locale;
        const char16_t* first;
    };
    // For each locale, the measure name that must come first.
    const Case cases[] = {{"de_DE.UTF-8", u"\u00D6l"}, {"sv_SE.UTF-8", u"Tropfen"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        setenv("LC_ALL", c.locale, 1);
        // A fresh document for each locale holds exactly the three measures appended below.
        doc = std::make_unique<CVestaDoc>();
        for (const char16_t* name : {u"Tropfen", u"Z\u00E4pfchen", u"\u00D6l"}) {
            TMeasure measure;
            measure.name = name;
            doc->m_measures.Append(measure);
        }
        std::u16string shown;
        // Reads the measure combo box's text as soon as the dialog opens.
        hht::RunNextModal([&](CDialog& dialog) { shown = dialog.GetDlgItemText(IDC_MEASURECOMBO); });
        CModifyMedicationDlg dialog;
        dialog.DoModal();
        EXPECT_EQ(shown, c.first);
    }
}

}  // namespace
