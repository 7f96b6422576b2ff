// One program per device folder: Vesta.exe started as a person starts it (no script), on the
// offscreen screen. A second start on the same device brings the first to the front and ends
// with status 0; another device has its own program; a lock left by a crashed program never
// blocks the next start.
#include <gtest/gtest.h>

#include <QDir>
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

    QProcessEnvironment Environment(const QString& device) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HANDHELD_ROOT"), device);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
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
    Ended StartAgain(const QString& device) {
        QProcess program;
        program.setProcessEnvironment(Environment(device));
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
    // True while some program holds a device's lock: the test cannot take it then.
    bool LockHeld() const {
        for (const QString& name : QDir(runtime).entryList({QStringLiteral("heronway-*.lock")}, QDir::Files)) {
            const int fd = open(QDir(runtime).filePath(name).toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                continue;
            const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
            close(fd);
            if (held)
                return true;
        }
        return false;
    }

    // After a crash its lock file and socket are still there; the next program takes the
    // lock (a later start then waits for it to answer).
    QProcess* StartFirstAfterCrash(const QString& device) {
        running.push_back(std::make_unique<QProcess>());
        QProcess* program = running.back().get();
        program->setProcessEnvironment(Environment(device));
        program->start(QStringLiteral(VESTA_EXE), {});
        EXPECT_TRUE(program->waitForStarted(kStartMs));
        for (int waited = 0; !LockHeld() && waited < kStartMs; waited += 50)
            QThread::msleep(50);
        EXPECT_TRUE(LockHeld()) << "the start after the crash did not take the device";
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
    ASSERT_FALSE(LockHeld());
    ASSERT_EQ(Sockets(), 1);

    QProcess* next = StartFirstAfterCrash(Device("device"));
    EXPECT_EQ(next->state(), QProcess::Running) << "the start after the crash became the device's program";
    const Ended later = StartAgain(Device("device"));
    EXPECT_EQ(later.status, 0) << later.errors.toStdString();
    EXPECT_EQ(next->state(), QProcess::Running);
}

}  // namespace
