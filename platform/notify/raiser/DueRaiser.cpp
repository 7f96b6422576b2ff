#include "platform/notify/raiser/DueRaiser.h"

#include <cstdio>
#include <vector>

#include "platform/notify/NotificationStore.h"
#include "platform/notify/raiser/DesktopNotifier.h"

namespace handheld {

DueRaiser::DueRaiser(DesktopNotifier& notifier) : notifier_(notifier) {}

int DueRaiser::RaiseDue(NotificationStore& store, const std::string& now) {
    std::vector<StoredNotification> due;
    if (!store.Due(now, due)) {
        std::fprintf(stderr, "handheld-notify: %s\n", store.LastError().c_str());
        return -1;
    }
    int raised = 0;
    for (const auto& notification : due) {
        // Withdrawn by the program meanwhile, or taken by another raiser: not ours to show.
        if (!store.MarkSignalled(notification.handle))
            continue;
        notifier_.Show(notification);
        ++raised;
    }
    return raised;
}

}  // namespace handheld
