#include "platform/notify/raiser/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>
#include <QVariantMap>
#include <cstdio>

#include "platform/notify/NotificationStore.h"

namespace handheld {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// A server that is being started by the bus may take a moment; a hung one must not stall
// the raiser for long.
constexpr int kCallTimeoutMs = 10000;

QString FromUtf16(const std::optional<std::u16string>& text) {
    return text ? QString::fromStdU16String(*text) : QString();
}

QString EscapeMarkup(const QString& text) {
    return text.toHtmlEscaped();
}

bool ThemeHasIcon(const QString& name) {
    QStringList bases = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& base : std::as_const(bases)) {
        const QDir icons(base + QStringLiteral("/icons"));
        const auto themes = icons.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& theme : themes) {
            const QDir themeDir(icons.filePath(theme));
            const auto sizes = themeDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString& size : sizes) {
                for (const char* suffix : {".png", ".svg", ".xpm"}) {
                    if (QFileInfo::exists(themeDir.filePath(size + QStringLiteral("/apps/") +
                                                            name + QLatin1String(suffix))))
                        return true;
                }
            }
        }
    }
    return false;
}

}  // namespace

DesktopNotifier::DesktopNotifier(QObject* parent)
    : QObject(parent),
      icon_(ChooseIcon()),
      connectionName_(QStringLiteral("handheld-notify-%1").arg(quintptr(this), 0, 16)) {}

DesktopNotifier::~DesktopNotifier() {
    delete watcher_;
    QDBusConnection::disconnectFromBus(connectionName_);
}

QString DesktopNotifier::ChooseIcon() {
    const QString path = qEnvironmentVariable("HANDHELD_NOTIFY_ICON");
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
    if (ThemeHasIcon(QStringLiteral("heronway")))
        return QStringLiteral("heronway");
    return QStringLiteral("appointment-soon");
}

// The session bus, connected again when the connection was lost or never made: the bus may
// start after the raiser (at log-in) or restart.
bool DesktopNotifier::Connect(QDBusConnection& bus) {
    bus = QDBusConnection(connectionName_);
    if (bus.isConnected())
        return true;
    delete watcher_;
    watcher_ = nullptr;
    QDBusConnection::disconnectFromBus(connectionName_);
    bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    if (!bus.isConnected())
        return false;
    markup_ = -1;
    // Any sender: the server's unique name changes when it restarts.
    bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(OnActionInvoked(quint32, QString)));
    bus.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(OnClosed(quint32, quint32)));
    watcher_ = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForRegistration);
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        markup_ = -1;
        emit ServerAppeared();
    });
    return true;
}

bool DesktopNotifier::ServerReachable(QString* why) {
    QDBusConnection bus(QString{});
    if (!Connect(bus)) {
        if (why) {
            const QString error = bus.lastError().message();
            *why = QStringLiteral("no session bus") + (error.isEmpty() ? QString() : ": " + error);
        }
        return false;
    }
    QDBusConnectionInterface* daemon = bus.interface();
    if (daemon && daemon->isServiceRegistered(kService).value())
        return true;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
        reply.arguments().first().toStringList().contains(kService))
        return true;
    if (why)
        *why = QStringLiteral("no desktop notification server (") + kService +
               QStringLiteral(" has no owner)");
    return false;
}

bool DesktopNotifier::ServerTakesMarkup(QDBusConnection& bus) {
    if (markup_ < 0) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, "GetCapabilities");
        const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return false;  // asked again next time
        markup_ = !reply.arguments().isEmpty() &&
                  reply.arguments().first().toStringList().contains(QStringLiteral("body-markup"));
    }
    return markup_ == 1;
}

DesktopNotifier::Outcome DesktopNotifier::Send(const StoredNotification& notification,
                                               bool withActions) {
    Outcome outcome;
    QDBusConnection bus(QString{});
    if (!Connect(bus)) {
        const QString why = bus.lastError().message();
        outcome.failure = QStringLiteral("no session bus") + (why.isEmpty() ? QString() : ": " + why);
        return outcome;
    }
    QString summary = FromUtf16(notification.title);
    QString body = FromUtf16(notification.text);
    // A server that reads markup would swallow a "<" in a doctor's name.
    if (ServerTakesMarkup(bus))
        body = EscapeMarkup(body);

    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    // The handheld's reminders make no sound.
    hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("category"), QStringLiteral("x-heronway.reminder"));
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry));

    // Pressing the notification opens the handheld's screen; the raiser stays to hear it.
    QStringList actions;
    if (withActions)
        actions << QString::fromLatin1(kOpenAction) << QStringLiteral("Open Heronway")
                << QString::fromLatin1(kSnoozeAction) << QStringLiteral("Snooze 10 minutes");

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    call << FromUtf16(notification.application)  // app_name
         << 0u                                    // replaces_id
         << icon_                                 // app_icon
         << summary << body << actions << hints
         << 0;  // a reminder stays until the user dismisses it
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        outcome.failure = QStringLiteral("no desktop notification server (") + reply.errorName() +
                          ": " + reply.errorMessage() + ")";
        return outcome;
    }
    outcome.accepted = true;
    outcome.id = reply.arguments().first().toUInt();
    std::printf("handheld-notify: raised #%u due %s: %s\n", notification.handle,
                notification.time.c_str(), summary.toUtf8().constData());
    std::fflush(stdout);
    return outcome;
}

bool DesktopNotifier::Show(const StoredNotification& notification) {
    const Outcome outcome = Send(notification, false);
    if (!outcome.accepted)
        PrintFallback(notification, outcome.failure);
    return outcome.accepted;
}

void DesktopNotifier::OnActionInvoked(quint32 id, const QString& key) {
    emit ActionInvoked(id, key);
}

void DesktopNotifier::OnClosed(quint32 id, quint32) {
    emit Closed(id);
}

void DesktopNotifier::PrintFallback(const StoredNotification& notification,
                                    const QString& reason) {
    QString text = FromUtf16(notification.text);
    text.replace(QLatin1Char('\n'), QStringLiteral(" / "));
    const QString line =
        QStringLiteral("handheld-notify: %1; reminder #%2 due %3 from %4: %5: %6")
            .arg(reason)
            .arg(notification.handle)
            .arg(QString::fromStdString(notification.time), FromUtf16(notification.application),
                 FromUtf16(notification.title), text);
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace handheld
