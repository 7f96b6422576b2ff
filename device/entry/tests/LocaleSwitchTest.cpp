// Records saved while the person used one locale (en_US) and opened after a switch to another
// (de_DE): readings and checks keep their moment as text in the locale of the day, and a
// visit's reminder text carries its moment the same way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <optional>
#include <string>

#include "device/entry/BloodPressureDlg.h"
#include "device/entry/CheckTemperatureDlg.h"
#include "device/entry/ReminderService.h"
#include "device/entry/VisitDoctorDlg.h"
#include "device/resources/ResourceIds.h"
#include "device/testing/DialogTest.h"
#include "platform/core/Text.h"
#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Testing.h"
#include "platform/notify/NotificationStore.h"
#include "platform/notify/UserNotifications.h"
#include "platform/ole/LocaleMemory.h"

using namespace handheld;
namespace hht = handheld::testing;

namespace {

const DateTime kStoredMoment = DateTime::FromParts(2027, 3, 5, 14, 0, 0);

class LocaleSwitchTest : public DialogTest {
protected:
    LocaleSwitchTest() : DialogTest("locales") {}

    void SetUp() override {
        const char* lcAll = std::getenv("LC_ALL");
        savedLcAll_ = lcAll ? std::optional<std::string>(lcAll) : std::nullopt;
        DialogTest::SetUp();
        ::setenv("HANDHELD_NOW", "2026-11-20T07:45:00", 1);
        ForgetRememberedLocalesForTesting();
    }

    void TearDown() override {
        ::unsetenv("HANDHELD_NOW");
        if (savedLcAll_)
            ::setenv("LC_ALL", savedLcAll_->c_str(), 1);
        else
            ::unsetenv("LC_ALL");
        DialogTest::TearDown();
        ForgetRememberedLocalesForTesting();
    }

    // The program starts under a locale (and remembers it, when `remember` is set).
    static void RunUnder(const char* locale, bool remember = true) {
        ::setenv("LC_ALL", locale, 1);
        if (remember) {
            EXPECT_TRUE(RememberUserLocale());
        }
    }

    template <class Dialog> std::intptr_t Edit(int index, hht::ModalScript script) {
        Dialog dialog;
        dialog.m_editMode = true;
        dialog.m_editedIndex = index;
        hht::RunNextModal(std::move(script));
        return dialog.DoModal();
    }

