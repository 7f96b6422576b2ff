// handheld-notify run as a program, the way the desktop session runs it.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/notify/NotificationStore.h"
#include "platform/notify/tests/NotifyTestSupport.h"

using namespace handheld;
using namespace notifytest;

namespace {

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Reads the whole file into a string. A file that does not exist yet gives an empty string, so the
// polling checks below can read output before the child has written it. For example,
// ReadFile(opened) == "" holds when no launch happened.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parses one JSON value from each non-empty line, the way the server log is written. A log that
// does not exist yet gives an empty vector, so size checks can poll before the server has started.
std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// Resumes the search one character past each match, so overlapping matches each count: "aa" in
// "aaa" gives 2. Callers put "\n" in front of the text so that its first line also matches a
// "\n...\n" pattern.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// True only when the path exists and the calling user may execute it.
bool Executable(const char* path) {
    return ::access(path, X_OK) == 0;
}

// Runs the interpreter through the shell. Exit status 0 means both modules imported. Any other
// status, including a missing interpreter, gives false.
bool HavePythonDbus() {
    return std::system("/usr/bin/python3 -c 'import dbus, gi' >/dev/null 2>&1") == 0;
}

// A child process in its own process group, with its output in two files.
class Child {
public:
    // After the fork, the child moves into a new process group whose id is its own pid. It applies
    // the environment, sends its standard output and error to outputBase.out and .err, and runs
    // argv[0] by exact path with no PATH search. The parent makes the same setpgid call, so the
    // group exists whichever side runs first, and the destructor's kill(-pid) can reach the whole
    // group.
    Child(const std::vector<std::string>& argv, const Environment& environment,
          const std::filesystem::path& outputBase)
        : out_(outputBase.string() + ".out"), err_(outputBase.string() + ".err") {
        // Zero in the child, the child's pid in the parent.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            // Entries are applied in order and setenv overwrites, so a later entry wins. Start
            // appends its extras after the base, so an extra HANDHELD_NOTIFY_ICON with a value
            // replaces the base's unset. A nullopt value removes the variable.
            for (const auto& [name, value] : environment) {
                if (value)
                    ::setenv(name.c_str(), value->c_str(), 1);
                else
                    ::unsetenv(name.c_str());
            }
            // Truncated, so each run's files hold only that run's output; 0600 keeps them private
            // to the user.
            const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
            // execv needs a null-terminated array of char pointers. The strings in argv outlive
            // the call because exec replaces the process or _exit follows.
            std::vector<char*> args;
            for (const auto& arg : argv)
                args.push_back(const_cast<char*>(arg.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::setpgid(pid_, pid_);
    }
    // A child not yet waited for gets SIGTERM sent to its whole group: dbus-run-session and
    // everything it started. The leader is then reaped. After Wait, pid_ is -1 and nothing is
    // signalled.
    ~Child() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

    // The exit code, or -1 when it ended by a signal.
    int Wait() {
        // Blocks until the child ends. It is called only on commands that finish by themselves.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Prevents the destructor from signalling or reaping a pid that has already been reaped.
        pid_ = -1;
        // For example, exit(2) gives 2, and a child killed by SIGTERM gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // These can be read at any moment, even while the child still runs. The run tests poll them
    // through Eventually.
    std::string Out() const { return ReadFile(out_); }
    std::string Err() const { return ReadFile(err_); }

private:
    // -1 means there is nothing to signal or reap.
    pid_t pid_ = -1;
    std::filesystem::path out_, err_;
};

// Waits for a condition that another process brings about; gives up after a generous while.
template <typename Condition>
bool Eventually(Condition condition) {
    // Polls every 50 ms for up to 60 s. Another check after the deadline counts a condition that
    // became true during the last sleep.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// Each test gets its own device root. Its child programs read the fixed clock from BaseEnvironment
// and write their output next to the root.
class Raiser : public ::testing::Test {
protected:
    ScratchRoot root;
    // Computed from root, so root must stay declared above it: members are initialised in
    // declaration order.
    std::filesystem::path scratch = root.Root().parent_path();
    // The notification server appends one JSON object here for each Notify call it receives.
    std::filesystem::path serverLog = scratch / "server.log";
    // Incremented by each Start, so the children's outputs go to run1.out, run2.out and so on, and
    // never overwrite each other.
    int runs = 0;

    // Creates the two XDG folders and writes the bus configuration. The policy lets any connection
    // own any name and send anywhere, so the server can take the notifications name and the raiser
    // can reach it.
    void SetUp() override {
        std::filesystem::create_directories(scratch / "data-home");
        std::filesystem::create_directories(scratch / "data-dirs");
        // A session bus that starts no services of its own: no server unless the test owns one.
        std::ofstream(scratch / "bus.conf")
            << "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
               "<auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
    }

    // The fixed clock, and icon lookups that see only the scratch folders.
    Environment BaseEnvironment() const {
        // The due checks are measured against 09:30:00 on 2026-03-01: a reminder at 09:30:00 is
        // due and one at 09:30:01 is not. Unsetting HANDHELD_NOTIFY_ICON and DISPLAY keeps the
        // test runner's own values out of the child.
        return {{"HANDHELD_NOW", "2026-03-01T09:30:00"},
                {"XDG_DATA_HOME", (scratch / "data-home").string()},
                {"XDG_DATA_DIRS", (scratch / "data-dirs").string()},
                {"HANDHELD_NOTIFY_ICON", std::nullopt},
                {"DISPLAY", std::nullopt}};
    }

    // Builds "dbus-run-session --config-file=... -- [python3 server --log LOG [--markup] --]
    // command". With a server, the command comes after the server's own "--". Without one, the
    // command follows the bus launcher's "--" directly.
    std::vector<std::string> OnPrivateBus(std::vector<std::string> command, bool withServer,
                                          bool markup = false) {
        std::vector<std::string> argv = {"/usr/bin/dbus-run-session",
                                         "--config-file=" + (scratch / "bus.conf").string(),
                                         "--"};
        if (withServer) {
            argv.insert(argv.end(), {"/usr/bin/python3", FAKE_NOTIFICATION_SERVER, "--log",
                                     serverLog.string()});
            if (markup)
                argv.push_back("--markup");
            argv.push_back("--");
        }
        argv.insert(argv.end(), command.begin(), command.end());
        return argv;
    }

    // Extras are appended after the base environment, so they override a base entry of the same
    // name.
    std::unique_ptr<Child> Start(const std::vector<std::string>& argv,
                                 Environment extra = {}) {
        Environment environment = BaseEnvironment();
        environment.insert(environment.end(), extra.begin(), extra.end());
        return std::make_unique<Child>(argv, environment, scratch / ("run" + std::to_string(++runs)));
    }

    // The bus tests start children under dbus-run-session and need Python with dbus and gi for the
    // server, so the test is skipped when either is absent.
    void RequirePrivateBus() {
        if (!Executable("/usr/bin/dbus-run-session"))
            GTEST_SKIP() << "dbus-run-session is not installed";
        if (!HavePythonDbus())
            GTEST_SKIP() << "python3-dbus is not installed";
    }

    // EXPECT_TRUE records a missing record without stopping the test. It then returns 0 so the
    // caller's comparison still runs.
    std::uint32_t Status(HNOTIFICATION handle) {
        const auto info = Read(handle);
        EXPECT_TRUE(info) << "notification " << handle;
        return info ? info->status : 0;
    }

    // Opens a new store object on each call. The tests use it to change records directly, without
    // the child program.
    std::unique_ptr<NotificationStore> Store() {
        return NotificationStore::Open(root.Database());
    }
};

// The clock reads 09:30. missed (08:00) and due (09:30) are due. later (09:30:01) is not due yet.
// fired is due but already marked. So exactly two Notify calls are expected, in the order asserted
// below.
TEST_F(Raiser, RaisesExactlyTheDueNotifications) {
    RequirePrivateBus();
    const HNOTIFICATION missed = Schedule(u"Visit Doctor", u"Visit doctor Hale\nat 3/1/2026 9:00 AM.",
                                          Time(2026, 3, 1, 8, 0));
    const HNOTIFICATION due = Schedule(u"Take Medication", u"Reminder to take Ässpirin\nmedication.",
                                       Time(2026, 3, 1, 9, 30));
    const HNOTIFICATION later = Schedule(u"Visit Doctor", u"later", Time(2026, 3, 1, 9, 30, 1));
    const HNOTIFICATION fired = Schedule(u"Visit Doctor", u"fired before", Time(2026, 2, 1, 9, 0));
    // Marked before the run, so the raiser must treat it as already shown.
    ASSERT_TRUE(Store()->MarkSignalled(fired));

    // Runs under a private bus with the server, so the calls land in serverLog.
    auto child = Start(OnPrivateBus({HANDHELD_NOTIFY_EXE, "raise-due"}, true));
    ASSERT_EQ(child->Wait(), 0) << child->Err();

    const auto calls = ReadJsonLines(serverLog);
    ASSERT_EQ(calls.size(), 2u) << child->Out();
    EXPECT_EQ(calls[0]["summary"], "Visit Doctor");
    EXPECT_EQ(calls[0]["body"], "Visit doctor Hale\nat 3/1/2026 9:00 AM.");
    EXPECT_EQ(calls[1]["summary"], "Take Medication");
    EXPECT_EQ(calls[1]["body"], "Reminder to take Ässpirin\nmedication.");
    // Every raised reminder carries the same fixed fields, whatever its text.
    for (const auto& call : calls) {
        EXPECT_EQ(call["app_name"], "Orvane");
        EXPECT_EQ(call["app_icon"], "appointment-soon");
        EXPECT_EQ(call["replaces_id"], 0);
        EXPECT_EQ(call["actions"].size(), 0u);
        EXPECT_EQ(call["hints"]["suppress-sound"], true);
        EXPECT_EQ(call["expire_timeout"], 0);
    }
    // Both shown reminders are marked; the one one second in the future is left alone.
    EXPECT_EQ(Status(missed), CNS_SIGNALLED);
    EXPECT_EQ(Status(due), CNS_SIGNALLED);
    EXPECT_NE(Status(later), CNS_SIGNALLED);

    // A second look raises nothing again.
    auto again = Start(OnPrivateBus({HANDHELD_NOTIFY_EXE, "raise-due"}, true));
    ASSERT_EQ(again->Wait(), 0) << again->Err();
    // The log is not cleared between the runs, so a size still of 2 means the second run appended
    // nothing.
    EXPECT_EQ(ReadJsonLines(serverLog).size(), 2u);
}

TEST_F(Raiser, ChoosesTheIconAndEscapesMarkup) {
    RequirePrivateBus();
    const auto iconFile = scratch / "reminder.png";
    std::ofstream(iconFile) << "png";
    // BaseEnvironment points XDG_DATA_DIRS at scratch/data-dirs, so a file placed here is the only
    // theme icon the child can find.
    const auto themed = scratch / "data-dirs/icons/hicolor/48x48/apps/heronway.png";
    struct Case {
        const char* what;
        bool installThemeIcon;
        std::optional<std::string> iconVariable;
        bool markup;
        std::string icon;
        std::string body;
    };
    const Case cases[] = {
        {"standard icon", false, std::nullopt, false, "appointment-soon", "Dr <Lee> & Co"},
        {"icon file", false, iconFile.string(), false, "file://" + iconFile.string(),
         "Dr <Lee> & Co"},
        {"missing icon file", false, (scratch / "none.png").string(), false, "appointment-soon",
         "Dr <Lee> & Co"},
        {"theme icon", true, std::nullopt, false, "heronway", "Dr <Lee> & Co"},
        {"markup server", false, std::nullopt, true, "appointment-soon",
         "Dr &lt;Lee&gt; &amp; Co"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the log and the icon folder lets each case see only its own Notify call and its
        // own theme state.
        std::filesystem::remove(serverLog);
        std::filesystem::remove_all(scratch / "data-dirs/icons");
        if (c.installThemeIcon) {
            std::filesystem::create_directories(themed.parent_path());
            std::ofstream(themed) << "png";
        }
        // Each case adds a new reminder at 09:00. The earlier cases' reminders were marked by
        // their runs, so exactly one call is expected.
        Schedule(u"Visit Doctor", u"Dr <Lee> & Co", Time(2026, 3, 1, 9, 0));
        // The extra entry replaces the base environment's unset, so a nullopt here still leaves
        // the variable unset.
        auto child = Start(OnPrivateBus({HANDHELD_NOTIFY_EXE, "raise-due"}, true, c.markup),
                           {{"HANDHELD_NOTIFY_ICON", c.iconVariable}});
        ASSERT_EQ(child->Wait(), 0) << child->Err();
        const auto calls = ReadJsonLines(serverLog);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]["app_icon"], c.icon);
        EXPECT_EQ(calls[0]["body"], c.body);
    }
}

TEST_F(Raiser, WithoutAServerPrintsTheReminderAndStillMarksIt) {
    RequirePrivateBus();
    const HNOTIFICATION h = Schedule(u"Visit Doctor", u"Visit doctor Hale\nat 9:00.",
                                     Time(2026, 3, 1, 9, 0));
    // A private bus with no server: the bus works, but nothing owns the notifications name.
    auto child = Start(OnPrivateBus({HANDHELD_NOTIFY_EXE, "raise-due"}, false));
    ASSERT_EQ(child->Wait(), 0) << child->Err();
    const std::string out = child->Out();
    const std::string err = child->Err();
    EXPECT_NE(err.find("no desktop notification server"), std::string::npos) << err;
    // One line from the program explains the missing server, even though the reminder is still
    // printed on standard output.
    EXPECT_EQ(Count(err, "handheld-notify: "), 1u) << err;  // the bus may add lines of its own
    // The newline in the body is printed as " / ", so each reminder fits on one line that carries
    // its handle, due time and application.
    EXPECT_EQ(out, "handheld-notify: reminder #" + std::to_string(h) +
                       " due 2026-03-01T09:00:00 from Orvane: Visit Doctor: Visit doctor Hale / "
                       "at 9:00.\n")
        << "one line per reminder";
    // Printing counts as showing here, so the reminder is marked.
    EXPECT_EQ(Status(h), CNS_SIGNALLED);
}

// Without a bus every due reminder is printed, and why is said once: the bus is not tried
// again for each of them.
TEST_F(Raiser, WithoutASessionBusPrintsTheReminderAndStillMarksIt) {
    // Five reminders at 09:00 to 09:04, with bodies "X0" to "X4" built from u'0' + i.
    constexpr int kReminders = 5;
    std::vector<HNOTIFICATION> handles;
    for (int i = 0; i < kReminders; ++i)
        handles.push_back(Schedule(u"Take Medication",
                                   u"Reminder to take X" + std::u16string(1, char16_t(u'0' + i)) +
                                       u"\nmedication.",
                                   Time(2026, 3, 1, 9, i)));
    // The first pass points the address at a socket path where nothing listens. The second pass,
    // with nullopt, removes the variable altogether.
    for (const auto& address : {std::optional<std::string>("unix:path=" + (scratch / "no-bus").string()),
                                std::optional<std::string>()}) {
        SCOPED_TRACE(address.value_or("no address"));
        for (HNOTIFICATION h : handles)
            ASSERT_TRUE(Store()->Replace(*Store()->Find(h)));  // pending again
        // Started directly, not under dbus-run-session, so only the address variable decides which
        // bus is tried.
        auto child = Start({HANDHELD_NOTIFY_EXE, "raise-due"},
                           {{"DBUS_SESSION_BUS_ADDRESS", address}});
        ASSERT_EQ(child->Wait(), 0) << child->Err();
        const std::string out = child->Out();
        const std::string err = child->Err();
        // Exactly one line on standard error, starting with the no-bus message; exactly five on
        // standard output, one per reminder, with no reason mixed in.
        EXPECT_EQ(Count(err, "\n"), 1u) << err;
        EXPECT_EQ(err.rfind("handheld-notify: no session bus", 0), 0u) << err;
        EXPECT_EQ(Count(out, "\n"), std::size_t(kReminders)) << out;
        EXPECT_EQ(Count(out, "no session bus"), 0u) << out;
        for (int i = 0; i < kReminders; ++i)
            EXPECT_NE(out.find("Take Medication: Reminder to take X" + std::to_string(i) +
                               " / medication.\n"),
                      std::string::npos)
                << out;
        for (HNOTIFICATION h : handles)
            EXPECT_EQ(Status(h), CNS_SIGNALLED);
    }
}

TEST_F(Raiser, RunRaisesMissedRemindersAtStartAndNewOnesWhenDue) {
    // The clock reads 09:30: missed (07:00) is due at start, and future (the next day) stays
    // pending for the whole test.
    const HNOTIFICATION missed = Schedule(u"Visit Doctor", u"missed", Time(2026, 3, 1, 7, 0));
    const HNOTIFICATION future = Schedule(u"Visit Doctor", u"future", Time(2026, 3, 2, 7, 0));
    const Environment noBus = {
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (scratch / "no-bus").string()}};
    // No bus at all, so everything due is printed, and the child keeps running until the fixture
    // destroys it.
    auto running = Start({HANDHELD_NOTIFY_EXE, "run"}, noBus);
    ASSERT_TRUE(Eventually([&] { return running->Out().find(": missed") != std::string::npos; }))
        << running->Out() << running->Err();
    // Nobody saw it on a desktop: it stays pending until a server takes it.
    EXPECT_NE(Status(missed), CNS_SIGNALLED);

    // One raiser per device root: a second one steps aside.
    auto quiet = Start({HANDHELD_NOTIFY_EXE, "run", "--if-not-running"}, noBus);
    // With --if-not-running, a second raiser on the same device root exits 0 and prints nothing.
    // Without it, the second raiser also exits 0 but says so on standard error.
    EXPECT_EQ(quiet->Wait(), 0);
    EXPECT_EQ(quiet->Out() + quiet->Err(), "");
    auto second = Start({HANDHELD_NOTIFY_EXE, "run"}, noBus);
    EXPECT_EQ(second->Wait(), 0);
    EXPECT_NE(second->Err().find("already running"), std::string::npos) << second->Err();

    // The program schedules while the raiser runs.
    const HNOTIFICATION scheduled = Schedule(u"Take Medication", u"scheduled meanwhile",
                                             Time(2026, 3, 1, 9, 15));
    ASSERT_TRUE(Eventually([&] {
        return running->Out().find(": scheduled meanwhile") != std::string::npos;
    })) << running->Out() << running->Err();
    EXPECT_NE(Status(scheduled), CNS_SIGNALLED);
    EXPECT_NE(Status(future), CNS_SIGNALLED);
    // missed stays pending but is printed only once, although the raiser keeps looking at the
    // store.
    EXPECT_EQ(Count(running->Out(), ": missed"), 1u) << "said once only";

    // The device root is wiped while the raiser runs; it follows the new store.
    std::filesystem::remove_all(root.Root());
    // Scheduling into the removed root must give a valid handle, so the store is recreated at the
    // same place.
    const HNOTIFICATION fresh = Schedule(u"Visit Doctor", u"after the wipe", Time(2026, 3, 1, 9, 0));
    ASSERT_NE(fresh, 0u);
    ASSERT_TRUE(Eventually([&] {
        return running->Out().find(": after the wipe") != std::string::npos;
    })) << running->Out() << running->Err();
    EXPECT_NE(Status(fresh), CNS_SIGNALLED);
}

TEST_F(Raiser, RunShowsRemindersThroughTheServer) {
    RequirePrivateBus();
    // Due the evening before, so it is raised as soon as the raiser starts. The second reminder is
    // added while it runs.
    Schedule(u"Visit Doctor", u"missed while nothing ran", Time(2026, 2, 28, 18, 0));
    auto running = Start(OnPrivateBus({HANDHELD_NOTIFY_EXE, "run"}, true));
    ASSERT_TRUE(Eventually([&] { return ReadJsonLines(serverLog).size() == 1; }))
        << running->Out() << running->Err();
    Schedule(u"Take Medication", u"due now", Time(2026, 3, 1, 9, 30));
    // The two waits show the calls arrive in order: the missed reminder first, then the one
    // scheduled during the run.
    ASSERT_TRUE(Eventually([&] { return ReadJsonLines(serverLog).size() == 2; }))
        << running->Out() << running->Err();
    const auto calls = ReadJsonLines(serverLog);
    EXPECT_EQ(calls[0]["body"], "missed while nothing ran");
    EXPECT_EQ(calls[1]["body"], "due now");
}

// At log-in the raiser may start before the desktop's notification server. A reminder due
// then is kept pending and shown once, as soon as the server appears; pressing it opens the
// handheld, and "Snooze 10 minutes" schedules it again ten minutes after the press.
TEST_F(Raiser, RunShowsKeptRemindersOnceWhenAServerAppearsAndHandlesItsActions) {
    RequirePrivateBus();
    const auto control = scratch / "control";
    const auto opened = scratch / "opened";
    std::filesystem::create_directories(scratch / "bin");
    // A launcher named heronway is placed first on PATH. It appends HANDHELD_ROOT to the opened
    // file, so the test sees both that it ran and which root it was given.
    std::ofstream(scratch / "bin/heronway") << "#!/bin/sh\necho \"$HANDHELD_ROOT\" >> '"
                                           << opened.string() << "'\n";
    std::filesystem::permissions(scratch / "bin/heronway", std::filesystem::perms::owner_all);
    const std::u16string text = u"Visit doctor Hale\nat 3/1/2026 10:00:00 AM.";
    const HNOTIFICATION kept = Schedule(u"Visit Doctor", text, Time(2026, 3, 1, 9, 0));

    // Built by hand so the server also gets --control; each line the test writes there is a
    // command to the server.
    std::vector<std::string> argv = {"/usr/bin/dbus-run-session",
                                     "--config-file=" + (scratch / "bus.conf").string(), "--",
                                     "/usr/bin/python3", FAKE_NOTIFICATION_SERVER,
                                     "--log", serverLog.string(), "--control", control.string(),
                                     "--", HANDHELD_NOTIFY_EXE, "run"};
    auto running = Start(argv, {{"PATH", (scratch / "bin").string() + ":/usr/bin:/bin"}});
    // Opens the control file in append mode and closes it for each line, so every command is
    // flushed before the next check.
    auto say = [&](const std::string& line) { std::ofstream(control, std::ios::app) << line << "\n"; };

    // No server yet: printed once on standard output, why said on standard error, still
    // pending.
    ASSERT_TRUE(Eventually([&] { return running->Out().find("Visit doctor Hale") != std::string::npos; }))
        << running->Out() << running->Err();
    // Until a server exists, the reminder is printed, the reason goes to standard error, and the
    // record stays pending.
    EXPECT_NE(running->Err().find("no desktop notification server"), std::string::npos) << running->Err();
    EXPECT_NE(Status(kept), CNS_SIGNALLED);
    EXPECT_NE(FindPendingNotification(u"Visit Doctor", text), 0u);

    // The test then waits for the kept reminder to be marked, which the raiser does only once a
    // server has taken it.
    say("own");
    ASSERT_TRUE(Eventually([&] { return Status(kept) == CNS_SIGNALLED; }))
        << running->Out() << running->Err();
    auto calls = ReadJsonLines(serverLog);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["body"], "Visit doctor Hale\nat 3/1/2026 10:00:00 AM.");
    EXPECT_EQ(calls[0]["hints"]["desktop-entry"], "heronway");
    // Actions come as key and label pairs: "default" opens, "snooze-10" snoozes.
    EXPECT_EQ(calls[0]["actions"],
              nlohmann::json({"default", "Open Heronway", "snooze-10", "Snooze 10 minutes"}));
    // The id the server assigned; invoke lines use it to address this notification.
    const int id = calls[0]["id"];

    // Another reminder falls due: shown once too, and the first is not shown again.
    Schedule(u"Take Medication", u"Reminder to take X\nmedication.", Time(2026, 3, 1, 9, 29));
    ASSERT_TRUE(Eventually([&] { return ReadJsonLines(serverLog).size() == 2; }));
    const int secondId = ReadJsonLines(serverLog)[1]["id"];

    // Snooze, pressed at 09:30 by the device clock: the same reminder at 09:40, pending, found
    // as the record's reminder.
    say("invoke " + std::to_string(id) + " snooze-10");
    ASSERT_TRUE(Eventually([&] { return FindPendingNotification(u"Visit Doctor", text) != 0; }))
        << running->Out() << running->Err();
    // A snooze creates a new record: its handle is above kept's, and its time is 09:30 + 10
    // minutes = 09:40. The application and flags are copied from the original.
    const auto snoozed = Read(FindPendingNotification(u"Visit Doctor", text));
    ASSERT_TRUE(snoozed);
    EXPECT_GT(snoozed->handle, kept);
    EXPECT_EQ(snoozed->time.wHour, 9);
    EXPECT_EQ(snoozed->time.wMinute, 40);
    EXPECT_EQ(snoozed->application, u"Orvane");
    EXPECT_EQ(snoozed->flags, 7u);

    // Pressing the other notification opens the handheld's screen through the launcher.
    say("invoke " + std::to_string(secondId) + " default");
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(opened); }))
        << running->Out() << running->Err();
    // The launcher ran once, given the device root.
    EXPECT_EQ(ReadFile(opened), root.Root().string() + "\n");
    // An answered notification's actions are forgotten; another program's are not ours.
    say("invoke " + std::to_string(id) + " snooze-10");
    say("invoke 999 snooze-10");
    // The server leaving and coming back shows nothing again.
    Schedule(u"Take Medication", u"last", Time(2026, 3, 1, 9, 29));
    ASSERT_TRUE(Eventually([&] { return ReadJsonLines(serverLog).size() == 3; }));
    // Four records: kept, the 09:29 medication reminder, the one snooze at 09:40 and "last". A
    // second snooze would make five.
    EXPECT_EQ(ListHandles().size(), 4u) << "one snooze only";
    // The 09:40 copy is not yet due at 09:30, so the doctor text was sent to the server only once.
    EXPECT_EQ(Count(ReadFile(serverLog), "Visit doctor Hale"), 1u);
}

