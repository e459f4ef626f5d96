#include "manager/clipXplayer.h"

#include "engine/controls/PictureCopy.h"

#include "engine/core/files/ZoFiles.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/timing/zotatimer.h"
#include "platform/paths/PathMapper.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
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

// The control's composer: the core composes into it on whichever thread
// steps. It adds the channel overlay and Onpaint, and drops link titles,
// for the control shows no link label.
class TZoClipXPlayer::Composer : public TFrameComposer {
public:
    explicit Composer(TZoClipXPlayer& player) : m_player(player) { }

    void SetTitl(const std::string& Value) override
    {
        if (!Value.empty() && Value[0] == '@')
            return;
        TFrameComposer::SetTitl(Value);
    }
    // Takes a size; true when it differs from the one recorded.
    bool TakeSize(int32_t Width, int32_t Height)
    {
        const bool changed = Width != this->Width() || Height != this->Height();
        RecordSize(Width, Height);
        ResizePictures();
        return changed;
    }

    // The control's bounds in its parent, for Onpaint.
    TRect Bounds {};

protected:
    void PaintOverlay(platform::Canvas& canvas) override { m_player.DrawCtrl(canvas); }
    void Composed() override
    {
        if (m_player.Onpaint)
            m_player.Onpaint(&m_player, Bounds, OutBitmap());
    }

private:
    TZoClipXPlayer& m_player;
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
    : QWidget(parent)
    , m_mainThread(std::this_thread::get_id())
    , m_composer(std::make_unique<Composer>(*this))
    , m_core(std::make_unique<TCassettePlayer>(m_composer.get()))
{
    // Every paint covers the whole control.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_composer->TitleFont = font();
    m_composer->TitleColor = platform::fromQColor(palette().color(QPalette::WindowText));
    m_titleTimer.setInterval(250);
    connect(&m_titleTimer, &QTimer::timeout, this, [this] { locked([&] { m_composer->TitleTick(); }); });
    m_titleTimer.start();
    attachCore();
    // The overlay's commands run once its click has let go of the lock.
    m_chanels.ItemIndex = -1;
    m_chanels.Visible = false;
    m_chanels.OnCommand = [this](tChanelList* sender, int32_t cmd) { raise([this, sender, cmd] { MenuCommand(sender, cmd); }); };
    startWorker();
}

TZoClipXPlayer::~TZoClipXPlayer()
{
    stopWorker();
    std::lock_guard lock(m_lock);
    m_core.reset();
}

template <typename... A, typename... B>
void TZoClipXPlayer::relay(std::function<void(A...)>& from, std::function<void(TZoClipXPlayer*, B...)>& to)
{
    from = [this, &to](A... args) {
        raise([this, &to, args...] {
            if (to)
                to(this, args...);
        });
    };
}

void TZoClipXPlayer::attachCore()
{
    TCassettePlayer& core = *m_core;
    core.OnHeader = [this](const TCassetteHeader& h) {
        raise([this, clips = int32_t(h.ClipCount), length = int32_t(h.TotalLength), title = h.GetTitle(), author = h.GetAuthor(),
               info = h.GetInfo()] {
            if (Onheader)
                Onheader(this, clips, length, title, author, info, std::string());
        });
    };
    relay(core.OnDone, OnDone);
    relay(core.OnFinish, OnFinish);
    relay(core.OnFrmps, OnFrmps);
    relay(core.OnTitle, OnTitle);
    relay(core.OnPaintFrame, OnPaintFrame);
    relay(core.OnError, OnError);
    relay(core.OnHTTPProgress, OnHTTPProgress);
    relay(core.OnHttpDoneFile, OnHttpDoneFile);
    relay(core.OnHttpDoneString, OnHttpDoneString);
    relay(core.OnHttpError, OnHttpError);
    // The frame is whole, title included: the widget only shows it.
    core.OnFrameReady = [this] {
        m_frameReady = m_composer->OutBitmap() != nullptr;
        requestUpdate();
    };
    core.OnBlockLoaded = [this] {
        if (!m_workerAlive)
            return;
        m_pauseRequested = false;
        m_pauseMark = false;
        m_wake.notify_all();
    };
    core.OnHold = [this] { pauseLocked(); };
    // The download's news come on the main thread, outside the lock.
    core.Guarded = [this](const std::function<void()>& work) { locked(work); };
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
        if (!m_core->Stepping() || m_pauseRequested) {
            wait([&] { m_wake.wait(lock, [&] { return !m_workerAlive || (m_core->Stepping() && !m_pauseRequested); }); });
            continue;
        }
        const bool rest = m_core->Step();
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
    if (locked([&] {
            takeSizeLocked();
            return m_core->Step();
        }))
        std::this_thread::sleep_for(kIdleRest);
}

void TZoClipXPlayer::STimerStep()
{
    locked([&] {
        takeSizeLocked();
        m_core->Step();
    });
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

// ---- properties

bool TZoClipXPlayer::Playing() const
{
    return locked([&] { return m_core->Playing(); });
}

void TZoClipXPlayer::SetPlaying(bool Play)
{
    locked([&] { m_core->SetPlaying(Play); });
}

void TZoClipXPlayer::DisplayClick()
{
    locked([&] { m_core->SetPlaying(!m_core->Playing()); });
}

void TZoClipXPlayer::RunClock(bool Stopped)
{
    locked([&] { m_core->RunClock(Stopped); });
}

bool TZoClipXPlayer::CassetteFull() const
{
    return locked([&] { return m_core->CassetteFull(); });
}

void TZoClipXPlayer::SetCassetteFull(bool Value)
{
    locked([&] { m_core->SetCassetteFull(Value); });
}

bool TZoClipXPlayer::Loop() const
{
    return locked([&] { return m_core->Loop(); });
}

void TZoClipXPlayer::SetThroughLastFrame(bool Value)
{
    locked([&] { m_core->SetThroughLastFrame(Value); });
}

void TZoClipXPlayer::SetLoop(bool Value)
{
    locked([&] { m_core->SetLoop(Value); });
}

bool TZoClipXPlayer::SoundOn() const
{
    return locked([&] { return m_core->SoundOn(); });
}

void TZoClipXPlayer::SetSoundOn(bool Value)
{
    locked([&] { m_core->SetSoundOn(Value); });
}

bool TZoClipXPlayer::MusicOn() const
{
    return locked([&] { return m_core->MusicOn(); });
}

void TZoClipXPlayer::SetMusicOn(bool Value)
{
    locked([&] { m_core->SetMusicOn(Value); });
}

int32_t TZoClipXPlayer::StepsPerFrame() const
{
    return locked([&] { return m_core->StepsPerFrame(); });
}

void TZoClipXPlayer::SetStepsPerFrame(int32_t Value)
{
    locked([&] { m_core->SetStepsPerFrame(Value); });
}

TCassetteHeader TZoClipXPlayer::Header() const
{
    return locked([&]() -> TCassetteHeader { return m_core->Header(); });
}

std::string TZoClipXPlayer::CurrentPath() const
{
    return locked([&] { return m_path; });
}

// ---- the composer under the lock

bool TZoClipXPlayer::Active() const
{
    return locked([&] { return m_composer->Active(); });
}

void TZoClipXPlayer::SetActive(bool Value)
{
    locked([&] {
        takeSizeLocked();
        m_composer->SetActive(Value);
        m_frameReady = false;
    });
}

int32_t TZoClipXPlayer::AAlias() const
{
    return locked([&] { return m_composer->AAlias(); });
}

void TZoClipXPlayer::SetAAlias(int32_t Value)
{
    locked([&] {
        takeSizeLocked();
        m_composer->SetAAlias(Value);
        m_frameReady = false;
    });
}

void TZoClipXPlayer::SetTitl(const std::string& Value)
{
    locked([&] { m_composer->SetTitl(Value); });
}

void TZoClipXPlayer::SetColor(TColor Value)
{
    locked([&] {
        m_composer->SetColor(Value);
        m_frameReady = false;
    });
    update();
}

void TZoClipXPlayer::SetDrawMode(tdrawSet Value)
{
    locked([&] {
        m_composer->SetDrawMode(Value);
        m_frameReady = false;
    });
    update();
}

void TZoClipXPlayer::SetVirtualDisplay(bool Value)
{
    locked([&] { m_virtualDisplay = Value; });
}

void TZoClipXPlayer::RenderTo(const TRect& rect, QImage* bitmap)
{
    locked([&] {
        m_virtualDisplay = true;
        takeSizeLocked();
        m_core->RenderTo(rect, bitmap);
        m_frameReady = false;
    });
}

const QImage* TZoClipXPlayer::OutBitmap() const
{
    return locked([&] { return static_cast<const QImage*>(m_composer->OutBitmap()); });
}

TActList* TZoClipXPlayer::Actors() const
{
    return locked([&] { return m_core->Actors(); });
}

TZoClipXPlayer::TView TZoClipXPlayer::View() const
{
    return locked([&] {
        const TFrameComposer& c = *m_composer;
        return TView { c.Camera, c.Atmosphere, c.Titl(), c.Tick };
    });
}

void TZoClipXPlayer::takeSizeLocked()
{
    // The size is the main thread's: a composition on the worker keeps the
    // pictures it finds.
    if (!onMainThread() || (isHidden() && !m_virtualDisplay))
        return;
    const QRect g = geometry();
    m_composer->Bounds = { g.left(), g.top(), g.left() + g.width(), g.top() + g.height() };
    if (m_composer->TakeSize(width(), height()))
        m_frameReady = false;
}

void TZoClipXPlayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    locked([&] { takeSizeLocked(); });
}

void TZoClipXPlayer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    locked([&] { takeSizeLocked(); });
}

