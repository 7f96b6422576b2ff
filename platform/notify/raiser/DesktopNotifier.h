#pragma once
// Shows a notification on the desktop through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). Where no bus or no server answers, it
// prints one line on standard output instead, so a reminder is never dropped unseen.
//
// The connection to the session bus is its own and is made again when it was lost or could
// not be made, so a raiser started before the desktop's bus or server finds them later.

#include <QObject>
#include <QString>

#include "platform/notify/raiser/DueRaiser.h"

class QDBusConnection;
class QDBusServiceWatcher;

namespace handheld {

struct StoredNotification;

class DesktopNotifier : public QObject, public ReminderPresenter {
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject* parent = nullptr);
    ~DesktopNotifier() override;

    // The action keys sent with a reminder when `withActions` is set.
    static constexpr const char* kOpenAction = "default";
    static constexpr const char* kSnoozeAction = "snooze-10";
    // The installed desktop entry the notifications belong to (heronway.desktop).
    static constexpr const char* kDesktopEntry = "heronway";

    struct Outcome {
        bool accepted = false;
        quint32 id = 0;      // the server's id for it, when accepted
        QString failure;     // why not, when not
    };
    // Hands the notification to the server; prints nothing.
    Outcome Send(const StoredNotification& notification, bool withActions);
    // Sends without actions; prints the fallback line when no server took it.
    bool Show(const StoredNotification& notification) override;

    // Whether a notification server is there to be asked (owned or activatable name on a
    // connected session bus). `why` says what is missing when not.
    bool ServerReachable(QString* why = nullptr);

    void PrintFallback(const StoredNotification& notification, const QString& reason);

    // The icon sent with every notification: the file named by HANDHELD_NOTIFY_ICON, else
    // the installed theme icon "heronway", else the standard "appointment-soon".
    static QString ChooseIcon();

signals:
    void ActionInvoked(quint32 id, const QString& key);
    void Closed(quint32 id);
    // A server took the name: reminders kept back can be shown now.
    void ServerAppeared();

private slots:
    void OnActionInvoked(quint32 id, const QString& key);
    void OnClosed(quint32 id, quint32 reason);

private:
    bool Connect(QDBusConnection& bus);
    bool ServerTakesMarkup(QDBusConnection& bus);

    QString icon_;
    QString connectionName_;
    QDBusServiceWatcher* watcher_ = nullptr;
    int markup_ = -1;  // unknown until the server is asked
};

}  // namespace handheld
