#pragma once
// The handheld's user-notification service: schedule, withdraw, list and read timed
// notifications that the platform raises by itself (here: the handheld-notify raiser).
//
// Notifications live in <device root>/notifications.db, shared with the raiser process.
// Times are the device's local calendar time; no time-zone conversion takes place.
// No Qt here: the program's own code includes this header.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace handheld {

// A notification's handle. Handles are never reused, and they grow in the order of
// scheduling, which is also the order in which the notifications are listed.
using HNOTIFICATION = std::uint32_t;

// Local calendar time, as the platform's SYSTEMTIME. wDayOfWeek (0 = Sunday) is ignored when
// scheduling and filled in when a notification is read back.
struct SYSTEMTIME {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};

// Action flags of a user notification.
inline constexpr std::uint32_t PUN_LED = 1;      // flash the notification light
inline constexpr std::uint32_t PUN_VIBRATE = 2;  // vibrate
inline constexpr std::uint32_t PUN_DIALOG = 4;   // show a dialog with the title and the text
inline constexpr std::uint32_t PUN_SOUND = 8;    // play the sound
inline constexpr std::uint32_t PUN_REPEAT = 16;  // repeat the sound

// Status of a notification: signalled once it has been raised. Any other value is pending.
inline constexpr std::uint32_t CNS_SIGNALLED = 1;

// Trigger type of a notification scheduled at a time for an application.
inline constexpr std::uint32_t CNT_CLASSICTIME = 4;

// The longest title, text, sound or application name, in UTF-16 units: the platform copies
// each into a buffer of 260 units with the terminator.
inline constexpr std::size_t kMaxNotificationText = 259;

// What the user sees and hears. Null texts mean "none".
struct CE_USER_NOTIFICATION {
    std::uint32_t ActionFlags = 0;
    const char16_t* pwszDialogTitle = nullptr;
    const char16_t* pwszDialogText = nullptr;
    const char16_t* pwszSound = nullptr;
    std::uint32_t nMaxSound = 0;
    std::uint32_t dwReserved = 0;
};

// When, and for which application, a notification fires.
struct CE_NOTIFICATION_TRIGGER {
    std::uint32_t dwSize = sizeof(CE_NOTIFICATION_TRIGGER);
    std::uint32_t dwType = CNT_CLASSICTIME;
    std::uint32_t dwEvent = 0;
    const char16_t* lpszApplication = nullptr;
    const char16_t* lpszArguments = nullptr;
    SYSTEMTIME stStartTime;
    SYSTEMTIME stEndTime;
};

// The head of a notification's information block. The trigger, the user notification and
// every text they point to lie in the same block, after the head.
struct CE_NOTIFICATION_INFO_HEADER {
    HNOTIFICATION hNotification = 0;
    std::uint32_t dwStatus = 0;
    CE_NOTIFICATION_TRIGGER* pcent = nullptr;
    CE_USER_NOTIFICATION* pceun = nullptr;
};

// Schedules a notification for `application` at the local `time`. Texts longer than
// kMaxNotificationText are cut (see CutNotificationText). With `replace` 0 a new notification
// is added; otherwise the notification with that handle is changed in place and becomes
// pending again. Returns the handle, or 0 when the time is not a valid calendar time, the
// notification to replace does not exist, or the store cannot be written.
HNOTIFICATION CeSetUserNotification(HNOTIFICATION replace, const char16_t* application,
                                    const SYSTEMTIME& time,
                                    const CE_USER_NOTIFICATION& notification);

// Withdraws a notification, pending or signalled. False for an unknown handle or when the
// store cannot be written.
bool CeClearUserNotification(HNOTIFICATION handle);

// A store found damaged by a call is moved aside and a fresh one made (see
// NotificationStoreNeedsRescheduling); the call is then made once more on the fresh store.

// Lists the handles in the order of scheduling. *count always receives the number of
// notifications. A call with no buffer and capacity 0 only counts and returns true. With a
// buffer, returns true when all handles fit into it and were copied; false (nothing copied)
// when the capacity is too small or the store cannot be read.
bool CeGetUserNotificationHandles(HNOTIFICATION* buffer, std::uint32_t capacity,
                                  std::uint32_t* count);

