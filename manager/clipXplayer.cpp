#include "manager/clipXplayer.h"

#include "engine/core/shot/ActList.h"
#include "engine/core/actors/Actors.h"
#include "engine/core/files/ZoFiles.h"
#include "engine/core/timing/zotatimer.h"
#include "platform/paths/PathMapper.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <type_traits>

namespace manager {

using namespace engine;

namespace {

constexpr uint32_t kCounterDivisor = 10;
// How long a step that found the player stopped rests before the next one.
constexpr auto kIdleRest = std::chrono::milliseconds(20);
constexpr auto kThreadSleep = std::chrono::milliseconds(TZoClipXPlayer::ThreadSleep + 1);

}

// The player's lock, taken once per thread: a public operation that another
// one calls (a handler, or the state machine's own calls) runs inside the
// outer one. The outer guard collects the events raised meanwhile.
class TZoClipXPlayer::Guard {
public:
    Guard(const TZoClipXPlayer& p, std::vector<Event>& events) : m_p(p), m_events(events)
    {
        if (m_p.m_owner.load() == std::this_thread::get_id())
            return;
        m_p.m_lock.lock();
        m_p.m_owner.store(std::this_thread::get_id());
        m_outer = true;
    }
    ~Guard()
    {
        if (!m_outer)
            return;
        m_events = std::move(m_p.m_events);
        m_p.m_events.clear();
        m_p.m_owner.store(std::thread::id());
        m_p.m_lock.unlock();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    const TZoClipXPlayer& m_p;
    std::vector<Event>& m_events;
    bool m_outer = false;
};

template <typename F>
auto TZoClipXPlayer::locked(F&& f) const
{
    std::vector<Event> events;
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
        {
            Guard guard(*this, events);
            f();
        }
        deliver(std::move(events));
    } else {
        std::optional<std::invoke_result_t<F>> result;
        {
            Guard guard(*this, events);
            result.emplace(f());
        }
        deliver(std::move(events));
        return std::move(*result);
    }
}

void TZoClipXPlayer::deliver(std::vector<Event> events) const
{
    if (!onMainThread()) {
        postToMain(std::move(events));
        return;
    }
    const QPointer<TZoClipXPlayer> alive(const_cast<TZoClipXPlayer*>(this));
    for (const Event& e : events) {
        if (!alive)
            return;
        e();
    }
}

// The worker's events and its wish to show a frame wait under the lock; one
// posted event without data wakes the main thread to take them. It is made
// under the lock, so that the main thread, which takes the lock first, sees
// it whole.
void TZoClipXPlayer::postToMain(std::vector<Event> events) const
{
    QEvent* wake = nullptr;
    {
        std::lock_guard lock(m_lock);
        m_posted.insert(m_posted.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
        if ((!m_posted.empty() || m_showRequested) && !m_wakePosted) {
            m_wakePosted = true;
            wake = new QEvent(workerNews());
        }
    }
    // Qt drops the event when the player is gone by then.
    if (wake)
        QCoreApplication::postEvent(const_cast<TZoClipXPlayer*>(this), wake);
}

QEvent::Type TZoClipXPlayer::workerNews()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void TZoClipXPlayer::customEvent(QEvent* e)
{
    // The lock comes first: the event is the worker's until then.
    std::vector<Event> news;
    const bool show = locked([&] {
        if (e->type() != workerNews())
            return false;
        news = std::move(m_posted);
        m_posted.clear();
        m_wakePosted = false;
        return std::exchange(m_showRequested, false);
    });
    if (show)
        update();
    deliver(std::move(news));
}

// ---- life and threads

TZoClipXPlayer::TZoClipXPlayer(QWidget* parent)
    : TDisplay(parent)
    , m_mainThread(std::this_thread::get_id())
    , m_block(std::make_unique<platform::MemoryStream>())
    , m_cassetteActors(std::make_unique<TActList>())
    , m_working(std::make_unique<TActList>())
{
    startWorker();
}

TZoClipXPlayer::~TZoClipXPlayer()
{
    stopWorker();
    std::lock_guard lock(m_lock);
    if (m_musicOn && m_playing)
        SetMusicPlaying(false);
    m_counter.Stop();
    m_step = TStep::None;
    ActorList = nullptr;
    m_reader.reset();
}

void TZoClipXPlayer::startWorker()
{
    {
        std::lock_guard lock(m_lock);
        if (m_workerAlive)
            return;
        m_workerAlive = true;
    }
    m_worker = std::thread([this] { workerLoop(); });
}

void TZoClipXPlayer::stopWorker()
{
    {
        std::lock_guard lock(m_lock);
        m_workerAlive = false;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void TZoClipXPlayer::workerLoop()
{
    // Below the main thread, so that the window stays quick while it plays.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 2);
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock lock(m_lock);
    const auto wait = [&](auto&& until) {
        m_owner.store(std::thread::id());
        until();
        m_owner.store(me);
    };
    m_owner.store(me);
    while (m_workerAlive) {
        if (m_step == TStep::None || m_pauseRequested) {
            wait([&] { m_wake.wait(lock, [&] { return !m_workerAlive || (m_step != TStep::None && !m_pauseRequested); }); });
            continue;
        }
        const bool rest = runStep();
        std::vector<Event> events = std::move(m_events);
        m_events.clear();
        wait([&] {
            lock.unlock();
            deliver(std::move(events));
            lock.lock();
        });
        wait([&] { m_wake.wait_for(lock, rest ? kIdleRest + kThreadSleep : kThreadSleep, [&] { return !m_workerAlive; }); });
    }
    m_owner.store(std::thread::id());
}

void TZoClipXPlayer::TimerStep()
{
    if (locked([&] { return runStep(); }))
        std::this_thread::sleep_for(kIdleRest);
}

void TZoClipXPlayer::STimerStep()
{
    locked([&] { runStep(); });
}

void TZoClipXPlayer::SetTimer(TZoTimer* Value)
{
    if (Value == m_timer)
        return;
    locked([&] {
        if (m_timer)
            m_timer->OnTimer = nullptr;
        m_timer = Value;
    });
    if (!Value) {
        if (!m_stimer)
            startWorker();
        return;
    }
    stopWorker();
    Value->OnTimer = [player = QPointer<TZoClipXPlayer>(this)](TZOTATimer*, int32_t) {
        if (player)
            player->TimerStep();
    };
}

void TZoClipXPlayer::SetSTimer(QTimer* Value)
{
    if (Value == m_stimer)
        return;
    if (m_stimer)
        disconnect(m_stimerConnection);
    m_stimer = Value;
    if (!Value) {
        if (!m_timer)
            startWorker();
        return;
    }
    stopWorker();
    m_stimerConnection = connect(Value, &QTimer::timeout, this, [this] { STimerStep(); });
}

bool TZoClipXPlayer::runStep()
{
    try {
        switch (m_step) {
        case TStep::None:
            return false;
        case TStep::ReadHeader:
            if (readHeader())
                m_step = TStep::LoadSections;
            return false;
        case TStep::LoadSections:
            loadSectionsStep();
            return false;
        case TStep::Frame:
            return stepFrame();
        }
    } catch (const std::exception& e) {
        stopDamaged(e.what());
    }
    return false;
}

void TZoClipXPlayer::stopDamaged(const std::string& message)
{
    if (m_damaged)
        return;
    m_damaged = true;
    setPlaying(false);
    m_step = TStep::None;
    raise([this, message] {
        if (OnError)
            OnError(this, message);
    });
}

// ---- properties

bool TZoClipXPlayer::Playing() const
{
    return locked([&] { return m_playing; });
}

void TZoClipXPlayer::SetPlaying(bool Play)
{
    locked([&] { setPlaying(Play); });
}

void TZoClipXPlayer::setPlaying(bool Play)
{
    m_playing = Play;
    if (Play)
        m_counter.Start(kCounterDivisor);
    else
        m_counter.Stop();
    // The process has one music slot: a player whose music is off leaves it
    // to the player that plays music.
    if (m_musicOn)
        SetMusicPlaying(Play);
}

void TZoClipXPlayer::DisplayClick()
{
    locked([&] { setPlaying(!m_playing); });
}

void TZoClipXPlayer::RunClock(bool Stopped)
{
    locked([&] { m_clockStopped = Stopped; });
}

bool TZoClipXPlayer::CassetteFull() const
{
    return locked([&] { return m_cassetteFull; });
}

void TZoClipXPlayer::SetCassetteFull(bool Value)
{
    locked([&] { m_cassetteFull = Value; });
}

bool TZoClipXPlayer::Loop() const
{
    return locked([&] { return m_loop; });
}

void TZoClipXPlayer::SetLoop(bool Value)
{
    locked([&] { m_loop = Value; });
}

bool TZoClipXPlayer::SoundOn() const
{
    return locked([&] { return m_soundOn; });
}

void TZoClipXPlayer::SetSoundOn(bool Value)
{
    locked([&] { m_soundOn = Value; });
}

bool TZoClipXPlayer::MusicOn() const
{
    return locked([&] { return m_musicOn; });
}

void TZoClipXPlayer::SetMusicOn(bool Value)
{
    locked([&] {
        if (Value == m_musicOn)
            return;
        m_musicOn = Value;
        SetMusicPlaying(Value && m_playing);
    });
}

int32_t TZoClipXPlayer::StepsPerFrame() const
{
    return locked([&] { return m_stepsPerFrame; });
}

void TZoClipXPlayer::SetStepsPerFrame(int32_t Value)
{
    locked([&] { m_stepsPerFrame = std::max(Value, 1); });
}

TCassetteHeader TZoClipXPlayer::Header() const
{
    return locked([&] { return m_header; });
}

std::string TZoClipXPlayer::CurrentPath() const
{
    return locked([&] { return m_path; });
}

// ---- the display under the lock

void TZoClipXPlayer::SetActive(bool Value)
{
    locked([&] {
        TDisplay::SetActive(Value);
        m_frameReady = false;
    });
}

void TZoClipXPlayer::SetAAlias(int32_t Value)
{
    locked([&] {
        TDisplay::SetAAlias(Value);
        m_frameReady = false;
    });
}

void TZoClipXPlayer::SetTitl(const std::string& Value)
{
    locked([&] { TDisplay::SetTitl(Value); });
}

void TZoClipXPlayer::RenderTo(const TRect& rect, QImage* bitmap)
{
    locked([&] {
        ActorList = m_working.get();
        TDisplay::RenderTo(rect, bitmap);
        m_frameReady = false;
    });
}

void TZoClipXPlayer::Resize()
{
    // The size is the main thread's: a composition on the worker keeps the
    // pictures it finds.
    if (!onMainThread())
        return;
    locked([&] {
        TDisplay::Resize();
        m_frameReady = false;
    });
}

void TZoClipXPlayer::TitleTick()
{
    locked([&] { TDisplay::TitleTick(); });
}

void TZoClipXPlayer::Paint(QPainter& painter)
{
    locked([&] {
        ActorList = m_working.get();
        if (m_frameReady && OutBitmap() && !isHidden() && !testAttribute(Qt::WA_ForceDisabled)) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPoint(0, 0), *OutBitmap(), QRect(0, 0, width(), height()));
        } else {
            TDisplay::Paint(painter);
            m_frameReady = OutBitmap() != nullptr;
        }
        if (m_pauseMark) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setPen(palette().color(QPalette::WindowText));
            painter.setFont(font());
            painter.drawText(QRect(10, 10, width(), height()), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("S"));
        }
    });
}

void TZoClipXPlayer::enterEvent(QEnterEvent* event)
{
    TDisplay::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TZoClipXPlayer::leaveEvent(QEvent* event)
{
    TDisplay::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TZoClipXPlayer::mouseDoubleClickEvent(QMouseEvent*)
{
    // Double clicks raise nothing.
}

void TZoClipXPlayer::makeActive()
{
    if (Active())
        return;
    if (onMainThread()) {
        TDisplay::SetActive(true);
        m_frameReady = false;
        return;
    }
    raise([this] { SetActive(true); });
}

void TZoClipXPlayer::showTitle(const std::string& text)
{
    if (onMainThread())
        TDisplay::SetTitl(text);
    else
        raise([this, text] {
            SetTitl(text);
            update();
        });
}

void TZoClipXPlayer::requestUpdate()
{
    if (onMainThread())
        update();
    else
        m_showRequested = true;
}

void TZoClipXPlayer::showFrame()
{
    ActorList = m_working.get();
    // The worker leaves a frame with a title to the main thread: the title
    // is drawn in the widget's font and colours.
    if (onMainThread() || (Active() && TitleTicks() <= 0)) {
        ComposeFrame();
        m_frameReady = OutBitmap() != nullptr;
    } else {
        m_frameReady = false;
    }
    requestUpdate();
}

// ---- opening and the stream

void TZoClipXPlayer::OpenFile(const std::string& Path)
{
    const TFileKind kind = FileKindOfName(Path);
    const std::string path = JoinPath(ReplaceText(Path, "%mydir%", HomeDir()), "");
    if (kind != fkCassette) {
        locked([&] { m_path = path; });
        bool handled = false;
        if (OnOpenOther)
            OnOpenOther(this, path, handled);
        return;
    }
    const std::filesystem::path local = platform::localPath(path);
    auto stream = std::make_unique<platform::MemoryStream>(platform::readWholeFile(local));
    locked([&] {
        m_path = path;
        const bool play = m_playing;
        setPlaying(false);
        pause();
        ActorList = nullptr;
        setStream(nullptr);
        m_ownedStream = std::move(stream);
        setStream(m_ownedStream.get());
        m_cassetteFull = true;
        requestUpdate();
        resume();
        setPlaying(play);
    });
    setEnabled(true);
}

void TZoClipXPlayer::SetStream(platform::Stream* Stream)
{
    locked([&] { setStream(Stream); });
}

void TZoClipXPlayer::Restart()
{
    locked([&] { setStream(m_raw); });
}

void TZoClipXPlayer::Pause()
{
    locked([&] { pause(); });
}

void TZoClipXPlayer::Resume()
{
    locked([&] { resume(); });
}

void TZoClipXPlayer::pause()
{
    if (m_timer)
        m_timer->SetEnabled(false);
    else
        m_pauseRequested = true;
    m_pauseMark = true;
    requestUpdate();
}

void TZoClipXPlayer::resume()
{
    if (m_timer)
        m_timer->SetEnabled(true);
    m_pauseRequested = false;
    m_wake.notify_all();
    if (m_pauseMark) {
        m_pauseMark = false;
        requestUpdate();
    }
}

bool TZoClipXPlayer::ReadHeader()
{
    return locked([&] {
        try {
            return readHeader();
        } catch (const std::exception& e) {
            stopDamaged(e.what());
            return false;
        }
    });
}

bool TZoClipXPlayer::RenderAt(int32_t& Position)
{
    return locked([&] {
        try {
            return renderAt(Position);
        } catch (const std::exception& e) {
            stopDamaged(e.what());
            Position = -1;
            return false;
        }
    });
}

}