// The notification server is started by the bus when the raiser first calls it (as dunst,
// xfce4-notifyd and notification-daemon are, at log-in or after a restart), and the person
// answers the first reminder at once. Every action the server sends counts once: the raiser
// closes the notification and forgets it. Signals from any other connection count for
// nothing.
TEST_F(Raiser, AnswersActionsOnceAndOnlyFromTheServerThatStartedForTheReminder) {
    RequirePrivateBus();
    const auto control = scratch / "control";
    const auto closes = scratch / "closes";
    const auto opened = scratch / "opened";
    const auto launcher = scratch / "bin/heronway";
    std::filesystem::create_directories(launcher.parent_path());

    struct Case {
        const char* what;
        bool launcherStarts;               // else it cannot be started
        std::vector<std::string> atOnce;   // pressed on the first reminder as it is shown
        bool beforeReply;                  // those signals sent before Notify's answer
        std::vector<std::string> control;  // then, FIRST standing for its id
        int opens;                         // what the first reminder's actions did
        int snoozes;
        int closes;                        // CloseNotification calls for it
    };
    // In "not opened, then snoozed" the launcher's #! line names an interpreter that does not
    // exist, so opening fails. The later snooze then still counts. A spoofed signal or close
    // changes nothing, while a real close makes the later press count for nothing.
    const Case cases[] = {
        {"opened at once", true, {"default"}, false, {}, 1, 0, 1},
        {"snoozed at once", true, {"snooze-10"}, false, {}, 0, 1, 1},
        {"snoozed before the answer", true, {"snooze-10"}, true, {}, 0, 1, 1},
        {"snooze sent twice", true, {"snooze-10", "snooze-10"}, false, {}, 0, 1, 1},
        {"opened, then snoozed", true, {"default", "snooze-10"}, false, {}, 1, 0, 1},
        {"snoozed later", true, {}, false, {"invoke FIRST snooze-10"}, 0, 1, 1},
        {"spoofed snooze", true, {}, false, {"spoof FIRST snooze-10", "spoof FIRST default"}, 0, 0, 0},
        {"spoofed close, then snoozed", true, {}, false,
         {"spoof-close FIRST", "invoke FIRST snooze-10"}, 0, 1, 1},
        {"dismissed, then pressed", true, {}, false, {"close FIRST", "invoke FIRST snooze-10"}, 0, 0, 0},
        // Nothing was done, so the reminder stays to be pressed again.
        {"not opened, then snoozed", false, {"default"}, false, {"invoke FIRST snooze-10"}, 0, 1, 1},
    };
    // Exact texts, so pending copies can be found by title and body.
    const std::u16string firstText = u"Visit doctor Hale\nat 3/1/2026 10:00:00 AM.";
    const std::u16string secondText = u"Reminder to take X\nmedication.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty store, so handles and pending copies from earlier cases
        // do not count.
        for (HNOTIFICATION h : ListHandles())
            ASSERT_TRUE(CeClearUserNotification(h));
        // Removed, so each case's logs, control commands and launches hold only its own lines.
        for (const auto& file : {serverLog, control, closes, opened})
            std::filesystem::remove(file);
        // Rewritten for each case, since launcherStarts decides whether the #! line points at a
        // real shell.
        std::ofstream(launcher) << (c.launcherStarts ? "#!/bin/sh\n" : "#!/nonexistent/sh\n")
                                << "echo \"$HANDHELD_ROOT\" >> '" << opened.string() << "'\n";
        std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
        // first is due a minute before second, so it is shown first and its call is what starts
        // the server, as asserted below.
        const HNOTIFICATION first = Schedule(u"Visit Doctor", firstText, Time(2026, 3, 1, 9, 0));
        const HNOTIFICATION second = Schedule(u"Take Medication", secondText, Time(2026, 3, 1, 9, 1));

        // A bus whose only service is the stand-in server, started on demand.
        std::filesystem::create_directories(scratch / "services");
        // A service file in the bus's servicedir: the bus starts the server only when the raiser
        // first calls the notifications name.
        std::ofstream service(scratch / "services/org.freedesktop.Notifications.service");
        service << "[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/usr/bin/python3 "
                << FAKE_NOTIFICATION_SERVER << " --activated --log " << serverLog.string()
                << " --close-log " << closes.string() << " --control " << control.string();
        for (const auto& action : c.atOnce)
            service << " --at-once " << action;
        if (c.beforeReply)
            service << " --before-reply";
        service << "\n";
        // Closed before the bus starts, so the bus reads the whole file.
        service.close();
        // Differs from bus.conf only in the servicedir element, which enables starting on demand.
        std::ofstream(scratch / "activating-bus.conf")
            << "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
               "<auth>EXTERNAL</auth><servicedir>" << (scratch / "services").string()
            << "</servicedir><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
        // No server is started up front; the first Notify call activates it.
        auto running = Start({"/usr/bin/dbus-run-session",
                              "--config-file=" + (scratch / "activating-bus.conf").string(), "--",
                              HANDHELD_NOTIFY_EXE, "run"},
                             {{"PATH", (scratch / "bin").string() + ":/usr/bin:/bin"}});
        // Both reminders are due at start, so two Notify calls are logged.
        ASSERT_TRUE(Eventually([&] { return ReadJsonLines(serverLog).size() == 2; }))
            << running->Out() << running->Err();
        const auto calls = ReadJsonLines(serverLog);
        ASSERT_EQ(calls[0]["summary"], "Visit Doctor") << "the first reminder started the server";
        const std::string firstId = std::to_string(int(calls[0]["id"]));
        const std::string secondId = std::to_string(int(calls[1]["id"]));

        {
            // The stream closes at the end of this block, so all lines reach the control file
            // before the wait below.
            std::ofstream say(control, std::ios::app);
            for (std::string line : c.control)
                say << line.replace(line.find("FIRST"), 5, firstId) << "\n";
            // The server sends its signals in order: once the second reminder's snooze is
            // answered, everything before it has been.
            say << "invoke " << secondId << " snooze-10\n";
        }
        // The trailing space keeps handle 1 from matching "snoozed #12 ".
        const std::string secondSnoozed = "snoozed #" + std::to_string(second) + " ";
        ASSERT_TRUE(Eventually([&] {
            return running->Out().find(secondSnoozed) != std::string::npos &&
                   Count("\n" + ReadFile(closes), "\n" + secondId + "\n") == 1;
        })) << running->Out() << running->Err();

        const std::string out = running->Out();
        // Each case's counts for the first reminder: launcher openings, snoozes, pending snoozed
        // copies and close calls.
        EXPECT_EQ(Count(out, "opening the handheld for #" + std::to_string(first) + "\n"),
                  std::size_t(c.opens))
            << out;
        EXPECT_EQ(Count(out, "snoozed #" + std::to_string(first) + " "), std::size_t(c.snoozes))
            << out;
        EXPECT_EQ(FindPendingNotifications(u"Visit Doctor", firstText).size(),
                  std::size_t(c.snoozes));
        // The first reminder was shown, so it is marked in every case, whatever happened to its
        // actions.
        EXPECT_EQ(Status(first), CNS_SIGNALLED);
        EXPECT_EQ(Count("\n" + ReadFile(closes), "\n" + firstId + "\n"), std::size_t(c.closes));
        // The launcher ran for each press that opened the handheld, with the device root.
        std::string launches;
        // One root line per opening; an empty string when none is expected.
        for (int i = 0; i < c.opens; ++i)
            launches += root.Root().string() + "\n";
        // The launcher is a separate process, so its file may appear after the raiser has printed.
        EXPECT_TRUE(Eventually([&] { return ReadFile(opened) == launches; })) << ReadFile(opened);
        if (!c.launcherStarts)
            EXPECT_NE(running->Err().find("cannot start " + launcher.string()), std::string::npos)
                << running->Err();
        // Ends the bus, the server and the raiser before the next case writes new files.
        running.reset();
    }
}

