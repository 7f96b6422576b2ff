#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/notify/NotificationStore.h"
#include "platform/notify/UserNotifications.h"
#include "platform/notify/tests/NotifyTestSupport.h"

using namespace handheld;
using namespace notifytest;

namespace {

class UserNotifications : public ::testing::Test {
protected:
    ScratchRoot root;

    // A second connection, as the raiser process holds one.
    std::unique_ptr<NotificationStore> Raiser() {
        std::string error;
        auto store = NotificationStore::Open(root.Database(), &error);
        EXPECT_TRUE(store) << error;
        return store;
    }
};

TEST_F(UserNotifications, ScheduledNotificationsListInOrderAndReadBack) {
    const HNOTIFICATION a = Schedule(u"Visit Doctor", u"Visit doctor Hale\nat 3/1/2026 9:30:00 AM.",
                                     Time(2026, 3, 1, 8, 30));
    const HNOTIFICATION b = Schedule(u"Take Medication", u"Reminder to take Aspirin\nmedication.",
                                     Time(2025, 12, 31, 23, 55, 7));
    const HNOTIFICATION c = Schedule(u"Visit Doctor", u"other", Time(2024, 2, 29, 0, 0));
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(c, 0u);
    EXPECT_EQ(ListHandles(), (std::vector<HNOTIFICATION>{a, b, c}));

    const auto info = Read(b);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->handle, b);
    EXPECT_NE(info->status, CNS_SIGNALLED);
    EXPECT_EQ(info->application, u"Orvane");
    EXPECT_EQ(info->title, u"Take Medication");
    EXPECT_EQ(info->text, u"Reminder to take Aspirin\nmedication.");
    EXPECT_EQ(info->sound, std::nullopt);
    EXPECT_EQ(info->flags, 7u);
    EXPECT_EQ(info->time.wYear, 2025);
    EXPECT_EQ(info->time.wMonth, 12);
    EXPECT_EQ(info->time.wDay, 31);
    EXPECT_EQ(info->time.wDayOfWeek, 3);  // a Wednesday
    EXPECT_EQ(info->time.wHour, 23);
    EXPECT_EQ(info->time.wMinute, 55);
    EXPECT_EQ(info->time.wSecond, 7);

    EXPECT_TRUE(CeClearUserNotification(b));
    EXPECT_EQ(ListHandles(), (std::vector<HNOTIFICATION>{a, c}));
    EXPECT_FALSE(CeClearUserNotification(b)) << "withdrawn twice";
    EXPECT_FALSE(Read(b));
    EXPECT_FALSE(CeClearUserNotification(9999));

    // Handles are never reused, not even the last one after it was withdrawn.
    EXPECT_TRUE(CeClearUserNotification(c));
    const HNOTIFICATION d = Schedule(u"Visit Doctor", u"again", Time(2026, 1, 1, 0, 0));
    EXPECT_GT(d, c);
    EXPECT_EQ(ListHandles(), (std::vector<HNOTIFICATION>{a, d}));
}

TEST_F(UserNotifications, EmptyStoreListsNothing) {
    std::uint32_t count = 99;
    EXPECT_TRUE(CeGetUserNotificationHandles(nullptr, 0, &count));
    EXPECT_EQ(count, 0u);
    std::uint32_t needed = 99;
    EXPECT_FALSE(CeGetUserNotification(1, 0, &needed, nullptr));
    EXPECT_EQ(needed, 0u);
}

