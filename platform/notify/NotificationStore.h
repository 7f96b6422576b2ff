#pragma once
// The SQLite file that holds the scheduled notifications, shared by the program and the
// raiser. Both may use it at the same time: the file runs in WAL mode, every change is one
// immediate transaction, and a busy peer is waited for rather than reported as a failure.
// A file that is not a database or is damaged is moved aside (kept) and a fresh one made.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace handheld {

struct StoredNotification {
    std::uint32_t handle = 0;
    std::uint32_t status = 0;  // CNS_SIGNALLED once raised
    std::u16string application;
    std::string time;  // local time, "YYYY-MM-DDTHH:MM:SS"
    std::uint32_t flags = 0;
    std::optional<std::u16string> title;
    std::optional<std::u16string> text;
    std::optional<std::u16string> sound;
    std::uint32_t maxSound = 0;
    std::uint32_t reserved = 0;
};

// How long a call waits for a peer that holds the store's write lock. The first call that
// meets a lock waits the full time; once one has given up, later calls wait only briefly
// until a while has passed since the last give-up, so a store that stays locked costs the
// person one long wait rather than one per call. Inside an action (one thing the person did:
// a save, the start-up's reminder work) a wait that gave up is the action's last: its later
// calls try the lock once and do not wait. Every store of a process shares one patience
// (Process()), so a store opened again after a give-up does not wait afresh.
class LockPatience {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFullWait{5000};
    static constexpr std::chrono::milliseconds kShortWait{250};
    static constexpr std::chrono::milliseconds kShortWindow{30000};

    // How long a wait that begins at `now` may last.
    std::chrono::milliseconds AllowedWait(Clock::time_point now) const;
    // A wait that began at `now` ended without the lock.
    void GaveUp(Clock::time_point now);
    // Actions nest; the outermost one counts.
    void BeginAction();
    void EndAction();

    static LockPatience& Process();

private:
    std::optional<Clock::time_point> lastGiveUp_;
    int actionDepth_ = 0;
    bool actionGaveUp_ = false;
};

// What the busy handler of this process's stores did, counted for tests: waits begun (a call
// met the lock and was allowed to wait), waits that ended without the lock, and calls that met
// the lock and were not allowed to wait at all.
struct LockWaitCounts {
    int waits = 0;
    int givenUp = 0;
    int refusedAtOnce = 0;
};
LockWaitCounts NotificationLockWaits();
// Brackets one action of the person for the process's patience (see NotificationAction).
void BeginNotificationPatienceAction();
void EndNotificationPatienceAction();
void ResetNotificationLockWaits();
// Shortens the full and the short wait, so that tests of a locked store do not sit out 5 s;
// zero puts the usual ones back.
void SetNotificationLockWaitForTesting(std::chrono::milliseconds full);

class NotificationStore {
public:
    // <device root>/notifications.db
    static std::filesystem::path DefaultPath();