void TZoClipXPlayer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    locked([&] {
        switch (event->type()) {
        case QEvent::FontChange:
            m_composer->TitleFont = font();
            break;
        case QEvent::PaletteChange:
            m_composer->TitleColor = platform::fromQColor(palette().color(QPalette::WindowText));
            break;
        case QEvent::EnabledChange:
            m_composer->Enabled = !testAttribute(Qt::WA_ForceDisabled);
            break;
        default:
            return;
        }
        m_frameReady = false;
    });
}

void TZoClipXPlayer::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    locked([&] { paintLocked(painter, event->region()); });
}

void TZoClipXPlayer::paintLocked(QPainter& painter, const QRegion& area)
{
    TFrameComposer& composer = *m_composer;
    composer.ActorList = m_core->Actors();
    const bool shown = !isHidden() && !testAttribute(Qt::WA_ForceDisabled);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!(m_frameReady && composer.OutBitmap() && shown)) {
        if (shown) {
            takeSizeLocked();
            composer.ComposeFrame();
        }
        m_frameReady = composer.OutBitmap() != nullptr;
    }
    if (shown && composer.OutBitmap())
        CopyPicture(painter, area, *composer.OutBitmap(), rect());
    else if (shown && !composer.Active())
        CopyPicture(painter, area, *composer.ViewCanvas().image(), composer.ViewCanvas().image()->rect());
    else
        painter.fillRect(rect(), platform::toQColor(composer.Color()));
    if (m_pauseMark) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(QRect(10, 10, width(), height()), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("S"));
    }
}

