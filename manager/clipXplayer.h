#pragma once
// The cassette player control: plays a cassette through the core's cassette
// player (engine/core/cassette/clipXplayerCassette.h), which reads the
// blocks, keeps the media objects and actors and steps the clip on its clock
// (10 ms units, 20 of them a frame), composing into the control's composer.
// The control owns that composer, drives the core, guards both, hands the
// core's events to the main thread and shows the finished frames. It is no
// display and no composer: every setter it has takes its lock.
//
// Driving: without a timer the player has a worker thread that takes a step
// every 11 ms. Given Timer (the idle-loop timer) or STimer (a QTimer) it has
// no thread and steps on the main thread. RenderAt steps on the main thread
// for a caller that renders frame by frame with the worker paused.
//
// Threads: everything a step uses (the core with its streams, object and
// actor lists, clock and cameras, and the display's pictures and
// projection) is guarded by one lock. The worker holds it for one step at a
// time and every public operation holds it while it runs, so resizing,
// changing the anti-aliasing, restarting or destroying the player never
// frees what a step is using. Pause takes effect between two steps: once it
// has returned the worker starts no step before Resume. The worker composes
// its frames off screen and asks the main thread to show them; widgets and
// the display's title are handled on the main thread only. Events always
// run on the main thread: those of a main-thread call before the call
// returns, those of the worker's steps through the event loop. A handler may
// call the player again.
//
// The composer takes the control's size, font, text colour and enabled state
// on the main thread under the lock, so that the worker composes whole
// frames, titles included. Onpaint runs on the thread that composes, the
// worker too: set it before a cassette plays or while the player is paused.
//
// Errors: a cassette that can never be read (a damaged block, a header or
// block cut short in a complete cassette, a record that does not read)
// stops the player and is reported once through OnError with the read
// error's text; a new stream or Restart clears it.
//
// Web cassettes and play lists: OpenFile hands a web address to OpenRemote.
// A web cassette plays while it downloads; a web play list is downloaded
// (the main thread's events run meanwhile) into the channel overlay, whose
// list path goes to the history first. The download's news come as
// OnHTTPProgress, OnHttpDoneString, OnHttpDoneFile and OnHttpError on the
// main thread. Destroying the player aborts its download.
//
// The channel overlay (manager/zotacontrols.h) is drawn over the picture
// while it is Visible, which nothing sets but WithChanelList; it then takes
// the mouse, and its commands come to MenuCommand.
//
// Ownership: a stream given to SetStream is not owned and must live until
// the player is given another one or nullptr; the stream OpenFile reads is
// the player's. Timer and STimer are not owned: STimer may go first, Timer
// must stay while the player uses it (destroying the player leaves it be).

#include "engine/core/cassette/clipXplayerCassette.h"
#include "engine/core/files/ZoFiles.h"
#include "manager/zotacontrols.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {
class TZoTimer;
}

namespace manager {

class TZoClipXPlayer : public QWidget {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TZoClipXPlayer* Sender)>;
    using TFrmpsEvent = std::function<void(TZoClipXPlayer* Sender, int32_t ticks, int32_t frmps)>;
    using TTitleEvent = std::function<void(TZoClipXPlayer* Sender, const std::string& s)>;
    // Clip count, length in frames, title, author, info and an empty text
    // (the texts as Windows-1250 bytes).
    using THeaderEvent = std::function<void(TZoClipXPlayer* Sender, int32_t clps, int32_t ptime, const std::string& cnam,
                                            const std::string& ci1, const std::string& ci2, const std::string& ci3)>;
    using TOpenOtherEvent = std::function<void(TZoClipXPlayer* Sender, const std::string& fn, bool& handled)>;
    using TErrorEvent = std::function<void(TZoClipXPlayer* Sender, const std::string& message)>;
    using TMenuClickEvent = std::function<void(TZoClipXPlayer* Sender, int32_t cmd)>;
    // The announced size (0 when none) and the bytes received so far.
    using THttpProgressEvent = std::function<void(TZoClipXPlayer* Sender, int64_t TotalSize, int64_t Readed)>;
    using THttpDoneFileEvent = std::function<void(TZoClipXPlayer* Sender, const std::string& FileName, int64_t FileSize)>;
    using THttpDoneStringEvent = std::function<void(TZoClipXPlayer* Sender, const std::string& Result)>;
    // Every composed frame: the control's bounds in its parent and the
    // finished picture.
    using TPaintEvent = std::function<void(TZoClipXPlayer* Sender, engine::TRect& r, QImage* bm)>;

