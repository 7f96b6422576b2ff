#include "platform/notify/NotificationStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <fcntl.h>
#include <unordered_map>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/core/Clock.h"
#include "platform/core/DeviceFiles.h"

namespace handheld {
namespace {

constexpr const char* kColumns =
    "handle, status, application, time, flags, title, text, sound, max_sound, reserved";

// claimed_by and claim_until belong to a raiser that is showing the notification: it stays
// pending for the program until a notification server has accepted it.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS notifications (
    handle      INTEGER PRIMARY KEY AUTOINCREMENT,
    status      INTEGER NOT NULL DEFAULT 0,
    application TEXT NOT NULL,
    time        TEXT NOT NULL,
    flags       INTEGER NOT NULL,
    title       TEXT,
    text        TEXT,
    sound       TEXT,
    max_sound   INTEGER NOT NULL DEFAULT 0,
    reserved    INTEGER NOT NULL DEFAULT 0,
    claimed_by  TEXT,
    claim_until INTEGER
);
CREATE INDEX IF NOT EXISTS notifications_pending ON notifications (status, time);
)sql";

// Version 2: the claim columns, the look-up by title and text (pending rows only, so fired
// reminders that pile up cost nothing), and the store's own marks.
constexpr const char* kClaimColumns = R"sql(
ALTER TABLE notifications ADD COLUMN claimed_by TEXT;
ALTER TABLE notifications ADD COLUMN claim_until INTEGER;
)sql";
constexpr const char* kVersion2 = R"sql(
CREATE INDEX IF NOT EXISTS notifications_pending_match ON notifications (title, text)
    WHERE status <> 1;
CREATE TABLE IF NOT EXISTS store_state (name TEXT PRIMARY KEY, value TEXT);
)sql";

constexpr const char* kRecreatedMark = "recreated";
constexpr const char* kGoodUntilMark = "good-until";

bool IsCorruption(int code) {
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// "<name>.corrupt-YYYYMMDD-HHMMSS", made unique with "-2", "-3" ... when taken.
std::filesystem::path AsideName(const std::filesystem::path& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path.string() + ".corrupt-" + stamp;
    std::filesystem::path aside = base;
    std::error_code ignored;
    for (int n = 2; std::filesystem::exists(aside, ignored); ++n)
        aside = base + "-" + std::to_string(n);
    return aside;
}

// An advisory lock on a file beside the store. Replacing a damaged store holds it alone, so
// that the program and the raiser finding it at once move it aside once; every open holds it
// shared when the file exists (only a recovery creates it), so that nobody opens the fresh
// file before it carries its mark.
class RecoveryLock {
public:
    RecoveryLock(const std::filesystem::path& store, bool exclusive) {
        const auto path = store.parent_path() / ".notifications-recovery.lock";
        fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (exclusive ? O_CREAT : 0), 0600);
        if (fd_ >= 0)
            ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
    }
    ~RecoveryLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RecoveryLock(const RecoveryLock&) = delete;
    RecoveryLock& operator=(const RecoveryLock&) = delete;

private:
    int fd_ = -1;
};

// Renames the damaged file and its -wal and -shm files, unless another process has already
// replaced the file (its inode is no longer `inode`). `aside` stays empty then.
bool MoveAside(const std::filesystem::path& path, unsigned long long inode,
               std::filesystem::path& aside, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || info.st_ino != inode)
        return true;
    aside = AsideName(path);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        error = path.string() + " is damaged and cannot be moved aside: " + std::strerror(errno);
        aside.clear();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string from = path.string() + suffix;
        if (::access(from.c_str(), F_OK) == 0)
            ::rename(from.c_str(), (aside.string() + suffix).c_str());
    }
    return true;
}

// A -shm file beside a store that can be written but that this process cannot write: left
// by a run that had the store read-only. SQLite would open the store read-only through it for
// ever, so every reminder would fail; the store is treated as damaged.
bool HasStaleSharedMemory(const std::filesystem::path& path) {
    const std::string shm = path.string() + "-shm";
    return ::access(shm.c_str(), F_OK) == 0 && ::access(shm.c_str(), W_OK) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// Seconds since the epoch of a device time text, counted as if it were UTC (only differences
// between two such values are used).
std::optional<std::int64_t> DeviceSeconds(const std::string& text) {
    std::tm parts{};
    if (text.size() < 19
        || std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday, &parts.tm_hour,
                       &parts.tm_min, &parts.tm_sec)
               != 6)
        return std::nullopt;
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return std::int64_t(::timegm(&parts));
}

