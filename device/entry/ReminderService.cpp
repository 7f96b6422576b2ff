#include "device/entry/ReminderService.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "device/store/ReminderCheck.h"
#include "device/store/Records.h"
#include "platform/notify/UserNotifications.h"

using namespace handheld;

namespace {

// Reads one notification's information block. Empty when it cannot be had.
std::vector<std::uint64_t> ReadInformation(HNOTIFICATION handle) {
    std::uint32_t size = 0;
    CeGetUserNotification(handle, 0, &size, nullptr);
    if (size == 0)
        return {};
    // Zero-filled and aligned for the pointers inside the block.
    std::vector<std::uint64_t> block((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
    if (!CeGetUserNotification(handle, size, &size, reinterpret_cast<std::uint8_t*>(block.data())))
        return {};
    return block;
}

std::vector<HNOTIFICATION> ListHandles() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::uint32_t count = 0;
        CeGetUserNotificationHandles(nullptr, 0, &count);
        if (count == 0)
            return {};
        std::vector<HNOTIFICATION> handles(count);
        // False when another process added one in between: count again.
        if (CeGetUserNotificationHandles(handles.data(), count, &count))
            return handles;
    }
    return {};
}

// The title and text of a pending notification, when it has both.
std::optional<std::pair<std::u16string, std::u16string>> PendingTitleAndText(HNOTIFICATION handle) {
    const auto block = ReadInformation(handle);
    if (block.empty())
        return std::nullopt;
    const auto* info = reinterpret_cast<const CE_NOTIFICATION_INFO_HEADER*>(block.data());
    const CE_USER_NOTIFICATION* user = info->pceun;
    if (!user || !user->pwszDialogTitle || !user->pwszDialogText || info->dwStatus == CNS_SIGNALLED)
        return std::nullopt;
    return std::pair{std::u16string(user->pwszDialogTitle), std::u16string(user->pwszDialogText)};
}

SYSTEMTIME ToSystemTime(const DateTimeParts& p) {
    SYSTEMTIME t;
    t.wYear = static_cast<std::uint16_t>(p.year);
    t.wMonth = static_cast<std::uint16_t>(p.month);
    t.wDayOfWeek = static_cast<std::uint16_t>(p.dayOfWeek);
    t.wDay = static_cast<std::uint16_t>(p.day);
    t.wHour = static_cast<std::uint16_t>(p.hour);
    t.wMinute = static_cast<std::uint16_t>(p.minute);
    t.wSecond = static_cast<std::uint16_t>(p.second);
    t.wMilliseconds = 0;
    return t;
}

// Hashes texts and their views alike, so that a lookup needs no copy of the record's text.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>{}(text); }
};

// Answers the load's question for every visit and intake from one pass over one snapshot of
// the notifications: a title and text is pending exactly when the search would find a
// pending notification with them.
class LoadCheck : public PendingReminderCheck {
public:
    bool IsPending(const std::u16string& title, const std::u16string& text) override {
        if (!loading_)
            return ReminderService::FindPendingReminder(title, text) != 0;
        // Texts come back from the platform cut; only a long one needs cutting to compare.
        auto stored = [](const std::u16string& s, std::u16string& cut) -> std::u16string_view {
            if (s.size() <= kMaxNotificationText)
                return s;
            cut = CutNotificationText(s);
            return cut;
        };
        std::u16string cutTitle, cutText;
        const auto titles = pending_.find(stored(text, cutText));
        if (titles == pending_.end())
            return false;
        const std::u16string_view wanted = stored(title, cutTitle);
        return std::find(titles->second.begin(), titles->second.end(), wanted) != titles->second.end();
    }

    void BeginLoad() override {
        snapshot_ = std::make_unique<NotificationSnapshot>();
        pending_.clear();
        for (HNOTIFICATION handle : ListHandles())
            if (auto pair = PendingTitleAndText(handle))
                pending_[std::move(pair->second)].push_back(std::move(pair->first));
        loading_ = true;
    }

    void EndLoad() override {
        loading_ = false;
        pending_.clear();
        snapshot_.reset();
    }

private:
    std::unique_ptr<NotificationSnapshot> snapshot_;
    // Text to the titles it is pending with: the texts tell reminders apart, titles hardly.
    std::unordered_map<std::u16string, std::vector<std::u16string>, TextHash, std::equal_to<>> pending_;
    bool loading_ = false;
};

}  // namespace

bool ReminderService::SetReminder(const std::u16string& title, const std::u16string& text,
                                  const DateTime& moment, std::int32_t minutesBefore) {
    DateTimeParts parts;
    if (!moment.Minus(0, 0, minutesBefore, 0).GetParts(parts))
        return true;  // no calendar time to schedule at; the answer is not examined anyway
    // Cut as the platform's 260-unit buffers would, so that the search finds it again.
    const std::u16string cutTitle = CutNotificationText(title);
    const std::u16string cutText = CutNotificationText(text);
    CE_USER_NOTIFICATION notification;
    notification.ActionFlags = kActionFlags;
    notification.pwszDialogTitle = cutTitle.c_str();
    notification.pwszDialogText = cutText.c_str();
    CeSetUserNotification(0, kApplicationName, ToSystemTime(parts), notification);
    return true;
}

std::uint32_t ReminderService::FindPendingReminder(const std::u16string& title, const std::u16string& text) {
    const std::u16string cutTitle = CutNotificationText(title);
    const std::u16string cutText = CutNotificationText(text);
    for (HNOTIFICATION handle : ListHandles()) {
        const auto pair = PendingTitleAndText(handle);
        if (pair && pair->first == cutTitle && pair->second == cutText)
            return handle;
    }
    return 0;
}

bool ReminderService::ClearReminderOf(const TRecord& record, std::int32_t& remind) {
    std::u16string text;
    record.GetReminderText(text);
    const std::uint32_t handle = FindPendingReminder(record.GetReminderTitle(), text);
    if (handle != 0 && !CeClearUserNotification(handle))
        return false;
    remind = 0;
    return true;
}

bool ReminderService::ClearRecordReminder(TVisitDoctor& record) { return ClearReminderOf(record, record.remind); }
bool ReminderService::ClearRecordReminder(TTakeMedicine& record) { return ClearReminderOf(record, record.remind); }

void ReminderService::InstallLoadCheck() {
    static LoadCheck check;
    SetPendingReminderCheck(&check);
}
