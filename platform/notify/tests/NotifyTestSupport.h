#pragma once
// A scratch device root for one test, and short ways to schedule and read notifications
// through the platform calls.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <ctime>
#include <fstream>
#include <sys/time.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/notify/UserNotifications.h"

namespace notifytest {

class ScratchRoot {
public:
    ScratchRoot() {
        char pattern[] = "/tmp/notify-test-XXXXXX";
        path_ = ::mkdtemp(pattern);
        // The store's folder is the device root itself; a missing one is created.
        root_ = path_ / "device";
        ::setenv("HANDHELD_ROOT", root_.c_str(), 1);
    }
    ~ScratchRoot() {
        ::unsetenv("HANDHELD_ROOT");
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Database() const { return root_ / "notifications.db"; }

private:
    std::filesystem::path path_;
    std::filesystem::path root_;
};

inline handheld::SYSTEMTIME Time(int year, int month, int day, int hour, int minute,
                                 int second = 0) {
    handheld::SYSTEMTIME t;
    t.wYear = std::uint16_t(year);
    t.wMonth = std::uint16_t(month);
    t.wDay = std::uint16_t(day);
    t.wHour = std::uint16_t(hour);
    t.wMinute = std::uint16_t(minute);
    t.wSecond = std::uint16_t(second);
    return t;
}

// Schedules as the reminder service does: application "Orvane", flags 7, no sound.
inline handheld::HNOTIFICATION Schedule(const std::u16string& title, const std::u16string& text,
                                        const handheld::SYSTEMTIME& time) {
    handheld::CE_USER_NOTIFICATION n;
    n.ActionFlags = handheld::PUN_LED | handheld::PUN_VIBRATE | handheld::PUN_DIALOG;
    n.pwszDialogTitle = title.c_str();
    n.pwszDialogText = text.c_str();
    return handheld::CeSetUserNotification(0, u"Orvane", time, n);
}

inline std::vector<handheld::HNOTIFICATION> ListHandles() {
    std::uint32_t count = 0;
    EXPECT_TRUE(handheld::CeGetUserNotificationHandles(nullptr, 0, &count));
    std::vector<handheld::HNOTIFICATION> handles(count);
    if (count) {
        EXPECT_TRUE(handheld::CeGetUserNotificationHandles(handles.data(), count, &count));
    }
    handles.resize(count);
    return handles;
}

// What a notification's information block says, copied out of the block.
struct Info {
    handheld::HNOTIFICATION handle = 0;
    std::uint32_t status = 0;
    std::optional<std::u16string> application, title, text, sound;
    std::uint32_t flags = 0;
    handheld::SYSTEMTIME time;
    std::uint32_t size = 0;
};

inline std::optional<std::u16string> Copy(const char16_t* text) {
    return text ? std::optional<std::u16string>(text) : std::nullopt;
}

inline std::optional<Info> Read(handheld::HNOTIFICATION handle) {
    std::uint32_t needed = 0;
    if (handheld::CeGetUserNotification(handle, 0, &needed, nullptr) || needed == 0)
        return std::nullopt;
    std::vector<std::uint64_t> block((needed + 7) / 8, 0);  // aligned, as a heap block is
    auto* bytes = reinterpret_cast<std::uint8_t*>(block.data());
    std::uint32_t again = 0;
    if (!handheld::CeGetUserNotification(handle, needed, &again, bytes))
        return std::nullopt;
    const auto* header = reinterpret_cast<const handheld::CE_NOTIFICATION_INFO_HEADER*>(bytes);
    Info info;
    info.handle = header->hNotification;
    info.status = header->dwStatus;
    info.size = needed;
    if (header->pcent) {
        info.application = Copy(header->pcent->lpszApplication);
        info.time = header->pcent->stStartTime;
    }
    if (header->pceun) {
        info.flags = header->pceun->ActionFlags;
        info.title = Copy(header->pceun->pwszDialogTitle);
        info.text = Copy(header->pceun->pwszDialogText);
        info.sound = Copy(header->pceun->pwszSound);
    }
    return info;
}

// Damages the store under connections that stay open, as a disk or another program might:
// everything is checkpointed into the main file (which makes every connection read it again)
// and the file is overwritten in place. Both files are then dated `secondsAgo` back.
inline void DamageInPlace(const std::filesystem::path& database, int secondsAgo) {
    sqlite3* db = nullptr;
    if (sqlite3_open(database.c_str(), &db) == SQLITE_OK)
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    {
        std::fstream file(database, std::ios::in | std::ios::out | std::ios::binary);
        file << std::string(8192, 'x');
    }
    const std::time_t then = std::time(nullptr) - secondsAgo;
    struct timeval times[2] = {{then, 0}, {then, 0}};
    ::utimes(database.c_str(), times);
    ::utimes((database.string() + "-wal").c_str(), times);
}

// Another process that holds the store's write lock (an open immediate transaction) for
// `seconds`, or until this object goes.
class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& database, int seconds = 60) {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            sqlite3* db = nullptr;
            const bool locked = sqlite3_open(database.c_str(), &db) == SQLITE_OK
                                && sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) == SQLITE_OK
                                && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            const char answer = locked ? '1' : '0';
            (void)!::write(ready[1], &answer, 1);
            ::sleep(unsigned(seconds));
            ::_exit(0);
        }
        ::close(ready[1]);
        char answer = '0';
        locked_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == '1';
        ::close(ready[0]);
    }
    ~LockHolder() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool Locked() const { return locked_; }

private:
    pid_t pid_ = -1;
    bool locked_ = false;
};

}  // namespace notifytest
