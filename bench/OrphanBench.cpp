// What the load costs when a crash (or many) left orphan reminders: 5 000 and 50 000 pending
// intake reminders that no row claims, all withdrawn by the load's reminder work, beside a
// diary of 200 visits with their reminders pending. The time per orphan stays flat as their
// number grows tenfold: the withdrawal is linear (one change of the store for all of them).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "bench/DiaryFixture.h"
#include "device/entry/ReminderRecovery.h"
#include "device/entry/ReminderService.h"
#include "device/store/ReminderCheck.h"
#include "device/store/VestaDoc.h"
#include "platform/notify/NotificationStore.h"
#include "platform/notify/UserNotifications.h"

namespace fs = std::filesystem;
using namespace handheld;

namespace {

fs::path g_base;
std::map<int, fs::path> g_templates;  // orphans -> a store holding them and the visits' reminders

constexpr int kVisits = 200;

fs::path Root() { return g_base / "device"; }

// The diary's tables, written once.
void WriteTables() {
    bench::UseDevice(Root());
    fs::create_directories(Root() / "Program Files" / "Heronway");
    CVestaDoc doc;
    for (int i = 0; i < kVisits; ++i) {
        TVisitDoctor v;
        v.date = DateTime(47000.0 + i);
        v.doctor = u"Dr. " + bench::Number(i);
        v.remind = 1;
        v.before = 3;
        doc.m_visitDoctors.Append(v);
    }
    doc.SaveVisitDoctors();
}

// A store with the visits' reminders and `orphans` reminders no row claims, kept aside.
void MakeTemplate(int orphans) {
    const fs::path path = g_base / ("orphans-" + std::to_string(orphans) + ".db");
    auto store = NotificationStore::Open(path);
    CVestaDoc doc;
    doc.LoadTables();
    StoredNotification n;
    n.application = ReminderService::kApplicationName;
    n.flags = ReminderService::kActionFlags;
    for (const TVisitDoctor& v : doc.m_visitDoctors) {
        std::u16string text;
        v.GetReminderText(text);
        DateTimeParts p;
        v.date.Minus(0, 0, 60, 0).GetParts(p);
        n.time = FormatLocalTime(p.year, p.month, p.day, p.hour, p.minute, p.second);
        n.title = v.GetReminderTitle();
        n.text = CutNotificationText(text);
        store->Add(n);
    }
    n.title = TTakeMedicine().GetReminderTitle();
    n.time = "2030-01-01T08:00:00";
    for (int i = 0; i < orphans; ++i) {
        TTakeMedicine t;
        t.name = u"Gone " + bench::Number(i);
        std::u16string text;
        t.GetReminderText(text);
        n.text = text;
        store->Add(n);
    }
    g_templates[orphans] = path;
}

// Puts a copy of the template in place as a new file, which the program's connection opens anew.
void PutStoreInPlace(int orphans) {
    const fs::path target = NotificationStore::DefaultPath();
    const fs::path copy = target.string() + ".next";
    fs::copy_file(g_templates.at(orphans), copy, fs::copy_options::overwrite_existing);
    for (const char* suffix : {"-wal", "-shm"})
        fs::remove(target.string() + suffix);
    fs::rename(copy, target);
}

void BM_LoadWithdrawingOrphans(benchmark::State& state) {
    const int orphans = int(state.range(0));
    bench::UseDevice(Root());
    ReminderService::InstallLoadCheck();
    InstallReminderRecovery();
    for (auto _ : state) {
        state.PauseTiming();
        PutStoreInPlace(orphans);
        state.ResumeTiming();
        CVestaDoc doc;
        doc.LoadTables();
        benchmark::DoNotOptimize(doc.m_visitDoctors.GetCount());
    }
    std::uint32_t left = 0;
    CeGetUserNotificationHandles(nullptr, 0, &left);
    if (left != kVisits)
        state.SkipWithError("the orphans were not all withdrawn");
    // Orphans withdrawn per second: flat when the withdrawal is linear.
    state.counters["orphans"] = benchmark::Counter(double(orphans), benchmark::Counter::kIsIterationInvariantRate);
    SetPendingReminderCheck(nullptr);
    SetLoadReminderSteps(nullptr);
}

BENCHMARK(BM_LoadWithdrawingOrphans)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_base = fs::temp_directory_path() / ("heronway-orphan-bench-" + std::to_string(getpid()));
    WriteTables();
    for (int orphans : {5000, 50000})
        MakeTemplate(orphans);
    benchmark::RunSpecifiedBenchmarks();
    fs::remove_all(g_base);
    return 0;
}
