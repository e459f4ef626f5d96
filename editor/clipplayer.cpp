#include "editor/clipplayer.h"

#include "editor/UserAction.h"
#include "engine/controls/Graph3D.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

// ---- tctimer

tctimer::tctimer(std::function<void()> Proc)
    : m_proc(std::move(Proc))
    , m_thread([this] { Execute(); })
{
}

tctimer::~tctimer() { Terminate(); }

void tctimer::Terminate()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_terminated = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void tctimer::Execute()
{
    // A little below the main thread, which does the work of each tick;
    // named so that it can be told apart among the process's threads.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 1);
    pthread_setname_np(pthread_self(), kThreadName);
    std::unique_lock<std::mutex> hold(m_lock);
    while (!m_terminated) {
        if (!m_pending.exchange(true)) {
            // Posted to an object of the main thread: its pending calls go
            // with it, so none reaches a freed timer.
            QMetaObject::invokeMethod(
                &m_context,
                [this] {
                    m_pending = false;
                    if (!m_terminated)
                        m_proc();
                },
                Qt::QueuedConnection);
        }
        m_wake.wait_for(hold, std::chrono::milliseconds(kSleepMs), [this] { return m_terminated.load(); });
    }
}

// ---- TZoClipPlayer

TZoClipPlayer::TZoClipPlayer(QWidget* parent)
    : QWidget(parent)
{
    Display = new engine::TDisplay(this);
    Display->installEventFilter(this);
    Panel1 = new QWidget(this);
    Panel1->setAutoFillBackground(true);
    m_core = std::make_unique<engine::TZoClipPlayerCore>(&Display->Composer());
    // The core has composed the frame; the display only shows it.
    m_core->OnFrameReady = [this] { Display->ShowFrame(); };
    m_core->OnPlaying = [this](bool playing) { playingChanged(playing); };
    m_core->OnDone = [this] {
        if (OnDone)
            OnDone(this);
    };
    m_core->OnError = [this](const std::string& message) {
        // The player has stopped; the message waits until the tick is over.
        if (m_errorShown)
            return;
        m_errorShown = true;
        QTimer::singleShot(0, this, [this, text = QString::fromUtf8(message)] { ShowErrorMessage(window(), text); });
    };
    resize(320, 260);
    FrameResize();
}

TZoClipPlayer::~TZoClipPlayer()
{
    // Nothing ticks into a player that goes.
    m_timer.reset();
    m_core->OnPlaying = nullptr;
    m_core.reset();
}

void TZoClipPlayer::playingChanged(bool playing)
{
    if (playing) {
        if (!Ticking())
            m_timer = std::make_unique<tctimer>([this] { TimerTimer(); });
    } else if (m_timer) {
        // Kept until the next start or the end: this may run inside a tick.
        m_timer->Terminate();
    }
}

void TZoClipPlayer::SetPlaying(bool Play) { m_core->SetPlaying(Play); }

void TZoClipPlayer::DisplayClick() { SetPlaying(!Playing()); }

void TZoClipPlayer::SetStream(platform::Stream* Stream)
{
    m_errorShown = false;
    m_core->SetStream(Stream);
}

void TZoClipPlayer::TimerTimer() { m_core->TimerTimer(); }

void TZoClipPlayer::FrameResize()
{
    const int panel = std::max(height() / 12, 15);
    Display->setGeometry(0, 0, width(), std::max(height() - panel, 0));
    Panel1->setGeometry(0, height() - panel, width(), panel);
}

void TZoClipPlayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}

bool TZoClipPlayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Display && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        DisplayClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
