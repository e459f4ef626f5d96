#include "manager/MediaPlayer.h"

#include "manager/MpvLibrary.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include <clocale>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace manager {

struct TMediaPlayer::Mpv {
    explicit Mpv(const MpvLibrary& library)
        : api(library)
    {
    }
    ~Mpv()
    {
        // The render context goes first: after it no update callback runs.
        if (render)
            api.render_context_free(render);
        if (handle)
            api.terminate_destroy(handle);
    }

    const MpvLibrary& api;
    mpv_handle* handle = nullptr;
    mpv_render_context* render = nullptr;
    // What libmpv's callbacks reach; lives until they have stopped.
    QPointer<TMediaPlayer> target;
};

// The picture at the video's own size on the caller's display.
class TMediaPlayer::Video : public QWidget {
public:
    Video(TMediaPlayer& player, QWidget* parent)
        : QWidget(parent)
        , m_player(player)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (m_player.m_frame.isNull())
            p.fillRect(rect(), Qt::black);
        else
            p.drawImage(0, 0, m_player.m_frame);
    }

private:
    TMediaPlayer& m_player;
};

namespace {

enum class Glyph { Play, Pause, Stop, Next, Prev, Step, Back };

QIcon mediaGlyph(Glyph glyph)
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    auto arrow = [&p](double left, double right, bool toRight) {
        const double tip = toRight ? right : left;
        const double base = toRight ? left : right;
        p.drawPolygon(QPolygonF({ QPointF(base, 2), QPointF(tip, 7), QPointF(base, 12) }));
    };
    switch (glyph) {
    case Glyph::Play: arrow(3, 12, true); break;
    case Glyph::Pause:
        p.drawRect(QRectF(3, 2, 3, 10));
        p.drawRect(QRectF(8, 2, 3, 10));
        break;
    case Glyph::Stop: p.drawRect(QRectF(3, 3, 8, 8)); break;
    case Glyph::Next:
        arrow(2, 10, true);
        p.drawRect(QRectF(10, 2, 2, 10));
        break;
    case Glyph::Prev:
        p.drawRect(QRectF(2, 2, 2, 10));
        arrow(4, 12, false);
        break;
    case Glyph::Step:
        arrow(4, 10, true);
        p.drawRect(QRectF(2, 4, 1.5, 6));
        break;
    case Glyph::Back:
        arrow(4, 10, false);
        p.drawRect(QRectF(10.5, 4, 1.5, 6));
        break;
    }
    return QIcon(pm);
}

int64_t int64Property(const MpvLibrary& api, mpv_handle* mpv, const char* name)
{
    int64_t value = 0;
    if (api.get_property(mpv, name, MPV_FORMAT_INT64, &value) < 0)
        return 0;
    return value;
}

// Whether file is a regular file that begins as a RIFF AVI does. Opened
// without waiting, so that a pipe given an AVI's name cannot hang the window.
bool isRiffAvi(const QString& file)
{
    const int fd = open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    char head[12] = {};
    const bool avi = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head)
        && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "AVI ", 4) == 0;
    close(fd);
    return avi;
}

}

TMediaPlayer::TMediaPlayer(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto makeButton = [this, row](Glyph glyph, const QString& hint, void (TMediaPlayer::*handler)()) {
        auto* b = new QToolButton(this);
        b->setIcon(mediaGlyph(glyph));
        b->setIconSize(QSize(14, 14));
        b->setFixedSize(28, 33);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
        row->addWidget(b);
        return b;
    };
    BtPlay = makeButton(Glyph::Play, QStringLiteral("Přehrát"), &TMediaPlayer::Play);
    BtPause = makeButton(Glyph::Pause, QStringLiteral("Pozastavit"), &TMediaPlayer::Pause);
    BtStop = makeButton(Glyph::Stop, QStringLiteral("Zastavit"), &TMediaPlayer::Stop);
    BtNext = makeButton(Glyph::Next, QStringLiteral("Na konec"), &TMediaPlayer::Next);
    BtPrev = makeButton(Glyph::Prev, QStringLiteral("Na začátek"), &TMediaPlayer::Previous);
    BtStep = makeButton(Glyph::Step, QStringLiteral("Další snímek"), &TMediaPlayer::Step);
    BtBack = makeButton(Glyph::Back, QStringLiteral("Předchozí snímek"), &TMediaPlayer::Back);
    setFixedSize(197, 33);
}

TMediaPlayer::~TMediaPlayer()
{
    Close();
}