    // Opens the store, creating the file (owner-only) and its folder when missing. Opening
    // an existing store of the current version only reads, so a peer's write lock costs no
    // wait here. A file that is not a database or is damaged, and a store whose -shm file
    // cannot be written (left by a read-only run: no write would ever succeed), is renamed to
    // "<name>.corrupt-YYYYMMDD-HHMMSS" (with its -wal and -shm files) and a fresh store is made that carries the mark
    // "recreated" (see NeedsRescheduling). Returns null and fills `error` when the file
    // cannot be opened, was written by a newer version, or could not be moved aside.
    static std::unique_ptr<NotificationStore> Open(const std::filesystem::path& path,
                                                   std::string* error = nullptr);
    ~NotificationStore();
    NotificationStore(const NotificationStore&) = delete;
    NotificationStore& operator=(const NotificationStore&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // False once the file at Path() is no longer the one this store opened (deleted or
    // replaced, as when the device root is wiped); a long-running reader then reopens.
    bool StillAtPath() const;
    const std::string& LastError() const { return lastError_; }
    // True once a call found the file damaged; the owner then opens it again (which moves
    // it aside and makes a fresh one).
    bool FoundCorrupt() const { return corrupt_; }
    // The name the damaged file was moved to by this Open, if it was.
    const std::filesystem::path& MovedAsideTo() const { return movedAside_; }

    // True while the store carries the mark of having been made anew over a damaged one:
    // the reminders it held are gone and the records' reminders need scheduling again.
    // nullopt when the store cannot be read.
    std::optional<bool> NeedsRescheduling();
    // Clears that mark.
    bool MarkRescheduled();
    // While the mark is set: the device time ("YYYY-MM-DDTHH:MM:SS") up to which the damaged
    // store was last known good, that is its last write. Reminders set for a moment after it
    // were never raised from it; nullopt when not known (the mark is not set, or it came from
    // an older version).
    std::optional<std::string> GoodUntil();

    // Adds a pending notification (its handle and status are ignored); returns the new
    // handle, or 0 on failure.
    std::uint32_t Add(const StoredNotification& notification);
    // Changes notification.handle in place and makes it pending; false when it does not exist.
    bool Replace(const StoredNotification& notification);
    // False when the handle does not exist or the store cannot be written.
    bool Remove(std::uint32_t handle);
    // Removes every one of these handles that exists, in one transaction; `removed` receives
    // those it removed. False (nothing removed) when the store cannot be written.
    bool RemoveMany(const std::vector<std::uint32_t>& handles, std::vector<std::uint32_t>& removed);

    // The first pending notification (in handle order) with exactly this title and text, 0
    // when there is none; nullopt when the store cannot be read. One indexed query.
    std::optional<std::uint32_t> FindPending(std::u16string_view title, std::u16string_view text);
    // Every pending notification with exactly this title and text, in handle order; false when
    // the store cannot be read. One indexed query.
    bool FindAllPending(std::u16string_view title, std::u16string_view text,
                        std::vector<std::uint32_t>& handles);

    bool Handles(std::vector<std::uint32_t>& handles);
    std::optional<StoredNotification> Find(std::uint32_t handle);
    bool All(std::vector<StoredNotification>& notifications);
    // Pending notifications whose time is at or before `now`, in the order of scheduling.
    bool Due(const std::string& now, std::vector<StoredNotification>& notifications);
    // The earliest time of a pending notification later than `now`, if any.
    std::optional<std::string> NextPendingAfter(const std::string& now);
    // Marks a pending notification signalled. True only for the call that changed it, so
    // that two raisers never raise the same notification twice.
    bool MarkSignalled(std::uint32_t handle);

    // Marks every pending notification due at `now` signalled, in one transaction, and
    // returns them in handle order: the caller alone shows them. Notifications claimed by
    // a raiser whose claim has not run out (`nowEpoch`, seconds) are left to it. False when
    // the store cannot be written.
    bool TakeDue(const std::string& now, std::int64_t nowEpoch,
                 std::vector<StoredNotification>& taken);
    // Claims every pending notification due at `now` for `owner` until `leaseUntil`
    // (seconds since the epoch), in one transaction, and returns them in handle order. A
    // claim that ran out (`nowEpoch`) is taken over: its raiser crashed or hung. Claimed
    // notifications stay pending for the program.
    bool ClaimDue(const std::string& now, const std::string& owner, std::int64_t nowEpoch,
                  std::int64_t leaseUntil, std::vector<StoredNotification>& claimed);
    // Marks notifications that `owner` claimed signalled, in one transaction; those the
    // program changed or withdrew meanwhile are left alone.
    bool MarkClaimedSignalled(const std::vector<std::uint32_t>& handles, const std::string& owner);
    // Gives `owner`'s claims on these notifications up: they stay pending.
    bool ReleaseClaims(const std::vector<std::uint32_t>& handles, const std::string& owner);

    // The schema version this build writes (PRAGMA user_version).
    static constexpr int kSchemaVersion = 2;

private:
    explicit NotificationStore(std::filesystem::path path);
    static std::unique_ptr<NotificationStore> OpenOnce(const std::filesystem::path& path,
                                                       std::string& error, bool& corrupt,
                                                       unsigned long long& inode);
    bool Initialise();
    bool Migrate(int version);
    bool UpdateClaimed(const char* sql, const std::vector<std::uint32_t>& handles,
                       const std::string& owner);
    bool SetState(const char* name, const std::u16string* value);
    bool SetRecreatedMarks(const std::u16string& asideName, const std::string& goodUntil);
    static int BusyHandler(void* self, int count);
    bool Execute(const char* sql);
    // `sql` must outlive the store (a literal or a static string): it keys the cache.
    sqlite3_stmt* Prepare(const char* sql);
    bool Fail(const char* what);
    bool QueryPending(std::u16string_view title, std::u16string_view text, bool firstOnly,
                      std::vector<std::uint32_t>& handles);
    bool Query(const char* sql, const std::string* parameter,
               std::vector<StoredNotification>& out);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    std::string lastError_;
    bool corrupt_ = false;
    std::filesystem::path movedAside_;
    LockPatience::Clock::time_point waitStart_;
    unsigned long long device_ = 0, inode_ = 0;
    struct Statements;
    std::unique_ptr<Statements> statements_;
};

// "YYYY-MM-DDTHH:MM:SS" from calendar parts.
std::string FormatLocalTime(int year, int month, int day, int hour, int minute, int second);
// The device clock's current time in that form (honours HANDHELD_NOW).
std::string CurrentLocalTimeText();

}  // namespace handheld