// The device time of the damaged store's last write: the later modification time of the file
// and its -wal, taken back from the device's clock by as long ago as it was (so that a device
// clock set for a test reads it in its own terms).
std::string LastWriteInDeviceTime(const std::filesystem::path& path) {
    std::time_t written = 0;
    for (const std::string& name : {path.string(), path.string() + "-wal"}) {
        struct stat info {};
        if (::stat(name.c_str(), &info) == 0)
            written = std::max(written, info.st_mtime);
    }
    const std::string now = CurrentLocalTimeText();
    const auto nowSeconds = DeviceSeconds(now);
    if (!nowSeconds || written == 0)
        return now;
    const std::int64_t ago = std::max<std::int64_t>(0, std::int64_t(std::time(nullptr)) - written);
    const std::time_t at = std::time_t(*nowSeconds - ago);
    std::tm parts{};
    ::gmtime_r(&at, &parts);
    return FormatLocalTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                           parts.tm_sec);
}

// What a damaged store that was itself made anew, and not yet rescheduled, says it was good
// until: the reminders after that moment are still owed. Read as far as the damage lets.
std::optional<std::string> OwedSinceBestEffort(const std::filesystem::path& path) {
    // Opened as immutable: nothing is created or changed beside the damaged file.
    std::string uri = "file:";
    for (const char c : path.string()) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    std::optional<std::string> owed;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT value FROM store_state WHERE name = 'good-until' AND EXISTS "
                               "(SELECT 1 FROM store_state WHERE name = 'recreated')",
                               -1, &query, nullptr)
                == SQLITE_OK
            && sqlite3_step(query) == SQLITE_ROW) {
            if (const auto* text = sqlite3_column_text16(query, 0)) {
                const std::u16string value(static_cast<const char16_t*>(text),
                                           std::size_t(sqlite3_column_bytes16(query, 0)) / 2);
                owed = std::string(value.begin(), value.end());
            }
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return owed;
}

// Texts go in and out as UTF-16 in the file's own encoding, so they come back unit for unit,
// whatever they hold.
void BindText(sqlite3_stmt* statement, int index, const std::u16string& text) {
    sqlite3_bind_text16(statement, index, text.data(), int(text.size() * sizeof(char16_t)),
                        SQLITE_TRANSIENT);
}

void BindOptionalText(sqlite3_stmt* statement, int index,
                      const std::optional<std::u16string>& text) {
    if (text)
        BindText(statement, index, *text);
    else
        sqlite3_bind_null(statement, index);
}

std::u16string ColumnText(sqlite3_stmt* statement, int index) {
    const auto* data = static_cast<const char16_t*>(sqlite3_column_text16(statement, index));
    const int bytes = sqlite3_column_bytes16(statement, index);
    return data ? std::u16string(data, std::size_t(bytes) / sizeof(char16_t)) : std::u16string();
}

std::optional<std::u16string> ColumnOptionalText(sqlite3_stmt* statement, int index) {
    if (sqlite3_column_type(statement, index) == SQLITE_NULL)
        return std::nullopt;
    return ColumnText(statement, index);
}

StoredNotification ReadRow(sqlite3_stmt* statement) {
    StoredNotification row;
    row.handle = std::uint32_t(sqlite3_column_int64(statement, 0));
    row.status = std::uint32_t(sqlite3_column_int64(statement, 1));
    row.application = ColumnText(statement, 2);
    const auto* time = reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
    row.time = time ? time : "";
    row.flags = std::uint32_t(sqlite3_column_int64(statement, 4));
    row.title = ColumnOptionalText(statement, 5);
    row.text = ColumnOptionalText(statement, 6);
    row.sound = ColumnOptionalText(statement, 7);
    row.maxSound = std::uint32_t(sqlite3_column_int64(statement, 8));
    row.reserved = std::uint32_t(sqlite3_column_int64(statement, 9));
    return row;
}

// Binds the fields a notification is scheduled with, from parameter `first` on.
void BindFields(sqlite3_stmt* statement, int first, const StoredNotification& n) {
    BindText(statement, first, n.application);
    sqlite3_bind_text(statement, first + 1, n.time.c_str(), int(n.time.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, first + 2, n.flags);
    BindOptionalText(statement, first + 3, n.title);
    BindOptionalText(statement, first + 4, n.text);
    BindOptionalText(statement, first + 5, n.sound);
    sqlite3_bind_int64(statement, first + 6, n.maxSound);
    sqlite3_bind_int64(statement, first + 7, n.reserved);
}

// Creates the file readable by its owner only, and narrows one created wider by someone
// else; SQLite gives its -wal and -shm files the same mode. An existing file is never opened
// here: closing any descriptor of it would drop the locks that this process's other
// connections hold on it.
bool PrepareFile(const std::filesystem::path& path, std::string& error) {
    std::error_code ignored;
    if (!std::filesystem::exists(path.parent_path(), ignored)) {
        std::filesystem::create_directories(path.parent_path(), ignored);
        ::chmod(path.parent_path().c_str(), 0700);
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno != EEXIST) {
        error = path.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0)
        ::chmod(path.c_str(), info.st_mode & 0700);
    return true;
}

}  // namespace