void TMediaPlayer::SetDisplay(QWidget* Value)
{
    delete m_video.data();
    m_display = Value;
    if (Value) {
        m_video = new Video(*this, Value);
        m_video->setGeometry(0, 0, 0, 0);
        m_video->show();
    }
}

void TMediaPlayer::SetAudioOutput(const QString& Output, const QString& File)
{
    m_audioOutput = Output;
    m_audioFile = File;
}

void TMediaPlayer::Open()
{
    Close();
    // Only a local AVI file is handed to the player, and the player is set so
    // that it reads nothing but that file as an AVI: no play lists, edit
    // lists or references to other files or addresses, no scripts, no
    // configuration files.
    const QString file = QFileInfo(m_fileName).absoluteFilePath();
    if (!isRiffAvi(file)) {
        fail(QStringLiteral("Video nelze přehrát: unrecognized file format"));
        return;
    }
    QString missing;
    const MpvLibrary* api = mpvLibrary(&missing);
    if (!api) {
        fail(QStringLiteral("Video nelze přehrát: %1").arg(missing));
        return;
    }
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    auto state = std::make_unique<Mpv>(*api);
    state->handle = api->create();
    if (!state->handle) {
        fail(QStringLiteral("Přehrávač videa nelze spustit."));
        return;
    }
    mpv_handle* mpv = state->handle;
    const QByteArray ao = m_audioOutput.toUtf8();
    const QByteArray aoFile = m_audioFile.toUtf8();
    std::vector<std::pair<const char*, const char*>> options = {
        { "config", "no" }, { "terminal", "no" }, { "input-default-bindings", "no" }, { "vo", "libmpv" },
        { "hwdec", "no" }, { "pause", "yes" }, { "keep-open", "yes" }, { "idle", "yes" }, { "audio-display", "no" },
        { "demuxer", "lavf" }, { "demuxer-lavf-format", "avi" }, { "demuxer-lavf-o", "protocol_whitelist=file" },
        { "access-references", "no" }, { "load-unsafe-playlists", "no" }, { "autoload-files", "no" },
        { "resume-playback", "no" }, { "load-scripts", "no" }, { "ytdl", "no" }, { "osc", "no" },
        { "load-stats-overlay", "no" }, { "load-osd-console", "no" }, { "load-auto-profiles", "no" },
    };
    if (!ao.isEmpty())
        options.emplace_back("ao", ao.constData());
    if (!aoFile.isEmpty())
        options.emplace_back("ao-pcm-file", aoFile.constData());
    for (const auto& [name, value] : options) {
        if (api->set_option_string(mpv, name, value) < 0) {
            fail(QStringLiteral("Přehrávač videa nelze spustit."));
            return;
        }
    }
    if (api->initialize(mpv) < 0) {
        fail(QStringLiteral("Přehrávač videa nelze spustit."));
        return;
    }
    mpv_render_param params[] = {
        { MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW) },
        { MPV_RENDER_PARAM_INVALID, nullptr },
    };
    if (api->render_context_create(&state->render, mpv, params) < 0) {
        state->render = nullptr;
        fail(QStringLiteral("Přehrávač videa nelze spustit."));
        return;
    }
    // Both callbacks run on libmpv's threads: they only queue work here.
    state->target = this;
    api->set_wakeup_callback(
        mpv,
        [](void* ctx) {
            const QPointer<TMediaPlayer> p = *static_cast<QPointer<TMediaPlayer>*>(ctx);
            if (p)
                QMetaObject::invokeMethod(p.data(), [p] { if (p) p->handleEvents(); }, Qt::QueuedConnection);
        },
        &state->target);
    api->render_context_set_update_callback(
        state->render,
        [](void* ctx) {
            const QPointer<TMediaPlayer> p = *static_cast<QPointer<TMediaPlayer>*>(ctx);
            if (p)
                QMetaObject::invokeMethod(p.data(), [p] { if (p) p->renderFrame(); }, Qt::QueuedConnection);
        },
        &state->target);
    api->observe_property(mpv, 0, "pause", MPV_FORMAT_FLAG);
    m_mpvState = std::move(state);
    m_frame = QImage();
    m_videoSize = QSize();
    m_framesShown = 0;
    m_playing = false;
    const QByteArray path = file.toUtf8();
    command({ "loadfile", path.constData() });
}

void TMediaPlayer::Close()
{
    m_mpvState.reset();
    m_playing = false;
    m_frame = QImage();
    m_videoSize = QSize();
    if (m_video)
        m_video->update();
}

