#include "platform/notify/raiser/DueRaiser.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/notify/NotificationStore.h"

namespace handheld {

DueRaiser::DueRaiser(ReminderPresenter& presenter) : presenter_(presenter) {}

int DueRaiser::RaiseDue(NotificationStore& store, const std::string& now) {
    std::vector<StoredNotification> due;
    if (!store.TakeDue(now, std::time(nullptr), due)) {
        std::fprintf(stderr, "handheld-notify: cannot mark the due notifications in %s: %s\n",
                     store.Path().c_str(), store.LastError().c_str());
        return -1;
    }
    for (const auto& notification : due)
        presenter_.Show(notification);
    return int(due.size());
}

}  // namespace handheld