    std::optional<std::string> savedLcAll_;
};

// What OK stores for a reading's or check's moment after the switch.
TEST_F(LocaleSwitchTest, ReadingsAndChecksKeepTheirMomentAcrossALocaleSwitch) {
    struct Case {
        const char* what;
        std::u16string stored;    // written under en_US (or by no locale at all)
        bool rememberedEnglish;   // the program ran under en_US before
        bool changeDate;          // the person picks another day
        std::u16string expected;  // empty: the moment formatted under de_DE now
        DateTime expectedMoment;
    };
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    const std::u16string english = kStoredMoment.Format();
    ASSERT_EQ(english, u"3/5/2027 2:00:00 PM");
    const Case cases[] = {
        {"read with the earlier locale", english, true, false, {}, kStoredMoment},
        {"no earlier locale reads it: kept", english, false, false, english, {}},
        {"no locale reads it: kept", u"at tea time", true, false, u"at tea time", {}},
        {"unreadable, date changed: the picked moment", u"at tea time", true, true, {},
         DateTime::FromParts(2026, 12, 24, 7, 45, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetRememberedLocalesForTesting();
        std::filesystem::remove(device.programFolder / "locales");
        RunUnder("en_US.UTF-8", c.rememberedEnglish);
        TBloodPressure reading;
        reading.date = c.stored;
        reading.systolic = u"80";
        reading.asystolic = u"120";
        reading.pulse = u"70";
        doc->m_bloodPressures = {};
        doc->m_bloodPressures.Append(reading);
        TCheckTemperature check;
        check.checkdate = c.stored;
        check.value = u"36.60";
        doc->m_checkTemperatures = {};
        doc->m_checkTemperatures.Append(check);

        RunUnder("de_DE.UTF-8");
        const std::u16string expected =
            c.expected.empty() ? c.expectedMoment.Format() : c.expected;
        auto script = [&](CDialog&) {
            if (c.changeDate)
                ui::SetDate(IDC_DATE, 2026, 12, 24);
            ui::PressOk();
        };
        ASSERT_EQ(Edit<CBloodPressureDlg>(0, script), IDOK);
        EXPECT_EQ(Utf16ToUtf8(doc->m_bloodPressures.GetAt(0).date), Utf16ToUtf8(expected));
        ASSERT_EQ(Edit<CCheckTemperatureDlg>(0, script), IDOK);
        EXPECT_EQ(Utf16ToUtf8(doc->m_checkTemperatures.GetAt(0).checkdate), Utf16ToUtf8(expected));
    }
}

// A visit whose reminder was set under en_US opens after the switch with its reminder found:
// "Remind me" ticked, and OK replaces the old reminder with one written under de_DE.
TEST_F(LocaleSwitchTest, AVisitsReminderSetUnderAnEarlierLocaleIsFoundAndReplaced) {
    ReminderService::InstallLoadCheck();
    RunUnder("en_US.UTF-8");
    TVisitDoctor visit;
    visit.doctor = u"Dr. Brown";
    visit.date = kStoredMoment;
    visit.remind = 1;
    visit.before = 3;
    TDoctor doctor;
    doctor.name = u"Dr. Brown";
    doc->m_doctors.Append(doctor);
    ASSERT_TRUE(doc->SaveDoctors());
    doc->m_visitDoctors.Append(visit);
    ASSERT_TRUE(doc->SaveVisitDoctors());
    std::u16string englishText;
    visit.GetReminderText(englishText);
    ReminderService::SetReminder(u"Visit Doctor", englishText, visit.date, 60);
    const HNOTIFICATION old = FindPendingNotification(u"Visit Doctor", englishText);
    ASSERT_NE(old, 0u);

    RunUnder("de_DE.UTF-8");
    doc.reset();  // the next start
    doc = std::make_unique<CVestaDoc>();
    doc->OnNewDocument();
    ASSERT_EQ(doc->m_visitDoctors.GetCount(), 1);
    EXPECT_EQ(doc->m_visitDoctors.GetAt(0).remind, 1) << "the load finds the old reminder";
    std::u16string germanText;
    doc->m_visitDoctors.GetAt(0).GetReminderText(germanText);
    ASSERT_NE(germanText, englishText);
    EXPECT_EQ(ReminderService::FindPendingReminder(u"Visit Doctor", germanText), old);

    int ticked = -1;
    ASSERT_EQ(Edit<CVisitDoctorDlg>(0, [&](CDialog&) {
                  ticked = ui::DescribeControl(ui::FindControl(IDC_REMIND)).checked;
                  ui::Click(IDOK);
              }),
              IDOK);
    EXPECT_EQ(ticked, 1);
    EXPECT_EQ(doc->m_visitDoctors.GetAt(0).remind, 1);
    EXPECT_EQ(FindPendingNotification(u"Visit Doctor", englishText), 0u) << "the old one withdrawn";
    EXPECT_NE(FindPendingNotification(u"Visit Doctor", germanText), 0u) << "the new one set";
    std::uint32_t count = 0;
    CeGetUserNotificationHandles(nullptr, 0, &count);
    EXPECT_EQ(count, 1u);
}

// The list of locales: most recent first, each once, beside the tables, owner-only; a damaged
// line is skipped.
TEST_F(LocaleSwitchTest, RemembersLocalesMostRecentFirst) {
    const auto file = device.programFolder / "locales";
    std::ofstream(file) << "fr_FR\n../../etc\n\nen_GB\n";
    ForgetRememberedLocalesForTesting();
    RunUnder("de_DE.UTF-8");
    RunUnder("en_US.UTF-8");
    RunUnder("de_DE.UTF-8");
    EXPECT_EQ(EarlierLocales(), (std::vector<std::string>{"en_US", "fr_FR", "en_GB"}));
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "de_DE\nen_US\nfr_FR\nen_GB\n");
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    for (const auto& entry : std::filesystem::directory_iterator(device.programFolder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << entry.path();
}

// A `locales` that is not a small regular file (planted or damaged) is neither waited on nor
// read into memory: it is ignored and replaced by a fresh list of the current locale.
TEST_F(LocaleSwitchTest, AHostileListIsIgnoredAndReplaced) {
    const auto file = device.programFolder / "locales";
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a 300 MB file", [&] {
             std::ofstream(file) << "fr_FR\n";
             std::filesystem::resize_file(file, 300u << 20);  // sparse: no disk used
         }},
        {"a link to a missing file", [&] { std::filesystem::create_symlink("nowhere", file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        c.plant();
        ForgetRememberedLocalesForTesting();
        RunUnder("de_DE.UTF-8");
        EXPECT_TRUE(EarlierLocales().empty());
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "de_DE\n");
    }
    EXPECT_TRUE(std::filesystem::exists("/dev/zero"));  // the link was replaced, not followed
}

}  // namespace
