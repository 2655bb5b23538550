#pragma once

#include <QObject>
#include <QTimer>

// The beat of a held PTZ direction button: Tick every interval from Start to Stop. The panel owns one; tests hand
// the panel a clock they advance themselves. GUI thread.
class PtzRepeatClock : public QObject {
    Q_OBJECT
public:
    explicit PtzRepeatClock(QObject* parent = nullptr);

    virtual void Start(int intervalMs);
    virtual void Stop();
    virtual bool IsActive() const;

signals:
    void Tick();

private:
    QTimer timer;
};
