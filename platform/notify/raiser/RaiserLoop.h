#pragma once
// `handheld-notify run`: raises what fell due while nothing was running, then wakes at each
// notification's moment. The program schedules from another process, so the store is looked
// at again every few seconds as well.

#include <QObject>

class QTimer;

namespace handheld {

class DueRaiser;
class NotificationStore;

class RaiserLoop : public QObject {
    Q_OBJECT
public:
    RaiserLoop(NotificationStore& store, DueRaiser& raiser, QObject* parent = nullptr);

    void Start();

    static constexpr int kRecheckMs = 2000;

private:
    void Check();

    NotificationStore& store_;
    DueRaiser& raiser_;
    QTimer* timer_;
};

}  // namespace handheld
