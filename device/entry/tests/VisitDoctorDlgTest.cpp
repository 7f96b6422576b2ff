// The Visit Doctor dialog run in-process on a scratch device: what it opens with, what Save
// stores and writes, which reminders it withdraws and schedules, and a write that fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

#include "device/entry/ReminderService.h"
#include "device/entry/VisitDoctorDlg.h"
#include "device/resources/ResourceIds.h"
#include "device/shell/VestaApp.h"
#include "device/store/TableFile.h"
#include "device/store/VestaDoc.h"
#include "device/testing/DialogTest.h"
#include "platform/core/DeviceFiles.h"
#include "platform/core/FaultInjection.h"
#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Testing.h"
#include "platform/notify/NotificationStore.h"
#include "platform/notify/UserNotifications.h"

using namespace handheld;
namespace fs = std::filesystem;
namespace hht = handheld::testing;

namespace {

const DateTime kNineOClock = DateTime::FromParts(2026, 3, 10, 9, 0, 0);

std::u16string ReminderText(const std::u16string& doctor, const DateTime& moment) {
    return u"Visit doctor " + doctor + u"\nat " + moment.Format() + u".";
}

// What a person enters in the dialog; unset parts stay as the dialog shows them.
struct Entry {
    int year = 0, month = 0, day = 0;  // 0: keep the date
    int hour = -1, minute = 0;         // -1: keep the time
    const char16_t* doctor = nullptr;
    int remind = -1;  // -1: keep the check box
    int lead = -1;    // -1: keep the lead time
    const char16_t* notes = nullptr;
};

void Enter(const Entry& e) {
    if (e.year)
        ui::SetDate(IDC_DATE, e.year, e.month, e.day);
    if (e.hour >= 0)
        ui::SetTime(IDC_TIME, e.hour, e.minute, 0);
    if (e.doctor)
        ui::SelectText(IDC_DOCTOR, e.doctor);
    if (e.remind >= 0)
        ui::Check(IDC_REMIND, e.remind);
    if (e.lead >= 0)
        ui::Select(IDC_BEFORE, e.lead);
    if (e.notes)
        ui::SetText(IDC_NOTES, e.notes);
}

}  // namespace

class VisitDoctorDlgTest : public DialogTest {
protected:
    VisitDoctorDlgTest() : DialogTest("visits") {}

    void SetUp() override {
        DialogTest::SetUp();
        store = NotificationStore::Open(NotificationStore::DefaultPath());
        ASSERT_TRUE(store);
    }

    void TearDown() override {
        store.reset();
        DialogTest::TearDown();
    }

    void AddDoctors(std::initializer_list<const char16_t*> names) {
        for (const char16_t* name : names) {
            TDoctor doctor;
            doctor.name = name;
            doc->m_doctors.Append(doctor);
        }
    }

    // Stores a visit as an earlier save would have, with its reminder pending when remind is set.
    int StoreVisit(const char16_t* doctor, DateTime moment, int remind = 0, int before = 0,
                   const char16_t* notes = u"") {
        TVisitDoctor visit;
        visit.doctor = doctor;
        visit.date = moment;
        visit.notes = notes;
        visit.remind = remind;
        visit.before = before;
        doc->m_visitDoctors.Append(visit);
        EXPECT_TRUE(doc->SaveVisitDoctors());
        if (remind)
            ReminderService::SetReminder(u"Visit Doctor", ReminderText(doctor, moment), moment, 480);
        return doc->m_visitDoctors.GetCount() - 1;
    }

    // Runs the dialog (new visit, or the stored visit at editIndex) with the script.
    std::intptr_t Run(hht::ModalScript script, int editIndex = -1) {
        CVisitDoctorDlg dialog;
        if (editIndex >= 0) {
            dialog.m_editMode = true;
            dialog.m_editedIndex = editIndex;
        }
        hht::RunNextModal(std::move(script));
        return dialog.DoModal();
    }

    std::intptr_t Save(const Entry& entry, int editIndex = -1) {
        return Run([&](CDialog&) {
            Enter(entry);
            ui::Click(IDOK);
        }, editIndex);
    }

    std::vector<StoredNotification> Pending() {
        std::vector<StoredNotification> all, pending;
        store->All(all);
        for (auto& n : all)
            if (n.status != CNS_SIGNALLED)
                pending.push_back(std::move(n));
        return pending;
    }

