// The program's reminders when the notification store is in trouble: locked by another
// process, damaged while the program runs, or found damaged by the raiser first. Waits are
// counted through the store's seam, never timed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/entry/ReminderRecovery.h"
#include "device/entry/ReminderService.h"
#include "device/entry/ReminderSwap.h"
#include "device/entry/tests/PendingNotifications.h"
#include "device/store/DocumentHost.h"
#include "device/store/ReminderCheck.h"
#include "device/store/RowEdit.h"
#include "device/store/VestaDoc.h"
#include "device/testing/ScratchDevice.h"
#include "platform/notify/NotificationStore.h"
#include "platform/notify/UserNotifications.h"
#include "platform/notify/tests/NotifyTestSupport.h"

using namespace handheld;

namespace {

TVisitDoctor Visit(const std::u16string& doctor, const DateTime& moment) {
    TVisitDoctor visit;
    visit.date = moment;
    visit.doctor = doctor;
    visit.remind = 1;
    visit.before = 0;  // reminded at the moment itself
    return visit;
}

SaveResult Save(CVestaDoc& doc, const TVisitDoctor& visit) {
    ReminderSwap reminder(doc.m_visitDoctors, kNewRow, visit);
    return PutRow(doc, doc.m_visitDoctors, kNewRow, visit, &reminder);
}

class ReminderStoreTrouble : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("HANDHELD_NOW", "2026-06-01T12:00:00", 1);
        ReminderService::InstallLoadCheck();
        InstallReminderRecovery();
    }
    void TearDown() override {
        SetPendingReminderCheck(nullptr);
        SetLoadReminderSteps(nullptr);
        SetNotificationLockWaitForTesting(std::chrono::milliseconds(0));
        ::unsetenv("HANDHELD_NOW");
    }

    // Looked at as the raiser would, through a connection of its own opened now.
    static std::vector<StoredNotification> All() {
        std::vector<StoredNotification> all;
        if (auto store = NotificationStore::Open(NotificationStore::DefaultPath()))
            store->All(all);
        return all;
    }
    static std::vector<std::u16string> PendingTexts() {
        std::vector<std::u16string> texts;
        for (const auto& n : All())
            if (n.status != CNS_SIGNALLED)
                texts.push_back(n.text.value_or(u""));
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    static std::vector<std::u16string> TextsOf(const std::vector<TVisitDoctor>& visits) {
        std::vector<std::u16string> texts;
        for (const auto& visit : visits) {
            std::u16string text;
            visit.GetReminderText(text);
            texts.push_back(text);
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    // What `raise-due` takes at the device's current time.
    static std::vector<std::u16string> RaiseDue() {
        std::vector<std::u16string> texts;
        std::vector<StoredNotification> taken;
        auto store = NotificationStore::Open(NotificationStore::DefaultPath());
        if (store && store->TakeDue(CurrentLocalTimeText(), std::time(nullptr), taken))
            for (const auto& n : taken)
                texts.push_back(n.text.value_or(u""));
        return texts;
    }

    ScratchDevice device_{"store-trouble"};
};

}  // namespace

// Damaged while the program runs, with four reminders ahead: the next save finds it, a fresh
// store is made, and every row's reminder is scheduled again from the tables at once, beside
// the new one.
TEST_F(ReminderStoreTrouble, AStoreDamagedMidRunGetsEveryRowsReminderBackAtTheNextSave) {
    CVestaDoc doc;
    doc.LoadTables();
    std::vector<TVisitDoctor> visits;
    for (const char16_t* doctor : {u"Dr Adams", u"Dr Brown", u"Dr Clark", u"Dr Drake"})
        visits.push_back(Visit(doctor, DateTime::FromParts(2026, 6, 10, 9, 0, 0)));
    for (const auto& visit : visits)
        ASSERT_TRUE(Save(doc, visit).Saved());
    ASSERT_EQ(PendingTexts(), TextsOf(visits));

    notifytest::DamageInPlace(NotificationStore::DefaultPath(), 60);
    visits.push_back(Visit(u"Dr Evans", DateTime::FromParts(2026, 6, 11, 9, 0, 0)));
    ASSERT_EQ(Save(doc, visits.back()).status, SaveStatus::Saved);

    EXPECT_EQ(PendingTexts(), TextsOf(visits)) << "all four and the new one, none twice";
    EXPECT_FALSE(NotificationStoreNeedsRescheduling());
    for (const auto& row : doc.m_visitDoctors)
        EXPECT_EQ(row.remind, 1);
}

// The raiser finds the store damaged first and makes a fresh one, which shows nothing. At the
// next start the program schedules again what is ahead, and a reminder whose moment passed
// while the store was broken is raised late, once; one shown before the damage is not.
TEST_F(ReminderStoreTrouble, AReminderThatFellDueWhileTheStoreWasBrokenIsRaisedLateOnce) {
    const TVisitDoctor shownBefore = Visit(u"Dr Early", DateTime::FromParts(2026, 6, 1, 11, 0, 0));
    const TVisitDoctor dueWhileBroken = Visit(u"Dr Late", DateTime::FromParts(2026, 6, 1, 14, 0, 0));
    const TVisitDoctor ahead = Visit(u"Dr Ahead", DateTime::FromParts(2026, 6, 10, 9, 0, 0));
    {
        ::setenv("HANDHELD_NOW", "2026-06-01T10:00:00", 1);
        CVestaDoc doc;
        doc.LoadTables();
        for (const auto& visit : {shownBefore, dueWhileBroken, ahead})
            ASSERT_TRUE(Save(doc, visit).Saved());
    }
    ::setenv("HANDHELD_NOW", "2026-06-01T12:00:00", 1);
    ASSERT_EQ(RaiseDue(), TextsOf({shownBefore}));

    // Damaged now; the raiser's next look finds it and shows nothing.
    notifytest::DamageInPlace(NotificationStore::DefaultPath(), 0);
    EXPECT_TRUE(RaiseDue().empty());
    EXPECT_TRUE(NotificationStoreNeedsRescheduling()) << "the raiser left the mark";

    ::setenv("HANDHELD_NOW", "2026-06-01T15:00:00", 1);
    {
        CVestaDoc restarted;
        restarted.LoadTables();
        restarted.ReadEveryTable();
    }
    EXPECT_FALSE(NotificationStoreNeedsRescheduling());
    EXPECT_EQ(RaiseDue(), TextsOf({dueWhileBroken})) << "late, and only the one owed";
    {
        CVestaDoc again;
        again.LoadTables();
        again.ReadEveryTable();
    }
    EXPECT_TRUE(RaiseDue().empty()) << "raised once";
    EXPECT_EQ(PendingTexts(), TextsOf({ahead}));
}

// Another process keeps the store write-locked through a start and a save. The start reads
// what is pending without waiting, and its reminder work and the save each wait once at most;
// once the lock is gone the next start does what was left.
TEST_F(ReminderStoreTrouble, ALockedStoreCostsOneWaitPerActionAndNoneForReading) {
    SetNotificationLockWaitForTesting(std::chrono::milliseconds(40));
    const TVisitDoctor visit = Visit(u"Dr Adams", DateTime::FromParts(2026, 6, 10, 9, 0, 0));
    {
        CVestaDoc doc;
        doc.LoadTables();
        ASSERT_TRUE(Save(doc, visit).Saved());
    }
    // Orphans a crash left: withdrawing them needs the write lock.
    for (const char16_t* name : {u"Aspirin", u"Ibuprofen", u"Zinc"}) {
        TTakeMedicine intake;
        intake.name = name;
        std::u16string text;
        intake.GetReminderText(text);
        ASSERT_TRUE(ReminderService::SetReminder(intake.GetReminderTitle(), text,
                                                 DateTime::FromParts(2026, 6, 10, 8, 0, 0), 0));
    }

    {
        notifytest::LockHolder holder(NotificationStore::DefaultPath());
        ASSERT_TRUE(holder.Locked());
        ResetNotificationLockWaits();
        CVestaDoc restarted;
        restarted.LoadTables();
        ASSERT_EQ(restarted.m_visitDoctors.GetCount(), 1);
        EXPECT_EQ(std::as_const(restarted.m_visitDoctors).GetAt(0).remind, 1) << "read under the lock";
        EXPECT_LE(NotificationLockWaits().waits, 1) << "the start's reminder work";

        ResetNotificationLockWaits();
        const SaveResult saved = Save(restarted, Visit(u"Dr Brown", DateTime::FromParts(2026, 6, 11, 9, 0, 0)));
        EXPECT_EQ(saved.status, SaveStatus::ReminderNotSet);
        EXPECT_EQ(NotificationLockWaits().waits, 1) << "the save";
        EXPECT_EQ(restarted.m_visitDoctors.GetCount(), 1);
    }
    EXPECT_EQ(PendingTexts().size(), 4u) << "nothing withdrawn under the lock";

    ResetNotificationLockWaits();
    {
        CVestaDoc opened;
        opened.LoadTables();
    }
    EXPECT_EQ(NotificationLockWaits().waits, 0);
    EXPECT_EQ(PendingTexts(), TextsOf({visit})) << "the orphans went once the lock was gone";
}

// A host that paints first leaves the load's reminder work for later; nobody sees the visits
// or intakes before it ran.
TEST_F(ReminderStoreTrouble, TheLoadsReminderWorkRunsAfterTheWindowOrAtTheFirstUseOfTheRows) {
    struct PaintingFirst : DocumentHost {
        void AttachDocument(CVestaDoc*) override {}
        bool DefersLoadReminderWork() const override { return true; }
    } host;
    const TVisitDoctor visit = Visit(u"Dr Adams", DateTime::FromParts(2026, 6, 10, 9, 0, 0));
    TVisitDoctor shown = Visit(u"Dr Brown", DateTime::FromParts(2026, 6, 1, 9, 0, 0));
    {
        CVestaDoc doc;
        doc.LoadTables();
        ASSERT_TRUE(Save(doc, visit).Saved());
        ASSERT_TRUE(Save(doc, shown).Saved());
    }
    ASSERT_EQ(RaiseDue(), TextsOf({shown}));
    ASSERT_TRUE(ReminderService::SetReminder(u"Visit Doctor", u"Visit doctor Nobody\nat 6/12/2026 9:00:00 AM.",
                                             DateTime::FromParts(2026, 6, 12, 9, 0, 0), 0));
    ASSERT_EQ(PendingTexts().size(), 2u);

    SetDocumentHost(&host);
    for (const bool byFirstUse : {true, false}) {
        SCOPED_TRACE(byFirstUse ? "first use" : "after the window");
        CVestaDoc doc;
        doc.LoadTables();
        EXPECT_TRUE(doc.HasPendingReminderWork());
        if (byFirstUse) {
            ASSERT_EQ(doc.m_visitDoctors.GetCount(), 2);
        } else {
            doc.RunPendingReminderWork();
        }
        EXPECT_FALSE(doc.HasPendingReminderWork());
        EXPECT_EQ(PendingTexts(), TextsOf({visit})) << "the orphan went";
        ASSERT_EQ(doc.m_visitDoctors.GetCount(), 2);
        EXPECT_EQ(std::as_const(doc.m_visitDoctors).GetAt(0).remind, 1);
        EXPECT_EQ(std::as_const(doc.m_visitDoctors).GetAt(1).remind, 0) << "shown already";
    }
    SetDocumentHost(nullptr);
}
