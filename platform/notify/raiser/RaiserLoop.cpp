#include "platform/notify/raiser/RaiserLoop.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>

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

RaiserLoop::RaiserLoop(NotificationStore& store, DueRaiser& raiser, QObject* parent)
    : QObject(parent), store_(store), raiser_(raiser), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &RaiserLoop::Check);
}

void RaiserLoop::Start() {
    Check();
}

void RaiserLoop::Check() {
    const std::string now = CurrentLocalTimeText();
    raiser_.RaiseDue(now);
    // Sleep until the next moment, but never longer than the re-check interval, since the
    // program may schedule an earlier one at any time.
    qint64 wait = kRecheckMs;
    if (const auto next = store_.NextPendingAfter(now)) {
        const qint64 untilNext = MillisecondsBetween(now, *next);
        if (untilNext >= 0)
            wait = std::clamp<qint64>(untilNext, 100, kRecheckMs);
    }
    timer_->start(int(wait));
}

}  // namespace handheld