    // Clock units the clock must move on before a step draws again.
    static constexpr int32_t StepThreshold = engine::TCassettePlayer::StepThreshold;
    // The worker sleeps ThreadSleep + 1 ms after each step.
    static constexpr int32_t ThreadSleep = 10;
    // A stream that is not known to be complete plays once it holds this many
    // bytes; fewer than kNearEnd bytes after the last block end a cassette.
    static constexpr int64_t kMinGrowingStream = engine::TCassettePlayer::kMinGrowingStream;
    static constexpr int64_t kNearEnd = engine::TCassettePlayer::kNearEnd;

    // An empty player with its worker thread, stopped, sound and music off.
    explicit TZoClipXPlayer(QWidget* parent = nullptr);
    ~TZoClipXPlayer() override;

    // Opens a local cassette (".zot"; "%mydir%" stands for the home folder)
    // and plays it from its header with the play state kept; the whole file
    // is read first, so a file that cannot be read raises IoError and leaves
    // the player as it was. Any other path goes to OpenRemote.
    void OpenFile(const std::string& Path);
    // A web cassette ("WWW." or "HTTP:" ... ".zot") plays while it
    // downloads; a web play list (... ".zpl") is downloaded into the
    // channel overlay; any other path (a local play list too) goes to
    // OnOpenOther. The play state is kept.
    void OpenRemote(const std::string& Path);
    // The channel overlay's commands: takes over its sound, music and
    // smoothing switches, then 13 goes back in the history, 39 deletes the
    // selected entry, 31 and 99 open it; fires OnMenuClick. A file that
    // cannot be read or written is reported through OnError.
    void MenuCommand(tChanelList* Sender, int32_t Cmd);
    // Runs f on the channel overlay under the player's lock and redraws.
    void WithChanelList(const std::function<void(tChanelList&)>& f);
    // The list paths of the play lists opened before, the newest last.
    std::vector<std::string> History() const;
    // Plays Stream (not owned) from its beginning; nullptr only lets go of
    // the stream the player has.
    void SetStream(platform::Stream* Stream);
    // The same stream from its header again, keeping the play state.
    void Restart();
    bool Playing() const;
    // Runs or stops the clock with it; music plays while playing with MusicOn.
    void SetPlaying(bool Play);
    // Toggles the play state.
    void DisplayClick();
    // With Stopped the steps do not follow the clock (the picture holds).
    void RunClock(bool Stopped);
    // Stop and restart the stepping: the worker (held between two steps) or
    // the idle-loop timer. A paused player shows "S" in its top-left corner.
    void Pause();
    void Resume();
    // Reads the header block; false while it is not there (or damaged).
    bool ReadHeader();
    // Brings the clip to Position (clock units, 20 a frame) and draws it,
    // for a caller that visits the positions in order. At the end of a clip
    // it loads the next clip block instead and returns false, with Position
    // -1 when there is none; it then pauses the player.
    bool RenderAt(int32_t& Position);

    engine::TZoTimer* Timer() const { return m_timer; }
    // Given a timer the player steps from it and ends its worker thread;
    // nullptr starts a worker again.
    void SetTimer(engine::TZoTimer* Value);
    QTimer* STimer() const { return m_stimer; }
    void SetSTimer(QTimer* Value);

    // The stream holds the whole cassette.
    bool CassetteFull() const;
    void SetCassetteFull(bool Value);
    bool Loop() const;
    void SetLoop(bool Value);
    // RenderAt plays each clip to its end (see TCassettePlayer).
    void SetThroughLastFrame(bool Value);
    // Object events may play waves / music.
    bool SoundOn() const;
    void SetSoundOn(bool Value);
    bool MusicOn() const;
    void SetMusicOn(bool Value);
    // Clock units per frame (20; fewer plays faster).
    int32_t StepsPerFrame() const;
    void SetStepsPerFrame(int32_t Value);
    // A copy of the cassette's header as last read.
    engine::TCassetteHeader Header() const;
    // The path last opened, cleaned.
    std::string CurrentPath() const;

