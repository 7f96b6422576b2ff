#pragma once
// What the person can do with a shown reminder: press it to open the handheld's screen, or
// put it off for ten minutes. The actions are one table (key, label, what it does), so the
// notification offers exactly what the raiser answers.
//
// The reminders on screen are remembered by the server's id together with the unique bus
// name of the server that showed them. An action counts only when it comes from that server,
// and only once: once done, the raiser closes the notification and forgets it, so pressing it
// again (or a second signal for one press) does nothing. An action that could not be done (no
// launcher, a store that cannot be written) leaves the reminder to be pressed again. A notification is forgotten too
// when its server closes it or lets the name go; a server that appears forgets nothing.

#include <QObject>
#include <QString>
#include <QStringList>
#include <map>

#include "platform/notify/NotificationStore.h"

namespace handheld {

class DesktopNotifier;

class ReminderActions : public QObject {
    Q_OBJECT
public:
    explicit ReminderActions(DesktopNotifier& notifier, QObject* parent = nullptr);

    void SetStore(NotificationStore* store) { store_ = store; }
    // `server` is the unique bus name of the server that answered Notify with `id`.
    void Track(const QString& server, quint32 id, const StoredNotification& notification);

    // The actions a reminder offers, as Notify takes them: key, label, key, label ...
    static QStringList Offered();

    static constexpr int kSnoozeMinutes = 10;

    // The program that opens (or brings to the front) the handheld's screen: `heronway` on
    // the PATH or beside this program, else the device's installed Vesta.exe. Empty when
    // none is there.
    static QString Launcher();
    // "YYYY-MM-DDTHH:MM:SS" ten minutes after `now`, or empty when `now` is not a time.
    static std::string SnoozedUntil(const std::string& now);

private:
    struct Action {
        const char* key;
        const char* label;
        bool (ReminderActions::*run)(const StoredNotification&);  // false: not done
    };
    static const Action kActions[];

    struct Shown {
        QString server;
        StoredNotification notification;
    };

    void OnAction(const QString& sender, quint32 id, const QString& key);
    void OnClosed(const QString& sender, quint32 id);
    void Forget(const QString& server);
    bool Open(const StoredNotification& notification);
    bool Snooze(const StoredNotification& notification);

    DesktopNotifier& notifier_;
    NotificationStore* store_ = nullptr;
    std::map<quint32, Shown> shown_;
};

}  // namespace handheld