// A running raiser and a raise-due at the same moment, on one bus with a server: every
// reminder is shown exactly once.
TEST_F(Raiser, TwoRaisersShowEachReminderOnce) {
    RequirePrivateBus();
    constexpr int kReminders = 40;
    // Bodies "dose Aa" to "dose Za", then "dose Ab" to "dose Nb" for i = 39, all distinct, so the
    // map below has one key per reminder.
    for (int i = 0; i < kReminders; ++i)
        Schedule(u"Take Medication", u"dose " + std::u16string(1, char16_t(u'A' + i % 26)) +
                                         std::u16string(1, char16_t(u'a' + i / 26)),
                 Time(2026, 3, 1, 9, 0));
    // run is started in the background and raise-due in the foreground, so they overlap. The echo
    // marks raise-due's end, and wait keeps the shell alive while run goes on.
    const std::string both = std::string("'") + HANDHELD_NOTIFY_EXE + "' run & '" +
                             HANDHELD_NOTIFY_EXE + "' raise-due; echo raise-due ended; wait";
    auto child = Start(OnPrivateBus({"/bin/sh", "-c", both}, true));
    // Once raise-due has ended and every reminder is marked, every show has been logged: the
    // running raiser marks only what the server took.
    ASSERT_TRUE(Eventually([&] {
        if (child->Out().find("raise-due ended") == std::string::npos)
            return false;
        for (HNOTIFICATION h : ListHandles())
            if (Status(h) != CNS_SIGNALLED)
                return false;
        return true;
    })) << child->Out() << child->Err();
    // Counts calls per body: each body must have been sent exactly once.
    std::map<std::string, int> shown;
    for (const auto& call : ReadJsonLines(serverLog))
        ++shown[call["body"]];
    EXPECT_EQ(shown.size(), std::size_t(kReminders));
    for (const auto& [body, times] : shown)
        EXPECT_EQ(times, 1) << body;
}

