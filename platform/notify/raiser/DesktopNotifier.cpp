/*
 * Shows a due reminder through the desktop notification service on a session-bus connection of its
 * own, or prints it as one line when no server takes it. Each public call first runs Connect,
 * which reuses or remakes the connection, subscribes to ActionInvoked and NotificationClosed from
 * any sender, and watches the service name to emit ServerGone and ServerAppeared. Send asks once
 * per server whether it reads body markup (cached in markup_) and escapes the body if so. Show
 * wraps Send and latches its first failure in showFailure_, so that later reminders are only
 * printed. The slots pass on each signal together with the sender's unique name.
 */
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

// The service's well-known name, object path and interface. Close keeps the path and interface but
// addresses the server's unique name instead of kService.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// A server that is being started by the bus may take a moment; a hung one must not stall
// the raiser for long.
constexpr int kCallTimeoutMs = 10000;

// A missing title, text or application gives a null QString, which goes on the bus as an empty
// string.
QString FromUtf16(const std::optional<std::u16string>& text) {
    return text ? QString::fromStdU16String(*text) : QString();
}

// Replaces <, >, & and " with entities: "Dr <A>" becomes "Dr &lt;A&gt;".
QString EscapeMarkup(const QString& text) {
    return text.toHtmlEscaped();
}

// Looks only at <data dir>/icons/<theme>/<size>/apps/<name> with .png, .svg or .xpm and returns at
// the first file found. A "scalable" folder counts as a size, but deeper layouts are not searched.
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

// The icon is chosen once, here. The connection name carries the object's address in hex, so each
// notifier in a process has a separate connection.
DesktopNotifier::DesktopNotifier(QObject* parent)
    : QObject(parent),
      icon_(ChooseIcon()),
      connectionName_(QStringLiteral("handheld-notify-%1").arg(quintptr(this), 0, 16)) {}

// The watcher is deleted before the connection it watches is dropped.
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
    // Before the first connectToBus under this name, the named connection is not connected.
    bus = QDBusConnection(connectionName_);
    if (bus.isConnected())
        return true;
    // A live watcher means an earlier connection succeeded, so being disconnected now means the
    // bus was lost. The empty argument means every server at once.
    if (watcher_) {
        // The bus went away, and every server's notifications with it.
        delete watcher_;
        watcher_ = nullptr;
        emit ServerGone(QString());
    }
    // A dead connection stays registered under its name, and connectToBus would hand that same one
    // back; dropping it first forces a fresh one.
    QDBusConnection::disconnectFromBus(connectionName_);
    bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    if (!bus.isConnected())
        return false;
    // A new connection may reach a different server, so its capabilities are asked again.
    markup_ = -1;
    // Any sender here; the slots tell the servers apart by the sender's unique name.
    bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(OnActionInvoked(quint32, QString, QDBusMessage)));
    bus.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(OnClosed(quint32, quint32, QDBusMessage)));
    // A server started by the bus for a Notify (at log-in, after a restart) takes the name
    // while that call is under way: its appearance says nothing about what was shown.
    // Only an owner that lets the name go takes its notifications with it.
    watcher_ = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForOwnerChange);
    // When a server is replaced, both owners are non-empty: ServerGone for the old one is emitted
    // before ServerAppeared.
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                if (!oldOwner.isEmpty())
                    emit ServerGone(oldOwner);
                if (!newOwner.isEmpty()) {
                    // A new owner may differ in markup support, so the cached answer is dropped.
                    markup_ = -1;
                    emit ServerAppeared();
                }
            });
    return true;
}

