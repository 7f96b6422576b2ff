#pragma once
// A scratch device root for one test, and short ways to schedule and read notifications
// through the platform calls.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace notifytest