// Reads a notification's information block into `buffer` (aligned for a pointer, as any heap
// block is). *needed receives the block's size in bytes, or 0 for an unknown handle. Returns
// true when the block was written; false when the handle is unknown, the buffer is missing,
// too small or misaligned (a first call with size 0 thus yields the size), or the store
// cannot be read.
bool CeGetUserNotification(HNOTIFICATION handle, std::uint32_t size, std::uint32_t* needed,
                           std::uint8_t* buffer);

// A notification's information block, read as CeGetUserNotification asks: its size first,
// then the block into memory aligned for the pointers in it. One object can read many
// notifications in turn, reusing its memory.
class NotificationInfo {
public:
    NotificationInfo() = default;
    explicit NotificationInfo(HNOTIFICATION handle) { Read(handle); }
    // False (and Header() null) for an unknown handle or a store that cannot be read.
    bool Read(HNOTIFICATION handle);
    const CE_NOTIFICATION_INFO_HEADER* Header() const { return header_; }

private:
    std::vector<std::uint64_t> block_;
    const CE_NOTIFICATION_INFO_HEADER* header_ = nullptr;
};

// The text as it is stored: at most kMaxNotificationText units, never ending in the first
// half of a surrogate pair. Compare a record's title and text in this form with what is read
// back, since long texts come back cut.
std::u16string CutNotificationText(std::u16string_view text);

// True when the store was found damaged and made anew, so the notifications it held are
// gone: the program schedules every record's reminder again and then calls
// MarkNotificationStoreRescheduled(). The mark is kept in the store, so it survives a crash
// before the rescheduling is done.
bool NotificationStoreNeedsRescheduling();
// Clears that mark once the reminders are scheduled again.
void MarkNotificationStoreRescheduled();
// While the mark is set: the local time ("YYYY-MM-DDTHH:MM:SS") up to which the damaged store
// was last known good (its last write). A reminder set for a later moment was never raised
// from it, so one whose moment has passed since is owed late; empty when not known.
std::string NotificationStoreGoodUntil();

// Withdraws every notification of `handles` that exists, in one change of the store (one
// wait for a locked store, however many). Returns how many were withdrawn; 0 when the store
// cannot be written.
std::size_t CeClearUserNotifications(const std::vector<HNOTIFICATION>& handles);

// One thing the person did (a save, the start-up's reminder work), for the store's lock: a
// store that another process keeps locked is waited for at most once in it (at most 5 s);
// once that wait has given up, the action's later calls that need the lock fail at once.
// Reads never wait (the store runs in WAL mode). Actions nest; keep them on the stack.
class NotificationAction {
public:
    NotificationAction();
    ~NotificationAction();
    NotificationAction(const NotificationAction&) = delete;
    NotificationAction& operator=(const NotificationAction&) = delete;
};

// The first pending notification, in the order of scheduling, whose title and text equal
// these (both compared in their stored form, CutNotificationText), or 0 when there is none or
// the store cannot be read. A notification without a title or a text never matches. One
// indexed look-up in the store, or in the snapshot while one lives in this process.
HNOTIFICATION FindPendingNotification(std::u16string_view title, std::u16string_view text);

// Every pending notification with this title and text, in the order of scheduling, compared
// as FindPendingNotification compares them; none when the store cannot be read.
std::vector<HNOTIFICATION> FindPendingNotifications(std::u16string_view title, std::u16string_view text);

// While a snapshot lives in this process, listing, reading and FindPendingNotification answer
// from one in-memory copy of the store taken at its creation, instead of one query per call. Scheduling and
// withdrawing from this process keep the copy up to date; changes by other processes (the
// raiser marking a notification signalled) are not seen until the next snapshot. Snapshots
// nest; destroy them in reverse order of creation (keep them on the stack).
class NotificationSnapshot {
public:
    NotificationSnapshot();
    ~NotificationSnapshot();
    NotificationSnapshot(const NotificationSnapshot&) = delete;
    NotificationSnapshot& operator=(const NotificationSnapshot&) = delete;

    // False when the store could not be read; calls then go to the store as usual.
    bool IsValid() const;

    struct Rows;

private:
    std::unique_ptr<Rows> rows_;
};

}  // namespace handheld
