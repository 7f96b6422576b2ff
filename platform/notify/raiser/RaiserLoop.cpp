#include "platform/notify/raiser/RaiserLoop.h"

#include <QDateTime>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <unistd.h>
#include <vector>

#include "platform/notify/NotificationStore.h"
#include "platform/notify/raiser/DesktopNotifier.h"
#include "platform/notify/raiser/ReminderActions.h"

namespace handheld {
namespace {

// Milliseconds from one local time text to another, or -1 when either is not a time.
qint64 MillisecondsBetween(const std::string& from, const std::string& to) {
    const auto parse = [](const std::string& text) {
        return QDateTime::fromString(QString::fromStdString(text), Qt::ISODate);
    };
    const QDateTime a = parse(from), b = parse(to);
    if (!a.isValid() || !b.isValid())
        return -1;
    return a.msecsTo(b);
}

// Who holds a claim: this process, told apart from a later one with the same id.
std::string ClaimOwner() {
    std::random_device random;
    return std::to_string(::getpid()) + "-" + std::to_string(random()) + std::to_string(random());
}

// Said once on standard error while reminders wait for a desktop to show them.
std::string KeptBack(const QString& why) {
    return why.toStdString() + "; due reminders are printed here and shown when a server appears";
}

}  // namespace

RaiserLoop::RaiserLoop(DesktopNotifier& notifier, QObject* parent)
    : QObject(parent),
      notifier_(notifier),
      actions_(std::make_unique<ReminderActions>(notifier)),
      timer_(new QTimer(this)),
      owner_(ClaimOwner()) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &RaiserLoop::Check);
    // A server that appears gets what was kept back at once, not at the next look.
    connect(&notifier_, &DesktopNotifier::ServerAppeared, this,
            [this] { timer_->start(0); });
}

RaiserLoop::~RaiserLoop() = default;

void RaiserLoop::SayOnce(const std::string& message) {
    if (message == lastMessage_)
        return;
    lastMessage_ = message;
    if (!message.empty())
        std::fprintf(stderr, "handheld-notify: %s\n", message.c_str());
}

// Opens the store, again when the device root was wiped or the file found damaged (which
// moves it aside and makes a fresh one). A locked store is waited out: tried again later.
bool RaiserLoop::EnsureStore() {
    if (store_ && store_->StillAtPath() && !store_->FoundCorrupt())
        return true;
    std::string error;
    store_ = NotificationStore::Open(NotificationStore::DefaultPath(), &error);
    if (!store_) {
        SayOnce("cannot open the notification store (trying again): " + error);
        return false;
    }
    actions_->SetStore(store_.get());
    // Handles start again in a new file: what was said of the old one's does not count.
    printed_.clear();
    return true;
}

void RaiserLoop::Start() {
    Check();
}

void RaiserLoop::ShowDue(const std::string& now) {
    std::vector<StoredNotification> due;
    if (!store_->Due(now, due)) {
        SayOnce("cannot read the notification store (trying again): " + store_->LastError());
        return;
    }
    if (due.empty())
        return;
    QString why;
    if (!notifier_.ServerReachable(&why)) {
        // Kept pending: said once here, shown when a server appears.
        SayOnce(KeptBack(why));
        for (const auto& notification : due)
            if (printed_.insert(notification.handle).second)
                DesktopNotifier::PrintFallback(notification);
        return;
    }
    const std::int64_t epoch = std::time(nullptr);
    std::vector<StoredNotification> claimed;
    if (!store_->ClaimDue(now, owner_, epoch, epoch + kLeaseSeconds, claimed)) {
        SayOnce("cannot claim the due notifications (trying again): " + store_->LastError());
        return;
    }
    std::vector<std::uint32_t> shown, keptBack;
    QString failure;
    for (const auto& notification : claimed) {
        if (!failure.isEmpty()) {
            keptBack.push_back(notification.handle);
            continue;
        }
        const auto outcome = notifier_.Send(notification, ReminderActions::Offered());
        if (outcome.accepted) {
            shown.push_back(notification.handle);
            actions_->Track(outcome.server, outcome.id, notification);
        } else {
            failure = outcome.failure;
            keptBack.push_back(notification.handle);
        }
    }
    if (keptBack.empty())
        SayOnce("");  // all taken: a later failure is worth saying again
    if (!store_->MarkClaimedSignalled(shown, owner_))
        SayOnce("cannot mark shown notifications signalled: " + store_->LastError());
    // Given back at once: the next look, or another raiser, tries them again.
    store_->ReleaseClaims(keptBack, owner_);
    if (keptBack.empty())
        return;
    SayOnce(KeptBack(failure));
    for (const auto& notification : claimed)
        if (std::find(keptBack.begin(), keptBack.end(), notification.handle) != keptBack.end() &&
            printed_.insert(notification.handle).second)
            DesktopNotifier::PrintFallback(notification);
}

void RaiserLoop::Check() {
    qint64 wait = kRecheckMs;
    if (EnsureStore()) {
        const std::string now = CurrentLocalTimeText();
        ShowDue(now);
        // Sleep until the next moment, but never longer than the re-check interval, since the
        // program may schedule an earlier one at any time.
        if (const auto next = store_->NextPendingAfter(now)) {
            const qint64 untilNext = MillisecondsBetween(now, *next);
            if (untilNext >= 0)
                wait = std::clamp<qint64>(untilNext, 100, kRecheckMs);
        }
    }
    timer_->start(int(wait));
}

}  // namespace handheld
