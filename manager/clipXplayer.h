#pragma once
// The cassette player: a display that reads a cassette block by block from a
// stream that may still be growing, keeps the cassette's media objects and
// actors, and plays the current clip frame by frame on a clock of its own:
// the clock counts 10 ms units, 20 of them a frame. The header block comes
// first, then each clip block in turn; after the last one a complete
// cassette starts again from its header (Loop) or stops and reports that it
// finished. A step that needs bytes a growing stream does not hold yet fails
// quietly and is tried again on the next tick.
//
// Driving: without a timer the player has a worker thread that takes a step
// every 11 ms. Given Timer (the idle-loop timer) or STimer (a QTimer) it has
// no thread and steps on the main thread. RenderAt steps on the main thread
// for a caller that renders frame by frame with the worker paused.
//
// Threads: everything a step uses (the streams, the object and actor lists,
// the clock, the cameras, the display's pictures and projection) is guarded
// by one lock. The worker holds it for one step at a time and every public
// operation holds it while it runs, so resizing, changing the anti-aliasing,
// restarting or destroying the player never frees what a step is using.
// Pause takes effect between two steps: once it has returned the worker
// starts no step before Resume. The worker composes its frames off screen
// and asks the main thread to show them; widgets and the display's title are
// handled on the main thread only. Events always run on the main thread:
// those of a main-thread call before the call returns, those of the worker's
// steps through the event loop. A handler may call the player again.
//
// Of the display's setters, those that a running player's composition reads
// are repeated here under the lock (SetActive, SetAAlias, SetTitl,
// RenderTo): call them on the player, not through a TDisplay pointer. Set
// the other display properties (colour, font, draw mode, background
// picture, Onpaint) before a cassette plays or while the player is paused;
// Onpaint runs on the thread that composes, the worker too.
//
// Errors: a cassette that can never be read (a damaged block, a header or
// block cut short in a complete cassette, a record that does not read)
// stops the player and is reported once through OnError with the read
// error's text; a new stream or Restart clears it.
//
// Ownership: a stream given to SetStream is not owned and must live until
// the player is given another one or nullptr; the stream OpenFile reads is
// the player's. Timer and STimer are not owned: STimer may go first, Timer
// must stay while the player uses it (destroying the player leaves it be).

#include "engine/core/cassette/CHeader.h"
#include "engine/core/cassette/ClipBlock.h"
#include "engine/controls/Graph3D.h"
#include "engine/core/media/ZotaCMDS.h"
#include "engine/core/cassette/ZOTACounter.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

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
class TActList;
class TZoTimer;
class tactor;
}

namespace manager {

class TZoClipXPlayer : public engine::TDisplay {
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

    // Clock units the clock must move on before a step draws again.
    static constexpr int32_t StepThreshold = 2;
    // The worker sleeps ThreadSleep + 1 ms after each step.
    static constexpr int32_t ThreadSleep = 10;
    // A stream that is not known to be complete plays once it holds this many
    // bytes; fewer than kNearEnd bytes after the last block end a cassette.
    static constexpr int64_t kMinGrowingStream = 1000;
    static constexpr int64_t kNearEnd = 32;

    // An empty player with its worker thread, stopped, sound and music off.
    explicit TZoClipXPlayer(QWidget* parent = nullptr);
    ~TZoClipXPlayer() override;

    // Opens a local cassette (".zot"; "%mydir%" stands for the home folder)
    // and plays it from its header with the play state kept; the whole file
    // is read first, so a file that cannot be read raises IoError and leaves
    // the player as it was. Any other path goes to OnOpenOther.
    void OpenFile(const std::string& Path);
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

    // The display's operations, under the player's lock.
    void SetActive(bool Value);
    void SetAAlias(int32_t Value);
    void SetTitl(const std::string& Value);
    void RenderTo(const engine::TRect& rect, QImage* bitmap);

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

protected:
    void Paint(QPainter& painter) override;
    void Resize() override;
    void TitleTick() override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void customEvent(QEvent* e) override;

private:
    enum class TStep { None, ReadHeader, LoadSections, Frame };
    using Event = std::function<void()>;
    class Guard;

    // Runs f under the lock (nested calls share the outer lock) and then
    // hands out the events the work raised.
    template <typename F>
    auto locked(F&& f) const;
    void deliver(std::vector<Event> events) const;
    void postToMain(std::vector<Event> events) const;
    static QEvent::Type workerNews();
    void raise(Event e) { m_events.push_back(std::move(e)); }
    bool onMainThread() const { return std::this_thread::get_id() == m_mainThread; }

    void startWorker();
    void stopWorker();
    void workerLoop();
    void TimerStep();
    void STimerStep();
    // One step of the current step method; true when it found nothing to do
    // and the caller should rest a while.
    bool runStep();
    void stopDamaged(const std::string& message);

    // The state machine; all run under the lock.
    void setStream(platform::Stream* Stream);
    void setPlaying(bool Play);
    void pause();
    void resume();
    bool readHeader();
    bool loadSections();
    void loadSectionsStep();
    void readActors(engine::TClipBlockReader& reader);
    void readTrackMap(const std::vector<engine::TTrackMapEntry>& map);
    void readClipStart(engine::TClipBlockReader& reader);
    bool isNearEnd() const;
    bool stepFrame();
    bool renderAt(int32_t& Position);
    // Frame and sub-step from a clock position: a new frame reads up to
    // maxRecords records, the same frame moves the camera and the actors on.
    void moveTo(int32_t frame, int32_t step, int32_t maxRecords);
    void readFrameRecord();
    std::vector<engine::tSlide*> trackSlides() const;
    void showTitle(const std::string& text);
    void makeActive();
    // Composes the frame (off screen on the worker) and has it shown.
    void showFrame();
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

    std::unique_ptr<platform::Stream> m_ownedStream;
    platform::Stream* m_raw = nullptr;
    int64_t m_readPosition = 0;
    std::unique_ptr<platform::MemoryStream> m_block;
    std::unique_ptr<engine::TClipBlockReader> m_reader;
    engine::TZoObjList m_objects;
    std::unique_ptr<engine::TActList> m_cassetteActors;
    std::unique_ptr<engine::TActList> m_working;
    // The working actor of each track-map entry; nullptr when its actor is
    // missing from the cassette.
    std::vector<engine::tactor*> m_trackActors;
    engine::TCameraPart m_prevCamera {};
    engine::TCameraPart m_nextCamera {};
    engine::TAtmospherePart m_prevAtmosphere {};
    engine::TAtmospherePart m_nextAtmosphere {};
    int32_t m_frame = 0;
    int32_t m_lastFrame = -1;
    int32_t m_stepsPerFrame = 20;
    int32_t m_stepsCounted = 0;
    uint32_t m_nextReport = 0;
    TStep m_step = TStep::None;
    engine::TZOTACounter m_counter;
    engine::TCassetteHeader m_header;
    std::string m_path;
    bool m_playing = false;
    bool m_clockStopped = false;
    bool m_cassetteFull = false;
    bool m_loop = false;
    bool m_soundOn = false;
    bool m_musicOn = false;
    bool m_damaged = false;
    bool m_pauseMark = false;
    // The display's picture holds the current frame at the control's size.
    bool m_frameReady = false;
};

}
