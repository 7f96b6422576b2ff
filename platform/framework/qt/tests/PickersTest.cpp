// The date and time pickers show their part of a moment exactly as the stored date-time text
// writes it, in every locale: no stray letters, brackets or commas.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSet>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Text.h"
#include "platform/framework/qt/ControlWidgets.h"
#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Screen.h"
#include "platform/framework/qt/WindowImpl.h"
#include "platform/ole/DateTime.h"
#include "TestTemplates.h"

using namespace handheld;
using namespace fwtest;
namespace hht = handheld::testing;

namespace {

// Every locale name to try: those Qt knows and those glibc ships (its list of supported
// locales, when the system has it), as a person's LANG would name them.
QStringList LocaleNames() {
    // A set, because Qt and glibc often name the same locale, for example both give de_DE.UTF-8.
    QSet<QString> names;
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory))
        names.insert(locale.name() + QStringLiteral(".UTF-8"));
    // If the file is missing, only Qt's locales are tried. Each line of the file begins with the
    // locale name, followed by a space and its charset, and only that first field is kept.
    QFile supported(QStringLiteral("/usr/share/i18n/SUPPORTED"));
    if (supported.open(QIODevice::ReadOnly))
        for (const QByteArray& line : supported.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                names.insert(QString::fromLatin1(line.split(' ').front()));
    // Sorted because a QSet has no fixed order, and this makes the locales run in the same order
    // every time.
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted;
}

// Brackets, commas and letters that a format string left behind; none belongs in a picker.
bool HasStrayCharacters(const std::u16string& text) {
    // The loop over the literal also visits its closing null, which the test on c skips.
    for (char16_t c : u"()[]{}")
        if (c && text.find(c) != std::u16string::npos)
            return true;
    // Only the first and last characters are checked. "Feb 20, 2026" passes, but ", 21:30" and
    // "21:30 " fail.
    const std::u16string_view edges = u",; ";  // a closing full stop belongs to some dates ("2026.")
    return !text.empty() && (edges.find(text.front()) != std::u16string_view::npos ||
                             edges.find(text.back()) != std::u16string_view::npos);
}

