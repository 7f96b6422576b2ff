/*
 * Implements the CE-style user-notification calls on top of the shared NotificationStore. Every
 * public call takes ServiceMutex and reaches the store through Store(), which opens it on first
 * use and reopens it when the device root moves, the file is replaced, the process has forked or
 * the file was found damaged. OnStore retries a call once on the fresh store after a failure
 * caused by damage. A NotificationSnapshot registers a copy of all rows. While a valid snapshot
 * exists, reads answer from the newest valid one, and set and clear calls patch the snapshots so
 * they stay in step. Reopening the store invalidates them all.
 */
#include "platform/notify/UserNotifications.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "platform/notify/NotificationStore.h"

namespace handheld {

// One snapshot's copy of the rows, plus a pending index built on demand; valid is false when the
// load failed or the store was reopened, and readers then skip it.
struct NotificationSnapshot::Rows {
    bool valid = false;
    std::vector<StoredNotification> rows;  // ascending handles, the order of scheduling

    // The binary search needs rows sorted by handle; CeSetUserNotification inserts at the
    // lower_bound position and ForgetInSnapshots only erases, so the order holds.
    const StoredNotification* Find(HNOTIFICATION handle) const {
        auto found = std::lower_bound(
            rows.begin(), rows.end(), handle,
            [](const StoredNotification& row, HNOTIFICATION h) { return row.handle < h; });
        return found != rows.end() && found->handle == handle ? &*found : nullptr;
    }

    // The first pending handle for a title and text, as the store's index answers it. Made
    // on the first look-up and dropped whenever the rows change.
    HNOTIFICATION FindPending(std::u16string_view title, std::u16string_view text) {
        // The index is rebuilt whenever indexed was cleared by a set or clear call, so a look-up
        // never sees stale rows.
        if (!indexed) {
            pending.clear();
            for (const auto& row : rows) {
                // Signalled rows cannot match, and a row lacking a title or a text is never found
                // through this index.
                if (row.status == CNS_SIGNALLED || !row.title || !row.text)
                    continue;
                // Grouped by text first. For example, rows 3 and 7 with the same title and text
                // keep only (title, 3), because row 3 comes first.
                auto& titles = pending[*row.text];
                const bool seen = std::any_of(titles.begin(), titles.end(),
                                              [&row](const auto& t) { return t.first == *row.title; });
                if (!seen)  // rows come in handle order: the first one stays
                    titles.emplace_back(*row.title, row.handle);
            }
            indexed = true;
        }
        // This heterogeneous find works because TextHash and std::equal_to<> are both transparent,
        // so the view key is never copied into a string.
        const auto found = pending.find(text);
        if (found == pending.end())
            return 0;
        for (const auto& [pendingTitle, handle] : found->second)
            if (pendingTitle == title)
                return handle;
        return 0;
    }

    // Hashes texts and their views alike, so that a look-up copies nothing.
    struct TextHash {
        using is_transparent = void;
        // The standard makes the hash of a u16string equal that of a view of the same characters,
        // so stored keys and looked-up views land in the same bucket.
        std::size_t operator()(std::u16string_view text) const {
            return std::hash<std::u16string_view>{}(text);
        }
    };