    static TVisitDoctor Visit(const char16_t* doctor, DateTime moment) {
        TVisitDoctor visit;
        visit.doctor = doctor;
        visit.date = moment;
        return visit;
    }

    static std::u16string Describe(const TVisitDoctor& v) {
        return v.date.Format() + u"|" + v.doctor + u"|" + v.notes + u"|" + std::u16string(1, u'0' + v.remind) +
               u"|" + std::u16string(1, u'0' + v.before);
    }

    std::vector<std::u16string> Rows(const CRecordTable<TVisitDoctor>& table) {
        std::vector<std::u16string> rows;
        for (const auto& row : table)
            rows.push_back(Describe(row));
        return rows;
    }

    std::vector<std::u16string> RowsOnDisk() {
        CRecordTable<TVisitDoctor> table;
        ReadTable(CVestaDoc::GetDataFilePath(u"VisitDoctors.dat"), table);
        return Rows(table);
    }

    fs::path VisitsFile() const { return root / "Program Files" / "Heronway" / "VisitDoctors.dat"; }

    const fs::path& root = device.root;
    std::unique_ptr<NotificationStore> store;
};

TEST_F(VisitDoctorDlgTest, ANewVisitOpensWithTheFirstDoctorOfTheTableAndNoReminder) {
    AddDoctors({u"Dr Zed", u"Dr Adams"});
    ReminderService::SetReminder(u"Visit Doctor", u"someone else's", kNineOClock, 0);
    bool opened = false;
    const auto result = Run([&](CDialog&) {
        opened = true;
        const auto doctor = ui::DescribeControl(ui::FindControl(IDC_DOCTOR));
        EXPECT_EQ(doctor.items, (std::vector<std::u16string>{u"Dr Zed", u"Dr Adams"})) << "table order";
        EXPECT_EQ(doctor.selection, 0);
        EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_REMIND)).checked, 0);
        const auto lead = ui::DescribeControl(ui::FindControl(IDC_BEFORE));
        EXPECT_EQ(lead.items.size(), 8u);
        EXPECT_EQ(lead.text, u"0 minutes");
        EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_NOTES)).text, u"");
        ui::Click(IDCANCEL);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(doc->m_visitDoctors.GetCount(), 0);
    EXPECT_FALSE(fs::exists(VisitsFile())) << "Cancel writes nothing";
    EXPECT_EQ(Pending().size(), 1u) << "Cancel touches no reminder";

    // Saved untouched, the visit is at the current moment with the first doctor.
    setenv("HANDHELD_NOW", "2026-03-01T09:30:15", 1);
    const auto saved = Save({});
    unsetenv("HANDHELD_NOW");
    ASSERT_EQ(saved, IDOK);
    ASSERT_EQ(doc->m_visitDoctors.GetCount(), 1);
    EXPECT_EQ(Describe(doc->m_visitDoctors.GetAt(0)),
              Describe(Visit(u"Dr Zed", DateTime::FromParts(2026, 3, 1, 9, 30, 15))));
    EXPECT_EQ(Pending().size(), 1u);
}

TEST_F(VisitDoctorDlgTest, EditingSelectsTheStoredDoctorIgnoringCaseOrElseTheFirst) {
    AddDoctors({u"Dr Adams", u"Dr Brown", u"Dr Brownstone"});
    struct Case {
        const char16_t* stored;
        const char16_t* shown;
    };
    const Case cases[] = {
        {u"dr brown", u"Dr Brown"},
        {u"DR BROWNSTONE", u"Dr Brownstone"},
        {u"Dr Brow", u"Dr Adams"},  // the whole name must match, not its beginning
        {u"Dr Who", u"Dr Adams"},   // renamed or gone: the first doctor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored, c.stored + std::char_traits<char16_t>::length(c.stored)));
        const int index = StoreVisit(c.stored, kNineOClock, 0, 4, u"bring the x-rays");
        const auto result = Run([&](CDialog&) {
            EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_DOCTOR)).text, c.shown);
            EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_NOTES)).text, u"bring the x-rays");
            EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_BEFORE)).text, u"2 hours");
            EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_REMIND)).checked, 0);
            ui::Click(IDOK);
        }, index);
        EXPECT_EQ(result, IDOK);
        const TVisitDoctor& saved = doc->m_visitDoctors.GetAt(index);
        EXPECT_EQ(saved.doctor, c.shown) << "Save stores the doctor's own spelling";
        EXPECT_EQ(saved.date, kNineOClock);
        EXPECT_EQ(saved.notes, u"bring the x-rays");
        EXPECT_EQ(saved.before, 4);
    }
    EXPECT_EQ(Rows(doc->m_visitDoctors), RowsOnDisk());
}

