#include "platform/notify/raiser/ReminderActions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

#include "platform/core/DeviceFiles.h"
#include "platform/notify/raiser/DesktopNotifier.h"

namespace handheld {

ReminderActions::ReminderActions(DesktopNotifier& notifier, QObject* parent) : QObject(parent) {
    connect(&notifier, &DesktopNotifier::ActionInvoked, this, &ReminderActions::OnAction);
    connect(&notifier, &DesktopNotifier::Closed, this, [this](quint32 id) { shown_.erase(id); });
    // A new server knows nothing of the old one's ids.
    connect(&notifier, &DesktopNotifier::ServerAppeared, this, [this] { shown_.clear(); });
}

void ReminderActions::Track(quint32 id, const StoredNotification& notification) {
    shown_[id] = notification;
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

void ReminderActions::OnAction(quint32 id, const QString& key) {
    const auto found = shown_.find(id);
    if (found == shown_.end())
        return;  // another program's notification, or one from before a restart
    if (key == QLatin1String(DesktopNotifier::kOpenAction))
        Open();
    else if (key == QLatin1String(DesktopNotifier::kSnoozeAction))
        Snooze(found->second);
}

void ReminderActions::Open() {
    const QString launcher = Launcher();
    if (launcher.isEmpty() || !QProcess::startDetached(launcher, {})) {
        std::fprintf(stderr, "handheld-notify: cannot open the handheld: no heronway on the "
                             "PATH and no installed Vesta.exe\n");
        return;
    }
}

// The same reminder again, ten minutes after the press, with the same title and text, so
// the program finds it as its record's pending reminder.
void ReminderActions::Snooze(const StoredNotification& notification) {
    StoredNotification again = notification;
    again.time = SnoozedUntil(CurrentLocalTimeText());
    const std::uint32_t handle = store_ && !again.time.empty() ? store_->Add(again) : 0;
    if (handle == 0) {
        std::fprintf(stderr, "handheld-notify: cannot snooze reminder #%u: %s\n",
                     notification.handle, store_ ? store_->LastError().c_str() : "no store");
        return;
    }
    std::printf("handheld-notify: snoozed #%u until %s as #%u\n", notification.handle,
                again.time.c_str(), handle);
    std::fflush(stdout);
}

}  // namespace handheld
