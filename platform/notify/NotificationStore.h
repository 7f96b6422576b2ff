#pragma once
// The SQLite file that holds the scheduled notifications, shared by the program and the
// raiser. Both may use it at the same time: the file runs in WAL mode, every change is one
// immediate transaction, and a busy peer is waited for rather than reported as a failure.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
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

class NotificationStore {
public:
    // <device root>/notifications.db
    static std::filesystem::path DefaultPath();

    // Opens the store, creating the file (owner-only) and its folder when missing. Returns
    // null and fills `error` when the file cannot be opened or was written by a newer version.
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

    // Adds a pending notification (its handle and status are ignored); returns the new
    // handle, or 0 on failure.
    std::uint32_t Add(const StoredNotification& notification);
    // Changes notification.handle in place and makes it pending; false when it does not exist.
    bool Replace(const StoredNotification& notification);
    // False when the handle does not exist or the store cannot be written.
    bool Remove(std::uint32_t handle);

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

    // The schema version this build writes (PRAGMA user_version).
    static constexpr int kSchemaVersion = 1;

private:
    explicit NotificationStore(std::filesystem::path path);
    bool Initialise();
    bool Execute(const char* sql);
    sqlite3_stmt* Prepare(const char* sql);
    bool Fail(const char* what);
    bool Query(const char* sql, const std::string* parameter,
               std::vector<StoredNotification>& out);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    std::string lastError_;
    unsigned long long device_ = 0, inode_ = 0;
    struct Statements;
    std::unique_ptr<Statements> statements_;
};

// "YYYY-MM-DDTHH:MM:SS" from calendar parts.
std::string FormatLocalTime(int year, int month, int day, int hour, int minute, int second);
// The device clock's current time in that form (honours HANDHELD_NOW).
std::string CurrentLocalTimeText();

}  // namespace handheld
