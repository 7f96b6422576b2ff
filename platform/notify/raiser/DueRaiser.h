#pragma once
// `handheld-notify raise-due`: takes every pending notification whose moment has come, in one
// transaction that marks them signalled, and then shows them. Notifications that a running
// raiser has claimed are left to it, so two raisers never show the same reminder.

#include <string>

namespace handheld {

class NotificationStore;
struct StoredNotification;

// Whatever shows a raised notification to the person.
class ReminderPresenter {
public:
    virtual ~ReminderPresenter() = default;
    // True when it was shown on the desktop; false when only a line was printed.
    virtual bool Show(const StoredNotification& notification) = 0;
};

class DueRaiser {
public:
    explicit DueRaiser(ReminderPresenter& presenter);

    // Raises what is due at `now` ("YYYY-MM-DDTHH:MM:SS", local time) and returns how many
    // were raised, or -1 when the store could not be written (said on standard error). A
    // store found damaged is made anew at once (moved aside, the fresh one marked so that
    // the program schedules every reminder again, those that fell due meanwhile late) and
    // nothing is raised from it.
    int RaiseDue(NotificationStore& store, const std::string& now);

private:
    ReminderPresenter& presenter_;
};

}  // namespace handheld