namespace {
LockWaitCounts g_waits;
std::chrono::milliseconds g_testFullWait{0};
std::mutex g_patienceMutex;  // the program's calls may come from more than one thread
}  // namespace

std::chrono::milliseconds LockPatience::AllowedWait(Clock::time_point now) const {
    if (actionDepth_ > 0 && actionGaveUp_)
        return std::chrono::milliseconds{0};
    const bool shortened = lastGiveUp_ && now - *lastGiveUp_ < kShortWindow;
    if (g_testFullWait.count() > 0)
        return shortened ? std::min(g_testFullWait, kShortWait) : g_testFullWait;
    return shortened ? kShortWait : kFullWait;
}

void LockPatience::GaveUp(Clock::time_point now) {
    lastGiveUp_ = now;
    if (actionDepth_ > 0)
        actionGaveUp_ = true;
}

void LockPatience::BeginAction() {
    if (actionDepth_++ == 0)
        actionGaveUp_ = false;
}

void LockPatience::EndAction() {
    if (actionDepth_ > 0)
        --actionDepth_;
}

LockPatience& LockPatience::Process() {
    static LockPatience patience;
    return patience;
}

LockWaitCounts NotificationLockWaits() {
    std::lock_guard lock(g_patienceMutex);
    return g_waits;
}

void ResetNotificationLockWaits() {
    std::lock_guard lock(g_patienceMutex);
    g_waits = {};
}

void SetNotificationLockWaitForTesting(std::chrono::milliseconds full) { g_testFullWait = full; }

void BeginNotificationPatienceAction() {
    std::lock_guard lock(g_patienceMutex);
    LockPatience::Process().BeginAction();
}

void EndNotificationPatienceAction() {
    std::lock_guard lock(g_patienceMutex);
    LockPatience::Process().EndAction();
}

// Keyed by the text's address: every statement is a literal or a static string, so the key
// is found without comparing or copying the text (the look-up runs once per record).
struct NotificationStore::Statements {
    std::unordered_map<const char*, sqlite3_stmt*> cache;
    ~Statements() {
        for (auto& [sql, statement] : cache)
            sqlite3_finalize(statement);
    }
};

// A prepared statement borrowed from the cache, reset and cleared when the borrower is done.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        if (statement_) {
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* get() const { return statement_; }
    explicit operator bool() const { return statement_ != nullptr; }

private:
    sqlite3_stmt* statement_;
};

// An immediate transaction: it takes the write lock (waiting for a busy peer) before reading,
// so that a write never fails on a snapshot that went stale. Rolled back unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* db) : db_(db) {
        begun_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteTransaction() {
        if (begun_ && !committed_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool Begun() const { return begun_; }
    bool Commit() {
        committed_ = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        return committed_;
    }

private:
    sqlite3* db_;
    bool begun_ = false;
    bool committed_ = false;
};

std::filesystem::path NotificationStore::DefaultPath() {
    return DeviceRoot() / "notifications.db";
}

NotificationStore::NotificationStore(std::filesystem::path path)
    : path_(std::move(path)), statements_(std::make_unique<Statements>()) {}

NotificationStore::~NotificationStore() {
    statements_.reset();
    if (db_)
        sqlite3_close(db_);
}

std::unique_ptr<NotificationStore> NotificationStore::OpenOnce(const std::filesystem::path& path,
                                                               std::string& error, bool& corrupt,
                                                               unsigned long long& inode) {
    corrupt = false;
    std::unique_ptr<NotificationStore> store(new NotificationStore(path));
    if (!PrepareFile(path, error))
        return nullptr;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        store->device_ = info.st_dev;
        store->inode_ = info.st_ino;
    }
    inode = store->inode_;
    if (!store->Initialise()) {
        error = store->lastError_;
        corrupt = store->corrupt_;
        if (corrupt)
            error = path.string() + " is damaged: " + error;
        return nullptr;
    }
    return store;
}