    // The composer's settings, under the player's lock (see TFrameComposer;
    // a link title, "@...", is dropped: the control shows no link).
    bool Active() const;
    void SetActive(bool Value);
    int32_t AAlias() const;
    void SetAAlias(int32_t Value);
    void SetTitl(const std::string& Value);
    void SetColor(engine::TColor Value);
    void SetDrawMode(engine::tdrawSet Value);
    // Compose at the control's size even while it is hidden.
    void SetVirtualDisplay(bool Value);
    // Renders the current frame at rect's size into bitmap (when given).
    void RenderTo(const engine::TRect& rect, QImage* bitmap);
    // The last composed frame (nullptr for none). Read it only while the
    // worker is paused or the player steps on the caller's thread.
    const QImage* OutBitmap() const;
    // The working actors the frames show.
    engine::TActList* Actors() const;
    // What the composer shows now, taken under the lock.
    struct TView {
        engine::TCameraPart Camera {};
        engine::TAtmospherePart Atmosphere {};
        std::string Titl;
        int32_t Tick = 0;
    };
    TView View() const;

    TNotifyEvent OnDone;
    TNotifyEvent OnFinish;
    TFrmpsEvent OnFrmps;
    TNotifyEvent OnPaintFrame;
    TTitleEvent OnTitle;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TOpenOtherEvent OnOpenOther;
    THeaderEvent Onheader;
    TErrorEvent OnError;
    TMenuClickEvent OnMenuClick;
    THttpProgressEvent OnHTTPProgress;
    THttpDoneFileEvent OnHttpDoneFile;
    THttpDoneStringEvent OnHttpDoneString;
    TErrorEvent OnHttpError;
    TPaintEvent Onpaint;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void customEvent(QEvent* e) override;
    // Draws the channel overlay over the picture on canvas, inside a
    // 10-pixel margin; under the lock, on the thread that composes.
    void DrawCtrl(platform::Canvas& canvas);
    // The overlay's mouse input (Down: 1 press, 2 move with the left button
    // held, 0 release), only while it is visible.
    void MouseDown(int32_t X, int32_t Y);
    void MouseMove(int32_t X, int32_t Y);
    void MouseUp(int32_t X, int32_t Y);

private:
    using Event = std::function<void()>;
    class Guard;
    class Composer;

    // Runs f under the lock (nested calls share the outer lock) and then
    // hands out the events the work raised.
    template <typename F>
    auto locked(F&& f) const;
    void deliver(std::vector<Event> events) const;
    void postToMain(std::vector<Event> events) const;
    static QEvent::Type workerNews();
    void raise(Event e) { m_events.push_back(std::move(e)); }
    bool onMainThread() const { return std::this_thread::get_id() == m_mainThread; }
    // The core's events become the control's, raised under the lock and
    // handed out after it; a frame it composed is shown.
    void attachCore();
    template <typename... A, typename... B>
    void relay(std::function<void(A...)>& from, std::function<void(TZoClipXPlayer*, B...)>& to);

    void openRemote(const std::string& path, engine::TFileKind kind);
    // Reports a failure of a menu command through OnError.
    template <typename F>
    void reporting(F&& f);

    void startWorker();
    void stopWorker();
    void workerLoop();
    void TimerStep();
    void STimerStep();

    // All run under the lock.
    void pauseLocked();
    void resumeLocked();
    // The composer takes the control's size (main thread), unless the
    // control is hidden and not virtual.
    void takeSizeLocked();
    void paintLocked(QPainter& painter, const QRegion& area);
    // The widget repaints: at once on the main thread, after the next
    // hand-over from the worker.
    void requestUpdate();

    // Set once; the worker reads them.
    std::thread::id m_mainThread;

    mutable std::mutex m_lock;
    mutable std::atomic<std::thread::id> m_owner {};
    std::condition_variable m_wake;
    std::thread m_worker;
    bool m_workerAlive = false;
    bool m_pauseRequested = false;
    mutable std::vector<Event> m_events;
    // Handed from the worker to the main thread.
    mutable std::vector<Event> m_posted;
    mutable bool m_wakePosted = false;
    bool m_showRequested = false;

    engine::TZoTimer* m_timer = nullptr;
    QPointer<QTimer> m_stimer;
    QMetaObject::Connection m_stimerConnection;

    // The core composes into the composer; the core goes first, under the
    // lock.
    std::unique_ptr<Composer> m_composer;
    std::unique_ptr<engine::TCassettePlayer> m_core;
    QTimer m_titleTimer;
    bool m_virtualDisplay = false;
    std::string m_path;
    tChanelList m_chanels;
    std::vector<std::string> m_history;
    bool m_pauseMark = false;
    // The composer's picture holds the current frame at the control's size.
    bool m_frameReady = false;
};

}
