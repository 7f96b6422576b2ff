#include "device/entry/ReminderService.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/store/ReminderCheck.h"
#include "device/store/Records.h"
#include "platform/notify/UserNotifications.h"
#include "platform/ole/DateText.h"
#include "platform/ole/LocaleMemory.h"

using namespace handheld;

namespace {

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

// A visit's reminder text carries the visit's moment as the locale of the day wrote it:
// "Visit doctor <doctor>\nat <moment>.". The same text as each earlier locale would have
// written it, most recent first; none when the text holds no moment this locale reads.
std::vector<std::u16string> TextsUnderEarlierLocales(const std::u16string& text,
                                                     const std::vector<std::string>& locales) {
    std::vector<std::u16string> texts;
    if (locales.empty())
        return texts;
    const std::size_t at = text.rfind(u"\nat ");
    if (at == std::u16string::npos || text.back() != u'.')
        return texts;
    const std::size_t start = at + 4;
    const std::u16string_view written(text.data() + start, text.size() - start - 1);
    DateTimeParts parts;
    if (!datetext::Parse(written, parts))
        return texts;
    // The day of the week, for locales that write it.
    if (!DateTime::FromParts(parts.year, parts.month, parts.day, parts.hour, parts.minute,
                             parts.second).GetParts(parts))
        return texts;
    for (const auto& locale : locales)
        texts.push_back(text.substr(0, start) + datetext::FormatIn(locale, parts) + u".");
    return texts;
}

// The first pending reminder with this title and text, else one set before the person
// switched locale, whose text wrote the moment the old way.
HNOTIFICATION FindPendingUnder(const std::u16string& title, const std::u16string& text,
                               const std::vector<std::string>& earlierLocales) {
    if (const HNOTIFICATION handle = FindPendingNotification(title, text))
        return handle;
    for (const auto& earlier : TextsUnderEarlierLocales(text, earlierLocales))
        if (const HNOTIFICATION handle = FindPendingNotification(title, earlier))
            return handle;
    return 0;
}

// The texts of the store's notifications by their titles, of every state and program; none
// when any of them cannot be read.
using TextsByTitle = std::map<std::u16string, std::vector<std::u16string>>;
std::optional<TextsByTitle> TextsOfNotifications(std::uint32_t count) {
    std::vector<HNOTIFICATION> handles(count);
    if (!CeGetUserNotificationHandles(handles.data(), count, &count))
        return std::nullopt;
    TextsByTitle titles;
    NotificationInfo read;
    for (HNOTIFICATION handle : handles) {
        if (!read.Read(handle))
            return std::nullopt;
        const CE_NOTIFICATION_INFO_HEADER* info = read.Header();
        if (!info->pceun || !info->pceun->pwszDialogTitle)
            continue;
        auto& texts = titles[info->pceun->pwszDialogTitle];
        if (info->pceun->pwszDialogText)
            texts.emplace_back(info->pceun->pwszDialogText);
    }
    return titles;
}

// A text start this long could be cut with the text it begins: the stored text would then
// not begin with it, and it tells nothing.
constexpr std::size_t kLongestTextStartCompared = 200;

// Answers the load's question for every visit and intake from one snapshot of the
// notifications, which the look-up then answers from memory.
class LoadCheck : public PendingReminderCheck {
public:
    bool IsPending(const std::u16string& title, const std::u16string& text) override {
        if (loads_.empty())
            return ReminderService::FindPendingReminder(title, text) != 0;
        return FindPendingUnder(title, text, loads_.back().earlierLocales) != 0;
    }
    // During a load: false when the store holds no notification at all, so that no row's
    // reminder text needs forming. Outside a load every row asks the store itself.
    bool AnyPending() override { return loads_.empty() || loads_.back().anyNotification; }
    // During a load: false when no notification in the store carries this title (whatever
    // its state or program), so no row with it can be pending.
    bool AnyPendingTitled(const std::u16string& title) override {
        if (loads_.empty() || !loads_.back().titles)
            return AnyPending();
        return loads_.back().titles->contains(CutNotificationText(title));
    }
    // During a load: false when no notification with this title has a text beginning with
    // the row's text start, which every form of its text under any locale begins with.
    bool AnyPendingStartingWith(const std::u16string& title, const std::u16string& textStart) override {
        if (loads_.empty() || !loads_.back().titles || textStart.size() >= kLongestTextStartCompared)
            return AnyPending();
        const auto found = loads_.back().titles->find(CutNotificationText(title));
        if (found == loads_.back().titles->end())
            return false;
        return std::any_of(found->second.begin(), found->second.end(),
                           [&](const std::u16string& text) { return text.starts_with(textStart); });
    }
    void BeginLoad() override {
        loads_.push_back({std::make_unique<NotificationSnapshot>(), EarlierLocales(), true, {}});
        // Counted in the snapshot just taken; a store that cannot be read counts as maybe.
        std::uint32_t count = 0;
        loads_.back().anyNotification = !CeGetUserNotificationHandles(nullptr, 0, &count) || count > 0;
        if (!loads_.back().anyNotification)
            loads_.back().titles.emplace();
        else
            loads_.back().titles = TextsOfNotifications(count);
    }
    void EndLoad() override {
        if (!loads_.empty())
            loads_.pop_back();
    }

private:
    // One load's snapshot, and the locales it reads earlier moments with (asked once).
    struct Load {
        std::unique_ptr<NotificationSnapshot> snapshot;
        std::vector<std::string> earlierLocales;
        bool anyNotification;
        std::optional<TextsByTitle> titles;  // none when the store could not be read
    };
    std::vector<Load> loads_;
};

}  // namespace

bool ReminderService::SetReminder(const std::u16string& title, const std::u16string& text,
                                  const DateTime& moment, std::int32_t minutesBefore) {
    return ScheduleReminder(title, text, moment, minutesBefore) != 0;
}

bool ReminderService::WithdrawReminder(std::uint32_t handle) { return CeClearUserNotification(handle); }

std::uint32_t ReminderService::ScheduleReminder(const std::u16string& title, const std::u16string& text,
                                                const DateTime& moment, std::int32_t minutesBefore) {
    DateTimeParts parts;
    if (!moment.Minus(0, 0, minutesBefore, 0).GetParts(parts))
        return 0;  // no calendar time to schedule at
    // Cut as the platform's 260-unit buffers would, so that the search finds it again.
    const std::u16string cutTitle = CutNotificationText(title);
    const std::u16string cutText = CutNotificationText(text);
    CE_USER_NOTIFICATION notification;
    notification.ActionFlags = kActionFlags;
    notification.pwszDialogTitle = cutTitle.c_str();
    notification.pwszDialogText = cutText.c_str();
    return CeSetUserNotification(0, kApplicationName, ToSystemTime(parts), notification);
}

std::uint32_t ReminderService::FindPendingReminder(const std::u16string& title, const std::u16string& text) {
    if (const HNOTIFICATION handle = FindPendingNotification(title, text))
        return handle;
    for (const auto& earlier : TextsUnderEarlierLocales(text, EarlierLocales()))
        if (const HNOTIFICATION handle = FindPendingNotification(title, earlier))
            return handle;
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