    // Cleared by every change to rows; the next FindPending rebuilds pending.
    bool indexed = false;
    // Text -> the titles it is pending with and the first handle of each: the texts tell
    // reminders apart, titles hardly.
    std::unordered_map<std::u16string, std::vector<std::pair<std::u16string, HNOTIFICATION>>,
                       TextHash, std::equal_to<>>
        pending;
};

namespace {

// A function-local static, built on first use; it guards the store, the snapshot registry and
// every snapshot's rows.
std::mutex& ServiceMutex() {
    static std::mutex mutex;
    return mutex;
}

// The snapshots alive in this process, oldest first. Guarded by ServiceMutex.
std::vector<NotificationSnapshot::Rows*>& ActiveSnapshots() {
    // Holds raw pointers: each snapshot adds its Rows in its constructor and removes them in its
    // destructor, both under the mutex.
    static std::vector<NotificationSnapshot::Rows*> active;
    return active;
}

// The search runs from the newest snapshot back, so when a nested newer snapshot failed to load,
// an older valid one still answers.
NotificationSnapshot::Rows* CurrentSnapshot() {
    auto& active = ActiveSnapshots();
    for (auto it = active.rbegin(); it != active.rend(); ++it)
        if ((*it)->valid)
            return *it;
    return nullptr;
}

// The process's connection to the store, opened on first use and again when the device root
// changes or the file was found damaged. Snapshots taken from an earlier file no longer say
// what the store holds: calls then go to the store. Guarded by ServiceMutex.
NotificationStore* Store() {
    static std::unique_ptr<NotificationStore> store;
    // The process that opened the store; after a fork, the pid differs.
    static pid_t owner = 0;
    if (store && owner != ::getpid()) {
        // A connection must not cross a fork: the child leaves its copy alone and opens its own.
        (void)store.release();
    }
    // The path is computed on every call, so a changed device root is noticed at the next call.
    const auto path = NotificationStore::DefaultPath();
    // A wiped device root gets a new store file, shared with a raiser that reopens too; a
    // damaged one is moved aside and made anew by the next open.
    if (store && store->Path() == path && store->StillAtPath() && !store->FoundCorrupt())
        return store.get();
    // Snapshots are invalidated only when an open store is being replaced. Those taken while no
    // store opened already failed their load.
    const bool replacing = store != nullptr;
    store.reset();
    if (replacing)
        for (auto* snapshot : ActiveSnapshots())
            snapshot->valid = false;
    std::string error;
    // Open itself moves a damaged file aside and makes a fresh store.
    store = NotificationStore::Open(path, &error);
    owner = ::getpid();
    // Every call retries; say why only once, not once per row of a load.
    static std::string lastError;
    if (!store && error != lastError)
        std::fprintf(stderr, "notifications: %s\n", error.c_str());
    // Cleared on success, so a later failure with the same message is printed again.
    lastError = store ? std::string() : error;
    return store.get();
}

// Runs `call` on the store; when it failed because the call found the file damaged, once more
// on the fresh store made in its place. `failed` tells a result that failed.
template <class Call, class Failed> auto OnStore(Call call, Failed failed)
    -> decltype(call(std::declval<NotificationStore&>())) {
    using Result = decltype(call(std::declval<NotificationStore&>()));
    // With no store, the result is the value-initialised Result: 0, false or nullopt, which is
    // each caller's failure value.
    NotificationStore* store = Store();
    if (!store)
        return Result{};
    Result result = call(*store);
    // Only a failure found to be damage is retried; on that second call, Store() sees
    // FoundCorrupt, reopens and invalidates the snapshots.
    if (failed(result) && store->FoundCorrupt())
        if ((store = Store()))
            result = call(*store);
    return result;
}

bool IsValidTime(const SYSTEMTIME& t) {
    using namespace std::chrono;
    const year_month_day date{year(t.wYear), month(t.wMonth), day(t.wDay)};
    // date.ok() checks the month and the day within it, so the 30th of February is rejected, as
    // are hour 24 and second 60.
    return t.wYear >= 1 && t.wYear <= 9999 && date.ok() && t.wHour < 24 && t.wMinute < 60 &&
           t.wSecond < 60 && t.wMilliseconds < 1000;
}

// Reads the stored "YYYY-MM-DDTHH:MM:SS" back into calendar parts. Runs once per
// notification per search while the document loads, so it reads the digits directly.
SYSTEMTIME ParseTime(const std::string& text) {
    SYSTEMTIME t;
    // Shorter text is returned without its fields being filled.
    if (text.size() < 19)
        return t;
    // Reads fixed positions of the stored form: year at 0, month at 5, day at 8, hour at 11,
    // minute at 14 and second at 17.
    auto number = [&text](std::size_t at, std::size_t digits) {
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i)
            value = value * 10 + (text[i] - '0');
        return std::uint16_t(value);
    };
    t.wYear = number(0, 4);
    t.wMonth = number(5, 2);
    t.wDay = number(8, 2);
    t.wHour = number(11, 2);
    t.wMinute = number(14, 2);
    t.wSecond = number(17, 2);
    const std::chrono::year_month_day date{std::chrono::year(t.wYear),
                                           std::chrono::month(t.wMonth),
                                           std::chrono::day(t.wDay)};
    // c_encoding counts Sunday as 0, which matches SYSTEMTIME's wDayOfWeek.
    if (date.ok())
        t.wDayOfWeek = std::uint16_t(std::chrono::weekday(std::chrono::sys_days(date)).c_encoding());
    return t;
}

std::optional<std::u16string> CutOptional(const char16_t* text) {
    // A null pointer stays absent rather than becoming an empty string, so the info block later
    // gives null for it too.
    if (!text)
        return std::nullopt;
    return CutNotificationText(text);
}

// Where each part of an information block lies; every offset is aligned for what it holds.
struct BlockLayout {
    std::size_t trigger = 0, user = 0, strings = 0, total = 0;
};

std::size_t AlignUp(std::size_t offset, std::size_t alignment) {
    // Rounds up to a multiple: AlignUp(13, 8) is 16, and AlignUp(16, 8) stays 16.
    return (offset + alignment - 1) / alignment * alignment;
}

std::size_t TextBytes(const std::optional<std::u16string>& text) {
    // Counts the terminator, so an empty string takes 2 bytes and an absent one takes none.
    return text ? (text->size() + 1) * sizeof(char16_t) : 0;
}

BlockLayout LayoutOf(const StoredNotification& n) {
    BlockLayout layout;
    // The header comes first, then the trigger, the user part and the string area, each starting
    // at its type's alignment.
    layout.trigger = AlignUp(sizeof(CE_NOTIFICATION_INFO_HEADER), alignof(CE_NOTIFICATION_TRIGGER));
    layout.user = AlignUp(layout.trigger + sizeof(CE_NOTIFICATION_TRIGGER),
                          alignof(CE_USER_NOTIFICATION));
    layout.strings = AlignUp(layout.user + sizeof(CE_USER_NOTIFICATION), alignof(char16_t));
    layout.total = layout.strings + TextBytes(n.application) + TextBytes(n.title) +
                   TextBytes(n.text) + TextBytes(n.sound);
    return layout;
}

bool FillBlock(const StoredNotification& n, HNOTIFICATION handle, std::uint32_t size,
               std::uint32_t* needed, std::uint8_t* buffer) {
    const BlockLayout layout = LayoutOf(n);
    // Set before any check, so a call with a null buffer still learns the size it needs.
    if (needed)
        *needed = std::uint32_t(layout.total);
    // The structures are placement-constructed in the buffer, so a buffer with wrong alignment is
    // refused rather than used.
    if (!buffer || size < layout.total ||
        reinterpret_cast<std::uintptr_t>(buffer) % alignof(CE_NOTIFICATION_INFO_HEADER) != 0)
        return false;

    // Zeroing the whole block leaves every field not set below at zero.
    std::memset(buffer, 0, layout.total);
    char16_t* next = reinterpret_cast<char16_t*>(buffer + layout.strings);
    // Copies each string into the tail and advances next. The four calls below add up to exactly
    // the TextBytes sum in LayoutOf, so next ends at total.
    auto place = [&next](const std::optional<std::u16string>& text) -> const char16_t* {
        if (!text)
            return nullptr;
        char16_t* start = next;
        std::copy(text->begin(), text->end(), start);
        start[text->size()] = u'\0';
        next += text->size() + 1;
        return start;
    };

    auto* header = new (buffer) CE_NOTIFICATION_INFO_HEADER;
    auto* trigger = new (buffer + layout.trigger) CE_NOTIFICATION_TRIGGER;
    auto* user = new (buffer + layout.user) CE_USER_NOTIFICATION;
    header->hNotification = handle;
    header->dwStatus = n.status;
    // These pointers aim into the same buffer, so the block is only self-consistent where it was
    // filled.
    header->pcent = trigger;
    header->pceun = user;
    trigger->lpszApplication = place(n.application);
    trigger->stStartTime = ParseTime(n.time);
    // The block carries a single moment, so the end time equals the start.
    trigger->stEndTime = trigger->stStartTime;
    user->ActionFlags = n.flags;
    user->pwszDialogTitle = place(n.title);
    user->pwszDialogText = place(n.text);
    user->pwszSound = place(n.sound);
    user->nMaxSound = n.maxSound;
    user->dwReserved = n.reserved;
    return true;
}

}  // namespace