bool DesktopNotifier::ServerReachable(QString* why) {
    // Only a placeholder; Connect assigns the real connection.
    QDBusConnection bus(QString{});
    if (!Connect(bus)) {
        if (why) {
            const QString error = bus.lastError().message();
            *why = QStringLiteral("no session bus") + (error.isEmpty() ? QString() : ": " + error);
        }
        return false;
    }
    QDBusConnectionInterface* daemon = bus.interface();
    // An owned name is enough. Otherwise the bus is asked whether it can start the service on
    // demand.
    if (daemon && daemon->isServiceRegistered(kService).value())
        return true;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
    // Blocks for at most kCallTimeoutMs (10 s).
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
    // markup_ is -1 while unknown, 0 for no and 1 for yes. A failed query answers false, so that
    // one body is sent unescaped.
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

DesktopNotifier::Outcome DesktopNotifier::Send(const StoredNotification& notification, const QStringList& actions) {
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
    // Sent as a byte, the type the urgency hint takes on the bus.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    // The handheld's reminders make no sound.
    hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("category"), QStringLiteral("x-heronway.reminder"));
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry));

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    // The argument order and types follow the Notify signature: replaces_id is an unsigned 0 (a
    // new notification) and the last value is the signed timeout.
    call << FromUtf16(notification.application)  // app_name
         << 0u                                    // replaces_id
         << icon_                                 // app_icon
         << summary << body << actions << hints
         << 0;  // a reminder stays until the user dismisses it
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    // An error reply, or a reply with no id, counts as not taken. The failure text carries the bus
    // error's name and message.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        outcome.failure = QStringLiteral("no desktop notification server (") + reply.errorName() +
                          ": " + reply.errorMessage() + ")";
        return outcome;
    }
    outcome.accepted = true;
    // The server's own id. Later signals and Close identify the notification by this id together
    // with outcome.server.
    outcome.id = reply.arguments().first().toUInt();
    // The reply comes from the server itself, whichever well-known name the call went to.
    outcome.server = reply.service();
    // Without a sender in the reply, the name's current owner is taken instead; that is a separate
    // query made after the call.
    if (outcome.server.isEmpty() && bus.interface())
        outcome.server = bus.interface()->serviceOwner(kService).value();
    std::printf("handheld-notify: raised #%u due %s: %s\n", notification.handle,
                notification.time.c_str(), summary.toUtf8().constData());
    // Flushed so that the line appears at once even when standard output is a pipe or a file.
    std::fflush(stdout);
    return outcome;
}

bool DesktopNotifier::Show(const StoredNotification& notification) {
    // Once a failure is latched, Send is never tried again.
    if (showFailure_.isEmpty()) {
        const Outcome outcome = Send(notification, {});
        if (outcome.accepted)
            return true;
        // An empty failure text would leave the latch open, so a placeholder is stored instead.
        showFailure_ = outcome.failure.isEmpty() ? QStringLiteral("not shown") : outcome.failure;
        std::fprintf(stderr, "handheld-notify: %s; the due reminders are printed here instead\n",
                     showFailure_.toUtf8().constData());
    }
    PrintFallback(notification);
    return false;
}

void DesktopNotifier::Close(const QString& server, quint32 id) {
    QDBusConnection bus(QString{});
    // Nothing is sent without a server name. send waits for no reply, so a server that has gone
    // causes no error here.
    if (server.isEmpty() || !Connect(bus))
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(server, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << id;
    bus.send(call);
}

void DesktopNotifier::OnActionInvoked(quint32 id, const QString& key, const QDBusMessage& message) {
    // message.service() is the sender's unique name, which listeners compare with Outcome.server.
    emit ActionInvoked(message.service(), id, key);
}

void DesktopNotifier::OnClosed(quint32 id, quint32, const QDBusMessage& message) { emit Closed(message.service(), id); }

void DesktopNotifier::PrintFallback(const StoredNotification& notification) {
    QString text = FromUtf16(notification.text);
    // Keeps each reminder on a single output line.
    text.replace(QLatin1Char('\n'), QStringLiteral(" / "));
    // The four texts are substituted in one arg call, so a "%1" inside a title or text is not
    // replaced again.
    const QString line = QStringLiteral("handheld-notify: reminder #%1 due %2 from %3: %4: %5")
                             .arg(notification.handle)
                             .arg(QString::fromStdString(notification.time), FromUtf16(notification.application),
                                  FromUtf16(notification.title), text);
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace handheld
