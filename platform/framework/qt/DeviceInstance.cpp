#include "platform/framework/qt/DeviceInstance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/DeviceFiles.h"
#include "platform/core/ProgramGuard.h"
#include "platform/framework/qt/Screen.h"

namespace handheld {
namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr char kRaisedAnswer[] = "raised\n";
// A first start may hold the lock a moment before it listens; bounded waits, never a hang.
constexpr int kConnectAttempts = 100;
constexpr int kConnectPauseMs = 100;
constexpr int kAnswerWaitMs = 10000;

// Held until the process ends, however it ends.
ProgramGuard* g_guard = nullptr;
bool g_answers = false;
std::string g_socketPath;

// A folder only this user can enter: $XDG_RUNTIME_DIR, else /tmp/heronway-<uid>. Empty when
// neither is usable (a planted folder is never used).
std::string RuntimeFolder() {
    auto usable = [](const std::string& folder) {
        struct stat info {};
        return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
               (info.st_mode & 077) == 0;
    };
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && usable(runtime))
        return runtime;
    const std::string fallback = "/tmp/heronway-" + std::to_string(geteuid());
    mkdir(fallback.c_str(), 0700);
    return usable(fallback) ? fallback : std::string();
}

// The device folder as one short name: two spellings of one folder give the same name.
std::string DeviceKey() {
    std::error_code error;
    std::filesystem::path root = std::filesystem::weakly_canonical(std::filesystem::absolute(DeviceRoot(), error), error);
    if (error)
        root = DeviceRoot();
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(root.string()), QCryptographicHash::Sha256);
    return hash.toHex().left(16).toStdString();
}

// Asks the holder to come to the front, at the address it recorded (read again on each
// attempt: a first start holds the guard a moment before it listens). A tool holds the guard
// only while it writes, so the guard is tried again too: once it is free, this start is the
// device's program (or, when it only asks, none runs).
InstanceStart AskTheFirstToComeToFront(int argc, char** argv, bool claimWhenFree) {
    QCoreApplication app(argc, argv);
    QLocalSocket socket;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        const std::string address = ProgramGuard::RecordedAddress();
        if (!address.empty()) {
            socket.connectToServer(QString::fromStdString(address));
            if (socket.waitForConnected(kConnectPauseMs))
                break;
        }
        QThread::msleep(kConnectPauseMs);
        auto guard = std::make_unique<ProgramGuard>();
        if (guard->Held()) {
            if (!claimWhenFree)
                return InstanceStart::NoneRuns;
            g_guard = guard.release();
            return InstanceStart::First;
        }
    }
    if (socket.state() != QLocalSocket::ConnectedState)
        return InstanceStart::OtherDidNotAnswer;
    socket.write(kRaiseRequest);
    socket.flush();
    QByteArray answer;
    while (!answer.endsWith('\n') && socket.waitForReadyRead(kAnswerWaitMs))
        answer += socket.readAll();
    return answer == kRaisedAnswer ? InstanceStart::BroughtOtherToFront : InstanceStart::OtherDidNotAnswer;
}

void BringToFront() {
    QWidget* window = Screen::Existing();
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

InstanceStart ClaimDeviceInstance(int argc, char** argv, std::string& problem) {
    const bool scripted = qEnvironmentVariableIsSet("HANDHELD_SCRIPT");
    auto guard = std::make_unique<ProgramGuard>();
    switch (guard->GetState()) {
    case ProgramGuard::State::Held:
        g_guard = guard.release();
        g_answers = !scripted;
        return InstanceStart::First;
    case ProgramGuard::State::HeldByAnother:
        if (scripted)
            return InstanceStart::First;
        break;
    case ProgramGuard::State::Unavailable: problem = guard->Problem(); return InstanceStart::CannotGuard;
    }
    guard.reset();
    const InstanceStart answer = AskTheFirstToComeToFront(argc, argv, true);
    if (answer == InstanceStart::First)
        g_answers = true;
    else if (answer == InstanceStart::OtherDidNotAnswer)
        problem = "Heronway already runs on this device but did not come to the front";
    return answer;
}

InstanceStart BringRunningProgramToFront(int argc, char** argv, std::string& problem) {
    const ProgramGuard guard;
    switch (guard.GetState()) {
    case ProgramGuard::State::Held: return InstanceStart::NoneRuns;
    case ProgramGuard::State::HeldByAnother: break;
    case ProgramGuard::State::Unavailable: problem = guard.Problem(); return InstanceStart::CannotGuard;
    }
    const InstanceStart answer = AskTheFirstToComeToFront(argc, argv, false);
    if (answer == InstanceStart::OtherDidNotAnswer)
        problem = "Heronway already runs on this device but did not come to the front";
    return answer;
}

void AnswerLaterStarts() {
    if (!g_guard || !g_answers || !QCoreApplication::instance())
        return;
    const std::string folder = RuntimeFolder();
    if (folder.empty())
        return;  // still the only program on the device; later starts say it did not answer
    g_socketPath = folder + "/heronway-" + DeviceKey() + ".socket";
    const QString path = QString::fromStdString(g_socketPath);
    // The lock is ours, so a socket left there is a crashed start's.
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        delete server;
        return;
    }
    g_guard->RecordAddress(g_socketPath);
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == kRaiseRequest) {
                    BringToFront();
                    socket->write(kRaisedAnswer);
                }
                socket->disconnectFromServer();
            });
        }
    });
}

}  // namespace handheld
