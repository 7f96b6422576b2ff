/*
 * Exercises the user notification API and the SQLite-backed NotificationStore from outside:
 * scheduling, listing, reading back, replacing and withdrawing, and the raiser-side calls that
 * find, claim and mark due notifications. Most tests use the UserNotifications fixture, whose
 * ScratchRoot gives each test its own store path, and call the Ce* functions and helpers such as
 * Schedule, Read and ListHandles against it. Raiser opens a second connection to play the process
 * that raises notifications, so changes made there reach the API only through the shared file.
 * Later tests cover file permissions, schema versions, recovery of damaged stores, lock waiting,
 * and two processes working at once via fork.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/notify/NotificationStore.h"
#include "platform/notify/UserNotifications.h"
#include "platform/notify/tests/NotifyTestSupport.h"

using namespace handheld;
using namespace notifytest;

namespace {

// gtest builds a new fixture object for every TEST_F, so each test starts with a fresh root member
// and its own store file.
class UserNotifications : public ::testing::Test {
protected:
    // root.Database() is the store file path that every permission, damage and lock check below
    // opens or stats directly.
    ScratchRoot root;

    // A second connection, as the raiser process holds one.
    std::unique_ptr<NotificationStore> Raiser() {
        // EXPECT_TRUE, not ASSERT_TRUE, because gtest's ASSERT macros can only be used in
        // functions returning void; a failed open records the error text and still returns the
        // null pointer.
        std::string error;
        auto store = NotificationStore::Open(root.Database(), &error);
        EXPECT_TRUE(store) << error;
        return store;
    }
};

// Three notifications whose times run backwards from handle order, so list order is shown to
// follow handles and not times.
TEST_F(UserNotifications, ScheduledNotificationsListInOrderAndReadBack) {
    const HNOTIFICATION a = Schedule(u"Visit Doctor", u"Visit doctor Hale\nat 3/1/2026 9:30:00 AM.",
                                     Time(2026, 3, 1, 8, 30));
    const HNOTIFICATION b = Schedule(u"Take Medication", u"Reminder to take Aspirin\nmedication.",
                                     Time(2025, 12, 31, 23, 55, 7));
    const HNOTIFICATION c = Schedule(u"Visit Doctor", u"other", Time(2024, 2, 29, 0, 0));
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(c, 0u);
    // c has the earliest time of the three yet comes last, which shows the list is ordered by
    // handle.
    EXPECT_EQ(ListHandles(), (std::vector<HNOTIFICATION>{a, b, c}));

    const auto info = Read(b);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->handle, b);
    // A newly scheduled notification has not been raised, so its status is anything but
    // CNS_SIGNALLED.
    EXPECT_NE(info->status, CNS_SIGNALLED);
    // Schedule supplies this application name and flags value 7; the checks below read them back
    // unchanged.
    EXPECT_EQ(info->application, u"Orvane");
    EXPECT_EQ(info->title, u"Take Medication");
    EXPECT_EQ(info->text, u"Reminder to take Aspirin\nmedication.");
    // No sound was given, so sound comes back absent (nullopt), not as an empty string.
    EXPECT_EQ(info->sound, std::nullopt);
    EXPECT_EQ(info->flags, 7u);
    EXPECT_EQ(info->time.wYear, 2025);
    EXPECT_EQ(info->time.wMonth, 12);
    EXPECT_EQ(info->time.wDay, 31);
    // wDayOfWeek counts from Sunday as 0, so 3 matches the Wednesday of the stored date.
    EXPECT_EQ(info->time.wDayOfWeek, 3);  // a Wednesday
    EXPECT_EQ(info->time.wHour, 23);
    EXPECT_EQ(info->time.wMinute, 55);
    EXPECT_EQ(info->time.wSecond, 7);

    // Withdrawal succeeds once; the second attempt, a read of b, and an unknown handle such as
    // 9999 all report failure.
    EXPECT_TRUE(CeClearUserNotification(b));
    EXPECT_EQ(ListHandles(), (std::vector<HNOTIFICATION>{a, c}));
    EXPECT_FALSE(CeClearUserNotification(b)) << "withdrawn twice";
    EXPECT_FALSE(Read(b));
    EXPECT_FALSE(CeClearUserNotification(9999));

    // Handles are never reused, not even the last one after it was withdrawn.
    EXPECT_TRUE(CeClearUserNotification(c));
    // Withdrawing c, the highest handle, before scheduling d shows the next handle is not taken
    // from the highest remaining row.
    const HNOTIFICATION d = Schedule(u"Visit Doctor", u"again", Time(2026, 1, 1, 0, 0));
    EXPECT_GT(d, c);
    EXPECT_EQ(ListHandles(), (std::vector<HNOTIFICATION>{a, d}));
}

// Output counters start at 99 so the test proves the calls write them rather than leaving them
// alone.
TEST_F(UserNotifications, EmptyStoreListsNothing) {
    std::uint32_t count = 99;
    // A null buffer with size 0 is a size query; on an empty store it succeeds and reports zero
    // handles.
    EXPECT_TRUE(CeGetUserNotificationHandles(nullptr, 0, &count));
    EXPECT_EQ(count, 0u);
    std::uint32_t needed = 99;
    // Reading a handle that does not exist fails, and the needed size is set to 0 rather than left
    // stale.
    EXPECT_FALSE(CeGetUserNotification(1, 0, &needed, nullptr));
    EXPECT_EQ(needed, 0u);
}

// First call with no buffer learns the count; the second call supplies a buffer of at least that
// many handles.
TEST_F(UserNotifications, HandleListFollowsTheTwoCallProtocol) {
    const HNOTIFICATION a = Schedule(u"T", u"1", Time(2026, 1, 1, 9, 0));
    const HNOTIFICATION b = Schedule(u"T", u"2", Time(2026, 1, 1, 9, 0));
    std::uint32_t count = 0;
    EXPECT_TRUE(CeGetUserNotificationHandles(nullptr, 0, &count));
    EXPECT_EQ(count, 2u);

    // A buffer too small for all handles receives none of them.
    HNOTIFICATION small[1] = {77};
    count = 0;
    // With room for 1 of 2 handles the call fails, still reports 2 so the caller can retry, and
    // leaves the sentinel 77 untouched.
    EXPECT_FALSE(CeGetUserNotificationHandles(small, 1, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(small[0], 77u);

    HNOTIFICATION roomy[4] = {};
    // A buffer larger than needed succeeds, and count reports the 2 handles written, not the
    // buffer size of 4.
    EXPECT_TRUE(CeGetUserNotificationHandles(roomy, 4, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(roomy[0], a);
    EXPECT_EQ(roomy[1], b);
}

TEST_F(UserNotifications, InformationBlockFollowsTheTwoCallProtocol) {
    const HNOTIFICATION h = Schedule(u"Visit Doctor", u"Visit doctor Hale\nat noon.",
                                     Time(2026, 3, 1, 12, 0));
    std::uint32_t needed = 0;
    // The size query fails but sets needed, which exceeds the header size because the strings are
    // placed after it in the same block.
    EXPECT_FALSE(CeGetUserNotification(h, 0, &needed, nullptr));
    ASSERT_GT(needed, sizeof(CE_NOTIFICATION_INFO_HEADER));

    // Using uint64_t elements gives an 8-byte-aligned buffer; rounding up plus one extra word
    // leaves room to pass bytes + 1 with needed bytes. For needed = 100: (100 + 7) / 8 + 1 = 14
    // words = 112 bytes, enough for 101.
    std::vector<std::uint64_t> block((needed + 7) / 8 + 1, 0);
    auto* bytes = reinterpret_cast<std::uint8_t*>(block.data());
    std::uint32_t again = 0;
    // One byte too small fails and reports the same needed size again.
    EXPECT_FALSE(CeGetUserNotification(h, needed - 1, &again, bytes)) << "one byte short";
    EXPECT_EQ(again, needed);
    // A correctly sized but misaligned buffer is refused, so the call checks alignment as well as
    // length.
    EXPECT_FALSE(CeGetUserNotification(h, needed, &again, bytes + 1)) << "misaligned";
    ASSERT_TRUE(CeGetUserNotification(h, needed, &again, bytes));

    // Everything the head points to lies inside the block the caller handed over.
    const auto* header = reinterpret_cast<const CE_NOTIFICATION_INFO_HEADER*>(bytes);
    // Checks that [p, p + length) lies inside the caller's needed bytes, so every pointer in the
    // block refers to memory the caller owns.
    auto inside = [&](const void* p, std::size_t length) {
        const auto* at = static_cast<const std::uint8_t*>(p);
        return at >= bytes && at + length <= bytes + needed;
    };
    ASSERT_TRUE(inside(header->pcent, sizeof(CE_NOTIFICATION_TRIGGER)));
    ASSERT_TRUE(inside(header->pceun, sizeof(CE_USER_NOTIFICATION)));
    const CE_USER_NOTIFICATION* user = header->pceun;
    // 13 units cover the 12 units of the title plus its terminating nul; the text check below
    // likewise allows its 26 units plus the nul.
    ASSERT_TRUE(inside(user->pwszDialogTitle, 13 * sizeof(char16_t)));
    ASSERT_TRUE(inside(user->pwszDialogText, 27 * sizeof(char16_t)));
    EXPECT_EQ(std::u16string(user->pwszDialogTitle), u"Visit Doctor");
    EXPECT_EQ(std::u16string(user->pwszDialogText), u"Visit doctor Hale\nat noon.");
    // With no sound stored the block carries a null pointer, not an empty string.
    EXPECT_EQ(user->pwszSound, nullptr);
}

TEST_F(UserNotifications, AbsentAndEmptyTextsStayApart) {
    // Fields left unset stay absent: the text is never set, while the title is set to an empty
    // string, and the two must read back differently.
    CE_USER_NOTIFICATION n;
    n.ActionFlags = PUN_DIALOG | PUN_SOUND;
    n.pwszDialogTitle = u"";
    n.pwszSound = u"alarm.wav";
    n.nMaxSound = 3;
    // Handle 0 asks for a new notification; a nonzero handle replaces an existing one, as the
    // replacement test shows.
    const HNOTIFICATION h = CeSetUserNotification(0, u"Orvane", Time(2026, 1, 1, 0, 0), n);
    const auto info = Read(h);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, u"");
    EXPECT_EQ(info->text, std::nullopt);
    EXPECT_EQ(info->sound, u"alarm.wav");
    // Flags come back exactly as passed, unlike Schedule's notifications, which carry 7.
    EXPECT_EQ(info->flags, PUN_DIALOG | PUN_SOUND);
}

TEST_F(UserNotifications, TextsComeBackUnitForUnit) {
    // Units round-trip unchanged: a surrogate pair, control characters, a lone high surrogate, and
    // a ten-unit string with an embedded nul cut to its first three units.
    const std::u16string texts[] = {
        u"Zürich – Ärztin Ōno 😀",
        u"two\nlines\r\nand a tab\t",
        std::u16string(u"lone \xD800 surrogate"),
        std::u16string(u"nul\0inside", 10).substr(0, 3),
    };
    for (const auto& text : texts) {
        const HNOTIFICATION h = Schedule(text, text, Time(2026, 1, 1, 0, 0));
        const auto info = Read(h);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->title, text);
        EXPECT_EQ(info->text, text);
    }
}

TEST_F(UserNotifications, InvalidTimesAreRefused) {
    struct Case { SYSTEMTIME time; bool accepted; };
    // Accepted: an ordinary time and the last second of a leap day. Refused: the 29th of February
    // in a common year, the 31st of a 30-day month, month 0 and 13, day 0, hour 24, minute 60,
    // second 60, and year 0.
    const Case cases[] = {
        {Time(2026, 3, 1, 9, 30), true},
        {Time(2024, 2, 29, 23, 59, 59), true},
        {Time(2025, 2, 29, 9, 0), false},
        {Time(2026, 4, 31, 9, 0), false},
        {Time(2026, 0, 1, 9, 0), false},
        {Time(2026, 13, 1, 9, 0), false},
        {Time(2026, 1, 0, 9, 0), false},
        {Time(2026, 1, 1, 24, 0), false},
        {Time(2026, 1, 1, 9, 60), false},
        {Time(2026, 1, 1, 9, 0, 60), false},
        {Time(0, 1, 1, 9, 0), false},
    };
    for (const auto& c : cases) {
        const HNOTIFICATION h = Schedule(u"T", u"x", c.time);
        // The message prints the case's fields so a failing row can be told apart.
        EXPECT_EQ(h != 0, c.accepted) << c.time.wYear << "-" << c.time.wMonth << "-"
                                      << c.time.wDay << " " << c.time.wHour << ":"
                                      << c.time.wMinute << ":" << c.time.wSecond;
    }
    // Exactly the two accepted cases left rows; every refused call added nothing.
    EXPECT_EQ(ListHandles().size(), 2u) << "refused times leave nothing behind";
}

TEST_F(UserNotifications, LongTextsAreCutTo259Units) {
    // A character outside the Basic Multilingual Plane, stored as a high and low surrogate.
    const std::u16string pair = u"😀";  // two units
    struct Case { std::u16string text; std::size_t stored; };
    // With 258 + pair the pair would fill units 259 and 260, so cutting at 259 would split it and
    // only 258 units are kept; with 257 + pair it fills 258 and 259 and fits, so 259 are kept and
    // the b is dropped.
    const Case cases[] = {
        {std::u16string(258, u'a'), 258},
        {std::u16string(259, u'a'), 259},
        {std::u16string(260, u'a'), 259},
        {std::u16string(5000, u'a'), 259},
        // A pair across the cut is dropped whole rather than halved.
        {std::u16string(258, u'a') + pair + u"b", 258},
        {std::u16string(257, u'a') + pair + u"b", 259},
    };
    for (const auto& c : cases) {
        // 300 units, longer than the limit, so the application name is cut as well.
        const std::u16string application(300, u'O');
        CE_USER_NOTIFICATION n;
        n.pwszDialogTitle = c.text.c_str();
        n.pwszDialogText = c.text.c_str();
        const HNOTIFICATION h = CeSetUserNotification(0, application.c_str(),
                                                      Time(2026, 1, 1, 0, 0), n);
        const auto info = Read(h);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->title, c.text.substr(0, c.stored));
        EXPECT_EQ(info->text, c.text.substr(0, c.stored));
        // CutNotificationText yields exactly what the store keeps, so a caller can cut its own
        // text first and compare it with stored values.
        EXPECT_EQ(info->text, CutNotificationText(c.text))
            << "callers compare with the cut text";
        // The application name is cut to kMaxNotificationText units, like title and text.
        EXPECT_EQ(info->application->size(), kMaxNotificationText);
    }
}

TEST_F(UserNotifications, ReplacingKeepsTheHandleAndPlace) {
    const HNOTIFICATION a = Schedule(u"T", u"a", Time(2026, 1, 1, 0, 0));
    const HNOTIFICATION b = Schedule(u"T", u"b", Time(2026, 1, 1, 0, 0));
    // Marking a as signalled first lets the test show that replacing it makes it pending again.
    ASSERT_TRUE(Raiser()->MarkSignalled(a));

    CE_USER_NOTIFICATION n;
    n.pwszDialogTitle = u"T2";
    n.pwszDialogText = u"a2";
    // Replacing returns the same handle, and the list order below stays a then b.
    EXPECT_EQ(CeSetUserNotification(a, u"Orvane", Time(2027, 1, 1, 0, 0), n), a);
    EXPECT_EQ(ListHandles(), (std::vector<HNOTIFICATION>{a, b}));
    const auto info = Read(a);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->text, u"a2");
    EXPECT_EQ(info->time.wYear, 2027);
    EXPECT_NE(info->status, CNS_SIGNALLED) << "a replaced notification is pending again";

    // A nonzero handle that does not exist is not replaced and not created; the call returns 0.
    EXPECT_EQ(CeSetUserNotification(4242, u"Orvane", Time(2027, 1, 1, 0, 0), n), 0u);
}

TEST_F(UserNotifications, RaisedNotificationsReadAsSignalled) {
    const HNOTIFICATION past = Schedule(u"T", u"past", Time(2026, 3, 1, 9, 0));
    const HNOTIFICATION now = Schedule(u"T", u"now", Time(2026, 3, 1, 9, 30));
    const HNOTIFICATION later = Schedule(u"T", u"later", Time(2026, 3, 1, 9, 30, 1));
    auto raiser = Raiser();

    std::vector<StoredNotification> due;
    // Due takes times as text of the form YYYY-MM-DDTHH:MM:SS; a time equal to now counts as due,
    // and one a second later does not.
    ASSERT_TRUE(raiser->Due("2026-03-01T09:30:00", due));
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].handle, past);
    EXPECT_EQ(due[1].handle, now);
    // NextPendingAfter returns the earliest pending time strictly after now, here the one a second
    // later.
    EXPECT_EQ(raiser->NextPendingAfter("2026-03-01T09:30:00"), "2026-03-01T09:30:01");

    EXPECT_TRUE(raiser->MarkSignalled(past));
    // A second MarkSignalled on the same handle fails, so of two raisers only one can succeed in
    // marking a notification.
    EXPECT_FALSE(raiser->MarkSignalled(past)) << "only one raiser may claim it";
    EXPECT_FALSE(raiser->MarkSignalled(9999));
    EXPECT_EQ(Read(past)->status, CNS_SIGNALLED);
    EXPECT_NE(Read(later)->status, CNS_SIGNALLED);

    // Once marked, past drops out of Due, leaving only now.
    ASSERT_TRUE(raiser->Due("2026-03-01T09:30:00", due));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].handle, now);
    // A signalled notification stays listed until it is withdrawn.
    EXPECT_EQ(ListHandles(), (std::vector<HNOTIFICATION>{past, now, later}));
}

TEST_F(UserNotifications, SnapshotAnswersFromOneCopy) {
    const HNOTIFICATION a = Schedule(u"T", u"a", Time(2026, 1, 1, 0, 0));
    const HNOTIFICATION b = Schedule(u"T", u"b", Time(2026, 1, 1, 0, 0));
    auto raiser = Raiser();
    {
        NotificationSnapshot snapshot;
        // IsValid confirms the snapshot was taken before the checks below depend on it.
        ASSERT_TRUE(snapshot.IsValid());
        // The raiser's change after the snapshot was taken is not seen through it...
        ASSERT_TRUE(raiser->MarkSignalled(a));
        EXPECT_NE(Read(a)->status, CNS_SIGNALLED);
        // ...but this process's own scheduling and withdrawing are.
        const HNOTIFICATION c = Schedule(u"T", u"c", Time(2026, 1, 1, 0, 0));
        EXPECT_TRUE(CeClearUserNotification(b));
        EXPECT_EQ(ListHandles(), (std::vector<HNOTIFICATION>{a, c}));
        EXPECT_EQ(Read(c)->text, u"c");
        EXPECT_FALSE(Read(b));
        {
            // An inner snapshot shows the raiser's mark on a, which the outer one still hides
            // after the inner one ends.
            NotificationSnapshot inner;
            EXPECT_EQ(Read(a)->status, CNS_SIGNALLED) << "a new snapshot takes a new copy";
            CE_USER_NOTIFICATION n;
            n.pwszDialogText = u"c2";
            // Replacing c inside the inner snapshot must reach both the inner and the outer copy.
            EXPECT_EQ(CeSetUserNotification(c, u"Orvane", Time(2026, 1, 1, 0, 0), n), c);
            EXPECT_EQ(Read(c)->text, u"c2");
        }
        EXPECT_EQ(Read(c)->text, u"c2") << "the outer copy was kept up to date too";
        // Ending the inner snapshot brings back the outer copy, still without the raiser's mark.
        EXPECT_NE(Read(a)->status, CNS_SIGNALLED);
    }
    // With no snapshot alive, reads go to the store and see the raiser's change.
    EXPECT_EQ(Read(a)->status, CNS_SIGNALLED) << "without a snapshot the store answers";
}

TEST_F(UserNotifications, StoreFilesAreOwnerOnly) {
    ASSERT_NE(Schedule(u"T", u"x", Time(2026, 1, 1, 0, 0)), 0u);
    // "" is the main file, then the write-ahead log and shared-memory files that WAL mode creates
    // beside it; all three must exist after one Schedule.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat info {};
        const auto path = root.Database().string() + suffix;
        ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
        // Masking with 0777 drops the file-type bits from st_mode so only permission bits are
        // compared.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
    }
}

TEST(UserNotificationStore, NarrowsAFileCreatedWithWiderPermissions) {
    ScratchRoot root;
    std::filesystem::create_directories(root.Root());
    const int fd = ::open(root.Database().c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::fchmod(fd, 0644);
    ::close(fd);
    // Scheduling opens the existing file and must narrow its permissions to owner only.
    ASSERT_NE(Schedule(u"T", u"x", Time(2026, 1, 1, 0, 0)), 0u);
    struct stat info {};
    ASSERT_EQ(::stat(root.Database().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(UserNotificationStore, RefusesAStoreFromANewerVersion) {
    ScratchRoot root;
    std::filesystem::create_directories(root.Root());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(root.Database().c_str(), &db), SQLITE_OK);
    // Marks the file with a user_version above what the store knows, which it must refuse as
    // newer.
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    std::string error;
    EXPECT_FALSE(NotificationStore::Open(root.Database(), &error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
    // The API calls fail too: nothing is scheduled and listing reports failure.
    EXPECT_EQ(Schedule(u"T", u"x", Time(2026, 1, 1, 0, 0)), 0u);
    std::uint32_t count = 1;
    EXPECT_FALSE(CeGetUserNotificationHandles(nullptr, 0, &count));
}

// Reads a whole file as raw bytes, so byte-for-byte comparisons include embedded nuls.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Collects files whose names start with "notifications.db.corrupt-" (rfind at position 0 is a
// starts-with test), sorted so order is stable.
std::vector<std::filesystem::path> CopiesAside(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> copies;
    for (const auto& entry : std::filesystem::directory_iterator(root))
        if (entry.path().filename().string().rfind("notifications.db.corrupt-", 0) == 0)
            copies.push_back(entry.path());
    std::sort(copies.begin(), copies.end());
    return copies;
}

// A store holding a few rows, closed so that everything is in the main file.
void MakeStoreWithRows(const std::filesystem::path& path) {
    // The unique_ptr closes the connection when the function returns. ASSERT_* here only leaves
    // this function, not the calling test.
    auto store = NotificationStore::Open(path);
    ASSERT_TRUE(store);
    StoredNotification n;
    n.application = u"Orvane";
    n.time = "2026-01-01T00:00:00";
    n.title = u"Visit Doctor";
    // 200 rows of 44 units each, stored as UTF-16, fill several 4096-byte pages, so the damage
    // lambdas below land inside table data.
    for (int i = 0; i < 200; ++i) {
        n.text = u"row " + std::u16string(40, char16_t(u'a' + i % 26));
        ASSERT_NE(store->Add(n), 0u);
    }
}

// A file that is no database, or a database with a damaged page, is kept under another
// name, byte for byte, and a fresh store made in its place that says the reminders it held
// are gone until they are scheduled again.
TEST(UserNotificationStore, KeepsADamagedStoreAsideAndStartsAfresh) {
    // damage is a plain function pointer; the lambdas below capture nothing and so convert to it.
    struct Case {
        const char* what;
        void (*damage)(const std::filesystem::path& database);
    };
    const Case cases[] = {
        {"not a database",
         [](const std::filesystem::path& db) {
             // 4096 bytes of 'x' in place of a database header: SQLite cannot read it as a
             // database at all.
             std::ofstream(db, std::ios::binary) << std::string(4096, 'x');
         }},
        {"a damaged page",
         [](const std::filesystem::path& db) {
             MakeStoreWithRows(db);
             std::fstream file(db, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(4096 + 8);  // inside the table's first page, past its header
             file << std::string(3000, '\xff');
         }},
        {"an empty page",
         [](const std::filesystem::path& db) {
             MakeStoreWithRows(db);
             std::fstream file(db, std::ios::in | std::ios::out | std::ios::binary);
             // Zeroes the whole third 4096-byte page of a store otherwise intact.
             file.seekp(2 * 4096);
             file << std::string(4096, '\0');
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchRoot root;
        std::filesystem::create_directories(root.Root());
        c.damage(root.Database());
        // The damaged bytes are read before Schedule triggers recovery, to compare with the copy
        // kept aside.
        const std::string damaged = ReadBytes(root.Database());

        const HNOTIFICATION h = Schedule(u"T", u"x", Time(2026, 1, 1, 0, 0));
        EXPECT_NE(h, 0u) << "a fresh store takes the reminder";
        // The pending look-up finds the new handle, so the reminder is in the fresh store, not
        // just accepted.
        EXPECT_EQ(FindPendingNotification(u"T", u"x"), h);

        const auto copies = CopiesAside(root.Root());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadBytes(copies[0]), damaged) << "kept byte for byte";
        // The process-level flag says reminders were lost and must be scheduled again.
        EXPECT_TRUE(NotificationStoreNeedsRescheduling());

        // The mark is in the file: another connection sees it, until it is cleared.
        EXPECT_EQ(NotificationStore::Open(root.Database())->NeedsRescheduling(), true);
        MarkNotificationStoreRescheduled();
        EXPECT_FALSE(NotificationStoreNeedsRescheduling());
        EXPECT_EQ(NotificationStore::Open(root.Database())->NeedsRescheduling(), false);
        // Reopening and clearing the mark did not set another file aside.
        EXPECT_EQ(CopiesAside(root.Root()).size(), 1u) << "recovered once";
    }
}

TEST(UserNotificationStore, AHealthyOrNewStoreNeedsNoRescheduling) {
    ScratchRoot root;
    // Asked before any store file exists: a missing store is not taken for a lost one.
    EXPECT_FALSE(NotificationStoreNeedsRescheduling());
    ASSERT_NE(Schedule(u"T", u"x", Time(2026, 1, 1, 0, 0)), 0u);
    EXPECT_FALSE(NotificationStoreNeedsRescheduling());
    EXPECT_TRUE(CopiesAside(root.Root()).empty());
}

// Two processes finding one damaged file at once move it aside once and share the new one.
TEST(UserNotificationStore, TwoFindersOfADamagedStoreRecoverOnce) {
    ScratchRoot root;
    std::filesystem::create_directories(root.Root());
    // The file is damaged before fork so both processes meet the same damaged store.
    std::ofstream(root.Database(), std::ios::binary) << std::string(4096, 'x');
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(Schedule(u"child", u"x", Time(2026, 1, 1, 0, 0)) != 0 ? 0 : 1);
    const HNOTIFICATION mine = Schedule(u"parent", u"x", Time(2026, 1, 1, 0, 0));
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(mine, 0u);
    // One copy aside and both reminders listed: only one of the two moved the file, and both then
    // wrote to the same new store.
    EXPECT_EQ(CopiesAside(root.Root()).size(), 1u);
    EXPECT_EQ(ListHandles().size(), 2u) << "both reminders in the one new store";
}

// A store written by the first version (no claim columns, no look-up index) is brought up to
// date in place, its notifications kept.
TEST(UserNotificationStore, UpgradesAFirstVersionStoreInPlace) {
    ScratchRoot root;
    std::filesystem::create_directories(root.Root());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(root.Database().c_str(), &db), SQLITE_OK);
    // Builds the earlier layout by hand, with user_version 1; row 1 has status 1 and reads below
    // as CNS_SIGNALLED.
    ASSERT_EQ(sqlite3_exec(db, R"sql(
        PRAGMA encoding = 'UTF-16le';
        PRAGMA journal_mode = WAL;
        CREATE TABLE notifications (
            handle INTEGER PRIMARY KEY AUTOINCREMENT, status INTEGER NOT NULL DEFAULT 0,
            application TEXT NOT NULL, time TEXT NOT NULL, flags INTEGER NOT NULL,
            title TEXT, text TEXT, sound TEXT, max_sound INTEGER NOT NULL DEFAULT 0,
            reserved INTEGER NOT NULL DEFAULT 0);
        CREATE INDEX notifications_pending ON notifications (status, time);
        INSERT INTO notifications (status, application, time, flags, title, text)
            VALUES (1, 'Orvane', '2026-01-01T09:00:00', 7, 'Visit Doctor', 'old'),
                   (0, 'Orvane', '2026-01-02T09:00:00', 7, 'Visit Doctor', 'old'),
                   (0, 'Orvane', '2026-01-03T09:00:00', 7, 'Visit Doctor', 'new');
        PRAGMA user_version = 1;)sql", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    // Row 1 also holds "old" but is signalled, so the first pending match is handle 2.
    EXPECT_EQ(FindPendingNotification(u"Visit Doctor", u"old"), 2u);
    EXPECT_EQ(FindPendingNotification(u"Visit Doctor", u"new"), 3u);
    EXPECT_EQ(ListHandles().size(), 3u);
    EXPECT_EQ(Read(1)->status, CNS_SIGNALLED);
    // An upgrade keeps the rows, so it does not count as a lost store.
    EXPECT_FALSE(NotificationStoreNeedsRescheduling());

    ASSERT_EQ(sqlite3_open(root.Database().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &query, nullptr);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(query, 0), NotificationStore::kSchemaVersion);
    sqlite3_finalize(query);
    // The look-up is one walk of the index, not of the table.
    sqlite3_prepare_v2(db,
                       "EXPLAIN QUERY PLAN SELECT handle FROM notifications WHERE title = ?1 "
                       "AND text = ?2 AND status <> 1 ORDER BY handle LIMIT 1",
                       -1, &query, nullptr);
    std::string plan;
    while (sqlite3_step(query) == SQLITE_ROW)
        plan += reinterpret_cast<const char*>(sqlite3_column_text(query, 3)) + std::string("\n");
    sqlite3_finalize(query);
    sqlite3_close(db);
    // The plan must use the look-up index and need no temporary B-tree, so ORDER BY handle is
    // answered by index order without sorting.
    EXPECT_NE(plan.find("USING INDEX notifications_pending_match"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
}

// How long a call may wait for a peer's lock: the full wait, until a wait has failed; then
// only briefly, for a while after the last failure.
TEST(UserNotificationStore, LockPatienceShortensWaitsAfterAFailedOne) {
    using namespace std::chrono;
    using Clock = LockPatience::Clock;
    // A default time_point serves as origin; every case's moments are offsets from it.
    const Clock::time_point t0{};
    struct Case {
        const char* what;
        std::vector<milliseconds> gaveUpAt;
        milliseconds askAt;
        milliseconds expected;
    };
    // The window is half-open: a wait asked exactly kShortWindow after the last failure gets the
    // full wait again. A second failure at 30 s restarts the window from 30 s, not from 5 s.
    const Case cases[] = {
        {"never failed", {}, 100s, LockPatience::kFullWait},
        {"just failed", {5s}, 5s, LockPatience::kShortWait},
        {"inside the window", {5s}, 5s + LockPatience::kShortWindow - 1ms, LockPatience::kShortWait},
        {"window over", {5s}, 5s + LockPatience::kShortWindow, LockPatience::kFullWait},
        {"a later failure extends it", {5s, 30s}, 30s + LockPatience::kShortWindow - 1ms,
         LockPatience::kShortWait},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh LockPatience per case, so no failure carries over.
        LockPatience patience;
        for (auto at : c.gaveUpAt)
            patience.GaveUp(t0 + at);
        EXPECT_EQ(patience.AllowedWait(t0 + c.askAt), c.expected);
    }
}

// A peer that holds the write lock: the first call waits and fails, the next ones fail
// without the long wait, and once the lock is gone calls succeed again.
TEST_F(UserNotifications, ALockedStoreFailsAndThenRecovers) {
    ASSERT_NE(Schedule(u"T", u"before", Time(2026, 1, 1, 0, 0)), 0u);
    sqlite3* peer = nullptr;
    ASSERT_EQ(sqlite3_open(root.Database().c_str(), &peer), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once and holds it until ROLLBACK.
    ASSERT_EQ(sqlite3_exec(peer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // Both writes fail while the peer holds the lock.
    EXPECT_EQ(Schedule(u"T", u"while locked", Time(2026, 1, 1, 0, 0)), 0u);
    EXPECT_EQ(Schedule(u"T", u"still locked", Time(2026, 1, 1, 0, 0)), 0u);
    // Reading goes on: the file runs in WAL mode.
    EXPECT_NE(FindPendingNotification(u"T", u"before"), 0u);

    sqlite3_exec(peer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(peer);
    EXPECT_NE(Schedule(u"T", u"after", Time(2026, 1, 1, 0, 0)), 0u);
    // Only "before" and "after" are stored; the two failed calls left nothing behind.
    EXPECT_EQ(ListHandles().size(), 2u);
}

// The look-ups answer as a walk over the list in handle order would: every pending
// notification with exactly that title and text, and the first of them, texts compared as
// stored (cut at 259).
TEST_F(UserNotifications, FindPendingNotificationFindsTheFirstPendingInHandleOrder) {
    const std::u16string longText(400, u'z');
    // first's time is later than second's but its handle is lower, so "first" means first by
    // handle, not by time.
    const HNOTIFICATION fired = Schedule(u"Visit Doctor", u"x", Time(2026, 1, 1, 0, 0));
    const HNOTIFICATION first = Schedule(u"Visit Doctor", u"x", Time(2026, 1, 3, 0, 0));
    const HNOTIFICATION second = Schedule(u"Visit Doctor", u"x", Time(2026, 1, 2, 0, 0));
    const HNOTIFICATION other = Schedule(u"Take Medication", u"x", Time(2026, 1, 1, 0, 0));
    // 400 units, stored cut to 259.
    const HNOTIFICATION cut = Schedule(u"Visit Doctor", longText, Time(2026, 1, 1, 0, 0));
    CE_USER_NOTIFICATION untitled;
    untitled.pwszDialogText = u"untitled";
    // This one has no title at all, which must not match a search for an empty title.
    ASSERT_NE(CeSetUserNotification(0, u"Orvane", Time(2026, 1, 1, 0, 0), untitled), 0u);
    const HNOTIFICATION empty = Schedule(u"", u"", Time(2026, 1, 1, 0, 0));
    // Marked as raised, so fired is excluded from every pending look-up.
    ASSERT_TRUE(Raiser()->MarkSignalled(fired));

    struct Case {
        std::u16string title, text;
        std::vector<HNOTIFICATION> pending;
    };
    // A search text longer than the limit is cut before comparing, so longText plus "more" still
    // finds cut. Comparison is exact and case-sensitive, and an absent title does not match "".
    const Case cases[] = {
        {u"Visit Doctor", u"x", {first, second}},
        {u"Take Medication", u"x", {other}},
        {u"Visit Doctor", longText, {cut}},
        {u"Visit Doctor", longText + u"more", {cut}},
        {u"Visit Doctor", longText.substr(0, 259), {cut}},
        {u"Visit Doctor", u"X", {}},
        {u"visit doctor", u"x", {}},
        {u"Visit Doctor", u"", {}},
        {u"", u"untitled", {}},
        {u"", u"", {empty}},
    };
    // Each case runs once against the store and once through a snapshot; both must give the same
    // answers.
    for (bool withSnapshot : {false, true}) {
        SCOPED_TRACE(withSnapshot ? "snapshot" : "store");
        std::unique_ptr<NotificationSnapshot> snapshot;
        if (withSnapshot)
            snapshot = std::make_unique<NotificationSnapshot>();
        for (const auto& c : cases) {
            // Labels the trace with at most the first eight units of the text.
            SCOPED_TRACE(std::string(c.text.begin(), c.text.begin() + std::min<size_t>(c.text.size(), 8)));
            EXPECT_EQ(FindPendingNotifications(c.title, c.text), c.pending);
            EXPECT_EQ(FindPendingNotification(c.title, c.text), c.pending.empty() ? 0u : c.pending.front());
        }
    }
    // Withdrawn and added notifications are followed, in the snapshot as in the store.
    const HNOTIFICATION again = Schedule(u"Visit Doctor", u"x", Time(2026, 1, 4, 0, 0));
    ASSERT_TRUE(CeClearUserNotification(first));
    EXPECT_EQ(FindPendingNotification(u"Visit Doctor", u"x"), second);
    EXPECT_EQ(FindPendingNotifications(u"Visit Doctor", u"x"), (std::vector<HNOTIFICATION>{second, again}));
    NotificationSnapshot snapshot;
    // A snapshot taken now must agree with the store on both look-ups.
    EXPECT_EQ(FindPendingNotification(u"Visit Doctor", u"x"), second);
    EXPECT_EQ(FindPendingNotifications(u"Visit Doctor", u"x"), (std::vector<HNOTIFICATION>{second, again}));
    ASSERT_TRUE(CeClearUserNotification(second));
    EXPECT_EQ(FindPendingNotification(u"Visit Doctor", u"x"), again);
    // A notification scheduled while the snapshot is alive is found through it.
    const HNOTIFICATION last = Schedule(u"Visit Doctor", u"y", Time(2026, 1, 4, 0, 0));
    EXPECT_EQ(FindPendingNotification(u"Visit Doctor", u"y"), last);
}

// Claims: a running raiser holds what it is handing over for a lease; a raise-due or another
// raiser leaves it alone until the lease has run out.
TEST_F(UserNotifications, ClaimedNotificationsAreLeftToTheirRaiser) {
    const HNOTIFICATION a = Schedule(u"T", u"a", Time(2026, 1, 1, 9, 0));
    const HNOTIFICATION b = Schedule(u"T", u"b", Time(2026, 1, 1, 9, 0));
    Schedule(u"T", u"later", Time(2026, 1, 1, 10, 0));
    auto first = Raiser();
    auto second = Raiser();
    const std::string now = "2026-01-01T09:30:00";
    std::vector<StoredNotification> got;

    // ClaimDue takes the due notifications (a and b; the later one is not due) for owner "one",
    // from moment 1000 with a lease running to 1060.
    ASSERT_TRUE(first->ClaimDue(now, "one", 1000, 1060, got));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].handle, a);
    EXPECT_EQ(got[1].handle, b);
    // A claim does not remove a notification from pending look-ups; only marking it signalled
    // does.
    EXPECT_EQ(FindPendingNotification(u"T", u"a"), a) << "claimed is still pending";

    struct Step {
        const char* what;
        const char* owner;  // null: raise-due
        std::int64_t at;
        std::size_t expected;
    };
    // At 1059 the lease to 1060 still runs: another owner and raise-due get nothing, while the
    // holder gets both again with a lease renewed to 1119.
    const Step steps[] = {
        {"another raiser within the lease", "two", 1059, 0},
        {"raise-due within the lease", nullptr, 1059, 0},
        {"the holder renews", "one", 1059, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const bool ok = step.owner ? second->ClaimDue(now, step.owner, step.at, step.at + 60, got)
                                   : second->TakeDue(now, step.at, got);
        // LastError shows why a claim or take failed.
        ASSERT_TRUE(ok) << second->LastError();
        EXPECT_EQ(got.size(), step.expected);
    }
    // "one" renewed until 1119. Shown: a; b could not be shown and is given back.
    ASSERT_TRUE(first->MarkClaimedSignalled({a}, "one"));
    // Releasing b makes it claimable at once by another owner, without waiting for the 1119 lease
    // to end.
    ASSERT_TRUE(first->ReleaseClaims({b}, "one"));
    EXPECT_EQ(Read(a)->status, CNS_SIGNALLED);
    EXPECT_EQ(FindPendingNotification(u"T", u"a"), 0u);
    ASSERT_TRUE(second->ClaimDue(now, "two", 1060, 1120, got));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].handle, b);
    // "two" dies holding b: once the lease has run out, raise-due takes it.
    ASSERT_TRUE(first->TakeDue(now, 1119, got));
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(first->TakeDue(now, 1120, got));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].handle, b);
    // TakeDue marks what it takes as signalled.
    EXPECT_EQ(Read(b)->status, CNS_SIGNALLED);
    // Marking by a raiser that lost its claim changes nothing.
    const HNOTIFICATION c = Schedule(u"T", u"c", Time(2026, 1, 1, 9, 0));
    ASSERT_TRUE(first->ClaimDue(now, "one", 2000, 2060, got));
    // Two further connections read c and write it back, standing for the program replacing it
    // while "one" holds a claim.
    ASSERT_TRUE(Raiser()->Replace(*Raiser()->Find(c)));  // the program changes it meanwhile
    // The call reports success but leaves c pending, since replacing c ended the claim of "one".
    ASSERT_TRUE(first->MarkClaimedSignalled({c}, "one"));
    EXPECT_NE(Read(c)->status, CNS_SIGNALLED);
}

// One process schedules while another raises and marks: every call must succeed, none may
// report the database as locked, and nothing may be raised twice or lost.
TEST_F(UserNotifications, ProgramAndRaiserWorkAtTheSameTime) {
    constexpr int kScheduled = 1000;
    // Opening a connection first makes the file exist before the two processes race to use it.
    ASSERT_TRUE(Raiser());  // the file exists before the two start

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = 0;
        for (int i = 0; i < kScheduled; ++i) {
            // Texts cycle through 26 letters, so many pending notifications share title and text.
            const auto text = u"intake " + std::u16string(1, char16_t(u'A' + i % 26));
            if (Schedule(u"Take Medication", text, Time(2026, 1, 1, 0, 0)) == 0)
                ++failures;
            // Every tenth iteration also lists; the list can never be empty here, because
            // signalled notifications stay listed.
            if (i % 10 == 0 && ListHandles().empty())
                ++failures;
        }
        ::_exit(failures > 250 ? 250 : failures);
    }

    auto raiser = Raiser();
    int claimed = 0, failures = 0;
    // One sweep raises everything due and marks each notification, counting both successes and
    // failures.
    auto sweep = [&] {
        std::vector<StoredNotification> due;
        if (!raiser->Due("2026-01-01T00:00:00", due)) {
            ++failures;
            ADD_FAILURE() << raiser->LastError();
            return;
        }
        for (const auto& n : due) {
            // This is the only raiser, so every due notification must be its to claim.
            if (raiser->MarkSignalled(n.handle))
                ++claimed;
            else
                ++failures;
        }
    };
    int status = 0;
    // waitpid with WNOHANG returns 0 while the child is still running, so sweeps repeat until it
    // has exited.
    while (::waitpid(child, &status, WNOHANG) == 0)
        sweep();
    // A final sweep picks up notifications scheduled after the last sweep inside the loop.
    sweep();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "calls that failed in the scheduling process";
    EXPECT_EQ(failures, 0) << raiser->LastError();
    // Exactly 1000 marks: each notification was raised once, none twice and none missed.
    EXPECT_EQ(claimed, kScheduled);
    EXPECT_EQ(ListHandles().size(), std::size_t(kScheduled));
}

}  // namespace

namespace {

// Waits are counted, not timed: each test shortens the full wait so that it sits out little.
class LockedStore : public UserNotifications {
protected:
    void SetUp() override {
        // Shortens the full wait to 40 ms so a test that has to wait out a lock stays fast.
        SetNotificationLockWaitForTesting(std::chrono::milliseconds(40));
        // The store and one row exist before any lock is taken; the counters are then reset so
        // this setup is not counted.
        ASSERT_NE(Schedule(u"T", u"before", Time(2026, 1, 1, 0, 0)), 0u);
        ResetNotificationLockWaits();
    }
    // Restores the wait so the 40 ms override does not outlast this test.
    void TearDown() override { SetNotificationLockWaitForTesting(std::chrono::milliseconds(0)); }
};

}  // namespace

// Another process holds the write lock: reads (and opening the store again) never wait; one
// action that needs the lock waits once and then fails its later calls at once; the next
// action waits once again.
TEST_F(LockedStore, AnActionWaitsOnceAndAReadNotAtAll) {
    LockHolder holder(root.Database());
    ASSERT_TRUE(holder.Locked());

    EXPECT_NE(FindPendingNotification(u"T", u"before"), 0u);
    EXPECT_EQ(ListHandles().size(), 1u);
    EXPECT_TRUE(NotificationStore::Open(root.Database())) << "an existing store opens without the write lock";
    // Listing, looking up and reopening the store all run under the peer's write lock without one
    // wait being counted.
    EXPECT_EQ(NotificationLockWaits().waits, 0) << "a read that WAL allows does not wait";

    {
        // Within one action the first Schedule waits and gives up; the other four Schedule calls
        // and the batch withdrawal are refused at once: 4 + 1 = 5.
        NotificationAction action;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Schedule(u"T", u"while locked", Time(2026, 1, 1, 0, 0)), 0u);
        // ListHandles returns the one existing handle; nothing can be withdrawn under the lock, so
        // the count is 0.
        EXPECT_EQ(CeClearUserNotifications(ListHandles()), 0u);
    }
    LockWaitCounts counts = NotificationLockWaits();
    EXPECT_EQ(counts.waits, 1);
    EXPECT_EQ(counts.givenUp, 1);
    EXPECT_EQ(counts.refusedAtOnce, 5);

    {
        // A new action waits again once, and its second call adds the sixth immediate refusal.
        NotificationAction next;
        EXPECT_EQ(Schedule(u"T", u"next action", Time(2026, 1, 1, 0, 0)), 0u);
        EXPECT_EQ(Schedule(u"T", u"next action", Time(2026, 1, 1, 0, 0)), 0u);
    }
    counts = NotificationLockWaits();
    EXPECT_EQ(counts.waits, 2) << "one wait per action";
    EXPECT_EQ(counts.refusedAtOnce, 6);
}

// Several withdrawals in one change of the store: those that exist go, the snapshot forgets
// them, the others are left alone.
TEST_F(UserNotifications, ManyWithdrawalsGoInOneChange) {
    std::vector<HNOTIFICATION> handles;
    for (int i = 0; i < 6; ++i)
        handles.push_back(Schedule(u"T", u"n" + std::u16string(1, char16_t(u'0' + i)), Time(2026, 1, 1, 0, 0)));
    NotificationSnapshot snapshot;
    ASSERT_TRUE(snapshot.IsValid());
    // The request holds handles[4], handles[1], the unknown 9999, and handles[1] again; only the
    // two real ones are removed, and the repeat is not counted twice.
    EXPECT_EQ(CeClearUserNotifications({handles[4], handles[1], 9999, handles[1]}), 2u);
    EXPECT_EQ(ListHandles(), (std::vector<HNOTIFICATION>{handles[0], handles[2], handles[3], handles[5]}));
    // The snapshot alive during the batch no longer finds the withdrawn notification.
    EXPECT_EQ(FindPendingNotification(u"T", u"n1"), 0u);
    // An empty list withdraws nothing and returns 0.
    EXPECT_EQ(CeClearUserNotifications({}), 0u);
}

// Damaged under a running program's open connection: the call that finds it is made again on
// the fresh store, which is marked with the damaged store's last write in device time.
TEST(UserNotificationStore, DamageFoundMidRunIsRecoveredAtOnceAndDated) {
    ScratchRoot root;
    ::setenv("HANDHELD_NOW", "2026-03-01T12:00:00", 1);
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(Schedule(u"T", u"future " + std::u16string(1, char16_t(u'a' + i)), Time(2026, 3, 2, 9, 0)), 0u);
    DamageInPlace(root.Database(), 3600);  // last written an hour ago
    // This Schedule is the call that meets the damage; it is made again on the fresh store and
    // succeeds.
    const HNOTIFICATION fresh = Schedule(u"T", u"new", Time(2026, 3, 2, 9, 0));
    EXPECT_NE(fresh, 0u) << "scheduled in the fresh store";
    EXPECT_EQ(CopiesAside(root.Root()).empty(), false);
    EXPECT_TRUE(NotificationStoreNeedsRescheduling());
    const std::string goodUntil = NotificationStoreGoodUntil();
    // good-until is the damaged file's last write: the pinned time minus 3600 s, allowing two
    // seconds either way.
    EXPECT_GE(goodUntil, "2026-03-01T10:59:58");
    EXPECT_LE(goodUntil, "2026-03-01T11:00:02");
    MarkNotificationStoreRescheduled();
    // Once rescheduling is marked done, good-until reads as empty.
    EXPECT_EQ(NotificationStoreGoodUntil(), "") << "means nothing once rescheduled";
    ::unsetenv("HANDHELD_NOW");
}

// A -shm left by a read-only run that this user cannot write keeps every write failing: the
// store is moved aside like any damaged one. Run as an ordinary user (root writes anything).
TEST(UserNotificationStore, AStaleUnwritableSharedMemoryFileIsRecovered) {
    ScratchRoot root;
    MakeStoreWithRows(root.Database());
    const std::string shm = root.Database().string() + "-shm";
    // A zero-filled 32768-byte shared-memory file with read-only permissions, left beside a valid
    // store.
    std::ofstream(shm, std::ios::binary) << std::string(32768, '\0');
    ::chmod(shm.c_str(), 0444);
    // Returns 0 on success, 1 when the reminder was not stored, found and flagged for
    // rescheduling, and 2 when no copy was set aside, matching the codes reported below.
    const auto check = [&root] {
        const HNOTIFICATION h = Schedule(u"T", u"after", Time(2026, 1, 1, 0, 0));
        if (h == 0 || FindPendingNotification(u"T", u"after") != h || !NotificationStoreNeedsRescheduling())
            return 1;
        return CopiesAside(root.Root()).size() >= 1 ? 0 : 2;
    };
    // A non-root user cannot write the read-only file, so the check runs in this process.
    if (::geteuid() != 0) {
        EXPECT_EQ(check(), 0);
        return;
    }
    // As root the test drops to an ordinary user in a child, which owns the device folder
    // but not the -shm.
    const uid_t nobody = 65534;
    // Everything under the scratch tree except the read-only file is given to the unprivileged
    // user, so the child can create and rename files there.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Root().parent_path()))
        if (entry.path() != shm)
            ::chown(entry.path().c_str(), nobody, nobody);
    ::chown(root.Root().parent_path().c_str(), nobody, nobody);
    const pid_t child = ::fork();
    if (child == 0) {
        // setgid must come before setuid, since once the user id is dropped the process may no
        // longer change its group; either failing exits with 3.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(3);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not recovered, 2: nothing kept aside, 3: no ordinary user";
}
