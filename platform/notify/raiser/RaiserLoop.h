#pragma once
// `handheld-notify run`: raises what fell due while nothing was running, then wakes at each
// notification's moment. The program schedules from another process, so the store is looked
// at again every few seconds as well.
//
// A reminder is marked signalled only once a notification server has accepted it. Until one
// is there (at log-in the raiser may start before the desktop's server or bus) the reminder
// stays pending, its line is printed once, and it is shown as soon as a server appears. While
// it is being handed over it is claimed for a short lease, so a `raise-due` at the same time
// leaves it alone, and a raiser that died holding it does not keep it from being shown.

#include <QObject>
#include <memory>
#include <set>
#include <string>

class QTimer;

namespace handheld {

class DesktopNotifier;
class NotificationStore;
class ReminderActions;

class RaiserLoop : public QObject {
    Q_OBJECT
public:
    RaiserLoop(DesktopNotifier& notifier, QObject* parent = nullptr);
    ~RaiserLoop() override;

    // Looks at the store at once; a store that cannot be opened yet (locked) is tried again.
    void Start();

    static constexpr int kRecheckMs = 2000;
    // Long enough for one hand-over to a slow server, short enough that a reminder a crashed
    // raiser held is shown soon by the next one.
    static constexpr int kLeaseSeconds = 60;

private:
    void Check();
    bool EnsureStore();
    void ShowDue(const std::string& now);
    void SayOnce(const std::string& message);

    DesktopNotifier& notifier_;
    std::unique_ptr<NotificationStore> store_;
    std::unique_ptr<ReminderActions> actions_;
    QTimer* timer_;
    std::string owner_;
    std::set<std::uint32_t> printed_;  // reminders whose fallback line was printed
    std::string lastMessage_;
};

}  // namespace handheld