std::u16string CutNotificationText(std::u16string_view text) {
    if (text.size() <= kMaxNotificationText)
        return std::u16string(text);
    std::size_t length = kMaxNotificationText;
    const char16_t last = text[length - 1];
    // With the limit N, a high surrogate at N-1 would lose its low half, so the cut falls at N-1
    // instead.
    if (last >= 0xD800 && last <= 0xDBFF)  // would leave half a surrogate pair
        --length;
    return std::u16string(text.substr(0, length));
}

HNOTIFICATION CeSetUserNotification(HNOTIFICATION replace, const char16_t* application,
                                    const SYSTEMTIME& time,
                                    const CE_USER_NOTIFICATION& notification) {
    // A bad time is refused before the mutex or the store is touched.
    if (!IsValidTime(time))
        return 0;
    StoredNotification row;
    row.handle = replace;
    row.application = application ? CutNotificationText(application) : std::u16string();
    row.time = FormatLocalTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                               time.wSecond);
    row.flags = notification.ActionFlags;
    row.title = CutOptional(notification.pwszDialogTitle);
    row.text = CutOptional(notification.pwszDialogText);
    row.sound = CutOptional(notification.pwszSound);
    row.maxSound = notification.nMaxSound;
    row.reserved = notification.dwReserved;

    std::lock_guard lock(ServiceMutex());
    row.handle = OnStore(
        [&row, replace](NotificationStore& store) -> std::uint32_t {
            // Copies per attempt, because OnStore may call this twice and each try must start from
            // the same values.
            StoredNotification attempt = row;
            attempt.handle = replace;
            if (replace == 0)
                return store.Add(attempt);
            // Replace reports only success, so the known handle is returned for it.
            return store.Replace(attempt) ? replace : 0;
        },
        [](std::uint32_t handle) { return handle == 0; });
    if (row.handle == 0)
        return 0;

    // Puts the new or replaced row into each valid snapshot at its sorted place, keeping the
    // ascending order that Find and lower_bound rely on.
    for (auto* snapshot : ActiveSnapshots()) {
        if (!snapshot->valid)
            continue;
        auto& rows = snapshot->rows;
        auto at = std::lower_bound(rows.begin(), rows.end(), row.handle,
                                   [](const StoredNotification& r, HNOTIFICATION h) {
                                       return r.handle < h;
                                   });
        if (at != rows.end() && at->handle == row.handle)
            *at = row;
        else
            rows.insert(at, row);
        snapshot->indexed = false;
    }
    return row.handle;
}

