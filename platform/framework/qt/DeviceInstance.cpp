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
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/DeviceFiles.h"
#include "platform/framework/qt/Screen.h"

namespace handheld {
namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr char kRaisedAnswer[] = "raised\n";
// A first start may hold the lock a moment before it listens; bounded waits, never a hang.
constexpr int kConnectAttempts = 100;
constexpr int kConnectPauseMs = 100;
constexpr int kAnswerWaitMs = 10000;

int g_lockFd = -1;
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

InstanceStart AskTheFirstToComeToFront(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocalSocket socket;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        socket.connectToServer(QString::fromStdString(g_socketPath));
        if (socket.waitForConnected(kConnectPauseMs))
            break;
        QThread::msleep(kConnectPauseMs);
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

InstanceStart ClaimDeviceInstance(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("HANDHELD_SCRIPT"))
        return InstanceStart::First;
    const std::string folder = RuntimeFolder();
    if (folder.empty())
        return InstanceStart::First;
    const std::string base = folder + "/heronway-" + DeviceKey();
    g_socketPath = base + ".socket";
    const int fd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return InstanceStart::First;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        g_lockFd = fd;  // held until the process ends, however it ends
        return InstanceStart::First;
    }
    const bool heldElsewhere = errno == EWOULDBLOCK;
    close(fd);
    if (!heldElsewhere)
        return InstanceStart::First;
    return AskTheFirstToComeToFront(argc, argv);
}

void AnswerLaterStarts() {
    if (g_lockFd < 0 || !QCoreApplication::instance())
        return;
    const QString path = QString::fromStdString(g_socketPath);
    // The lock is ours, so a socket left there is a crashed start's.
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        delete server;
        return;
    }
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
