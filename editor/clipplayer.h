#pragma once
// The cassette test window's player frame: a display above a small panel,
// playing a cassette stream through the editor's own player core
// (engine/core/cassette/clipplayerCore.h), paced by a tick thread (tctimer)
// that hands each tick to the main thread and by the core's 10-ms counter.
// Main thread only; the stream is not owned.

#include "engine/core/cassette/clipplayerCore.h"

#include <QObject>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {
class TDisplay;
}

// A thread that hands a tick to the main thread every 10 ms. A tick is not
// handed again while the last one waits, so a busy main thread never finds
// a pile of them; once stopped, a tick still on its way does nothing.
class tctimer {
public:
    // Starts at once; Proc runs on the main thread.
    explicit tctimer(std::function<void()> Proc);
    // Stops.
    ~tctimer();
    tctimer(const tctimer&) = delete;
    tctimer& operator=(const tctimer&) = delete;

    // Ends the thread and waits for it; safe from inside Proc.
    void Terminate();
    bool Terminated() const { return m_terminated; }

    static constexpr int kSleepMs = 10;
    // The thread's name among the process's threads.
    static constexpr const char* kThreadName = "tctimer";

private:
    void Execute();

    std::function<void()> m_proc;
    QObject m_context;
    std::atomic<bool> m_terminated { false };
    std::atomic<bool> m_pending { false };
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
};

class TZoClipPlayer : public QWidget {
    Q_OBJECT

public:
    explicit TZoClipPlayer(QWidget* parent = nullptr);
    ~TZoClipPlayer() override;

    void SetPlaying(bool Play);
    bool Playing() const { return m_core->Playing(); }
    void DisplayClick();
    // Plays Stream from its beginning; nullptr detaches.
    void SetStream(platform::Stream* Stream);
    platform::Stream* Stream() const { return m_core->Stream(); }
    // One tick.
    void TimerTimer();
    void FrameResize();

    int32_t State() const { return m_core->State(); }
    engine::TZoClipPlayerCore& Core() { return *m_core; }
    // Whether the tick thread runs.
    bool Ticking() const { return m_timer && !m_timer->Terminated(); }

    std::function<void(TZoClipPlayer* Sender)> OnDone;

    engine::TDisplay* Display = nullptr;
    QWidget* Panel1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void playingChanged(bool playing);

    std::unique_ptr<engine::TZoClipPlayerCore> m_core;
    std::unique_ptr<tctimer> m_timer;
    bool m_errorShown = false;
};