TEST_F(VisitDoctorDlgTest, RemindMeEightHoursBeforeNineSchedulesOneOClock) {
    AddDoctors({u"Dr Adams", u"Dr Brown"});
    const auto result = Save({.year = 2026, .month = 3, .day = 10, .hour = 9, .minute = 0, .doctor = u"Dr Brown",
                              .remind = 1, .lead = 5, .notes = u"fasting"});
    ASSERT_EQ(result, IDOK);
    ASSERT_EQ(doc->m_visitDoctors.GetCount(), 1);
    const TVisitDoctor& visit = doc->m_visitDoctors.GetAt(0);
    EXPECT_EQ(visit.date, kNineOClock);
    EXPECT_EQ(visit.doctor, u"Dr Brown");
    EXPECT_EQ(visit.notes, u"fasting");
    EXPECT_EQ(visit.remind, 1);
    EXPECT_EQ(visit.before, 5);
    EXPECT_EQ(RowsOnDisk(), Rows(doc->m_visitDoctors));

    const auto pending = Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].time, "2026-03-10T01:00:00");
    EXPECT_EQ(pending[0].title, u"Visit Doctor");
    EXPECT_EQ(pending[0].text, ReminderText(u"Dr Brown", kNineOClock));
    EXPECT_EQ(pending[0].application, u"Orvane");
    EXPECT_EQ(pending[0].flags, 7u);
    EXPECT_TRUE(hht::ShownMessages().empty());
}

TEST_F(VisitDoctorDlgTest, WithoutRemindMeTheSameVisitsReminderIsWithdrawnAndNoneScheduled) {
    AddDoctors({u"Dr Adams"});
    ReminderService::SetReminder(u"Visit Doctor", ReminderText(u"Dr Adams", kNineOClock), kNineOClock, 60);
    const DateTime otherMoment = DateTime::FromParts(2026, 3, 11, 9, 0, 0);
    ReminderService::SetReminder(u"Visit Doctor", ReminderText(u"Dr Adams", otherMoment), otherMoment, 60);

    ASSERT_EQ(Save({.year = 2026, .month = 3, .day = 10, .hour = 9, .minute = 0, .remind = 0}), IDOK);
    EXPECT_EQ(doc->m_visitDoctors.GetAt(0).remind, 0);
    const auto pending = Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].text, ReminderText(u"Dr Adams", otherMoment)) << "another visit's reminder stays";
}

TEST_F(VisitDoctorDlgTest, SavingAVisitAgainLeavesOneReminder) {
    AddDoctors({u"Dr Adams"});
    const Entry entry{.year = 2026, .month = 3, .day = 10, .hour = 9, .minute = 0, .remind = 1, .lead = 3};
    ASSERT_EQ(Save(entry), IDOK);
    ASSERT_EQ(Save({.notes = u"only the notes change"}, 0), IDOK);
    ASSERT_EQ(Save({}, 0), IDOK);
    const auto pending = Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].time, "2026-03-10T08:00:00");
    EXPECT_EQ(doc->m_visitDoctors.GetCount(), 1);
    EXPECT_EQ(doc->m_visitDoctors.GetAt(0).notes, u"only the notes change");
}

