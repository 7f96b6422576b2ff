#pragma once
// Shows a notification on the desktop through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). Where no bus or no server answers, it
// prints one line on standard output instead, so a reminder is never dropped unseen.

#include <QString>

namespace handheld {

struct StoredNotification;

class DesktopNotifier {
public:
    DesktopNotifier();

    // True when a notification server took it; false when the fallback line was printed.
    bool Show(const StoredNotification& notification);

    // The icon sent with every notification: the file named by HANDHELD_NOTIFY_ICON, else
    // the installed theme icon "heronway", else the standard "appointment-soon".
    static QString ChooseIcon();

private:
    bool ServerTakesMarkup();
    void PrintFallback(const StoredNotification& notification, const QString& reason);

    QString icon_;
    int markup_ = -1;  // unknown until the server is asked
};

}  // namespace handheld
