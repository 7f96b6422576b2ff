#pragma once
// The notifications of a store that have not been raised yet, in the store's order: what the
// entry dialogs' tests compare a record's reminder against.

#include <utility>
#include <vector>

#include "platform/notify/NotificationStore.h"
#include "platform/notify/UserNotifications.h"

inline std::vector<handheld::StoredNotification> PendingNotifications(handheld::NotificationStore& store) {
    std::vector<handheld::StoredNotification> all, pending;
    store.All(all);
    for (auto& n : all)
        if (n.status != handheld::CNS_SIGNALLED)
            pending.push_back(std::move(n));
    return pending;
}
