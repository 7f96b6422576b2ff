#include "platform/notify/raiser/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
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

DesktopNotifier::DesktopNotifier() : icon_(ChooseIcon()) {}

QString DesktopNotifier::ChooseIcon() {
    const QString path = qEnvironmentVariable("HANDHELD_NOTIFY_ICON");
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
    if (ThemeHasIcon(QStringLiteral("heronway")))
        return QStringLiteral("heronway");
    return QStringLiteral("appointment-soon");
}

bool DesktopNotifier::ServerTakesMarkup() {
    if (markup_ < 0) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, "GetCapabilities");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block,
                                                                      kCallTimeoutMs);
        markup_ = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                  reply.arguments().first().toStringList().contains(QStringLiteral("body-markup"));
    }
    return markup_ == 1;
}

bool DesktopNotifier::Show(const StoredNotification& notification) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        const QString why = bus.lastError().message();
        PrintFallback(notification,
                      QStringLiteral("no session bus") + (why.isEmpty() ? QString() : ": " + why));
        return false;
    }
    QString summary = FromUtf16(notification.title);
    QString body = FromUtf16(notification.text);
    // A server that reads markup would swallow a "<" in a doctor's name.
    if (ServerTakesMarkup())
        body = EscapeMarkup(body);

    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    // The handheld's reminders make no sound.
    hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("category"), QStringLiteral("x-heronway.reminder"));

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    call << FromUtf16(notification.application)  // app_name
         << 0u                                    // replaces_id
         << icon_                                 // app_icon
         << summary << body << QStringList()      // no actions
         << hints
         << 0;  // a reminder stays until the user dismisses it
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        PrintFallback(notification, QStringLiteral("no desktop notification server (") +
                                        reply.errorName() + ": " + reply.errorMessage() + ")");
        return false;
    }
    std::printf("handheld-notify: raised #%u due %s: %s\n", notification.handle,
                notification.time.c_str(), summary.toUtf8().constData());
    std::fflush(stdout);
    return true;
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