void TZoClipXPlayer::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TZoClipXPlayer::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TZoClipXPlayer::mouseDoubleClickEvent(QMouseEvent*)
{
    // Double clicks raise nothing.
}

void TZoClipXPlayer::requestUpdate()
{
    if (onMainThread())
        update();
    else
        m_showRequested = true;
}

// ---- opening and the stream

void TZoClipXPlayer::OpenFile(const std::string& Path)
{
    const TFileKind kind = FileKindOfName(Path);
    const std::string path = JoinPath(ReplaceText(Path, "%mydir%", HomeDir()), "");
    if (kind != fkCassette) {
        locked([&] { m_path = path; });
        openRemote(path, kind);
        return;
    }
    const std::filesystem::path local = platform::localPath(path);
    auto stream = std::make_unique<platform::MemoryStream>(platform::readWholeFile(local));
    locked([&] {
        m_path = path;
        const bool play = m_core->Playing();
        m_core->SetPlaying(false);
        pauseLocked();
        m_core->SetOwnedStream(std::move(stream));
        m_core->SetCassetteFull(true);
        m_chanels.Visible = false;
        m_frameReady = false;
        m_wake.notify_all();
        requestUpdate();
        resumeLocked();
        m_core->SetPlaying(play);
    });
    setEnabled(true);
}

void TZoClipXPlayer::SetStream(platform::Stream* Stream)
{
    locked([&] {
        m_core->SetStream(Stream);
        m_wake.notify_all();
    });
}

void TZoClipXPlayer::Restart()
{
    locked([&] {
        m_core->Restart();
        m_wake.notify_all();
    });
}

void TZoClipXPlayer::Pause()
{
    locked([&] { pauseLocked(); });
}

void TZoClipXPlayer::Resume()
{
    locked([&] { resumeLocked(); });
}

void TZoClipXPlayer::pauseLocked()
{
    if (m_timer)
        m_timer->SetEnabled(false);
    else
        m_pauseRequested = true;
    m_pauseMark = true;
    requestUpdate();
}

void TZoClipXPlayer::resumeLocked()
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
    return locked([&] { return m_core->ReadHeader(); });
}

bool TZoClipXPlayer::RenderAt(int32_t& Position)
{
    return locked([&] {
        takeSizeLocked();
        return m_core->RenderAt(Position);
    });
}

// ---- web cassettes, play lists and the channel overlay

void TZoClipXPlayer::OpenRemote(const std::string& Path) { openRemote(Path, FileKindOfName(Path)); }