TEST_F(UserNotifications, HandleListFollowsTheTwoCallProtocol) {
    const HNOTIFICATION a = Schedule(u"T", u"1", Time(2026, 1, 1, 9, 0));
    const HNOTIFICATION b = Schedule(u"T", u"2", Time(2026, 1, 1, 9, 0));
    std::uint32_t count = 0;
    EXPECT_TRUE(CeGetUserNotificationHandles(nullptr, 0, &count));
    EXPECT_EQ(count, 2u);

    // A buffer too small for all handles receives none of them.
    HNOTIFICATION small[1] = {77};
    count = 0;
    EXPECT_FALSE(CeGetUserNotificationHandles(small, 1, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(small[0], 77u);

    HNOTIFICATION roomy[4] = {};
    EXPECT_TRUE(CeGetUserNotificationHandles(roomy, 4, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(roomy[0], a);
    EXPECT_EQ(roomy[1], b);
}

TEST_F(UserNotifications, InformationBlockFollowsTheTwoCallProtocol) {
    const HNOTIFICATION h = Schedule(u"Visit Doctor", u"Visit doctor Hale\nat noon.",
                                     Time(2026, 3, 1, 12, 0));
    std::uint32_t needed = 0;
    EXPECT_FALSE(CeGetUserNotification(h, 0, &needed, nullptr));
    ASSERT_GT(needed, sizeof(CE_NOTIFICATION_INFO_HEADER));

    std::vector<std::uint64_t> block((needed + 7) / 8 + 1, 0);
    auto* bytes = reinterpret_cast<std::uint8_t*>(block.data());
    std::uint32_t again = 0;
    EXPECT_FALSE(CeGetUserNotification(h, needed - 1, &again, bytes)) << "one byte short";
    EXPECT_EQ(again, needed);
    EXPECT_FALSE(CeGetUserNotification(h, needed, &again, bytes + 1)) << "misaligned";
    ASSERT_TRUE(CeGetUserNotification(h, needed, &again, bytes));

    // Everything the head points to lies inside the block the caller handed over.
    const auto* header = reinterpret_cast<const CE_NOTIFICATION_INFO_HEADER*>(bytes);
    auto inside = [&](const void* p, std::size_t length) {
        const auto* at = static_cast<const std::uint8_t*>(p);
        return at >= bytes && at + length <= bytes + needed;
    };
    ASSERT_TRUE(inside(header->pcent, sizeof(CE_NOTIFICATION_TRIGGER)));
    ASSERT_TRUE(inside(header->pceun, sizeof(CE_USER_NOTIFICATION)));
    const CE_USER_NOTIFICATION* user = header->pceun;
    ASSERT_TRUE(inside(user->pwszDialogTitle, 13 * sizeof(char16_t)));
    ASSERT_TRUE(inside(user->pwszDialogText, 27 * sizeof(char16_t)));
    EXPECT_EQ(std::u16string(user->pwszDialogTitle), u"Visit Doctor");
    EXPECT_EQ(std::u16string(user->pwszDialogText), u"Visit doctor Hale\nat noon.");
    EXPECT_EQ(user->pwszSound, nullptr);
}

TEST_F(UserNotifications, AbsentAndEmptyTextsStayApart) {
    CE_USER_NOTIFICATION n;
    n.ActionFlags = PUN_DIALOG | PUN_SOUND;
    n.pwszDialogTitle = u"";
    n.pwszSound = u"alarm.wav";
    n.nMaxSound = 3;
    const HNOTIFICATION h = CeSetUserNotification(0, u"Orvane", Time(2026, 1, 1, 0, 0), n);
    const auto info = Read(h);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, u"");
    EXPECT_EQ(info->text, std::nullopt);
    EXPECT_EQ(info->sound, u"alarm.wav");
    EXPECT_EQ(info->flags, PUN_DIALOG | PUN_SOUND);
}

TEST_F(UserNotifications, TextsComeBackUnitForUnit) {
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
        EXPECT_EQ(h != 0, c.accepted) << c.time.wYear << "-" << c.time.wMonth << "-"
                                      << c.time.wDay << " " << c.time.wHour << ":"
                                      << c.time.wMinute << ":" << c.time.wSecond;
    }
    EXPECT_EQ(ListHandles().size(), 2u) << "refused times leave nothing behind";
}

TEST_F(UserNotifications, LongTextsAreCutTo259Units) {
    const std::u16string pair = u"😀";  // two units
    struct Case { std::u16string text; std::size_t stored; };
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
        EXPECT_EQ(info->text, CutNotificationText(c.text))
            << "callers compare with the cut text";
        EXPECT_EQ(info->application->size(), kMaxNotificationText);
    }
}

TEST_F(UserNotifications, ReplacingKeepsTheHandleAndPlace) {
    const HNOTIFICATION a = Schedule(u"T", u"a", Time(2026, 1, 1, 0, 0));
    const HNOTIFICATION b = Schedule(u"T", u"b", Time(2026, 1, 1, 0, 0));
    ASSERT_TRUE(Raiser()->MarkSignalled(a));

    CE_USER_NOTIFICATION n;
    n.pwszDialogTitle = u"T2";
    n.pwszDialogText = u"a2";
    EXPECT_EQ(CeSetUserNotification(a, u"Orvane", Time(2027, 1, 1, 0, 0), n), a);
    EXPECT_EQ(ListHandles(), (std::vector<HNOTIFICATION>{a, b}));
    const auto info = Read(a);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->text, u"a2");
    EXPECT_EQ(info->time.wYear, 2027);
    EXPECT_NE(info->status, CNS_SIGNALLED) << "a replaced notification is pending again";

    EXPECT_EQ(CeSetUserNotification(4242, u"Orvane", Time(2027, 1, 1, 0, 0), n), 0u);
}

