#pragma once
// Shows a notification on the desktop through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). Where no bus or no server answers, it
// prints one line on standard output instead, so a reminder is never dropped unseen.
//
// The connection to the session bus is its own and is made again when it was lost or could
// not be made, so a raiser started before the desktop's bus or server finds them later.
//
// Every notification is answered by one server, known on the bus by its unique name (":1.42"),
// which is never given to another connection. Signals about notifications carry their
// sender's unique name, so that only the server that showed a notification speaks for it: any
// process on the bus can emit an `ActionInvoked`.

#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/notify/raiser/DueRaiser.h"

class QDBusConnection;
class QDBusMessage;
class QDBusServiceWatcher;

namespace handheld {

struct StoredNotification;

class DesktopNotifier : public QObject, public ReminderPresenter {
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject* parent = nullptr);
    ~DesktopNotifier() override;

    // The installed desktop entry the notifications belong to (heronway.desktop).
    static constexpr const char* kDesktopEntry = "heronway";

    struct Outcome {
        bool accepted = false;
        quint32 id = 0;      // the server's id for it, when accepted
        QString server;      // the unique bus name of the server that took it
        QString failure;     // why not, when not
    };
    // Hands the notification to the server with `actions` (key, label, key, label ...);
    // prints nothing.
    Outcome Send(const StoredNotification& notification, const QStringList& actions);
    // For `raise-due`: sends without actions and prints the reminder's line when no server
    // took it. After the first failure the bus is not tried again: the reason is said once on
    // standard error and every later reminder is only printed.
    bool Show(const StoredNotification& notification) override;
    // Asks `server` to take notification `id` off the screen; waits for no answer.
    void Close(const QString& server, quint32 id);

    // Whether a notification server is there to be asked (owned or activatable name on a
    // connected session bus). `why` says what is missing when not.
    bool ServerReachable(QString* why = nullptr);

    // The reminder as one line on standard output, for a desktop that cannot show it.
    static void PrintFallback(const StoredNotification& notification);

    // The icon sent with every notification: the file named by HANDHELD_NOTIFY_ICON, else
    // the installed theme icon "heronway", else the standard "appointment-soon".
    static QString ChooseIcon();

signals:
    // `sender` is the unique bus name the signal came from.
    void ActionInvoked(const QString& sender, quint32 id, const QString& key);
    void Closed(const QString& sender, quint32 id);
    // A server took the name: reminders kept back can be shown now.
    void ServerAppeared();
    // The server with unique name `server` let the name go (it ended or was replaced): its
    // notifications are gone. Empty when the bus connection itself was lost.
    void ServerGone(const QString& server);

private slots:
    void OnActionInvoked(quint32 id, const QString& key, const QDBusMessage& message);
    void OnClosed(quint32 id, quint32 reason, const QDBusMessage& message);

private:
    bool Connect(QDBusConnection& bus);
    bool ServerTakesMarkup(QDBusConnection& bus);

    QString icon_;
    QString connectionName_;
    QDBusServiceWatcher* watcher_ = nullptr;
    int markup_ = -1;  // unknown until the server is asked
    QString showFailure_;  // why Show could not reach a server, once it could not
};

}  // namespace handheld