namespace {

// Drops withdrawn handles (ascending) from the live snapshots, in one pass over each.
void ForgetInSnapshots(const std::vector<HNOTIFICATION>& sortedHandles) {
    if (sortedHandles.empty())
        return;
    // Every registered snapshot is pruned, valid or not. binary_search requires sortedHandles to
    // be ascending.
    for (auto* snapshot : ActiveSnapshots()) {
        auto& rows = snapshot->rows;
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&sortedHandles](const StoredNotification& r) {
                                      return std::binary_search(sortedHandles.begin(), sortedHandles.end(), r.handle);
                                  }),
                   rows.end());
        snapshot->indexed = false;
    }
}

}  // namespace

bool CeClearUserNotification(HNOTIFICATION handle) {
    std::lock_guard lock(ServiceMutex());
    NotificationStore* store = Store();
    // Snapshots change only after the store confirms the removal; this call is not retried on a
    // fresh store.
    if (!store || !store->Remove(handle))
        return false;
    ForgetInSnapshots({handle});
    return true;
}

std::size_t CeClearUserNotifications(const std::vector<HNOTIFICATION>& handles) {
    std::lock_guard lock(ServiceMutex());
    NotificationStore* store = Store();
    std::vector<std::uint32_t> removed;
    if (!store || !store->RemoveMany(handles, removed))
        return 0;
    // RemoveMany gives no promised order, and ForgetInSnapshots needs ascending handles.
    std::sort(removed.begin(), removed.end());
    ForgetInSnapshots(removed);
    // A count of 0 means either a failure or that none of the handles existed.
    return removed.size();
}

// Brackets the action for the process-wide patience, scoped to this object's lifetime.
NotificationAction::NotificationAction() { BeginNotificationPatienceAction(); }

NotificationAction::~NotificationAction() { EndNotificationPatienceAction(); }

bool CeGetUserNotificationHandles(HNOTIFICATION* buffer, std::uint32_t capacity,
                                  std::uint32_t* count) {
    std::lock_guard lock(ServiceMutex());
    std::vector<std::uint32_t> handles;
    if (const auto* snapshot = CurrentSnapshot()) {
        handles.reserve(snapshot->rows.size());
        for (const auto& row : snapshot->rows)
            handles.push_back(row.handle);
    } else {
        const bool read = OnStore([&handles](NotificationStore& store) { return store.Handles(handles); },
                                  [](bool ok) { return !ok; });
        if (!read) {
            // On failure, the count is reported as 0.
            if (count)
                *count = 0;
            return false;
        }
    }
    if (count)
        *count = std::uint32_t(handles.size());
    if (!buffer)
        return capacity == 0;
    if (capacity < handles.size())
        return false;
    std::copy(handles.begin(), handles.end(), buffer);
    return true;
}

bool CeGetUserNotification(HNOTIFICATION handle, std::uint32_t size, std::uint32_t* needed,
                           std::uint8_t* buffer) {
    std::lock_guard lock(ServiceMutex());
    // Reset first, so a missing handle reports 0; Read depends on this.
    if (needed)
        *needed = 0;
    if (const auto* snapshot = CurrentSnapshot()) {
        const StoredNotification* row = snapshot->Find(handle);
        // A handle missing from the snapshot fails at once, without asking the store.
        return row && FillBlock(*row, handle, size, needed, buffer);
    }
    const auto row = OnStore([handle](NotificationStore& store) { return store.Find(handle); },
                             [](const std::optional<StoredNotification>& found) { return !found; });
    return row && FillBlock(*row, handle, size, needed, buffer);
}

