#include "platform/notify/raiser/RaiserLoop.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "platform/notify/NotificationStore.h"
#include "platform/notify/raiser/DueRaiser.h"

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

}  // namespace

RaiserLoop::RaiserLoop(DueRaiser& raiser, QObject* parent)
    : QObject(parent), raiser_(raiser), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &RaiserLoop::Check);
}

RaiserLoop::~RaiserLoop() = default;

bool RaiserLoop::OpenStore() {
    std::string error;
    store_ = NotificationStore::Open(NotificationStore::DefaultPath(), &error);
    if (!store_)
        std::fprintf(stderr, "handheld-notify: cannot open the notification store: %s\n",
                     error.c_str());
    return store_ != nullptr;
}

bool RaiserLoop::Start() {
    if (!OpenStore())
        return false;
    Check();
    return true;
}

void RaiserLoop::Check() {
    // A wiped device root gets a new store file; keep reading the one the program writes.
    if (!store_ || !store_->StillAtPath())
        OpenStore();
    qint64 wait = kRecheckMs;
    if (store_) {
        const std::string now = CurrentLocalTimeText();
        raiser_.RaiseDue(*store_, now);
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
