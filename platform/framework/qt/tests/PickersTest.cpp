// The date and time pickers show their part of a moment exactly as the stored date-time text
// writes it, in every locale: no stray letters, brackets or commas.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QSet>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/Text.h"
#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/framework/qt/Interaction.h"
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
    QSet<QString> names;
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory))
        names.insert(locale.name() + QStringLiteral(".UTF-8"));
    QFile supported(QStringLiteral("/usr/share/i18n/SUPPORTED"));
    if (supported.open(QIODevice::ReadOnly))
        for (const QByteArray& line : supported.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                names.insert(QString::fromLatin1(line.split(' ').front()));
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted;
}

// Brackets, commas and letters that a format string left behind; none belongs in a picker.
bool HasStrayCharacters(const std::u16string& text) {
    for (char16_t c : u"()[]{}")
        if (c && text.find(c) != std::u16string::npos)
            return true;
    const std::u16string_view edges = u",; ";  // a closing full stop belongs to some dates ("2026.")
    return !text.empty() && (edges.find(text.front()) != std::u16string_view::npos ||
                             edges.find(text.back()) != std::u16string_view::npos);
}

class PickersTest : public ::testing::Test {
protected:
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
    const DateTime evening = DateTime::FromParts(2026, 2, 20, 21, 30, 15);
    const DateTime morning = DateTime::FromParts(2026, 11, 3, 9, 5, 7);
    const QStringList names = LocaleNames();
    ASSERT_GT(names.size(), 300);
    int failures = 0;
    for (const QString& name : names) {
        setenv("LC_ALL", name.toUtf8().constData(), 1);
        for (const DateTime& moment : {evening, morning}) {
            std::u16string date, time;
            CDialog dialog(kReadingDialog);
            hht::RunNextModal([&](CDialog& d) {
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
            const bool same = date + u' ' + time == stored;
            const bool clean = !HasStrayCharacters(date) && !HasStrayCharacters(time);
            EXPECT_TRUE(same && clean) << name.toStdString() << ": pickers \"" << Utf16ToUtf8(date) << "\" and \""
                                       << Utf16ToUtf8(time) << "\", stored \"" << Utf16ToUtf8(stored) << "\"";
            if (!(same && clean) && ++failures > 20)
                FAIL() << "too many locales fail; stopping";
        }
    }
}

}  // namespace
