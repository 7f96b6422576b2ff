#include "platform/notify/raiser/ReminderActions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "platform/core/DeviceFiles.h"
#include "platform/notify/raiser/DesktopNotifier.h"

namespace handheld {

// Pressing the notification itself sends "default".
const ReminderActions::Action ReminderActions::kActions[] = {
    {"default", "Open Heronway", &ReminderActions::Open},
    {"snooze-10", "Snooze 10 minutes", &ReminderActions::Snooze},
};

ReminderActions::ReminderActions(DesktopNotifier& notifier, QObject* parent) : QObject(parent), notifier_(notifier) {
    connect(&notifier, &DesktopNotifier::ActionInvoked, this, &ReminderActions::OnAction);
    connect(&notifier, &DesktopNotifier::Closed, this, &ReminderActions::OnClosed);
    connect(&notifier, &DesktopNotifier::ServerGone, this, &ReminderActions::Forget);
}

void ReminderActions::Track(const QString& server, quint32 id, const StoredNotification& notification) {
    shown_[id] = Shown{server, notification};
}

QStringList ReminderActions::Offered() {
    QStringList actions;
    for (const Action& action : kActions)
        actions << QString::fromLatin1(action.key) << QString::fromLatin1(action.label);
    return actions;
}

QString ReminderActions::Launcher() {
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("heronway"));
    if (!onPath.isEmpty())
        return onPath;
    const QFileInfo beside(QCoreApplication::applicationDirPath() + QStringLiteral("/heronway"));
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    const QFileInfo vesta(QString::fromStdString(
        ToHostPath(u"\\Program Files\\Heronway\\Vesta.exe").string()));
    if (vesta.isFile() && vesta.isExecutable())
        return vesta.absoluteFilePath();
    return QString();
}

std::string ReminderActions::SnoozedUntil(const std::string& now) {
    const QDateTime moment = QDateTime::fromString(QString::fromStdString(now), Qt::ISODate);
    if (!moment.isValid())
        return {};
    const QDateTime until = moment.addSecs(kSnoozeMinutes * 60);
    const QDate d = until.date();
    const QTime t = until.time();
    return FormatLocalTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

void ReminderActions::OnAction(const QString& sender, quint32 id, const QString& key) {
    const auto found = shown_.find(id);
    // Another program's notification, one already answered or closed, or a signal that its
    // server did not send.
    if (found == shown_.end() || found->second.server != sender)
        return;
    const auto action = std::find_if(std::begin(kActions), std::end(kActions),
                                     [&](const Action& a) { return key == QLatin1String(a.key); });
    if (action == std::end(kActions))
        return;  // not one of ours: the notification stays as it is
    // One that failed (said on standard error) leaves the reminder as it is, to be pressed
    // again, rather than take it off the screen with nothing done.
    if (!(this->*action->run)(found->second.notification))
        return;
    shown_.erase(found);
    // Some servers leave a notification up after an action; it has been answered.
    notifier_.Close(sender, id);
}

void ReminderActions::OnClosed(const QString& sender, quint32 id) {
    const auto found = shown_.find(id);
    if (found != shown_.end() && found->second.server == sender)
        shown_.erase(found);
}

// Empty `server`: the bus itself was lost.
void ReminderActions::Forget(const QString& server) {
    std::erase_if(shown_, [&](const auto& entry) { return server.isEmpty() || entry.second.server == server; });
}

bool ReminderActions::Open(const StoredNotification& notification) {
    const QString launcher = Launcher();
    if (launcher.isEmpty()) {
        std::fprintf(stderr, "handheld-notify: cannot open the handheld: no heronway on the "
                             "PATH and no installed Vesta.exe\n");
        return false;
    }
    if (!QProcess::startDetached(launcher, {})) {
        std::fprintf(stderr, "handheld-notify: cannot start %s\n", launcher.toUtf8().constData());
        return false;
    }
    std::printf("handheld-notify: opening the handheld for #%u\n", notification.handle);
    std::fflush(stdout);
    return true;
}

// The same reminder again, ten minutes after the press, with the same title and text, so
// the program finds it as its record's pending reminder.
bool ReminderActions::Snooze(const StoredNotification& notification) {
    StoredNotification again = notification;
    again.time = SnoozedUntil(CurrentLocalTimeText());
    const std::uint32_t handle = store_ && !again.time.empty() ? store_->Add(again) : 0;
    if (handle == 0) {
        std::fprintf(stderr, "handheld-notify: cannot snooze reminder #%u: %s\n",
                     notification.handle, store_ ? store_->LastError().c_str() : "no store");
        return false;
    }
    std::printf("handheld-notify: snoozed #%u until %s as #%u\n", notification.handle,
                again.time.c_str(), handle);
    std::fflush(stdout);
    return true;
}

}  // namespace handheld