bool NotificationInfo::Read(HNOTIFICATION handle) {
    header_ = nullptr;
    std::uint32_t size = 0;
    // This first call only sizes the block; a missing handle leaves size at 0.
    CeGetUserNotification(handle, 0, &size, nullptr);
    if (size == 0)
        return false;
    // Sizes block_ in eight-byte units, rounding up: 13 bytes give 2 units.
    block_.assign((size + 7) / 8, 0);
    // The mutex is released between the two calls, so the notification may have grown or gone; the
    // read then fails and header_ stays null.
    if (!CeGetUserNotification(handle, size, &size, reinterpret_cast<std::uint8_t*>(block_.data())))
        return false;
    header_ = reinterpret_cast<const CE_NOTIFICATION_INFO_HEADER*>(block_.data());
    return true;
}

HNOTIFICATION FindPendingNotification(std::u16string_view title, std::u16string_view text) {
    // Only a long text needs cutting; the common case compares the caller's own text.
    std::u16string cutTitle, cutText;
    // Cut in the same way as stored values, so an over-long text still matches its stored, cut
    // form.
    if (title.size() > kMaxNotificationText)
        title = cutTitle = CutNotificationText(title);
    if (text.size() > kMaxNotificationText)
        text = cutText = CutNotificationText(text);
    std::lock_guard lock(ServiceMutex());
    if (auto* snapshot = CurrentSnapshot())
        return snapshot->FindPending(title, text);
    // An unreadable store is reported as "none pending".
    return OnStore([&](NotificationStore& store) { return store.FindPending(title, text); },
                   [](const std::optional<std::uint32_t>& found) { return !found; })
        .value_or(0);
}

std::vector<HNOTIFICATION> FindPendingNotifications(std::u16string_view title, std::u16string_view text) {
    const std::u16string cutTitle = CutNotificationText(title);
    const std::u16string cutText = CutNotificationText(text);
    std::vector<HNOTIFICATION> handles;
    std::lock_guard lock(ServiceMutex());
    if (const auto* snapshot = CurrentSnapshot()) {
        // The comparison is between optionals, so a row without a title or text never equals the
        // cut string.
        for (const auto& row : snapshot->rows)
            if (row.status != CNS_SIGNALLED && row.title == cutTitle && row.text == cutText)
                handles.push_back(row.handle);
    } else if (!OnStore([&](NotificationStore& store) { return store.FindAllPending(cutTitle, cutText, handles); },
                        [](bool ok) { return !ok; })) {
        // Partial results are dropped when the store read fails.
        handles.clear();
    }
    return handles;
}

bool NotificationStoreNeedsRescheduling() {
    std::lock_guard lock(ServiceMutex());
    // An unreadable store counts as needing no rescheduling.
    return OnStore([](NotificationStore& store) { return store.NeedsRescheduling(); },
                   [](const std::optional<bool>& marked) { return !marked; })
        .value_or(false);
}

std::string NotificationStoreGoodUntil() {
    std::lock_guard lock(ServiceMutex());
    NotificationStore* store = Store();
    // Unlike the calls above, this one gets no retry after damage; an unknown answer becomes an
    // empty string.
    return store ? store->GoodUntil().value_or(std::string()) : std::string();
}

void MarkNotificationStoreRescheduled() {
    std::lock_guard lock(ServiceMutex());
    if (NotificationStore* store = Store())
        store->MarkRescheduled();
}

NotificationSnapshot::NotificationSnapshot() : rows_(std::make_unique<Rows>()) {
    std::lock_guard lock(ServiceMutex());
    // The snapshot is valid only if this load succeeded, including the one retry on a fresh store.
    rows_->valid =
        OnStore([this](NotificationStore& store) { return store.All(rows_->rows); }, [](bool ok) { return !ok; });
    // It is registered even after a failed load, so removals and reopen invalidation still reach
    // it, while readers skip it.
    ActiveSnapshots().push_back(rows_.get());
}

NotificationSnapshot::~NotificationSnapshot() {
    std::lock_guard lock(ServiceMutex());
    auto& active = ActiveSnapshots();
    // Unregistered in the body, before the rows_ member frees the Rows, so no dangling pointer
    // stays in the registry.
    active.erase(std::remove(active.begin(), active.end(), rows_.get()), active.end());
}

bool NotificationSnapshot::IsValid() const {
    return rows_->valid;
}

}  // namespace handheld
