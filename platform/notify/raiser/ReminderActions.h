#pragma once
// What the person can do with a shown reminder: press it to open the handheld's screen, or
// put it off for ten minutes. The reminders on screen are remembered by the server's id
// until the server says they were closed.

#include <QObject>
#include <QString>
#include <map>

#include "platform/notify/NotificationStore.h"

namespace handheld {

class DesktopNotifier;

class ReminderActions : public QObject {
    Q_OBJECT
public:
    explicit ReminderActions(DesktopNotifier& notifier, QObject* parent = nullptr);

    void SetStore(NotificationStore* store) { store_ = store; }
    void Track(quint32 id, const StoredNotification& notification);

    static constexpr int kSnoozeMinutes = 10;

    // The program that opens (or brings to the front) the handheld's screen: `heronway` on
    // the PATH or beside this program, else the device's installed Vesta.exe. Empty when
    // none is there.
    static QString Launcher();
    // "YYYY-MM-DDTHH:MM:SS" ten minutes after `now`, or empty when `now` is not a time.
    static std::string SnoozedUntil(const std::string& now);

private:
    void OnAction(quint32 id, const QString& key);
    void Open();
    void Snooze(const StoredNotification& notification);

    NotificationStore* store_ = nullptr;
    std::map<quint32, StoredNotification> shown_;
};

}  // namespace handheld