std::unique_ptr<NotificationStore> NotificationStore::Open(const std::filesystem::path& path,
                                                           std::string* error) {
    std::string message;
    bool corrupt = false;
    unsigned long long damagedInode = 0;
    std::unique_ptr<NotificationStore> store;
    {
        RecoveryLock shared(path, false);
        if (HasStaleSharedMemory(path)) {
            struct stat info {};
            corrupt = ::stat(path.c_str(), &info) == 0;
            damagedInode = info.st_ino;
            message = path.string() + "-shm cannot be written";
        } else {
            store = OpenOnce(path, message, corrupt, damagedInode);
        }
    }
    if (!corrupt) {
        if (!store && error)
            *error = message;
        return store;
    }
    // Damaged: keep it under another name and start afresh, once for all who found it. The
    // fresh store remembers when the damaged one was last written: reminders set after that
    // were never raised from it and are owed.
    RecoveryLock lock(path, true);
    std::string goodUntil = LastWriteInDeviceTime(path);
    if (const auto owed = OwedSinceBestEffort(path); owed && *owed < goodUntil)
        goodUntil = *owed;
    std::filesystem::path aside;
    unsigned long long freshInode = 0;
    if (MoveAside(path, damagedInode, aside, message))
        store = OpenOnce(path, message, corrupt, freshInode);
    if (store && !aside.empty()) {
        if (!store->SetRecreatedMarks(aside.filename().u16string(), goodUntil)) {
            message = store->lastError_;
            store.reset();
        } else {
            store->movedAside_ = aside;
            std::fprintf(stderr, "notifications: %s was damaged; kept as %s, a new store made\n",
                         path.c_str(), aside.c_str());
        }
    }
    if (!store && error)
        *error = message;
    return store;
}

bool NotificationStore::StillAtPath() const {
    struct stat info {};
    return ::stat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
}

bool NotificationStore::Fail(const char* what) {
    lastError_ = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "no database");
    if (db_ && IsCorruption(sqlite3_extended_errcode(db_)))
        corrupt_ = true;
    return false;
}

bool NotificationStore::Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    lastError_ = std::string(message ? message : "error") + " (" + sql + ")";
    sqlite3_free(message);
    if (IsCorruption(sqlite3_extended_errcode(db_)))
        corrupt_ = true;
    return false;
}

// Waits for a peer's lock in short sleeps, as long as the process's patience allows.
int NotificationStore::BusyHandler(void* self, int count) {
    auto* store = static_cast<NotificationStore*>(self);
    const auto now = LockPatience::Clock::now();
    std::chrono::milliseconds allowed;
    {
        std::lock_guard lock(g_patienceMutex);
        LockPatience& patience = LockPatience::Process();
        if (count == 0)
            store->waitStart_ = now;
        allowed = patience.AllowedWait(store->waitStart_);
        if (count == 0 && allowed.count() == 0) {
            ++g_waits.refusedAtOnce;
            patience.GaveUp(now);
            return 0;
        }
        if (count == 0)
            ++g_waits.waits;
        if (now - store->waitStart_ >= allowed) {
            ++g_waits.givenUp;
            patience.GaveUp(now);
            return 0;
        }
    }
    const auto waited = now - store->waitStart_;
    const auto step = std::chrono::milliseconds(count < 5 ? 2 : count < 20 ? 10 : 50);
    std::this_thread::sleep_for(std::min<LockPatience::Clock::duration>(step, allowed - waited));
    return 1;
}