// A reminder is known by its text, which names the doctor and the moment: after either
// changes, the visit's former reminder must not stay behind to remind of a visit that is no
// longer planned then.
TEST_F(VisitDoctorDlgTest, ChangingTheMomentOrDoctorWithdrawsTheFormerReminder) {
    AddDoctors({u"Dr Adams", u"Dr Brown"});
    struct Case {
        const char* name;
        Entry change;
        const char16_t* doctor;
        DateTime moment;
    };
    const Case cases[] = {
        {"time, reminded", {.hour = 11, .minute = 30, .remind = 1}, u"Dr Adams",
         DateTime::FromParts(2026, 3, 10, 11, 30, 0)},
        {"date, reminded", {.year = 2026, .month = 4, .day = 1, .remind = 1}, u"Dr Adams",
         DateTime::FromParts(2026, 4, 1, 9, 0, 0)},
        {"doctor, reminded", {.doctor = u"Dr Brown", .remind = 1}, u"Dr Brown", kNineOClock},
        {"time, no longer reminded", {.hour = 10, .minute = 0, .remind = 0}, u"Dr Adams",
         DateTime::FromParts(2026, 3, 10, 10, 0, 0)},
        {"doctor, no longer reminded", {.doctor = u"Dr Brown", .remind = 0}, u"Dr Brown", kNineOClock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->m_visitDoctors = {};
        for (const auto& n : Pending())
            store->Remove(n.handle);
        ASSERT_EQ(Save({.year = 2026, .month = 3, .day = 10, .hour = 9, .minute = 0, .doctor = u"Dr Adams",
                        .remind = 1, .lead = 1}),
                  IDOK);
        ASSERT_EQ(Pending().size(), 1u);

        ASSERT_EQ(Save(c.change, 0), IDOK);
        const TVisitDoctor& visit = doc->m_visitDoctors.GetAt(0);
        EXPECT_EQ(visit.doctor, c.doctor);
        EXPECT_EQ(visit.date, c.moment);
        EXPECT_EQ(visit.remind, c.change.remind);
        const auto pending = Pending();
        if (c.change.remind) {
            ASSERT_EQ(pending.size(), 1u);
            EXPECT_EQ(pending[0].text, ReminderText(c.doctor, c.moment));
        } else {
            EXPECT_TRUE(pending.empty());
        }
    }
}

// The change protocol: a write that fails leaves the table, the file and the reminders as they
// were, keeps the dialog open with what was entered, and a second try can succeed.
TEST_F(VisitDoctorDlgTest, AFailedWriteChangesNothingAndKeepsTheDialogOpen) {
    AddDoctors({u"Dr Adams", u"Dr Brown"});
    for (faults::Operation op : {faults::Operation::Write, faults::Operation::Rename}) {
        for (bool edit : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + (edit ? " edit" : " new"));
            doc->m_visitDoctors = {};
            for (const auto& n : Pending())
                store->Remove(n.handle);
            StoreVisit(u"Dr Adams", kNineOClock, 1, 5, u"as it was");
            hht::ClearShownMessages();
            const auto rowsBefore = Rows(doc->m_visitDoctors);
            const std::string fileBefore = ScratchDevice::ReadText(VisitsFile());
            const auto pendingBefore = Pending();

            bool stayedOpen = false;
            const auto result = Run([&](CDialog&) {
                Enter({.hour = 15, .minute = 45, .doctor = u"Dr Brown", .remind = 1, .lead = 3, .notes = u"new"});
                faults::FailNth(op, 1);
                ui::Click(IDOK);
                        stayedOpen = DialogIsOpen(IDD_VISITDOCTOR);
                EXPECT_EQ(Rows(doc->m_visitDoctors), rowsBefore);
                EXPECT_EQ(ScratchDevice::ReadText(VisitsFile()), fileBefore);
                EXPECT_EQ(Pending().size(), pendingBefore.size());
                EXPECT_EQ(Pending().front().handle, pendingBefore.front().handle);
                for (const auto& shown : hht::ShownMessages())
                    EXPECT_EQ(shown.text, u"Data cannot be saved.") << "the document's message only";
                EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_NOTES)).text, u"new");
                ui::Click(IDOK);  // the user tries again
            }, edit ? 0 : -1);
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(doc->m_visitDoctors.GetCount(), edit ? 1 : 2);
            EXPECT_EQ(RowsOnDisk(), Rows(doc->m_visitDoctors));
        }
    }
}

TEST_F(VisitDoctorDlgTest, WithoutDoctorsSaveAsksToSelectOne) {
    bool stayedOpen = false;
    const auto result = Run([&](CDialog&) {
        ui::Check(IDC_REMIND, 1);
        ui::Click(IDOK);
        stayedOpen = DialogIsOpen(IDD_VISITDOCTOR);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(hht::ShownMessages().size(), 1u);
    EXPECT_EQ(hht::ShownMessages()[0].text, u"Please select doctor.");
    EXPECT_EQ(hht::ShownMessages()[0].style, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(doc->m_visitDoctors.GetCount(), 0);
    EXPECT_FALSE(fs::exists(VisitsFile()));
    EXPECT_TRUE(Pending().empty());
}
