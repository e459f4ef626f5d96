#include "platform/app/IdleSlot.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <climits>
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
};

Slot& slot()
{
    static Slot s;
    return s;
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
        QObject::connect(s.timer, &QTimer::timeout, app, [] { runIdlePass(); });
    }
    return s.timer;
}

void arm(uint32_t ms)
{
    Slot& s = slot();
    s.delay = static_cast<int>(std::min<uint32_t>(ms, INT_MAX));
    if (QTimer* t = passTimer())
        t->start(s.delay);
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
