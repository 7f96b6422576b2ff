// What the reminder check costs at load: 20 000 intakes and 5 000 visits, every one with its
// reminder flag set, loaded with 500 scheduled notifications against the same tables with no
// notifications at all (and, for reference, with no check installed).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/DiaryFixture.h"
#include "device/entry/ReminderService.h"
#include "device/store/ReminderCheck.h"
#include "device/store/VestaDoc.h"
#include "platform/core/DeviceFiles.h"

namespace fs = std::filesystem;

using bench::UseDevice;

namespace {

fs::path g_withNotifications, g_withoutNotifications;

void WriteTables(const fs::path& root, int notifications) {
    UseDevice(root);
    fs::create_directories(root / "Program Files" / "Heronway");
    CVestaDoc doc;
    const char16_t* medicines[] = {u"Aspirin", u"Metformin", u"Ramipril", u"Atorvastatin"};
    for (int i = 0; i < 20000; ++i) {
        TTakeMedicine t;
        t.date = DateTime(46000.0 + i * 0.25);
        t.name = medicines[i % 4];
        t.quantity = u"1.00";
        t.remind = 1;
        t.before = i % 3;
        doc.m_takeMedicines.Append(t);
    }
    for (int i = 0; i < 5000; ++i) {
        TVisitDoctor v;
        v.date = DateTime(46000.0 + i * 1.5);
        v.doctor = u"Dr. Brown";
        v.remind = 1;
        v.before = 3;
        doc.m_visitDoctors.Append(v);
    }
    doc.SaveTakeMedicines();
    doc.SaveVisitDoctors();
    // The reminders of the latest visits and of every medication, as a user would have them.
    for (int i = 0; i < notifications; ++i) {
        const TRecord& row = i < 4 ? static_cast<const TRecord&>(doc.m_takeMedicines.GetAt(i))
                                   : doc.m_visitDoctors.GetAt(5000 - i);
        std::u16string text;
        row.GetReminderText(text);
        ReminderService::SetReminder(row.GetReminderTitle(), text, DateTime(47000.0 + i), 60);
    }
}

void Load(benchmark::State& state, const fs::path& root, bool check) {
    UseDevice(root);
    if (check)
        ReminderService::InstallLoadCheck();
    else
        SetPendingReminderCheck(nullptr);
    for (auto _ : state) {
        CVestaDoc doc;
        doc.OnNewDocument();
        doc.ReadEveryTable();  // each table is read on its first use; here all nine
        benchmark::DoNotOptimize(doc.m_visitDoctors.GetCount());
    }
}

void BM_LoadWith500Notifications(benchmark::State& state) { Load(state, g_withNotifications, true); }
void BM_LoadWithoutNotifications(benchmark::State& state) { Load(state, g_withoutNotifications, true); }
void BM_LoadWithoutReminderCheck(benchmark::State& state) { Load(state, g_withoutNotifications, false); }

BENCHMARK(BM_LoadWith500Notifications)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWithoutNotifications)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWithoutReminderCheck)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const fs::path base = fs::temp_directory_path() / ("heronway-reminder-bench-" + std::to_string(getpid()));
    g_withNotifications = base / "with";
    g_withoutNotifications = base / "without";
    WriteTables(g_withNotifications, 500);
    WriteTables(g_withoutNotifications, 0);
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // CPU time is what the check costs; the wall clock also counts whatever else the machine
    // was doing, so both are shown.
    for (auto* times : {&reporter.times, &reporter.cpuTimes}) {
        const double with = (*times)["BM_LoadWith500Notifications"];
        const double without = (*times)["BM_LoadWithoutNotifications"];
        if (with > 0 && without > 0)
            std::printf("500 notifications add %.1f%% to the %s of a load without notifications\n",
                        100.0 * (with - without) / without, times == &reporter.times ? "wall time" : "CPU time");
    }
    fs::remove_all(base);
    return 0;
}