bool NotificationStore::Initialise() {
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return Fail(path_.c_str());
    sqlite3_busy_handler(db_, &NotificationStore::BusyHandler, this);
    // WAL lets the raiser read and mark while the program reads. Only a new file (or one
    // left in another journal mode) needs the switch, which takes the write lock: a store
    // already in WAL is opened without it, so a peer's long transaction costs no wait here.
    // A peer opening a new file at the same moment may hold the lock the switch needs
    // without the busy handler being asked, so the switch is retried for a while.
    if (!Execute("PRAGMA synchronous = NORMAL"))
        return false;
    bool configured = false;
    for (int attempt = 0; attempt < 50 && !configured; ++attempt) {
        std::string mode;
        {
            StatementUse query(Prepare("PRAGMA journal_mode"));
            if (!query)
                return false;
            if (sqlite3_step(query.get()) == SQLITE_ROW)
                if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0)))
                    mode = text;
        }
        if (IsCorruption(sqlite3_extended_errcode(db_)) && mode.empty())
            return Fail("cannot read the notification store");
        configured = mode == "wal" || (Execute("PRAGMA encoding = 'UTF-16le'") && Execute("PRAGMA journal_mode = WAL"));
        if (configured || (sqlite3_errcode(db_) & 0xff) != SQLITE_BUSY)
            break;
        // Within an action that has given up waiting, trying again would only wait again.
        if (LockPatience::Process().AllowedWait(LockPatience::Clock::now()).count() == 0)
            break;
        ::usleep(100 * 1000);
    }
    if (!configured)
        return false;

    // Reading the version and checking the pages need no write lock; only a file to bring to
    // the current schema (a new one among them) is changed, in one immediate transaction.
    int version = 0;
    {
        StatementUse query(Prepare("PRAGMA user_version"));
        if (!query || sqlite3_step(query.get()) != SQLITE_ROW)
            return Fail("cannot read the schema version");
        version = sqlite3_column_int(query.get(), 0);
    }
    if (version > kSchemaVersion) {
        lastError_ = path_.string() + " was written by a newer version (schema " +
                     std::to_string(version) + ")";
        return false;
    }
    if (version < kSchemaVersion) {
        WriteTransaction transaction(db_);
        if (!transaction.Begun())
            return Fail("cannot lock the notification store");
        // Read again under the lock: a peer may have brought it up meanwhile.
        StatementUse query(Prepare("PRAGMA user_version"));
        if (!query || sqlite3_step(query.get()) != SQLITE_ROW)
            return Fail("cannot read the schema version");
        version = sqlite3_column_int(query.get(), 0);
        sqlite3_reset(query.get());
        if (version < kSchemaVersion && !Migrate(version))
            return false;
        if (!transaction.Commit())
            return Fail("cannot create the notification store");
    }
    // A damaged page may lie anywhere; look at them all once, while the file is opened.
    StatementUse check(Prepare("PRAGMA quick_check(1)"));
    if (!check)
        return false;
    if (sqlite3_step(check.get()) != SQLITE_ROW)
        return Fail("cannot check the notification store");
    const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (!answer || std::strcmp(answer, "ok") != 0) {
        lastError_ = std::string("malformed: ") + (answer ? answer : "");
        corrupt_ = true;
        return false;
    }
    return true;
}

// Brings an older file (or a new, empty one) to the current schema in place, inside the
// caller's transaction.
bool NotificationStore::Migrate(int version) {
    if (version == 0 && !Execute(kSchema))
        return false;
    if (version == 1 && !Execute(kClaimColumns))
        return false;
    return Execute(kVersion2) && Execute("PRAGMA user_version = 2");
}

sqlite3_stmt* NotificationStore::Prepare(const char* sql) {
    auto& cache = statements_->cache;
    if (auto found = cache.find(sql); found != cache.end())
        return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
        Fail("cannot prepare a query");
        return nullptr;
    }
    cache.emplace(sql, statement);
    return statement;
}

