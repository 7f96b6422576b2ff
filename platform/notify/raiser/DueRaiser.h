#pragma once
// Raises every pending notification whose moment has come, once: it claims each one in the
// store (marks it signalled) before showing it, so two raisers never show the same reminder.

#include <string>

namespace handheld {

class DesktopNotifier;
class NotificationStore;

class DueRaiser {
public:
    explicit DueRaiser(DesktopNotifier& notifier);

    // Raises what is due at `now` ("YYYY-MM-DDTHH:MM:SS", local time) and returns how many
    // were raised, or -1 when the store could not be read.
    int RaiseDue(NotificationStore& store, const std::string& now);

private:
    DesktopNotifier& notifier_;
};

}  // namespace handheld
