/*
 * Tests how ReminderService schedules reminders at a moment minus a lead time, finds pending ones
 * by title and text, and withdraws a record's reminder, plus the load check that keeps a row's
 * `remind` flag only while its reminder is pending. Each test gets a fresh ScratchDevice and a
 * NotificationStore opened at its default path, and uses that store to read, signal or remove
 * notifications behind the service's back. Tests that call InstallLoadCheck see its effect through
 * CVestaDoc::OnNewDocument, and TearDown clears the check afterwards. The last test drives the
 * platform's raiser program as a separate process against the same device root.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <unistd.h>

#include "device/entry/LeadTimes.h"
#include "device/entry/ReminderService.h"
#include "device/store/ReminderCheck.h"
#include "device/store/VestaDoc.h"
#include "device/testing/ScratchDevice.h"
#include "platform/core/DeviceFiles.h"
#include "platform/notify/NotificationStore.h"
#include "platform/notify/UserNotifications.h"

using namespace handheld;
namespace fs = std::filesystem;

class ReminderServiceTest : public ::testing::Test {
protected:
    // Fixture members are built before SetUp runs, so device_ already exists when the store is
    // opened here.
    void SetUp() override {
        store_ = NotificationStore::Open(NotificationStore::DefaultPath());
        ASSERT_TRUE(store_);
    }
    // The store is released before the fixture members are destroyed. Clearing the
    // pending-reminder check keeps one installed by a test from affecting the next test.
    void TearDown() override {
        store_.reset();
        SetPendingReminderCheck(nullptr);
    }

    // Returns signalled notifications as well as pending ones. The tests index the result in the
    // order the reminders were scheduled.
    std::vector<StoredNotification> All() {
        std::vector<StoredNotification> all;
        store_->All(all);
        return all;
    }

    static TVisitDoctor Visit(const char16_t* doctor, DateTime date) {
        TVisitDoctor v;
        v.doctor = doctor;
        v.date = date;
        return v;
    }

    static std::u16string TextOf(const TRecord& r) {
        std::u16string text;
        r.GetReminderText(text);
        return text;
    }

    ScratchDevice device_{"reminders"};
    // Binds to device_.root. This is valid only because device_ is declared, and so initialised,
    // before this member.
    const fs::path& root_ = device_.root;
    std::unique_ptr<NotificationStore> store_;
};

// Each reminder's time is the moment minus the lead time. For example, 00:10 on 1 March minus one
// day gives 2026-02-28T00:10, since 2026 is not a leap year, and 00:10 minus 15 minutes crosses
// midnight into 9 March.
TEST_F(ReminderServiceTest, ReminderMomentsRollBackAcrossMidnightMonthAndYear) {
    struct Case { DateTime moment; int leadIndex; const char* expected; };
    const Case cases[] = {
        {DateTime::FromParts(2026, 3, 10, 14, 30, 0), 3, "2026-03-10T13:30:00"},  // 1 hour
        {DateTime::FromParts(2026, 3, 10, 14, 30, 0), 7, "2026-03-08T14:30:00"},  // 2 days
        {DateTime::FromParts(2026, 3, 10, 14, 30, 0), 0, "2026-03-10T14:30:00"},  // 0 minutes
        {DateTime::FromParts(2026, 3, 10, 0, 10, 0), 1, "2026-03-09T23:55:00"},   // 15 minutes
        {DateTime::FromParts(2026, 3, 1, 0, 10, 0), 6, "2026-02-28T00:10:00"},    // 1 day
        {DateTime::FromParts(2027, 1, 1, 0, 10, 0), 6, "2026-12-31T00:10:00"},    // 1 day
        {DateTime::FromParts(2026, 3, 10, 9, 0, 0), 5, "2026-03-10T01:00:00"},    // 8 hours
        {DateTime::FromParts(2001, 1, 1, 8, 0, 0), 1, "2001-01-01T07:45:00"},     // in the past
    };
    // A moment already in the past is still accepted and stored, as the 2001 case shows.
    for (const auto& c : cases)
        EXPECT_TRUE(ReminderService::SetReminder(u"Visit Doctor", u"text", c.moment, LeadTimeMinutes(c.leadIndex)));
    const auto all = All();
    ASSERT_EQ(all.size(), std::size(cases));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].time, cases[i].expected) << i;
        EXPECT_EQ(all[i].application, u"Orvane");
        EXPECT_EQ(all[i].flags, 7u);
        EXPECT_EQ(all[i].title, u"Visit Doctor");
        EXPECT_FALSE(all[i].sound.has_value());
    }
}

// Two pending reminders share one title and text. The search returns the earlier one, and a
// different title or a different text matches nothing and yields 0.
TEST_F(ReminderServiceTest, FirstPendingMatchWinsAndFiredOnesDoNotCount) {
    const DateTime moment = DateTime::FromParts(2026, 3, 10, 14, 30, 0);
    ReminderService::SetReminder(u"Take Medication", u"Reminder to take Aspirin\nmedication.", moment, 0);
    ReminderService::SetReminder(u"Take Medication", u"Reminder to take Aspirin\nmedication.", moment, 15);
    const auto all = All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(ReminderService::FindPendingReminder(u"Take Medication", u"Reminder to take Aspirin\nmedication."),
              all[0].handle);
    EXPECT_EQ(ReminderService::FindPendingReminder(u"Take Medication", u"Reminder to take Ibuprofen\nmedication."), 0u);
    EXPECT_EQ(ReminderService::FindPendingReminder(u"Visit Doctor", u"Reminder to take Aspirin\nmedication."), 0u);

    // Once the first is signalled, the search skips it and returns the second. With both signalled
    // it returns 0.
    ASSERT_TRUE(store_->MarkSignalled(all[0].handle));
    EXPECT_EQ(ReminderService::FindPendingReminder(u"Take Medication", u"Reminder to take Aspirin\nmedication."),
              all[1].handle);
    ASSERT_TRUE(store_->MarkSignalled(all[1].handle));
    EXPECT_EQ(ReminderService::FindPendingReminder(u"Take Medication", u"Reminder to take Aspirin\nmedication."), 0u);
}

// Only the visit whose title and text match is withdrawn. Another doctor's reminder at the same
// moment and lead time stays.
TEST_F(ReminderServiceTest, ClearingWithdrawsTheRecordsOwnReminder) {
    TVisitDoctor visit = Visit(u"Dr. Brown", DateTime::FromParts(2026, 3, 10, 14, 30, 0));
    visit.remind = 1;
    ReminderService::SetReminder(visit.GetReminderTitle(), TextOf(visit), visit.date, 60);
    const TVisitDoctor other = Visit(u"Dr. Grey", visit.date);
    ReminderService::SetReminder(other.GetReminderTitle(), TextOf(other), other.date, 60);

    EXPECT_TRUE(ReminderService::ClearRecordReminder(visit));
    EXPECT_EQ(visit.remind, 0);
    const auto all = All();
    ASSERT_EQ(all.size(), 1u) << "only the other doctor's reminder is left";
    EXPECT_EQ(all[0].text, TextOf(other));

    // Nothing pending for the record: still true, and the flag is cleared.
    visit.remind = 1;
    EXPECT_TRUE(ReminderService::ClearRecordReminder(visit));
    EXPECT_EQ(visit.remind, 0);
}

TEST_F(ReminderServiceTest, ARefusedWithdrawalLeavesTheFlag) {
    TTakeMedicine intake;
    intake.name = u"Aspirin";
    intake.remind = 1;
    ReminderService::SetReminder(intake.GetReminderTitle(), TextOf(intake), DateTime::FromParts(2026, 3, 10, 8, 0, 0), 15);
    // The handle is taken before the snapshot exists, so the removal below happens behind the
    // snapshot.
    const std::uint32_t handle = All().at(0).handle;
    {
        // The search answers from a snapshot while another process withdraws the notification,
        // so the platform refuses to withdraw it a second time.
        NotificationSnapshot snapshot;
        ASSERT_TRUE(store_->Remove(handle));
        EXPECT_FALSE(ReminderService::ClearRecordReminder(intake));
    }
    // When the withdrawal fails, ClearRecordReminder returns false and leaves the flag at 1.
    EXPECT_EQ(intake.remind, 1);
}

// A 400-character doctor name makes the text longer than kMaxNotificationText. The stored text is
// cut to that length, yet the full text still finds it and clears it, so the search and the clear
// cut the text the same way.
TEST_F(ReminderServiceTest, LongTextsAreCutBothWhenSavedAndWhenSearched) {
    TVisitDoctor visit = Visit(std::u16string(400, u'D').c_str(), DateTime::FromParts(2026, 3, 10, 14, 30, 0));
    ReminderService::SetReminder(visit.GetReminderTitle(), TextOf(visit), visit.date, 0);
    EXPECT_EQ(All().at(0).text->size(), kMaxNotificationText);
    EXPECT_NE(ReminderService::FindPendingReminder(visit.GetReminderTitle(), TextOf(visit)), 0u);
    visit.remind = 1;
    EXPECT_TRUE(ReminderService::ClearRecordReminder(visit));
    EXPECT_TRUE(All().empty());
}

// The load settles a visit without forming its moment's text when no pending text begins the
// way its text does; a text the platform cut short must still be found whole.
TEST_F(ReminderServiceTest, LoadingFindsTheReminderOfAVisitWhateverTheLengthOfItsDoctor) {
    ReminderService::InstallLoadCheck();
    // Only the first visit's reminder is scheduled. At 12 and 190 characters only that visit keeps
    // its flag; at 240 and 400 the second visit keeps its flag too.
    for (std::size_t length : {std::size_t{12}, std::size_t{190}, std::size_t{240}, std::size_t{400}}) {
        // Each length starts from an empty store, so the previous length's reminder cannot match.
        for (const auto& n : All())
            store_->Remove(n.handle);
        const std::u16string doctor(length, u'D');
        TVisitDoctor pending = Visit(doctor.c_str(), DateTime::FromParts(2026, 3, 10, 14, 30, 0));
        TVisitDoctor other = Visit(doctor.c_str(), DateTime::FromParts(2026, 3, 11, 9, 0, 0));
        {
            CVestaDoc doc;
            for (TVisitDoctor* v : {&pending, &other}) {
                v->remind = 1;
                doc.m_visitDoctors.Append(*v);
            }
            ASSERT_TRUE(doc.SaveVisitDoctors());
        }
        ASSERT_TRUE(ReminderService::SetReminder(pending.GetReminderTitle(), TextOf(pending), pending.date, 0));
        CVestaDoc doc;
        // OnNewDocument performs the load, and the installed check decides each row's flag during
        // it.
        doc.OnNewDocument();
        ASSERT_EQ(doc.m_visitDoctors.GetCount(), 2);
        EXPECT_EQ(doc.m_visitDoctors.GetAt(0).remind, 1) << length;
        // A text cut short names no moment: the two visits' reminders cannot be told apart.
        EXPECT_EQ(doc.m_visitDoctors.GetAt(1).remind, length >= 240 ? 1 : 0) << length;
    }
}

// A visit and an intake read with `remind` 1 keep it only while their reminder is pending.
TEST_F(ReminderServiceTest, LoadingClearsTheFlagOfRemindersThatAreGone) {
    ReminderService::InstallLoadCheck();
    {
        CVestaDoc doc;
        TVisitDoctor pending = Visit(u"Dr. Brown", DateTime::FromParts(2026, 3, 10, 14, 30, 0));
        TVisitDoctor fired = Visit(u"Dr. Grey", DateTime::FromParts(2026, 3, 11, 9, 0, 0));
        TVisitDoctor never = Visit(u"Dr. White", DateTime::FromParts(2026, 3, 12, 9, 0, 0));
        for (TVisitDoctor* v : {&pending, &fired, &never}) {
            v->remind = 1;
            v->before = 3;
            doc.m_visitDoctors.Append(*v);
        }
        ASSERT_TRUE(doc.SaveVisitDoctors());
        ReminderService::SetReminder(pending.GetReminderTitle(), TextOf(pending), pending.date, 60);
        ReminderService::SetReminder(fired.GetReminderTitle(), TextOf(fired), fired.date, 60);
        // The element at index 1 is Dr. Grey's reminder, the second one scheduled. Signalling it
        // makes it no longer pending.
        store_->MarkSignalled(All().at(1).handle);

        // The intake never gets a reminder scheduled, so the load must clear its flag.
        TTakeMedicine intake;
        intake.name = u"Aspirin";
        intake.remind = 1;
        doc.m_takeMedicines.Append(intake);
        ASSERT_TRUE(doc.SaveTakeMedicines());
    }
    CVestaDoc doc;
    doc.OnNewDocument();
    ASSERT_EQ(doc.m_visitDoctors.GetCount(), 3);
    EXPECT_EQ(doc.m_visitDoctors.GetAt(0).remind, 1);
    EXPECT_EQ(doc.m_visitDoctors.GetAt(1).remind, 0) << "fired";
    EXPECT_EQ(doc.m_visitDoctors.GetAt(2).remind, 0) << "never scheduled";
    EXPECT_EQ(doc.m_takeMedicines.GetAt(0).remind, 0);
    // The check changes only `remind`. The lead-time index `before` reads back unchanged.
    EXPECT_EQ(doc.m_visitDoctors.GetAt(0).before, 3);
}

// With nothing pending in the store (none scheduled, or every one already raised) a load
// clears every flag.
TEST_F(ReminderServiceTest, LoadingWithNothingPendingClearsEveryFlag) {
    ReminderService::InstallLoadCheck();
    const TVisitDoctor visit = Visit(u"Dr. Brown", DateTime::FromParts(2026, 3, 10, 14, 30, 0));
    struct Case { const char* what; bool scheduleAndRaise; };
    for (const Case c : {Case{"no notification at all", false}, Case{"only a raised one", true}}) {
        {
            CVestaDoc doc;
            TVisitDoctor saved = visit;
            saved.remind = 1;
            doc.m_visitDoctors.Append(saved);
            ASSERT_TRUE(doc.SaveVisitDoctors());
            TTakeMedicine intake;
            intake.name = u"Aspirin";
            intake.remind = 1;
            doc.m_takeMedicines.Append(intake);
            ASSERT_TRUE(doc.SaveTakeMedicines());
            // In the raised case the only notification is signalled, so the store holds nothing
            // pending, just as in the case where it holds nothing at all.
            if (c.scheduleAndRaise) {
                ReminderService::SetReminder(visit.GetReminderTitle(), TextOf(visit), visit.date, 0);
                store_->MarkSignalled(All().back().handle);
            }
        }
        CVestaDoc doc;
        doc.OnNewDocument();
        ASSERT_EQ(doc.m_visitDoctors.GetCount(), 1) << c.what;
        EXPECT_EQ(doc.m_visitDoctors.GetAt(0).remind, 0) << c.what;
        EXPECT_EQ(doc.m_takeMedicines.GetAt(0).remind, 0) << c.what;
    }
    // Outside a load the check still searches the store.
    ReminderService::SetReminder(visit.GetReminderTitle(), TextOf(visit), visit.date, 0);
    // Called directly, outside any load, the check still finds the pending reminder and leaves the
    // flag at 1.
    std::int32_t remind = 1;
    ApplyPendingReminderCheck(visit, remind);
    EXPECT_EQ(remind, 1);
    // Cleared here as well as in TearDown.
    SetPendingReminderCheck(nullptr);
}

// The whole way of a reminder: scheduled by the program, listed and raised by the platform's
// raiser at its moment, after which the visit reads back without its reminder.
TEST_F(ReminderServiceTest, ARaisedReminderIsNoLongerPendingAtTheNextStart) {
    ReminderService::InstallLoadCheck();
    TVisitDoctor visit = Visit(u"Dr. Brown", DateTime::FromParts(2026, 3, 10, 14, 30, 0));
    visit.remind = 1;
    visit.before = 3;
    {
        CVestaDoc doc;
        doc.m_visitDoctors.Append(visit);
        ASSERT_TRUE(doc.SaveVisitDoctors());
        // Lead index 3 is one hour, so the reminder is due at 13:30 for a 14:30 visit. That is the
        // time the list below must show.
        ReminderService::SetReminder(visit.GetReminderTitle(), TextOf(visit), visit.date, LeadTimeMinutes(3));
    }
    // The raiser is an external command named by HANDHELD_NOTIFY and run through the shell.
    const std::string raiser = HANDHELD_NOTIFY;
    // No session bus: the raiser prints the reminder instead of showing it.
    const std::string env = "env -u DBUS_SESSION_BUS_ADDRESS HANDHELD_ROOT='" + root_.string() + "' ";
    const std::string out = (root_ / "out.txt").string();

    ASSERT_EQ(std::system((env + raiser + " list >" + out).c_str()), 0);
    std::ifstream listed(out);
    const std::string list((std::istreambuf_iterator<char>(listed)), {});
    EXPECT_NE(list.find("2026-03-10T13:30:00"), std::string::npos) << list;
    EXPECT_NE(list.find("Orvane"), std::string::npos) << list;

    // One second before the reminder time nothing is due, so the reminder stays pending and the
    // next load keeps the flag.
    ASSERT_EQ(std::system((env + "HANDHELD_NOW=2026-03-10T13:29:59 " + raiser + " raise-due >" + out + " 2>&1").c_str()), 0);
    {
        CVestaDoc doc;
        doc.OnNewDocument();
        EXPECT_EQ(doc.m_visitDoctors.GetAt(0).remind, 1) << "not due yet, still pending";
    }
    // At exactly the reminder time it is raised. Standard error is captured too, and the output
    // must name the title.
    ASSERT_EQ(std::system((env + "HANDHELD_NOW=2026-03-10T13:30:00 " + raiser + " raise-due >" + out + " 2>&1").c_str()), 0);
    std::ifstream raised(out);
    const std::string line((std::istreambuf_iterator<char>(raised)), {});
    EXPECT_NE(line.find("Visit Doctor"), std::string::npos) << line;
    // A fresh load now finds the reminder signalled rather than pending, so the flag reads 0.
    CVestaDoc doc;
    doc.OnNewDocument();
    EXPECT_EQ(doc.m_visitDoctors.GetAt(0).remind, 0);
}
