// One program per device folder: Vesta.exe started as a person starts it (no script), on the
// offscreen screen. A second start on the same device brings the first to the front and ends
// with status 0, whatever its environment's runtime folder; another device has its own
// program; a lock left by a crashed program never blocks the next start; a device that
// cannot be guarded is refused; a tool does not write beside the running program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounded waits, only so that a hang fails instead of blocking the run.
constexpr int kStartMs = 60000;

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        runtime = dir.filePath(QStringLiteral("runtime"));
        ASSERT_EQ(mkdir(runtime.toLocal8Bit().constData(), 0700), 0);
    }
    void TearDown() override {
        for (auto& program : running) {
            program->kill();
            program->waitForFinished(kStartMs);
        }
    }

    // `runtimeFolder`: the session's runtime folder; empty leaves XDG_RUNTIME_DIR unset.
    QProcessEnvironment Environment(const QString& device, const QString* runtimeFolder = nullptr) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HANDHELD_ROOT"), device);
        const QString& folder = runtimeFolder ? *runtimeFolder : runtime;
        if (folder.isEmpty())
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        else
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        env.remove(QStringLiteral("HANDHELD_SCRIPT"));
        return env;
    }
    QString Device(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A program that keeps running, once it answers later starts (its socket is there).
    QProcess* StartFirst(const QString& device) {
        const int socketsBefore = Sockets();
        running.push_back(std::make_unique<QProcess>());
        QProcess* program = running.back().get();
        program->setProcessEnvironment(Environment(device));
        program->start(QStringLiteral(VESTA_EXE), {});
        EXPECT_TRUE(program->waitForStarted(kStartMs));
        for (int waited = 0; Sockets() == socketsBefore && waited < kStartMs; waited += 50)
            QThread::msleep(50);
        EXPECT_GT(Sockets(), socketsBefore) << "the first start does not answer later starts";
        return program;
    }

    struct Ended {
        int status = -1;
        QString errors;
    };
    Ended StartAgain(const QString& device, const QString* runtimeFolder = nullptr) {
        QProcess program;
        program.setProcessEnvironment(Environment(device, runtimeFolder));
        program.start(QStringLiteral(VESTA_EXE), {});
        if (!program.waitForFinished(kStartMs)) {
            program.kill();
            program.waitForFinished(kStartMs);
            return {-1, QStringLiteral("still running: it opened a second program")};
        }
        return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
                QString::fromUtf8(program.readAllStandardError())};
    }

    int Sockets() const { return SocketNames().size(); }
    QStringList SocketNames() const {
        return QDir(runtime).entryList({QStringLiteral("heronway-*.socket")}, QDir::System | QDir::Files);
    }
    // True while some program holds the device's guard (in the device folder itself): the
    // test cannot take it then.
    bool LockHeld(const QString& device) const {
        const int fd =
            open(QDir(device).filePath(QStringLiteral(".vesta.lock")).toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        return held;
    }

    // After a crash its lock file and socket are still there; the next program takes the
    // lock (a later start then waits for it to answer).
    QProcess* StartFirstAfterCrash(const QString& device) {
        running.push_back(std::make_unique<QProcess>());
        QProcess* program = running.back().get();
        program->setProcessEnvironment(Environment(device));
        program->start(QStringLiteral(VESTA_EXE), {});
        EXPECT_TRUE(program->waitForStarted(kStartMs));
        for (int waited = 0; !LockHeld(device) && waited < kStartMs; waited += 50)
            QThread::msleep(50);
        EXPECT_TRUE(LockHeld(device)) << "the start after the crash did not take the device";
        return program;
    }

    QTemporaryDir dir;
    QString runtime;
    std::vector<std::unique_ptr<QProcess>> running;
};

TEST_F(SingleInstanceTest, ASecondStartOnTheSameDeviceBringsTheFirstToTheFront) {
    QProcess* first = StartFirst(Device("device"));
    // The same folder however it is spelled.
    for (const QString& spelling : {Device("device"), Device("device") + QStringLiteral("/"),
                                    Device("device") + QStringLiteral("/../device")}) {
        const Ended second = StartAgain(spelling);
        EXPECT_EQ(second.status, 0) << spelling.toStdString() << ": " << second.errors.toStdString();
        EXPECT_TRUE(second.errors.isEmpty()) << second.errors.toStdString();
    }
    EXPECT_EQ(first->state(), QProcess::Running);

    // Another device has a program of its own.
    QProcess* other = StartFirst(Device("other device"));
    EXPECT_EQ(other->state(), QProcess::Running);
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, ALockLeftByACrashNeverBlocksTheNextStart) {
    QProcess* crashed = StartFirst(Device("device"));
    crashed->kill();  // SIGKILL: no clean-up runs; the lock file and the socket stay behind
    ASSERT_TRUE(crashed->waitForFinished(kStartMs));
    ASSERT_FALSE(LockHeld(Device("device")));
    ASSERT_EQ(Sockets(), 1);

    QProcess* next = StartFirstAfterCrash(Device("device"));
    EXPECT_EQ(next->state(), QProcess::Running) << "the start after the crash became the device's program";
    const Ended later = StartAgain(Device("device"));
    EXPECT_EQ(later.status, 0) << later.errors.toStdString();
    EXPECT_EQ(next->state(), QProcess::Running);
}

}  // namespace

