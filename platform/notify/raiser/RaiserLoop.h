#pragma once
// `handheld-notify run`: raises what fell due while nothing was running, then wakes at each
// notification's moment. The program schedules from another process, so the store is looked
// at again every few seconds as well.

#include <QObject>
#include <memory>

class QTimer;

namespace handheld {

class DueRaiser;
class NotificationStore;

class RaiserLoop : public QObject {
    Q_OBJECT
public:
    RaiserLoop(DueRaiser& raiser, QObject* parent = nullptr);
    ~RaiserLoop() override;

    // False when the store cannot be opened.
    bool Start();

    static constexpr int kRecheckMs = 2000;

private:
    void Check();
    bool OpenStore();

    DueRaiser& raiser_;
    std::unique_ptr<NotificationStore> store_;
    QTimer* timer_;
};

}  // namespace handheld
