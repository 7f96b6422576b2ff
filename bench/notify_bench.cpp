// The reminder check while the document loads: for every visit and intake row, list the
// scheduled notifications, read each one, and compare its title and text. Measured against
// the store directly and through one snapshot per load.
//
// Beside them, each with its floor in the same loop and the ratio printed as a counter:
// FindPendingNotification against one SQL query on the same store, and raise-due's store
// work against the same work done by hand in one transaction.
//
//   build/bin/notify_bench --benchmark_min_time=0.5

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/notify/NotificationStore.h"
#include "platform/notify/UserNotifications.h"
#include "platform/notify/raiser/DueRaiser.h"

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
    const std::filesystem::path& Root() const { return root_; }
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

using BenchClock = std::chrono::steady_clock;

double Micros(BenchClock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// A connection of the bench's own to the store file, for the floors.
class RawStore {
public:
    explicit RawStore(const std::filesystem::path& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db_, 5000);
    }
    ~RawStore() {
        for (auto* statement : statements_)
            sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        statements_.push_back(statement);
        return statement;
    }
    void Execute(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

// The look-up of a record's pending reminder at 5 000 notifications (a quarter signalled
// and each text once), beside the one SQL query that answers it on the same store.
void BM_FindPendingVsOneQuery(benchmark::State& state) {
    const int count = int(state.range(0));
    ScheduledReminders reminders(count);
    RawStore raw(reminders.Root() / "notifications.db");
    raw.Execute("UPDATE notifications SET status = 1 WHERE handle % 4 = 0");
    sqlite3_stmt* query = raw.Prepare(
        "SELECT handle FROM notifications WHERE title = ?1 AND text = ?2 AND status <> 1 "
        "ORDER BY handle LIMIT 1");
    std::vector<std::u16string> texts;
    for (int i = 0; i < 64; ++i)
        texts.push_back(u"Visit doctor Hale " + ScheduledReminders::Number(i * count / 64 + 1) +
                        u"\nat 3/1/2026 9:30:00 AM.");
    const std::u16string title = u"Visit Doctor";
    BenchClock::duration lookup{}, floor{};
    std::size_t i = 0;
    for (auto _ : state) {
        const std::u16string& text = texts[i++ % texts.size()];
        const auto t0 = BenchClock::now();
        benchmark::DoNotOptimize(FindPendingNotification(title, text));
        const auto t1 = BenchClock::now();
        sqlite3_bind_text16(query, 1, title.data(), int(title.size() * 2), SQLITE_STATIC);
        sqlite3_bind_text16(query, 2, text.data(), int(text.size() * 2), SQLITE_STATIC);
        if (sqlite3_step(query) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(query, 0));
        sqlite3_reset(query);
        const auto t2 = BenchClock::now();
        lookup += t1 - t0;
        floor += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["lookup_us"] = Micros(lookup) / n;
    state.counters["query_us"] = Micros(floor) / n;
    state.counters["ratio"] = Micros(lookup) / Micros(floor);
}
BENCHMARK(BM_FindPendingVsOneQuery)->Arg(5000)->ArgName("notifications");

class SilentPresenter : public ReminderPresenter {
public:
    bool Show(const StoredNotification&) override { return true; }
};

// raise-due with every notification due: its store work (take them all, in handle order),
// beside the same work by hand in one transaction: read the due rows, mark each signalled.
void BM_RaiseDueVsOneTransaction(benchmark::State& state) {
    const int count = int(state.range(0));
    ScheduledReminders reminders(count);
    const auto path = reminders.Root() / "notifications.db";
    auto store = NotificationStore::Open(path);
    RawStore raw(path);
    sqlite3_stmt* due = raw.Prepare(
        "SELECT handle, status, application, time, flags, title, text, sound, max_sound, "
        "reserved FROM notifications WHERE status <> 1 AND time <= ?1 ORDER BY handle");
    sqlite3_stmt* mark = raw.Prepare("UPDATE notifications SET status = 1 WHERE handle = ?1");
    const std::string now = "2026-03-01T10:00:00";
    SilentPresenter presenter;
    DueRaiser raiser(presenter);
    BenchClock::duration raising{}, floor{};
    for (auto _ : state) {
        state.PauseTiming();
        raw.Execute("UPDATE notifications SET status = 0");
        state.ResumeTiming();
        const auto t0 = BenchClock::now();
        benchmark::DoNotOptimize(raiser.RaiseDue(*store, now));
        const auto t1 = BenchClock::now();
        state.PauseTiming();
        raw.Execute("UPDATE notifications SET status = 0");
        state.ResumeTiming();
        const auto t2 = BenchClock::now();
        raw.Execute("BEGIN IMMEDIATE");
        sqlite3_bind_text(due, 1, now.c_str(), int(now.size()), SQLITE_STATIC);
        std::vector<std::int64_t> handles;
        std::vector<std::u16string> texts;  // what is shown: application, title, text, sound
        std::vector<std::string> times;
        while (sqlite3_step(due) == SQLITE_ROW) {
            handles.push_back(sqlite3_column_int64(due, 0));
            times.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(due, 3)));
            for (int column : {2, 5, 6, 7}) {
                const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(due, column));
                texts.emplace_back(text ? text : u"");
            }
        }
        sqlite3_reset(due);
        for (std::int64_t handle : handles) {
            sqlite3_bind_int64(mark, 1, handle);
            sqlite3_step(mark);
            sqlite3_reset(mark);
        }
        raw.Execute("COMMIT");
        const auto t3 = BenchClock::now();
        raising += t1 - t0;
        floor += t3 - t2;
    }
    const double n = double(state.iterations());
    state.counters["raise_due_ms"] = Micros(raising) / n / 1000;
    state.counters["one_transaction_ms"] = Micros(floor) / n / 1000;
    state.counters["ratio"] = Micros(raising) / Micros(floor);
}
BENCHMARK(BM_RaiseDueVsOneTransaction)
    ->Arg(5000)
    ->ArgName("due")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
