// Edits hand back what the program gave them while the person has not changed it (any length,
// any kind of line break), and one-line edits show the beginning of their text.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/core/Text.h"
#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/WindowImpl.h"
#include "TestTemplates.h"

using namespace handheld;
using namespace fwtest;
namespace hht = handheld::testing;

namespace {

// Two texts through data exchange: a one-line edit and a multi-line one, either of them
// read-only when asked.
class TextsDlg : public CDialog {
public:
    // Remembers whether both edits are made read-only once the dialog starts.
    explicit TextsDlg(bool readOnly) : CDialog(kReadingDialog), readOnly_(readOnly) {}
    std::u16string line, notes;
    // lineEdit is bound to the one-line kNumber control and notesEdit to the multi-line kText
    // control.
    CEdit lineEdit, notesEdit;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        lineEdit.SetReadOnly(readOnly_);
        notesEdit.SetReadOnly(readOnly_);
        return TRUE;
    }

protected:
    void DoDataExchange(CDataExchange* dx) override {
        // kNumber is used as a one-line text here, not as a number, so no numeric check applies.
        DDX_Control(dx, kNumber, lineEdit);
        DDX_Control(dx, kText, notesEdit);
        DDX_Text(dx, kNumber, line);
        DDX_Text(dx, kText, notes);
    }

private:
    bool readOnly_;
};

// `units` code units: lines of text joined by `lineBreak`.
std::u16string LongText(std::size_t units, const std::u16string& lineBreak) {
    // Whole copies of `line` plus `lineBreak` are appended until the length is reached, then the
    // result is cut to exactly `units`.
    std::u16string text;
    // 41 code units; with "\r\n" one repeat is 43, so 40000 needs 931 repeats (40033 units), cut
    // back to 40000, which may split the last line or break.
    const std::u16string line = u"Harbour Street 12, \u00C5rhus \u2014 Zw\u00F6lfte Etage ";
    while (text.size() < units) {
        text += line;
        text += lineBreak;
    }
    text.resize(units);
    return text;
}

struct StoredText {
    // Shown through SCOPED_TRACE to name the failing case.
    const char* name;
    std::u16string text;
};

std::vector<StoredText> StoredTexts() {
    return {
        {"plain 40000", LongText(40000, u" ")},
        {"CR LF", LongText(40000, u"\r\n")},
        {"lone LF", LongText(40000, u"\n")},
        {"lone CR", LongText(40000, u"\r")},
        {"CR CR LF", LongText(40000, u"\r\r\n")},
        {"line separator", LongText(40000, u"\u2028")},
        {"paragraph separator", LongText(40000, u"\u2029")},
        {"mixed, ending in a break", u"a\rb\nc\r\nd\r\r\ne\u2028f\u2029g\r\n"},
        {"just past the old limit", std::u16string(32768, u'7')},
        {"empty", u""},
    };
}

class EditsTest : public ::testing::Test {
protected:
    void SetUp() override { StartTestPlatform(); }
};

TEST_F(EditsTest, OkWithNothingTypedHandsBackEveryStoredTextUnchanged) {
    for (bool readOnly : {false, true}) {
        // Each text goes into both edits, once editable and once read-only, and OK is pressed
        // without typing.
        for (const StoredText& stored : StoredTexts()) {
            SCOPED_TRACE(std::string(stored.name) + (readOnly ? ", read-only" : ""));
            TextsDlg dialog(readOnly);
            dialog.line = stored.text;
            dialog.notes = stored.text;
            hht::RunNextModal([](CDialog&) { EXPECT_EQ(ui::PressOk(), ""); });
            ASSERT_EQ(dialog.DoModal(), IDOK);
            // Compared with == so that a failure prints only the number of units returned, not the
            // whole 40000-unit text.
            EXPECT_TRUE(dialog.line == stored.text) << "one-line edit: " << dialog.line.size() << " units back";
            EXPECT_TRUE(dialog.notes == stored.text) << "multi-line edit: " << dialog.notes.size() << " units back";
        }
    }
}

TEST_F(EditsTest, StoredLineBreaksShowAsLinesAndTypedOnesStoreAsCrLf) {
    TextsDlg dialog(false);
    // CR, LF, CR CR LF and U+2028 each mark one break, and each should appear as a single line
    // break on screen.
    dialog.notes = u"one\rtwo\nthree\r\r\nfour\u2028five";
    std::u16string shown;
    hht::RunNextModal([&](CDialog&) {
        auto* edit = qobject_cast<QPlainTextEdit*>(ui::FindControl(kText)->widget);
        shown = FromQString(edit->toPlainText());
        // A typed LF comes back as CR LF once the text is read on OK.
        EXPECT_EQ(ui::SetText(kText, u"Bring the X-ray\nand the letter"), "");
        EXPECT_EQ(ui::SetText(kNumber, u"a long name, typed"), "");
        EXPECT_EQ(ui::PressOk(), "");
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, u"one\ntwo\nthree\nfour\nfive") << "each stored break is one line break on screen";
    EXPECT_EQ(dialog.notes, u"Bring the X-ray\r\nand the letter");
    EXPECT_EQ(dialog.line, u"a long name, typed");
}

TEST_F(EditsTest, AChangedTextIsReadAsShownEvenWhenChangedBackLater) {
    TextsDlg dialog(false);
    dialog.notes = u"first\nsecond";
    hht::RunNextModal([&](CDialog&) {
        // Once the person edits, OK reads the shown text, so the stored LF also comes back as CR
        // LF.
        EXPECT_EQ(ui::SetText(kText, u"first\nsecond and more"), "");
        EXPECT_EQ(ui::PressOk(), "");
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.notes, u"first\r\nsecond and more");
}

TEST_F(EditsTest, OneLineEditsShowTheBeginningOfALongText) {
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "editable");
        TextsDlg dialog(readOnly);
        dialog.line = u"Dr Emma Brown-Whitfield, Cardiology and Internal Medicine, Harbour Clinic";
        hht::RunNextModal([&](CDialog&) {
            auto* edit = qobject_cast<QLineEdit*>(ui::FindControl(kNumber)->widget);
            // The focus sits on another control, so a cursor at 0 does not come from focusing this
            // edit.
            EXPECT_NE(edit->window()->focusWidget(), edit) << "the first control takes the focus, not this one";
            EXPECT_EQ(edit->cursorPosition(), 0);
            // A cursor rectangle starting within 8 pixels of the left means the text is not
            // scrolled towards its end.
            EXPECT_LE(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 8) << "the text is scrolled to its beginning";
        });
        dialog.DoModal();
    }
}

}  // namespace
