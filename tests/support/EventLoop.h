#pragma once
// Runs the application's event loop until a condition holds, for tests of
// code driven by Qt timers. The deadline only guards against a hang; tests
// assert on what happened, never on how long it took.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace testsupport {

inline bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    bool expired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&expired] { expired = true; });
    guard.start(timeoutMs);
    while (!done()) {
        if (expired)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for about ms milliseconds.
inline void processEventsFor(int ms)
{
    bool over = false;
    QTimer::singleShot(ms, [&over] { over = true; });
    processEventsUntil([&over] { return over; }, ms + 10000);
}

}
