// Kills a program in the middle of editing visits with reminders, again and again, and after
// each kill starts again the way Vesta does and counts what went wrong:
//
//   torn tables      the visits table is not whole (it holds fewer records than it counts,
//                    or bytes after them)
//   lost reminders   a visit whose file says it has a reminder, whose reminder moment is
//                    still ahead, and whose reminder is not pending
//   extra reminders  after the start, a pending reminder of this program that no visit
//                    with a reminder asks for (left by the kill and not withdrawn)
//
// Usage: reminder-crash ROUNDS [SEED]. Runs on a scratch device in the temporary folder.
// Prints the figures; exits 1 when a table was torn or a reminder lost, 2 on bad usage.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "device/entry/LeadTimes.h"
#include "device/entry/ReminderRecovery.h"
#include "device/entry/ReminderService.h"
#include "device/entry/ReminderSwap.h"
#include "device/store/RowEdit.h"
#include "device/store/TableFile.h"
#include "device/store/VestaDoc.h"
#include "device/testing/ScratchDevice.h"
#include "platform/notify/NotificationStore.h"
#include "platform/notify/UserNotifications.h"

using namespace handheld;

namespace {

const char16_t* const kDoctors[] = {u"Dr Adams", u"Dr Brown", u"Dr Chen"};

std::u16string TextOf(const TRecord& record) {
    std::u16string text;
    record.GetReminderText(text);
    return text;
}

// Edits visits for ever, the way the visit dialog saves them and the appointments report
// deletes them: new visits, changed moments, doctors, lead times and notes, reminders set and
// cleared, visits deleted. The moments are few, so that visits often share a doctor and a
// moment, and with them a reminder's title and text.
[[noreturn]] void EditForever(unsigned seed) {
    std::mt19937 random(seed);
    CVestaDoc doc;
    doc.LoadTables();
    for (int i = 0;; ++i) {
        const int count = doc.m_visitDoctors.GetCount();
        const bool add = count < 3 || (count < 12 && random() % 4 == 0);
        const int index = add ? kNewRow : static_cast<int>(random() % static_cast<unsigned>(count));
        if (!add && count > 6 && random() % 6 == 0) {
            ReminderSwap reminder = ReminderSwap::Removing(doc.m_visitDoctors, index);
            RemoveRow(doc, doc.m_visitDoctors, index, &reminder);
            continue;
        }
        TVisitDoctor visit = add ? TVisitDoctor() : std::as_const(doc.m_visitDoctors).GetAt(index);
        if (add || random() % 3 == 0)
            visit.date = DateTime::FromParts(2027, 1 + static_cast<int>(random() % 3), 1 + static_cast<int>(random() % 3),
                                             8 + static_cast<int>(random() % 2), 0, 0);
        if (add || random() % 4 == 0)
            visit.doctor = kDoctors[random() % 3];
        if (random() % 3 == 0)
            visit.before = static_cast<std::int32_t>(random() % 8);
        visit.notes = u"edit " + std::u16string(static_cast<std::size_t>(i % 40), u'n');
        visit.remind = random() % 5 == 0 ? 0 : 1;
        ReminderSwap reminder(doc.m_visitDoctors, index, visit);
        PutRow(doc, doc.m_visitDoctors, index, visit, &reminder);
    }
}

struct Figures {
    int torn = 0, lost = 0, extra = 0;
    int checked = 0;  // visits with a reminder looked at
};

// What the next start finds, counted before and after it runs.
void Inspect(Figures& figures) {
    const std::u16string path = CVestaDoc::GetDataFilePath(TVisitDoctor::kFileName);
    CRecordTable<TVisitDoctor> asWritten;
    bool damaged = false;
    ReadTable(path, asWritten, &damaged);
    if (damaged)
        ++figures.torn;

    const DateTime now = DateTime::Now();
    {
        NotificationSnapshot snapshot;
        for (const TVisitDoctor& visit : asWritten) {
            if (visit.remind == 0)
                continue;
            ++figures.checked;
            const int minutes = std::max(0, LeadTimeMinutes(visit.before));
            const bool due = visit.date.Minus(0, 0, minutes, 0).days <= now.days;
            if (!due && ReminderService::FindPendingReminder(visit.GetReminderTitle(), TextOf(visit)) == 0)
                ++figures.lost;
        }
    }

    // The start: the load's check and the withdrawal of orphans.
    CVestaDoc restarted;
    restarted.LoadTables();
    std::vector<std::u16string> wanted;
    for (const TVisitDoctor& visit : restarted.m_visitDoctors)
        if (visit.remind != 0)
            wanted.push_back(TextOf(visit));
    auto store = NotificationStore::Open(NotificationStore::DefaultPath());
    std::vector<StoredNotification> all;
    if (store)
        store->All(all);
    for (const auto& n : all) {
        if (n.status == CNS_SIGNALLED || !n.text)
            continue;
        const auto found = std::find(wanted.begin(), wanted.end(), *n.text);
        if (found == wanted.end())
            ++figures.extra;
        else
            wanted.erase(found);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: reminder-crash ROUNDS [SEED]\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 20261213u;
    setenv("HANDHELD_NOW", "2026-12-13T04:00:00", 1);  // every visit lies ahead
    ScratchDevice device("reminder-crash");
    ReminderService::InstallLoadCheck();
    InstallReminderRecovery();

    std::mt19937 random(seed);
    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = fork();
        if (child < 0)
            return 2;
        if (child == 0)
            EditForever(seed + static_cast<unsigned>(round));
        usleep(static_cast<useconds_t>(5000 + random() % 60000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        Inspect(figures);
    }
    std::printf("rounds %d, visits with a reminder checked %d, torn tables %d, lost reminders %d, "
                "extra reminders after the restart %d\n",
                rounds, figures.checked, figures.torn, figures.lost, figures.extra);
    return figures.torn == 0 && figures.lost == 0 ? 0 : 1;
}
