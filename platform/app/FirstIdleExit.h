#pragma once
// A hook for the start-up benchmark, which times a program from its process
// start to the first pass of its event loop after its first window is up.
// With ZOTA_EXIT_AT_FIRST_IDLE set in the environment, the program ends there
// at once, skipping all clean-up; without it, nothing changes.
//
// Header only and on Qt Gui alone, so that the benchmark's minimal reference
// program ends at the same point without linking anything of ours.
//
// Main thread, after the application object exists.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <unistd.h>

namespace platform {

namespace firstidle {

// Waits for the first window to be shown (the widgets paint it while its
// expose event is handled); the next time the loop would wait for events,
// the start is over.
class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!m_armed && event->type() == QEvent::Expose && object->isWindowType()
            && static_cast<QWindow*>(object)->isExposed()) {
            m_armed = true;
            connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [] { _exit(0); });
        }
        return false;
    }

private:
    bool m_armed = false;
};

}

inline void exitAtFirstIdlePassWhenAsked()
{
    if (qEnvironmentVariableIsEmpty("ZOTA_EXIT_AT_FIRST_IDLE"))
        return;
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new firstidle::Watcher(app));
}

}
