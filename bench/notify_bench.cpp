// The reminder check while the document loads: for every visit and intake row, list the
// scheduled notifications, read each one, and compare its title and text. Measured against
// the store directly and through one snapshot per load.
//
//   build/bin/notify_bench --benchmark_min_time=0.5

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/notify/UserNotifications.h"

using namespace handheld;

namespace {

// A scratch device root holding `count` scheduled reminders, a quarter of them fired.
class ScheduledReminders {
public:
    explicit ScheduledReminders(int count) {
        char pattern[] = "/tmp/notify-bench-XXXXXX";
        root_ = ::mkdtemp(pattern);
        ::setenv("HANDHELD_ROOT", root_.c_str(), 1);
        SYSTEMTIME time;
        time.wYear = 2026;
        time.wMonth = 3;
        time.wDay = 1;
        time.wHour = 9;
        for (int i = 0; i < count; ++i) {
            const std::u16string text =
                u"Visit doctor Hale " + Number(i) + u"\nat 3/1/2026 9:30:00 AM.";
            CE_USER_NOTIFICATION n;
            n.ActionFlags = PUN_LED | PUN_VIBRATE | PUN_DIALOG;
            n.pwszDialogTitle = u"Visit Doctor";
            n.pwszDialogText = text.c_str();
            CeSetUserNotification(0, u"Orvane", time, n);
        }
    }
    ~ScheduledReminders() {
        ::unsetenv("HANDHELD_ROOT");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    static std::u16string Number(int i) {
        const std::string digits = std::to_string(i);
        return std::u16string(digits.begin(), digits.end());
    }

private:
    std::filesystem::path root_;
};

// The search the reminder service runs for one row: the first pending notification with
// this title and text, or 0.
HNOTIFICATION FindPending(const std::u16string& title, const std::u16string& text) {
    std::uint32_t count = 0;
    if (!CeGetUserNotificationHandles(nullptr, 0, &count) || count == 0)
        return 0;
    std::vector<HNOTIFICATION> handles(count);
    if (!CeGetUserNotificationHandles(handles.data(), count, &count))
        return 0;
    std::vector<std::uint64_t> block;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t needed = 0;
        CeGetUserNotification(handles[i], 0, &needed, nullptr);
        if (needed == 0)
            continue;
        block.assign((needed + 7) / 8, 0);
        auto* bytes = reinterpret_cast<std::uint8_t*>(block.data());
        if (!CeGetUserNotification(handles[i], needed, &needed, bytes))
            continue;
        const auto* header = reinterpret_cast<const CE_NOTIFICATION_INFO_HEADER*>(bytes);
        const CE_USER_NOTIFICATION* user = header->pceun;
        if (user && user->pwszDialogTitle && user->pwszDialogText &&
            title == user->pwszDialogTitle && text == user->pwszDialogText &&
            header->dwStatus != CNS_SIGNALLED)
            return header->hNotification;
    }
    return 0;
}

// One search that looks at every notification (no row matches), the worst case per row.
void BM_SearchPerRow(benchmark::State& state) {
    ScheduledReminders reminders(int(state.range(0)));
    const bool withSnapshot = state.range(1) != 0;
    const std::u16string text = u"Visit doctor Nobody\nat 3/1/2026 9:30:00 AM.";
    std::unique_ptr<NotificationSnapshot> snapshot;
    if (withSnapshot)
        snapshot = std::make_unique<NotificationSnapshot>();
    for (auto _ : state)
        benchmark::DoNotOptimize(FindPending(u"Visit Doctor", text));
    state.SetLabel(withSnapshot ? "snapshot" : "store");
    state.counters["notifications"] = double(state.range(0));
}
BENCHMARK(BM_SearchPerRow)
    ->ArgsProduct({{500}, {0, 1}})
    ->ArgNames({"notifications", "snapshot"})
    ->Unit(benchmark::kMillisecond);

// A whole load: one snapshot, then one search per visit or intake row.
void BM_LoadWithSnapshot(benchmark::State& state) {
    ScheduledReminders reminders(500);
    const int rows = int(state.range(0));
    std::vector<std::u16string> texts;
    for (int i = 0; i < rows; ++i)
        texts.push_back(u"Visit doctor Hale " + ScheduledReminders::Number(i * 7) +
                        u"\nat 3/1/2026 9:30:00 AM.");
    for (auto _ : state) {
        NotificationSnapshot snapshot;
        for (const auto& text : texts)
            benchmark::DoNotOptimize(FindPending(u"Visit Doctor", text));
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_LoadWithSnapshot)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_TakeSnapshot(benchmark::State& state) {
    ScheduledReminders reminders(int(state.range(0)));
    for (auto _ : state) {
        NotificationSnapshot snapshot;
        benchmark::DoNotOptimize(snapshot.IsValid());
    }
}
BENCHMARK(BM_TakeSnapshot)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