std::uint32_t NotificationStore::Add(const StoredNotification& notification) {
    WriteTransaction transaction(db_);
    if (!transaction.Begun())
        return Fail("cannot lock the notification store"), 0;
    StatementUse insert(Prepare(
        "INSERT INTO notifications (application, time, flags, title, text, sound, max_sound, "
        "reserved) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!insert)
        return 0;
    BindFields(insert.get(), 1, notification);
    if (sqlite3_step(insert.get()) != SQLITE_DONE)
        return Fail("cannot schedule"), 0;
    const sqlite3_int64 handle = sqlite3_last_insert_rowid(db_);
    // Handles are 32-bit words on the device; a store that has run out of them is full.
    if (handle <= 0 || handle > sqlite3_int64(UINT32_MAX)) {
        lastError_ = "no notification handles left";
        return 0;
    }
    if (!transaction.Commit())
        return Fail("cannot schedule"), 0;
    return std::uint32_t(handle);
}

bool NotificationStore::Replace(const StoredNotification& notification) {
    WriteTransaction transaction(db_);
    if (!transaction.Begun())
        return Fail("cannot lock the notification store");
    StatementUse update(Prepare(
        "UPDATE notifications SET application = ?, time = ?, flags = ?, title = ?, text = ?, "
        "sound = ?, max_sound = ?, reserved = ?, status = 0, claimed_by = NULL, "
        "claim_until = NULL WHERE handle = ?"));
    if (!update)
        return false;
    BindFields(update.get(), 1, notification);
    sqlite3_bind_int64(update.get(), 9, notification.handle);
    if (sqlite3_step(update.get()) != SQLITE_DONE)
        return Fail("cannot replace");
    if (sqlite3_changes(db_) != 1) {
        lastError_ = "no notification " + std::to_string(notification.handle);
        return false;
    }
    return transaction.Commit() || Fail("cannot replace");
}

bool NotificationStore::Remove(std::uint32_t handle) {
    WriteTransaction transaction(db_);
    if (!transaction.Begun())
        return Fail("cannot lock the notification store");
    StatementUse remove(Prepare("DELETE FROM notifications WHERE handle = ?"));
    if (!remove)
        return false;
    sqlite3_bind_int64(remove.get(), 1, handle);
    if (sqlite3_step(remove.get()) != SQLITE_DONE)
        return Fail("cannot withdraw");
    if (sqlite3_changes(db_) != 1) {
        lastError_ = "no notification " + std::to_string(handle);
        return false;
    }
    return transaction.Commit() || Fail("cannot withdraw");
}

bool NotificationStore::MarkSignalled(std::uint32_t handle) {
    WriteTransaction transaction(db_);
    if (!transaction.Begun())
        return Fail("cannot lock the notification store");
    StatementUse mark(Prepare("UPDATE notifications SET status = 1, claimed_by = NULL, "
                              "claim_until = NULL WHERE handle = ? AND status <> 1"));
    if (!mark)
        return false;
    sqlite3_bind_int64(mark.get(), 1, handle);
    if (sqlite3_step(mark.get()) != SQLITE_DONE)
        return Fail("cannot mark signalled");
    const bool changed = sqlite3_changes(db_) == 1;
    return transaction.Commit() ? changed : Fail("cannot mark signalled");
}

bool NotificationStore::TakeDue(const std::string& now, std::int64_t nowEpoch,
                                std::vector<StoredNotification>& taken) {
    taken.clear();
    WriteTransaction transaction(db_);
    if (!transaction.Begun())
        return Fail("cannot lock the notification store");
    static const std::string sql =
        std::string("UPDATE notifications SET status = 1, claimed_by = NULL, claim_until = NULL "
                    "WHERE status <> 1 AND time <= ?1 AND (claim_until IS NULL OR "
                    "claim_until <= ?2) RETURNING ") + kColumns;
    {
        StatementUse take(Prepare(sql.c_str()));
        if (!take)
            return false;
        sqlite3_bind_text(take.get(), 1, now.c_str(), int(now.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(take.get(), 2, nowEpoch);
        int step;
        while ((step = sqlite3_step(take.get())) == SQLITE_ROW)
            taken.push_back(ReadRow(take.get()));
        if (step != SQLITE_DONE)
            return taken.clear(), Fail("cannot mark signalled");
    }
    if (!transaction.Commit())
        return taken.clear(), Fail("cannot mark signalled");
    std::sort(taken.begin(), taken.end(),
              [](const auto& a, const auto& b) { return a.handle < b.handle; });
    return true;
}

bool NotificationStore::ClaimDue(const std::string& now, const std::string& owner,
                                 std::int64_t nowEpoch, std::int64_t leaseUntil,
                                 std::vector<StoredNotification>& claimed) {
    claimed.clear();
    WriteTransaction transaction(db_);
    if (!transaction.Begun())
        return Fail("cannot lock the notification store");
    static const std::string sql =
        std::string("UPDATE notifications SET claimed_by = ?2, claim_until = ?4 "
                    "WHERE status <> 1 AND time <= ?1 AND (claim_until IS NULL OR "
                    "claim_until <= ?3 OR claimed_by = ?2) RETURNING ") + kColumns;
    {
        StatementUse claim(Prepare(sql.c_str()));
        if (!claim)
            return false;
        sqlite3_bind_text(claim.get(), 1, now.c_str(), int(now.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(claim.get(), 2, owner.c_str(), int(owner.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(claim.get(), 3, nowEpoch);
        sqlite3_bind_int64(claim.get(), 4, leaseUntil);
        int step;
        while ((step = sqlite3_step(claim.get())) == SQLITE_ROW)
            claimed.push_back(ReadRow(claim.get()));
        if (step != SQLITE_DONE)
            return claimed.clear(), Fail("cannot claim");
    }
    if (!transaction.Commit())
        return claimed.clear(), Fail("cannot claim");
    std::sort(claimed.begin(), claimed.end(),
              [](const auto& a, const auto& b) { return a.handle < b.handle; });
    return true;
}

bool NotificationStore::UpdateClaimed(const char* sql, const std::vector<std::uint32_t>& handles,
                                      const std::string& owner) {
    if (handles.empty())
        return true;
    WriteTransaction transaction(db_);
    if (!transaction.Begun())
        return Fail("cannot lock the notification store");
    for (std::uint32_t handle : handles) {
        StatementUse update(Prepare(sql));
        if (!update)
            return false;
        sqlite3_bind_int64(update.get(), 1, handle);
        sqlite3_bind_text(update.get(), 2, owner.c_str(), int(owner.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(update.get()) != SQLITE_DONE)
            return Fail("cannot update a claim");
    }
    return transaction.Commit() || Fail("cannot update a claim");
}

bool NotificationStore::MarkClaimedSignalled(const std::vector<std::uint32_t>& handles,
                                             const std::string& owner) {
    return UpdateClaimed("UPDATE notifications SET status = 1, claimed_by = NULL, "
                         "claim_until = NULL WHERE handle = ?1 AND claimed_by = ?2",
                         handles, owner);
}

bool NotificationStore::ReleaseClaims(const std::vector<std::uint32_t>& handles,
                                      const std::string& owner) {
    return UpdateClaimed("UPDATE notifications SET claimed_by = NULL, claim_until = NULL "
                         "WHERE handle = ?1 AND claimed_by = ?2",
                         handles, owner);
}

std::optional<std::uint32_t> NotificationStore::FindPending(std::u16string_view title,
                                                            std::u16string_view text) {
    std::vector<std::uint32_t> handles;
    if (!QueryPending(title, text, true, handles))
        return std::nullopt;
    return handles.empty() ? 0u : handles.front();
}

bool NotificationStore::FindAllPending(std::u16string_view title, std::u16string_view text,
                                       std::vector<std::uint32_t>& handles) {
    return QueryPending(title, text, false, handles);
}

bool NotificationStore::QueryPending(std::u16string_view title, std::u16string_view text,
                                     bool firstOnly, std::vector<std::uint32_t>& handles) {
    handles.clear();
    // The condition repeats the partial index's, so the index answers it; equal titles and
    // texts lie in handle order inside it, so the rows come in the order of scheduling.
    StatementUse query(Prepare(firstOnly ? "SELECT handle FROM notifications WHERE title = ?1 AND "
                                           "text = ?2 AND status <> 1 ORDER BY handle LIMIT 1"
                                         : "SELECT handle FROM notifications WHERE title = ?1 AND "
                                           "text = ?2 AND status <> 1 ORDER BY handle"));
    if (!query)
        return false;
    // The texts outlive the steps: no copy for SQLite. An empty text is bound as one, never
    // as NULL (which nothing equals).
    auto bind = [&query](int index, std::u16string_view value) {
        sqlite3_bind_text16(query.get(), index, value.empty() ? u"" : value.data(),
                            int(value.size() * sizeof(char16_t)), SQLITE_STATIC);
    };
    bind(1, title);
    bind(2, text);
    int step;
    while ((step = sqlite3_step(query.get())) == SQLITE_ROW)
        handles.push_back(std::uint32_t(sqlite3_column_int64(query.get(), 0)));
    return step == SQLITE_DONE || Fail("cannot look up");
}

std::optional<bool> NotificationStore::NeedsRescheduling() {
    StatementUse query(Prepare("SELECT 1 FROM store_state WHERE name = ?1"));
    if (!query)
        return std::nullopt;
    sqlite3_bind_text(query.get(), 1, kRecreatedMark, -1, SQLITE_STATIC);
    const int step = sqlite3_step(query.get());
    if (step == SQLITE_ROW)
        return true;
    if (step == SQLITE_DONE)
        return false;
    Fail("cannot read the store's marks");
    return std::nullopt;
}

bool NotificationStore::MarkRescheduled() {
    return SetState(kRecreatedMark, nullptr);  // the moment with it means nothing alone
}

// Sets a mark (a null value removes it).
bool NotificationStore::SetState(const char* name, const std::u16string* value) {
    WriteTransaction transaction(db_);
    if (!transaction.Begun())
        return Fail("cannot lock the notification store");
    StatementUse update(Prepare(value ? "INSERT OR REPLACE INTO store_state (name, value) "
                                        "VALUES (?1, ?2)"
                                      : "DELETE FROM store_state WHERE name = ?1"));
    if (!update)
        return false;
    sqlite3_bind_text(update.get(), 1, name, -1, SQLITE_STATIC);
    if (value)
        BindText(update.get(), 2, *value);
    if (sqlite3_step(update.get()) != SQLITE_DONE)
        return Fail("cannot write the store's marks");
    return transaction.Commit() || Fail("cannot write the store's marks");
}

// Both marks in one transaction: a fresh store is never marked without its moment.
bool NotificationStore::SetRecreatedMarks(const std::u16string& asideName, const std::string& goodUntil) {
    WriteTransaction transaction(db_);
    if (!transaction.Begun())
        return Fail("cannot lock the notification store");
    const std::u16string until(goodUntil.begin(), goodUntil.end());
    for (const auto& [name, value] : {std::pair{kRecreatedMark, &asideName}, std::pair{kGoodUntilMark, &until}}) {
        StatementUse update(Prepare("INSERT OR REPLACE INTO store_state (name, value) VALUES (?1, ?2)"));
        if (!update)
            return false;
        sqlite3_bind_text(update.get(), 1, name, -1, SQLITE_STATIC);
        BindText(update.get(), 2, *value);
        if (sqlite3_step(update.get()) != SQLITE_DONE)
            return Fail("cannot write the store's marks");
    }
    return transaction.Commit() || Fail("cannot write the store's marks");
}

std::optional<std::string> NotificationStore::GoodUntil() {
    StatementUse query(Prepare("SELECT value FROM store_state WHERE name = ?1 AND EXISTS "
                               "(SELECT 1 FROM store_state WHERE name = ?2)"));
    if (!query)
        return std::nullopt;
    sqlite3_bind_text(query.get(), 1, kGoodUntilMark, -1, SQLITE_STATIC);
    sqlite3_bind_text(query.get(), 2, kRecreatedMark, -1, SQLITE_STATIC);
    if (sqlite3_step(query.get()) != SQLITE_ROW)
        return std::nullopt;
    const std::u16string value = ColumnText(query.get(), 0);
    return std::string(value.begin(), value.end());
}

bool NotificationStore::RemoveMany(const std::vector<std::uint32_t>& handles, std::vector<std::uint32_t>& removed) {
    removed.clear();
    if (handles.empty())
        return true;
    WriteTransaction transaction(db_);
    if (!transaction.Begun())
        return Fail("cannot lock the notification store");
    for (std::uint32_t handle : handles) {
        StatementUse remove(Prepare("DELETE FROM notifications WHERE handle = ?"));
        if (!remove)
            return removed.clear(), false;
        sqlite3_bind_int64(remove.get(), 1, handle);
        if (sqlite3_step(remove.get()) != SQLITE_DONE)
            return removed.clear(), Fail("cannot withdraw");
        if (sqlite3_changes(db_) == 1)
            removed.push_back(handle);
    }
    return transaction.Commit() || (removed.clear(), Fail("cannot withdraw"));
}

bool NotificationStore::Handles(std::vector<std::uint32_t>& handles) {
    handles.clear();
    StatementUse query(Prepare("SELECT handle FROM notifications ORDER BY handle"));
    if (!query)
        return false;
    int step;
    while ((step = sqlite3_step(query.get())) == SQLITE_ROW)
        handles.push_back(std::uint32_t(sqlite3_column_int64(query.get(), 0)));
    return step == SQLITE_DONE || Fail("cannot list");
}

std::optional<StoredNotification> NotificationStore::Find(std::uint32_t handle) {
    static const std::string sql =
        std::string("SELECT ") + kColumns + " FROM notifications WHERE handle = ?";
    StatementUse query(Prepare(sql.c_str()));
    if (!query)
        return std::nullopt;
    sqlite3_bind_int64(query.get(), 1, handle);
    const int step = sqlite3_step(query.get());
    if (step == SQLITE_ROW)
        return ReadRow(query.get());
    if (step != SQLITE_DONE)
        Fail("cannot read");
    return std::nullopt;
}

bool NotificationStore::Query(const char* sql, const std::string* parameter,
                              std::vector<StoredNotification>& out) {
    out.clear();
    StatementUse query(Prepare(sql));
    if (!query)
        return false;
    if (parameter)
        sqlite3_bind_text(query.get(), 1, parameter->c_str(), int(parameter->size()),
                          SQLITE_TRANSIENT);
    int step;
    while ((step = sqlite3_step(query.get())) == SQLITE_ROW)
        out.push_back(ReadRow(query.get()));
    return step == SQLITE_DONE || Fail("cannot read");
}

bool NotificationStore::All(std::vector<StoredNotification>& notifications) {
    static const std::string sql =
        std::string("SELECT ") + kColumns + " FROM notifications ORDER BY handle";
    return Query(sql.c_str(), nullptr, notifications);
}

bool NotificationStore::Due(const std::string& now,
                            std::vector<StoredNotification>& notifications) {
    static const std::string sql = std::string("SELECT ") + kColumns +
                                   " FROM notifications WHERE status <> 1 AND time <= ? "
                                   "ORDER BY handle";
    return Query(sql.c_str(), &now, notifications);
}

std::optional<std::string> NotificationStore::NextPendingAfter(const std::string& now) {
    StatementUse query(
        Prepare("SELECT MIN(time) FROM notifications WHERE status <> 1 AND time > ?"));
    if (!query)
        return std::nullopt;
    sqlite3_bind_text(query.get(), 1, now.c_str(), int(now.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(query.get()) != SQLITE_ROW ||
        sqlite3_column_type(query.get(), 0) == SQLITE_NULL)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0)));
}

std::string FormatLocalTime(int year, int month, int day, int hour, int minute, int second) {
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour,
                  minute, second);
    return text;
}

std::string CurrentLocalTimeText() {
    const LocalTime now = CurrentLocalTime();
    return FormatLocalTime(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

}  // namespace handheld