TEST_F(UserNotifications, RaisedNotificationsReadAsSignalled) {
    const HNOTIFICATION past = Schedule(u"T", u"past", Time(2026, 3, 1, 9, 0));
    const HNOTIFICATION now = Schedule(u"T", u"now", Time(2026, 3, 1, 9, 30));
    const HNOTIFICATION later = Schedule(u"T", u"later", Time(2026, 3, 1, 9, 30, 1));
    auto raiser = Raiser();

    std::vector<StoredNotification> due;
    ASSERT_TRUE(raiser->Due("2026-03-01T09:30:00", due));
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].handle, past);
    EXPECT_EQ(due[1].handle, now);
    EXPECT_EQ(raiser->NextPendingAfter("2026-03-01T09:30:00"), "2026-03-01T09:30:01");

    EXPECT_TRUE(raiser->MarkSignalled(past));
    EXPECT_FALSE(raiser->MarkSignalled(past)) << "only one raiser may claim it";
    EXPECT_FALSE(raiser->MarkSignalled(9999));
    EXPECT_EQ(Read(past)->status, CNS_SIGNALLED);
    EXPECT_NE(Read(later)->status, CNS_SIGNALLED);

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
            NotificationSnapshot inner;
            EXPECT_EQ(Read(a)->status, CNS_SIGNALLED) << "a new snapshot takes a new copy";
            CE_USER_NOTIFICATION n;
            n.pwszDialogText = u"c2";
            EXPECT_EQ(CeSetUserNotification(c, u"Orvane", Time(2026, 1, 1, 0, 0), n), c);
            EXPECT_EQ(Read(c)->text, u"c2");
        }
        EXPECT_EQ(Read(c)->text, u"c2") << "the outer copy was kept up to date too";
        EXPECT_NE(Read(a)->status, CNS_SIGNALLED);
    }
    EXPECT_EQ(Read(a)->status, CNS_SIGNALLED) << "without a snapshot the store answers";
}

TEST_F(UserNotifications, StoreFilesAreOwnerOnly) {
    ASSERT_NE(Schedule(u"T", u"x", Time(2026, 1, 1, 0, 0)), 0u);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat info {};
        const auto path = root.Database().string() + suffix;
        ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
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
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    std::string error;
    EXPECT_FALSE(NotificationStore::Open(root.Database(), &error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
    EXPECT_EQ(Schedule(u"T", u"x", Time(2026, 1, 1, 0, 0)), 0u);
    std::uint32_t count = 1;
    EXPECT_FALSE(CeGetUserNotificationHandles(nullptr, 0, &count));
}

TEST(UserNotificationStore, LeavesAFileThatIsNoStoreAlone) {
    ScratchRoot root;
    std::filesystem::create_directories(root.Root());
    const std::string garbage(4096, 'x');
    std::ofstream(root.Database(), std::ios::binary) << garbage;

    EXPECT_EQ(Schedule(u"T", u"x", Time(2026, 1, 1, 0, 0)), 0u);
    EXPECT_FALSE(CeClearUserNotification(1));
    std::uint32_t needed = 7;
    EXPECT_FALSE(CeGetUserNotification(1, 0, &needed, nullptr));
    EXPECT_EQ(needed, 0u);
    std::ifstream in(root.Database(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

// One process schedules while another raises and marks: every call must succeed, none may
// report the database as locked, and nothing may be raised twice or lost.
TEST_F(UserNotifications, ProgramAndRaiserWorkAtTheSameTime) {
    constexpr int kScheduled = 1000;
    ASSERT_TRUE(Raiser());  // the file exists before the two start

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = 0;
        for (int i = 0; i < kScheduled; ++i) {
            const auto text = u"intake " + std::u16string(1, char16_t(u'A' + i % 26));
            if (Schedule(u"Take Medication", text, Time(2026, 1, 1, 0, 0)) == 0)
                ++failures;
            if (i % 10 == 0 && ListHandles().empty())
                ++failures;
        }
        ::_exit(failures > 250 ? 250 : failures);
    }

    auto raiser = Raiser();
    int claimed = 0, failures = 0;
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
    while (::waitpid(child, &status, WNOHANG) == 0)
        sweep();
    sweep();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "calls that failed in the scheduling process";
    EXPECT_EQ(failures, 0) << raiser->LastError();
    EXPECT_EQ(claimed, kScheduled);
    EXPECT_EQ(ListHandles().size(), std::size_t(kScheduled));
}

}  // namespace