namespace {

// What a person's other sessions may set: another runtime folder, none, or one that is not
// private (another user's planted folder is never used for anything).
TEST_F(SingleInstanceTest, AStartFromAnotherEnvironmentNeverRunsASecondProgram) {
    QProcess* first = StartFirst(Device("device"));
    const QString otherRuntime = dir.filePath(QStringLiteral("other runtime"));
    ASSERT_EQ(mkdir(otherRuntime.toLocal8Bit().constData(), 0700), 0);
    const QString openRuntime = dir.filePath(QStringLiteral("open runtime"));
    ASSERT_EQ(mkdir(openRuntime.toLocal8Bit().constData(), 0700), 0);
    ASSERT_EQ(chmod(openRuntime.toLocal8Bit().constData(), 0777), 0);
    const QString none;
    for (const QString* folder : {&otherRuntime, &none, &openRuntime}) {
        const Ended second = StartAgain(Device("device"), folder);
        EXPECT_EQ(second.status, 0) << "XDG_RUNTIME_DIR=" << folder->toStdString() << ": "
                                    << second.errors.toStdString();
        EXPECT_TRUE(second.errors.isEmpty()) << second.errors.toStdString();
    }
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(LockHeld(Device("device")));
}

// Without its guard the program could run twice or under a tool's write: it says why and
// ends, and nothing else starts.
TEST_F(SingleInstanceTest, ADeviceThatCannotBeGuardedIsRefused) {
    const QString guardIsAFolder = Device("guard is a folder");
    ASSERT_TRUE(QDir().mkpath(guardIsAFolder + QStringLiteral("/.vesta.lock")));
    const QString rootIsAFile = Device("root is a file");
    ASSERT_EQ(close(open(rootIsAFile.toLocal8Bit().constData(), O_CREAT | O_WRONLY, 0600)), 0);
    const QString readOnly = Device("read-only device");
    ASSERT_EQ(mkdir(readOnly.toLocal8Bit().constData(), 0500), 0);

    struct Case {
        QString root;
        const char* says;
    };
    std::vector<Case> cases = {
        {guardIsAFolder, "cannot make the device's guard"},
        {rootIsAFile, "is not a folder"},
        {QStringLiteral("/"), "is the file system's root"},
        {dir.path() + QStringLiteral("/.."), "is the file system's root"},  // unless the test folder lies deeper
    };
    if (QDir::cleanPath(dir.path() + QStringLiteral("/..")) != QStringLiteral("/"))
        cases.pop_back();
    if (geteuid() != 0)  // the superuser writes into a read-only folder all the same
        cases.push_back({readOnly, "cannot make the device's guard"});
    for (const Case& c : cases) {
        const Ended start = StartAgain(c.root);
        EXPECT_EQ(start.status, 1) << c.root.toStdString() << ": " << start.errors.toStdString();
        EXPECT_TRUE(start.errors.contains(QLatin1String(c.says)))
            << c.root.toStdString() << ": " << start.errors.toStdString();
        EXPECT_EQ(start.errors.count(QLatin1Char('\n')), 1) << start.errors.toStdString();
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/.vesta.lock")));
    EXPECT_EQ(Sockets(), 0) << "a refused start answers later starts";
}

// A tool writing the tables while the program runs would be undone by the program's next
// save: it refuses with one line and exit status 1, and the table keeps its bytes. Once the
// program has ended, the same command writes.
TEST_F(SingleInstanceTest, AToolThatWritesRefusesBesideTheRunningProgram) {
    const QString device = Device("device");
    const QString program = device + QStringLiteral("/Program Files/Heronway");
    ASSERT_TRUE(QDir().mkpath(program));
    const QString table = program + QStringLiteral("/BloodPressures.dat");
    auto runTool = [&](const QStringList& arguments, const QByteArray& input) {
        QProcess tool;
        tool.setProcessEnvironment(Environment(device));
        tool.start(QStringLiteral(VESTA_TABLES), arguments);
        tool.write(input);
        tool.closeWriteChannel();
        EXPECT_TRUE(tool.waitForFinished(kStartMs));
        return Ended{tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                     QString::fromUtf8(tool.readAllStandardError())};
    };
    const QByteArray csv = "date,systolic,diastolic,pulse\n2026-03-05T14:00:00,120,80,70\n";
    const QStringList import = {QStringLiteral("import"), QStringLiteral("--kind"), QStringLiteral("blood-pressure"),
                                table};
    ASSERT_EQ(runTool(import, csv).status, 0);
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    QProcess* first = StartFirst(device);
    const QByteArray rows =
        R"([{"date":"3/5/2026 2:00:00 PM","systolic":"80","asystolic":"120","pulse":"70","notes":""}])";
    const struct {
        QStringList arguments;
        QByteArray input;
    } writers[] = {
        {import, csv},
        {{QStringLiteral("load"), QStringLiteral("--kind"), QStringLiteral("4"), table}, rows},
    };
    for (const auto& writer : writers) {
        const Ended refused = runTool(writer.arguments, writer.input);
        EXPECT_EQ(refused.status, 1) << writer.arguments.join(' ').toStdString();
        EXPECT_TRUE(refused.errors.startsWith(QLatin1String("vesta-tables: Vesta is running on this device")))
            << refused.errors.toStdString();
        EXPECT_EQ(refused.errors.count(QLatin1Char('\n')), 1) << refused.errors.toStdString();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before) << writer.arguments.join(' ').toStdString();
        file.close();
    }
    // Reading is no danger: it goes on beside the program.
    EXPECT_EQ(runTool({QStringLiteral("dump"), table}, {}).status, 0);

    first->kill();
    ASSERT_TRUE(first->waitForFinished(kStartMs));
    const Ended after = runTool(import, csv);
    EXPECT_EQ(after.status, 0) << after.errors.toStdString();
}

}  // namespace
