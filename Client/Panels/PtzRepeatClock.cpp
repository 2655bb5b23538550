/*
 * Wraps one QTimer and re-emits its timeout as Tick from Start until Stop; the virtual methods let
 * tests substitute their own clock.
 */
#include "Client/Panels/PtzRepeatClock.h"

PtzRepeatClock::PtzRepeatClock(QObject* parent) : QObject(parent) {
    connect(&timer, &QTimer::timeout, this, &PtzRepeatClock::Tick);
}

void PtzRepeatClock::Start(int intervalMs) {
    timer.start(intervalMs);
}

void PtzRepeatClock::Stop() {
    timer.stop();
}

bool PtzRepeatClock::IsActive() const {
    return timer.isActive();
}
