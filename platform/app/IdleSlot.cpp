#include "platform/app/IdleSlot.h"

#include "platform/clock/Clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace platform {

namespace {

struct Slot {
    // Shared so that a pass keeps its handler alive while the handler
    // replaces or clears the slot.
    std::shared_ptr<IdleHandler> handler;
    // Changes whenever the handler is set or cleared, so that a pass can tell
    // that its handler was replaced while it ran.
    uint64_t generation = 0;
    QPointer<QTimer> timer;
    int delay = -1;
    // The clock reading the next pass waits for.
    uint32_t due = 0;
};

Slot& slot()
{
    static Slot s;
    return s;
}

// Whole timer milliseconds to wait for a clock reading ms readings ahead.
// The timer counts from now, the clock in whole readings: counting from now
// would wake up to a millisecond past the reading. So aim at the moment the
// reading changes, rather up to 0.7 ms early, polling the rest, than up to
// 0.3 ms late: the system wakes a timer some tenths of a millisecond after it
// is due, and a pass that slips into the next reading loses that millisecond
// for good (a timer counts its next interval from the pass).
int timerDelay(uint32_t ms)
{
    if (ms == 0)
        return 0;
    const Clock& c = clock();
    const int64_t ticksPerMs = std::max<int64_t>(c.counterFrequency() / 1000, 1);
    const int64_t intoMs = ((c.counter() % ticksPerMs) + ticksPerMs) % ticksPerMs;
    const double untilReading = static_cast<double>(ms) - static_cast<double>(intoMs) / static_cast<double>(ticksPerMs);
    return static_cast<int>(std::min<double>(std::floor(untilReading + 0.3), INT_MAX));
}

void onTimeout()
{
    Slot& s = slot();
    if (!s.handler)
        return;
    const auto left = static_cast<int32_t>(s.due - clock().milliseconds());
    if (left > 0) {
        s.timer->start(timerDelay(static_cast<uint32_t>(left)));
        return;
    }
    runIdlePass();
}

// The pass timer belongs to the application object, so it goes with it.
QTimer* passTimer()
{
    Slot& s = slot();
    if (!s.timer) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        s.timer = new QTimer(app);
        s.timer->setSingleShot(true);
        s.timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(s.timer, &QTimer::timeout, app, [] { onTimeout(); });
    }
    return s.timer;
}

void arm(uint32_t ms)
{
    Slot& s = slot();
    ms = std::min<uint32_t>(ms, INT_MAX);
    s.delay = static_cast<int>(ms);
    s.due = clock().milliseconds() + ms;
    if (QTimer* t = passTimer())
        t->start(timerDelay(ms));
}

}

void setIdleHandler(IdleHandler handler)
{
    if (!handler) {
        clearIdleHandler();
        return;
    }
    Slot& s = slot();
    s.handler = std::make_shared<IdleHandler>(std::move(handler));
    ++s.generation;
    arm(0);
}

void clearIdleHandler()
{
    Slot& s = slot();
    s.handler.reset();
    ++s.generation;
    s.delay = -1;
    if (s.timer)
        s.timer->stop();
}

bool hasIdleHandler() { return slot().handler != nullptr; }

void runIdlePass()
{
    Slot& s = slot();
    std::shared_ptr<IdleHandler> handler = s.handler;
    if (!handler)
        return;
    const uint64_t generation = s.generation;
    const uint32_t next = (*handler)();
    if (s.generation == generation)
        arm(next);
}

int idlePassDelay() { return slot().delay; }

}