void TZoClipXPlayer::openRemote(const std::string& path, TFileKind kind)
{
    if (kind == fkCassetteUrl) {
        locked([&] {
            const bool play = m_core->Playing();
            m_core->SetPlaying(false);
            pauseLocked();
            m_core->OpenRemoteCassette(path);
            m_wake.notify_all();
            resumeLocked();
            m_chanels.Visible = false;
            m_frameReady = false;
            requestUpdate();
            m_core->SetPlaying(play);
        });
        setEnabled(true);
        return;
    }
    if (kind == fkPlaylistUrl) {
        const bool play = locked([&] {
            const bool playing = m_core->Playing();
            m_core->SetPlaying(false);
            m_history.push_back(m_chanels.FileName);
            m_chanels.FileName = path;
            return playing;
        });
        // Without the lock: the events run while the list downloads, and
        // one of them may destroy the player.
        const QPointer<TZoClipXPlayer> alive(this);
        std::optional<std::vector<std::string>> lines = m_core->DownloadPlayList(path);
        if (!alive)
            return;
        locked([&] {
            m_chanels.Lines = lines ? std::move(*lines) : std::vector<std::string>();
            m_core->SetPlaying(play);
            m_frameReady = false;
            requestUpdate();
        });
        return;
    }
    bool handled = false;
    if (OnOpenOther)
        OnOpenOther(this, path, handled);
}

template <typename F>
void TZoClipXPlayer::reporting(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        if (OnError)
            OnError(this, e.what());
    }
}

void TZoClipXPlayer::MenuCommand(tChanelList*, int32_t Cmd)
{
    const QPointer<TZoClipXPlayer> alive(this);
    std::string selected;
    locked([&] {
        if (m_chanels.AntiAliasChoice != m_composer->AAlias()) {
            m_composer->SetAAlias(m_chanels.AntiAliasChoice);
            m_frameReady = false;
        }
        m_core->SetSoundOn(m_chanels.SoundOn);
        if (m_chanels.MusicOn != m_core->MusicOn())
            m_core->SetMusicOn(m_chanels.MusicOn);
        m_chanels.SelectedPath(selected);
    });
    switch (Cmd) {
    case 13:
        reporting([&] {
            locked([&] {
                // The oldest entry is never taken back.
                if (m_history.size() >= 2) {
                    m_chanels.FileName = m_history.back();
                    m_history.pop_back();
                    m_chanels.LoadList();
                }
                m_frameReady = false;
                requestUpdate();
            });
        });
        break;
    case 39:
        reporting([&] {
            locked([&] {
                m_chanels.DeleteSelected();
                m_frameReady = false;
                requestUpdate();
            });
        });
        break;
    case 31:
    case 99: {
        // The cassette that plays goes on; a play list is opened again.
        const TFileKind kind = FileKindOfName(selected);
        const std::string cleaned = JoinPath(ReplaceText(selected, "%mydir%", HomeDir()), "");
        if (cleaned == CurrentPath() && kind != fkPlaylist && kind != fkPlaylistUrl)
            break;
        reporting([&] { OpenFile(selected); });
        break;
    }
    default:
        break;
    }
    if (alive && OnMenuClick)
        OnMenuClick(this, Cmd);
}

void TZoClipXPlayer::WithChanelList(const std::function<void(tChanelList&)>& f)
{
    locked([&] {
        f(m_chanels);
        m_frameReady = false;
        requestUpdate();
    });
}

std::vector<std::string> TZoClipXPlayer::History() const
{
    return locked([&] { return m_history; });
}

void TZoClipXPlayer::DrawCtrl(platform::Canvas& canvas)
{
    const QImage* image = canvas.image();
    if (!m_chanels.Visible || !image)
        return;
    m_chanels.RowHeight = image->height() / 8;
    m_chanels.Font = m_composer->TitleFont;
    m_chanels.Draw(canvas, { 10, 10, image->width() - 10, image->height() - 10 });
}

void TZoClipXPlayer::MouseDown(int32_t X, int32_t Y)
{
    const bool shown = locked([&] {
        if (!m_chanels.Visible)
            return false;
        std::string path;
        m_chanels.Click(X, Y, 1, path);
        m_frameReady = false;
        return true;
    });
    if (shown)
        update();
}

void TZoClipXPlayer::MouseMove(int32_t X, int32_t Y)
{
    const bool repaint = locked([&] {
        if (!m_chanels.Visible)
            return false;
        std::string path;
        m_chanels.Click(X, Y, 2, path);
        m_frameReady = m_frameReady && m_core->Playing();
        return !m_core->Playing();
    });
    if (repaint)
        update();
}

void TZoClipXPlayer::MouseUp(int32_t X, int32_t Y)
{
    const bool repaint = locked([&] {
        if (!m_chanels.Visible)
            return false;
        std::string path;
        m_chanels.Click(X, Y, 0, path);
        m_frameReady = m_frameReady && m_core->Playing();
        return !m_core->Playing();
    });
    if (repaint)
        update();
}

void TZoClipXPlayer::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    MouseDown(at.x(), at.y());
}

void TZoClipXPlayer::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    MouseMove(at.x(), at.y());
}

void TZoClipXPlayer::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    MouseUp(at.x(), at.y());
}

}