class PickersTest : public ::testing::Test {
protected:
    // The tests overwrite LC_ALL, so its value is saved here and TearDown puts it back, or unsets
    // it if it was unset.
    void SetUp() override {
        StartTestPlatform();
        const char* lcAll = std::getenv("LC_ALL");
        saved_ = lcAll ? std::optional<std::string>(lcAll) : std::nullopt;
    }
    void TearDown() override {
        if (saved_)
            setenv("LC_ALL", saved_->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(PickersTest, EachPickerShowsItsPartOfTheStoredTextInEveryLocale) {
    // The two moments differ in every part that locales write differently. The evening has a
    // two-digit PM hour and a February date. The morning has a one-digit AM hour and minute and a
    // two-digit month.
    const DateTime evening = DateTime::FromParts(2026, 2, 20, 21, 30, 15);
    const DateTime morning = DateTime::FromParts(2026, 11, 3, 9, 5, 7);
    const QStringList names = LocaleNames();
    // Guards against an environment that offers too few locales for this test to mean anything.
    ASSERT_GT(names.size(), 300);
    int failures = 0;
    for (const QString& name : names) {
        // Set before each dialog is built, so both pickers are created under this locale.
        setenv("LC_ALL", name.toUtf8().constData(), 1);
        for (const DateTime& moment : {evening, morning}) {
            std::u16string date, time;
            CDialog dialog(kReadingDialog);
            hht::RunNextModal([&](CDialog& d) {
                // The controls are local, so they are unsubclassed before the callback ends and
                // they go out of scope.
                CDateTimeCtrl datePicker, timePicker;
                datePicker.SubclassDlgItem(kDate, &d);
                timePicker.SubclassDlgItem(kTime, &d);
                datePicker.SetTime(moment);
                timePicker.SetTime(moment);
                date = datePicker.GetWindowText();
                time = timePicker.GetWindowText();
                datePicker.UnsubclassWindow();
                timePicker.UnsubclassWindow();
            });
            dialog.DoModal();
            const std::u16string stored = moment.Format();
            // The two texts joined by one space must equal the stored text exactly.
            const bool same = date + u' ' + time == stored;
            const bool clean = !HasStrayCharacters(date) && !HasStrayCharacters(time);
            EXPECT_TRUE(same && clean) << name.toStdString() << ": pickers \"" << Utf16ToUtf8(date) << "\" and \""
                                       << Utf16ToUtf8(time) << "\", stored \"" << Utf16ToUtf8(stored) << "\"";
            // A failure can count once per moment. Once the count passes 20, FAIL ends the test
            // rather than reporting every locale.
            if (!(same && clean) && ++failures > 20)
                FAIL() << "too many locales fail; stopping";
        }
    }
}

// Keys as the keyboard gives them to the focused picker: each character typed, or one key.
void Type(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        // A letter maps to its uppercase Qt key; for example 'p' gives Qt::Key_A + 15, which is
        // Qt::Key_P. Any other character uses its code point, which is Qt's key code for ASCII
        // digits and punctuation such as ':'.
        const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &release);
    }
}

// For keys that type nothing. The text defaults to empty, and a caller passes the character when
// the key has one, as Escape does.
void Press(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// A time typed as text reads as people write it, in the locale's words or the English ones.
TEST(TypedTimeTest, ReadsWholeTimesAsPeopleTypeThem) {
    struct Case {
        const char* locale;
        const char* typed;
        QTime expected;  // invalid: refused
    };
    // Expectations include "930" reading as 9:30, "093015" as 9:30:15 and "12:00:00 AM" as
    // midnight. An hour of 15 with PM, an hour of 25, a minute of 60, an unknown suffix and empty
    // text are all refused.
    const Case cases[] = {
        {"en_US", "9:30:00 AM", QTime(9, 30)},   {"en_US", "9:30:00 PM", QTime(21, 30)},
        {"en_US", "9:30 pm", QTime(21, 30)},      {"en_US", "9:30p", QTime(21, 30)},
        {"en_US", "12:00:00 AM", QTime(0, 0)},    {"en_US", "12:15 PM", QTime(12, 15)},
        {"en_US", "21:30", QTime(21, 30)},        {"en_US", "0930", QTime(9, 30)},
        {"en_US", "930", QTime(9, 30)},           {"en_US", "093015", QTime(9, 30, 15)},
        {"en_US", "9", QTime(9, 0)},              {"en_US", "15:00 PM", QTime()},
        {"en_US", "25:00", QTime()},              {"en_US", "9:60", QTime()},
        {"en_US", "9:30 xm", QTime()},            {"en_US", "", QTime()},
        {"en_US", "1:2:3:4", QTime()},            {"de_DE", "21:30:00", QTime(21, 30)},
        {"de_DE", "9:30:00", QTime(9, 30)},       {"de_DE", "9.30", QTime(9, 30)},
        {"de_DE", "0:00:00", QTime(0, 0)},        {"ko_KR", "오후 9:30:00", QTime(21, 30)},
        {"ar_EG", "٩:٣٠:٠٠ م", QTime(21, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " \"" + c.typed + "\"");
        // The locale is built from the bare name and passed in, so LC_ALL plays no part here.
        const QTime read = PickerWidget::ReadTypedTime(QString::fromUtf8(c.typed), QLocale(QString::fromLatin1(c.locale)));
        // Validity is compared first. The time itself is compared only when one is expected, since
        // a refusal has no time to compare.
        EXPECT_EQ(read.isValid(), c.expected.isValid()) << read.toString().toStdString();
        if (c.expected.isValid()) {
            EXPECT_EQ(read, c.expected) << read.toString().toStdString();
        }
    }
}

// In the time picker of a dialog: a whole time typed over the selection, one part typed over
// where the cursor is, and A/P switching, in a 12-hour and a 24-hour locale.
TEST_F(PickersTest, TypingATimeWorksAsInADesktopTimeField) {
    struct Case {
        const char* locale;
        const char* what;
        std::function<void(PickerWidget*)> keys;
        QTime expected;
    };
    // The cases either select the whole text or place the cursor on one section before typing.
    const auto selectAll = [](PickerWidget* p) { p->selectAll(); };
    const auto onSection = [](PickerWidget* p, QDateTimeEdit::Section section) {
        p->setSelectedSection(section);
    };
    // Every case starts from 21:30:15. In en_US, "7" over the hour keeps PM and gives 19:30:15,
    // and "a" switches to 9:30:15. In de_DE, "07" gives 7:30:15, and "a" changes nothing.
    const Case cases[] = {
        {"en_US.UTF-8", "whole time, AM", [&](PickerWidget* p) { selectAll(p); Type(p, QStringLiteral("9:30:00 AM")); }, QTime(9, 30)},
        {"en_US.UTF-8", "whole time, pm", [&](PickerWidget* p) { selectAll(p); Type(p, QStringLiteral("9:30 pm")); }, QTime(21, 30)},
        {"en_US.UTF-8", "whole time, mistyped and corrected", [&](PickerWidget* p) {
             selectAll(p); Type(p, QStringLiteral("8:3")); Press(p, Qt::Key_Backspace); Press(p, Qt::Key_Backspace);
             Type(p, QStringLiteral(":45 AM")); }, QTime(8, 45)},
        {"en_US.UTF-8", "not a time: the time before", [&](PickerWidget* p) { selectAll(p); Type(p, QStringLiteral("25:99")); }, QTime(21, 30, 15)},
        {"en_US.UTF-8", "Esc: the time before", [&](PickerWidget* p) {
             selectAll(p); Type(p, QStringLiteral("7:00 AM")); Press(p, Qt::Key_Escape, QString(QChar(27))); }, QTime(21, 30, 15)},
        {"en_US.UTF-8", "A switches to AM", [&](PickerWidget* p) { onSection(p, QDateTimeEdit::MinuteSection); Type(p, QStringLiteral("a")); }, QTime(9, 30, 15)},
        {"en_US.UTF-8", "P keeps PM", [&](PickerWidget* p) { onSection(p, QDateTimeEdit::HourSection); Type(p, QStringLiteral("P")); }, QTime(21, 30, 15)},
        {"en_US.UTF-8", "A with the whole time selected", [&](PickerWidget* p) { selectAll(p); Type(p, QStringLiteral("a")); }, QTime(9, 30, 15)},
        {"en_US.UTF-8", "A then P", [&](PickerWidget* p) { Type(p, QStringLiteral("A")); Type(p, QStringLiteral("p")); }, QTime(21, 30, 15)},
        {"en_US.UTF-8", "the hour typed over", [&](PickerWidget* p) { onSection(p, QDateTimeEdit::HourSection); Type(p, QStringLiteral("7")); }, QTime(19, 30, 15)},
        {"en_US.UTF-8", "the minutes typed over", [&](PickerWidget* p) { onSection(p, QDateTimeEdit::MinuteSection); Type(p, QStringLiteral("45")); }, QTime(21, 45, 15)},
        {"de_DE.UTF-8", "whole time", [&](PickerWidget* p) { selectAll(p); Type(p, QStringLiteral("9:30:00")); }, QTime(9, 30)},
        {"de_DE.UTF-8", "whole time, evening", [&](PickerWidget* p) { selectAll(p); Type(p, QStringLiteral("21:05")); }, QTime(21, 5)},
        {"de_DE.UTF-8", "the minutes typed over", [&](PickerWidget* p) { onSection(p, QDateTimeEdit::MinuteSection); Type(p, QStringLiteral("45")); }, QTime(21, 45, 15)},
        {"de_DE.UTF-8", "the hour typed over", [&](PickerWidget* p) { onSection(p, QDateTimeEdit::HourSection); Type(p, QStringLiteral("07")); }, QTime(7, 30, 15)},
        {"de_DE.UTF-8", "no AM/PM to switch", [&](PickerWidget* p) { Type(p, QStringLiteral("a")); }, QTime(21, 30, 15)},
    };
    const DateTime evening = DateTime::FromParts(2026, 2, 20, 21, 30, 15);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + ": " + c.what);
        setenv("LC_ALL", c.locale, 1);
        // Starts marked invalid, so a GetTime that stores nothing is not taken for a time.
        DateTime read(0.0, DateTime::invalid);
        bool dialogOpen = false;
        CDialog dialog(kReadingDialog);
        hht::RunNextModal([&](CDialog& d) {
            CDateTimeCtrl timePicker;
            timePicker.SubclassDlgItem(kTime, &d);
            timePicker.SetTime(evening);
            // Checks that the kTime control's widget is a PickerWidget before any key is sent.
            // ASSERT_NE returns only from the callback.
            auto* picker = dynamic_cast<PickerWidget*>(ui::FindControl(kTime)->widget);
            ASSERT_NE(picker, nullptr);
            // Gives the picker the focus, so the keys reach it as they would from the keyboard.
            picker->setFocus();
            c.keys(picker);
            // Exactly one layer means only this dialog is on screen, so no key, Escape included,
            // closed it.
            dialogOpen = Screen::Instance().Layers().size() == 1;
            timePicker.GetTime(read);  // as OK reads it, with the typing not yet ended
            timePicker.UnsubclassWindow();
        });
        dialog.DoModal();
        EXPECT_TRUE(dialogOpen) << "keys that end the typing do not end the dialog";
        DateTimeParts parts;
        // Read even when the typing is refused, since the date must survive every case.
        ASSERT_TRUE(read.GetParts(parts));
        EXPECT_EQ(QTime(parts.hour, parts.minute, parts.second), c.expected)
            << QTime(parts.hour, parts.minute, parts.second).toString().toStdString();
        EXPECT_EQ(QDate(parts.year, parts.month, parts.day), QDate(2026, 2, 20)) << "the date is kept";
    }
}

}  // namespace