// raise-due on a store it cannot use says so in one line and fails; run waits a locked store
// out and recovers a damaged one instead of giving up.
TEST_F(Raiser, RaiseDueFailsClearlyOnAStoreItCannotWrite) {
    struct Case {
        const char* what;
        std::function<void()> block;
        std::string says;
    };
    // Set only by the first case, so the cleanup after each run knows whether a lock has to be
    // released.
    sqlite3* peer = nullptr;
    const Case cases[] = {
        {"locked by another process",
         [&] {
             ASSERT_EQ(sqlite3_open(root.Database().c_str(), &peer), SQLITE_OK);
             // BEGIN IMMEDIATE holds the write lock, so the child can read but cannot mark
             // anything.
             ASSERT_EQ(sqlite3_exec(peer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
         },
         "locked"},
        {"a folder in its place",
         [&] {
             // The database, its WAL and its shared-memory file are all removed so nothing of the
             // old store remains before a folder takes its path.
             std::filesystem::remove(root.Database());
             std::filesystem::remove(root.Database().string() + "-wal");
             std::filesystem::remove(root.Database().string() + "-shm");
             std::filesystem::create_directory(root.Database());
         },
         "notifications.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reminder is due, so the child would have something to raise if it could use the
        // store.
        Schedule(u"Visit Doctor", u"due", Time(2026, 3, 1, 9, 0));
        c.block();
        auto child = Start({HANDHELD_NOTIFY_EXE, "raise-due"},
                           {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (scratch / "no-bus").string()}});
        // Exit code 1 with one standard-error line naming the cause, and nothing on standard
        // output.
        EXPECT_EQ(child->Wait(), 1);
        const std::string err = child->Err();
        EXPECT_EQ(Count(err, "\n"), 1u) << err;
        EXPECT_EQ(err.rfind("handheld-notify: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(child->Out(), "") << "nothing shown, nothing claimed";
        // After the lock is released, the reminder must still be pending, because the failed
        // raise-due claimed nothing.
        if (peer) {
            sqlite3_exec(peer, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(peer);
            peer = nullptr;
            EXPECT_NE(FindPendingNotification(u"Visit Doctor", u"due"), 0u);
        }
    }
}

TEST_F(Raiser, RunWaitsOutALockedStoreAndRecoversADamagedOne) {
    const Environment noBus = {
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (scratch / "no-bus").string()}};
    // Write-locked by another process when it starts: opening and reading take no write
    // lock, so what is due is found at once (printed here, with no bus) and kept pending.
    Schedule(u"Visit Doctor", u"due while locked", Time(2026, 3, 1, 9, 0));
    sqlite3* peer = nullptr;
    ASSERT_EQ(sqlite3_open(root.Database().c_str(), &peer), SQLITE_OK);
    // BEGIN EXCLUSIVE blocks other readers too in rollback-journal mode. The child is still
    // expected to find the due reminder, as the comment above says.
    ASSERT_EQ(sqlite3_exec(peer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto running = Start({HANDHELD_NOTIFY_EXE, "run"}, noBus);
    ASSERT_TRUE(Eventually([&] { return running->Out().find(": due while locked") != std::string::npos; }))
        << running->Out() << running->Err();
    sqlite3_exec(peer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(peer);
    // The raiser printed the reminder without a bus and never marked it, so it is still pending
    // once the lock is gone.
    EXPECT_NE(FindPendingNotification(u"Visit Doctor", u"due while locked"), 0u);

    // Damaged while it runs: moved aside, a fresh store made, and reminders raised from it.
    std::filesystem::remove(root.Database().string() + "-wal");
    std::filesystem::remove(root.Database().string() + "-shm");
    const auto temporary = root.Root() / "garbage";
    // 8192 bytes of 'x' cannot be read as a SQLite database. Writing them elsewhere and renaming
    // them into place means the raiser never sees a half-written file.
    std::ofstream(temporary, std::ios::binary) << std::string(8192, 'x');
    std::filesystem::rename(temporary, root.Database());
    // The raiser moves the damaged store aside under a name starting with
    // notifications.db.corrupt-; the test watches for that file.
    ASSERT_TRUE(Eventually([&] {
        for (const auto& entry : std::filesystem::directory_iterator(root.Root()))
            if (entry.path().filename().string().rfind("notifications.db.corrupt-", 0) == 0)
                return true;
        return false;
    })) << running->Err();
    // Expected to report true once the store has been replaced by a fresh one.
    EXPECT_TRUE(NotificationStoreNeedsRescheduling());
    Schedule(u"Visit Doctor", u"after the damage", Time(2026, 3, 1, 9, 0));
    ASSERT_TRUE(Eventually([&] { return running->Out().find(": after the damage") != std::string::npos; }))
        << running->Out() << running->Err();
}

TEST_F(Raiser, ListPrintsEveryNotificationAsJson) {
    CE_USER_NOTIFICATION untitled;
    // No title and ActionFlags 4, so the listing must show a null title and flags 4, unlike the 7
    // that Schedule gives.
    untitled.ActionFlags = 4;
    untitled.pwszDialogText = u"no title";
    const HNOTIFICATION a = Schedule(u"Visit Doctor", u"Visit doctor Ōno\nat noon.",
                                     Time(2026, 3, 1, 12, 0));
    const HNOTIFICATION b = CeSetUserNotification(0, u"Orvane", Time(2025, 1, 2, 3, 4, 5), untitled);
    // Marked, so the list shows one pending record (status 0) and one signalled record (status 1).
    ASSERT_TRUE(Store()->MarkSignalled(b));

    auto child = Start({HANDHELD_NOTIFY_EXE, "list"});
    ASSERT_EQ(child->Wait(), 0) << child->Err();
    // The whole standard output must parse as one JSON array, with a before b in the order
    // asserted.
    const auto list = nlohmann::json::parse(child->Out());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["handle"], a);
    EXPECT_EQ(list[0]["application"], "Orvane");
    EXPECT_EQ(list[0]["title"], "Visit Doctor");
    EXPECT_EQ(list[0]["text"], "Visit doctor Ōno\nat noon.");
    EXPECT_EQ(list[0]["time"], "2026-03-01T12:00:00");
    EXPECT_EQ(list[0]["status"], 0);
    EXPECT_EQ(list[0]["flags"], 7);
    EXPECT_EQ(list[1]["handle"], b);
    EXPECT_TRUE(list[1]["title"].is_null());
    EXPECT_EQ(list[1]["time"], "2025-01-02T03:04:05");
    EXPECT_EQ(list[1]["status"], 1);
    EXPECT_EQ(list[1]["flags"], 4);
}

TEST_F(Raiser, RejectsUnknownCommands) {
    // No command, an unknown command, an unknown option to run and an extra argument to list each
    // exit with code 2 and print the usage text.
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{HANDHELD_NOTIFY_EXE},
          std::vector<std::string>{HANDHELD_NOTIFY_EXE, "raise"},
          std::vector<std::string>{HANDHELD_NOTIFY_EXE, "run", "--daemon"},
          std::vector<std::string>{HANDHELD_NOTIFY_EXE, "list", "extra"}}) {
        auto child = Start(argv);
        EXPECT_EQ(child->Wait(), 2) << argv.back();
        EXPECT_NE(child->Err().find("Usage: handheld-notify"), std::string::npos);
    }
}

}  // namespace