void TMediaPlayer::command(std::initializer_list<const char*> args)
{
    if (!m_mpvState)
        return;
    std::vector<const char*> argv(args);
    argv.push_back(nullptr);
    m_mpvState->api.command_async(m_mpvState->handle, 0, argv.data());
}

void TMediaPlayer::Play()
{
    if (!m_mpvState)
        return;
    // At the end a new play starts from the beginning.
    int eof = 0;
    if (m_mpvState->api.get_property(m_mpvState->handle, "eof-reached", MPV_FORMAT_FLAG, &eof) >= 0 && eof)
        command({ "seek", "0", "absolute+exact" });
    int flag = 0;
    m_mpvState->api.set_property(m_mpvState->handle, "pause", MPV_FORMAT_FLAG, &flag);
    m_playing = true;
}

void TMediaPlayer::Pause()
{
    if (!m_mpvState)
        return;
    int flag = 1;
    m_mpvState->api.set_property(m_mpvState->handle, "pause", MPV_FORMAT_FLAG, &flag);
    m_playing = false;
}

void TMediaPlayer::Stop()
{
    Pause();
    command({ "seek", "0", "absolute+exact" });
}

void TMediaPlayer::Next()
{
    command({ "seek", "100", "absolute-percent+exact" });
}

void TMediaPlayer::Previous()
{
    command({ "seek", "0", "absolute+exact" });
}

void TMediaPlayer::Step()
{
    m_playing = false;
    command({ "frame-step" });
}

void TMediaPlayer::Back()
{
    m_playing = false;
    command({ "frame-back-step" });
}

void TMediaPlayer::SetButtonsEnabled(bool Value)
{
    m_buttonsEnabled = Value;
    for (QToolButton* b : { BtPlay, BtPause, BtStop, BtNext, BtPrev, BtStep, BtBack })
        b->setEnabled(Value);
}

QRect TMediaPlayer::DisplayRect() const
{
    return m_video ? m_video->geometry() : QRect();
}

void TMediaPlayer::SetDisplayRect(const QRect& Value)
{
    if (m_video)
        m_video->setGeometry(Value);
}

void TMediaPlayer::handleEvents()
{
    while (m_mpvState) {
        mpv_event* event = m_mpvState->api.wait_event(m_mpvState->handle, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        switch (event->event_id) {
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<mpv_event_end_file*>(event->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR)
                fail(QStringLiteral("Video nelze přehrát: %1").arg(QString::fromUtf8(m_mpvState->api.error_string(end->error))));
            break;
        }
        case MPV_EVENT_VIDEO_RECONFIG: {
            const QSize size(static_cast<int>(int64Property(m_mpvState->api, m_mpvState->handle, "dwidth")),
                             static_cast<int>(int64Property(m_mpvState->api, m_mpvState->handle, "dheight")));
            if (size != m_videoSize && !size.isEmpty()) {
                m_videoSize = size;
                if (m_video)
                    m_video->resize(size);
                if (OnVideoSize)
                    OnVideoSize();
            }
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* prop = static_cast<mpv_event_property*>(event->data);
            if (prop->format == MPV_FORMAT_FLAG && qstrcmp(prop->name, "pause") == 0)
                m_playing = *static_cast<int*>(prop->data) == 0;
            break;
        }
        default: break;
        }
    }
}

void TMediaPlayer::renderFrame()
{
    if (!m_mpvState || !m_mpvState->render)
        return;
    if (!(m_mpvState->api.render_context_update(m_mpvState->render) & MPV_RENDER_UPDATE_FRAME))
        return;
    if (m_videoSize.isEmpty()) {
        handleEvents();
        if (m_videoSize.isEmpty() || !m_mpvState)
            return;
    }
    QImage frame(m_videoSize, QImage::Format_RGBX8888);
    int size[2] = { frame.width(), frame.height() };
    size_t stride = static_cast<size_t>(frame.bytesPerLine());
    mpv_render_param params[] = {
        { MPV_RENDER_PARAM_SW_SIZE, size },
        { MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("rgb0") },
        { MPV_RENDER_PARAM_SW_STRIDE, &stride },
        { MPV_RENDER_PARAM_SW_POINTER, frame.bits() },
        { MPV_RENDER_PARAM_INVALID, nullptr },
    };
    if (m_mpvState->api.render_context_render(m_mpvState->render, params) < 0)
        return;
    m_frame = std::move(frame);
    ++m_framesShown;
    if (m_video)
        m_video->update();
}

void TMediaPlayer::fail(const QString& message)
{
    Close();
    if (OnError)
        OnError(message);
}

}
