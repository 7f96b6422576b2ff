/*
 * Takes the notifications due at a given time out of the store in one call and passes each one to
 * a presenter. It returns how many it passed on, or -1 on failure. When the take fails because the
 * store was found damaged, the store is reopened at the same path and nothing is shown. Any other
 * failure to take is reported on standard error.
 */
#include "platform/notify/raiser/DueRaiser.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/notify/NotificationStore.h"

namespace handheld {

DueRaiser::DueRaiser(ReminderPresenter& presenter) : presenter_(presenter) {}

int DueRaiser::RaiseDue(NotificationStore& store, const std::string& now) {
    std::vector<StoredNotification> due;
    // Both the text time and the current epoch are passed; `due` is read only when the take
    // succeeds.
    const bool taken = store.TakeDue(now, std::time(nullptr), due);
    if (!taken && store.FoundCorrupt()) {
        // Opening it again moves it aside and makes a fresh store, marked for the program.
        std::string error;
        if (const auto fresh = NotificationStore::Open(store.Path(), &error)) {
            std::fprintf(stderr,
                         "handheld-notify: %s was damaged and has been made anew; Vesta schedules its "
                         "reminders again from its tables, and those that fell due meanwhile are shown late\n",
                         store.Path().c_str());
            // Returns 0 rather than -1: the store is usable again, so main treats the run as a
            // success and exits 0.
            return 0;
        }
        std::fprintf(stderr, "handheld-notify: %s is damaged: %s\n", store.Path().c_str(), error.c_str());
        return -1;
    }
    if (!taken) {
        std::fprintf(stderr, "handheld-notify: cannot mark the due notifications in %s: %s\n",
                     store.Path().c_str(), store.LastError().c_str());
        return -1;
    }
    for (const auto& notification : due)
        presenter_.Show(notification);
    // The count includes every due notification, whatever Show returned for it.
    return int(due.size());
}

}  // namespace handheld
