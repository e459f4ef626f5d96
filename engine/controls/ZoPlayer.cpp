#include "engine/controls/ZoPlayer.h"

#include "engine/controls/ButtonGlyph.h"

#include "engine/controls/ColorPanel.h"
#include "engine/controls/Graph3D.h"
#include "engine/controls/TapeServ.h"
#include "engine/controls/TimeEdit.h"
#include "engine/core/files/ZoFiles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace engine {

namespace {

constexpr int32_t kInterval = 10;
constexpr int32_t kRewindSpeed = 10;

QToolButton* makeButton(QWidget* parent, ButtonGlyph glyph, const QString& hint, bool check = false)
{
    auto* b = new QToolButton(parent);
    b->setIcon(ButtonGlyphIcon(glyph));
    b->setIconSize(QSize(14, 14));
    b->setAutoRaise(true);
    b->setCheckable(check);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(20, 20);
    b->setToolTip(hint);
    return b;
}

TColorPanel* makeTimePanel(QWidget* parent, TTimeEdit*& text, int32_t divider, QColor ink, bool bold)
{
    auto* panel = new TColorPanel(parent);
    panel->SetColor(0x000000);
    panel->SetBevelOuter(TBevelCut::bvLowered);
    panel->SetBevelWidth(1);
    panel->Setdepth(2);
    text = new TTimeEdit(panel);
    text->SetTDivider(divider);
    QFont f = text->font();
    f.setBold(bold);
    // A font set in pixels has no point size: scale whichever it has.
    if (!bold && f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * 0.8);
    else if (!bold && f.pixelSize() > 0)
        f.setPixelSize(std::max(1, qRound(f.pixelSize() * 0.8)));
    text->setFont(f);
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, ink);
    text->setPalette(pal);
    text->setAlignment(Qt::AlignCenter);
    auto* box = new QHBoxLayout(panel);
    box->setContentsMargins(3, 1, 3, 1);
    box->addWidget(text);
    return panel;
}

// The tool bar reports a mouse release on itself (not on a button).
class ToolBar : public QWidget {
public:
    ToolBar(QWidget* parent, std::function<void()> released)
        : QWidget(parent)
        , m_released(std::move(released))
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        m_released();
    }

private:
    std::function<void()> m_released;
};

}

TZOTAPlayer::TZOTAPlayer(QWidget* parent)
    : QWidget(parent)
    , m_thumbs(ThumbImages(QColor(0, 200, 255), QColor(200, 255, 255)))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ColorPanel4 = new TColorPanel(this);
    ColorPanel4->SetColor(0x404040);
    ColorPanel4->Setdepth(2);
    ColorPanel4->SetDrawMode(mdPaint);
    outer->addWidget(ColorPanel4);
    auto* inner = new QVBoxLayout(ColorPanel4);
    inner->setContentsMargins(2, 2, 2, 2);
    inner->setSpacing(1);

    tapePos = new TPotenciometr(ColorPanel4);
    tapePos->setToolTip(QStringLiteral("Pozice"));
    tapePos->SetMin(0);
    tapePos->SetMax(100);
    tapePos->SetTicks(1);
    tapePos->SetTicksD(100);
    tapePos->SetBorderWidth(3);
    tapePos->SetTrack(&m_thumbs);
    tapePos->SetColor(0x404040);
    tapePos->setFixedHeight(21);
    tapePos->OnChange = [this](QObject*) { tapePosChange(); };
    tapePos->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { tapePosMouseDown(); };
    tapePos->onMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { tapePosMouseUp(); };
    inner->addWidget(tapePos);

    ptb = new QWidget(ColorPanel4);
    auto* panelRow = new QHBoxLayout(ptb);
    panelRow->setContentsMargins(0, 0, 0, 0);
    panelRow->setSpacing(0);
    spc = new QWidget(ptb);
    spc->setFixedWidth(1);
    panelRow->addWidget(spc);
    TB = new ToolBar(ptb, [this] { TBMouseUp(); });
    panelRow->addWidget(TB);
    panelRow->addStretch(1);
    inner->addWidget(ptb);
    ptb->installEventFilter(this);

    auto* buttons = new QHBoxLayout(TB);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    ToStart = makeButton(TB, ButtonGlyph::ToStart, QStringLiteral("Na začátek"));
    RewndBack = makeButton(TB, ButtonGlyph::Rewind, QStringLiteral("Převíjení zpět"));
    TColorPanel* framePanel = makeTimePanel(TB, Framedisp, 5, QColor(0, 255, 0), true);
    TColorPanel* lengthPanel = makeTimePanel(TB, fulltime, 5, QColor(0, 255, 255), false);
    TColorPanel* ratePanel = makeTimePanel(TB, FrmRate, 0, QColor(255, 0, 0), false);
    RewndF = makeButton(TB, ButtonGlyph::FastForward, QStringLiteral("Převíjení vpřed"));
    ToEnd = makeButton(TB, ButtonGlyph::ToEnd, QString());
    ToEnd->hide();
    BtLoop = makeButton(TB, ButtonGlyph::Loop, QStringLiteral("Přehrávání ve smyčce"), true);
    BtPlay = makeButton(TB, ButtonGlyph::Play, QStringLiteral("Přehrávání START/STOP"), true);
    for (QWidget* w : std::initializer_list<QWidget*> { ToStart, RewndBack, framePanel, lengthPanel, ratePanel,
                                                        RewndF, ToEnd, BtLoop, BtPlay })
        buttons->addWidget(w);

    connect(ToStart, &QToolButton::clicked, this, [this] { ToStartClick(); });
    connect(ToEnd, &QToolButton::clicked, this, [this] { ToEndClick(); });
    connect(RewndBack, &QToolButton::pressed, this, [this] { RewndBackMouseDown(); });
    connect(RewndBack, &QToolButton::released, this, [this] { RewndFMouseUp(); });
    connect(RewndF, &QToolButton::pressed, this, [this] { RewndFMouseDown(); });
    connect(RewndF, &QToolButton::released, this, [this] { RewndFMouseUp(); });
    connect(BtPlay, &QToolButton::clicked, this, [this] { BtPlayClick(); });

    Timer.Loading();
    Timer.SetActiveOnly(true);
    Timer.SetEnabled(false);
    Timer.SetInterval(kInterval);
    Timer.OnTimer = [this](TZOTATimer* Sender, int32_t LagCount) { TimerTimer(Sender, LagCount); };
    Timer.Loaded();
}

TZOTAPlayer::~TZOTAPlayer()
{
    Timer.SetEnabled(false);
}

TDisplay* TZOTAPlayer::GetDisplay() const
{
    return m_Tape ? m_Tape->Display() : nullptr;
}

bool TZOTAPlayer::IsPlaying() const
{
    return BtPlay->isChecked();
}

void TZOTAPlayer::SetPlaying(bool Play)
{
    if (BtPlay->isChecked() == Play)
        return;
    Timer.SetEnabled(false);
    BtPlay->setChecked(Play);
    BtPlayClick();
}

void TZOTAPlayer::SetStart(int32_t Value)
{
    m_Start = Value;
    tapePos->SetMin(Value);
}

void TZOTAPlayer::SetStop(int32_t Value)
{
    m_Stop = Value;
    tapePos->SetMax(Value);
}

int32_t TZOTAPlayer::Position() const
{
    return tapePos->Position();
}

void TZOTAPlayer::SetPosition(int32_t Value)
{
    const bool enabled = Timer.Enabled();
    Timer.SetEnabled(false);
    tapePos->SetPosition(Value);
    Timer.SetEnabled(enabled);
}

bool TZOTAPlayer::Showpanel() const
{
    return !ptb->isHidden();
}

void TZOTAPlayer::SetShowpanel(bool Value)
{
    ptb->setVisible(Value);
}

void TZOTAPlayer::SetTape(TTapeServer* Value)
{
    if (m_Tape && m_Tape != Value)
        m_Tape->SetDisplay(nullptr);
    m_Tape = Value;
    if (m_Tape) {
        SetStart(0);
        SetStop(m_Tape->GetFrameCount());
        tapePos->SetPosition(m_Start);
        if (Display)
            Display->repaint();
    } else {
        if (Display)
            Display->Composer().ActorList = nullptr;
        SetStart(0);
        SetStop(0);
    }
}

void TZOTAPlayer::LoadTape(const std::string& Path)
{
    const TFileKind kind = FileKindOfName(Path);
    if ((kind != fkShot && kind != fkTape) || !m_Tape)
        return;
    const bool playing = IsPlaying();
    SetPlaying(false);
    // Also after a failed load: the range and the picture follow the shot
    // the server is left with.
    auto showShot = [this] {
        if (m_Tape->Invalid != 0 && Display) {
            Display->Composer().Dirty = true;
            Display->repaint();
        }
        SetStart(0);
        SetStop(m_Tape->GetFrameCount());
        tapePos->SetPosition(m_Start);
    };
    try {
        m_Tape->LoadShot(Path);
        m_Tape->GoToFrame(0);
    } catch (...) {
        if (m_Tape)
            showShot();
        throw;
    }
    showShot();
    SetPlaying(playing);
}

void TZOTAPlayer::moveSliderQuietly(int32_t frame)
{
    QPointer<TTapeServer> tape = std::exchange(m_Tape, nullptr);
    tapePos->SetPosition(frame);
    m_Tape = tape;
}

void TZOTAPlayer::TimerTimer(TZOTATimer* Sender, int32_t LagCount)
{
    TDisplay* display = GetDisplay();
    if (!display)
        return;
    int32_t& Tick = display->Composer().Tick;
    const int64_t tick = int64_t { Tick } + int64_t { LagCount } * m_Speed;
    Tick = static_cast<int32_t>(std::clamp<int64_t>(tick, 0, std::numeric_limits<int32_t>::max()));
    const int32_t frame = Tick / 20;
    int32_t sub = Tick % 20;
    if (!Sender) {
        Framedisp->SetTimeValue(frame);
        m_Tape->PlayStep(frame, sub);
        return;
    }
    if (frame != m_lastFrame->Frame) {
        Framedisp->SetTimeValue(frame);
        fulltime->SetTimeValue(m_Stop - m_Start);
        FrmRate->SetTimeValue(Timer.FrameRate());
        moveSliderQuietly(frame);
        m_lastFrame->Frame = frame;
        sub = 0;
        if (OnSetPos)
            OnSetPos(this, tapePos->Position());
        if (!m_Tape)
            return;
    }
    // The first two frames take the whole key-frame state on every step.
    if (m_lastFrame->Frame < 2)
        sub = -1;
    m_Tape->PlayStep(frame, sub);
    if (frame <= m_Stop)
        return;

    bool handled = false;
    if (TDisplay* d = GetDisplay())
        d->Composer().Tick = (frame - 1) * 20;
    if (OnFinish)
        OnFinish(this, handled);
    if (handled || !m_Tape)
        return;
    if ((BtLoop->isChecked() || Loop) && BtPlay->isChecked()) {
        tapePos->SetPosition(m_Start);
        Timer.SetEnabled(false);
        m_Tape->SeekFrame(0, m_Start);
        Timer.SetEnabled(true);
        m_Tape->PlayStep(tapePos->Position(), -1);
    } else {
        if (BtPlay->isChecked())
            tapePos->SetPosition(m_Start);
        BtPlay->setChecked(false);
        BtPlayClick();
    }
}

void TZOTAPlayer::BtPlayClick()
{
    if (!m_Tape)
        return;
    m_Speed = 1;
    Timer.SetEnabled(false);
    m_Tape->PlayStep(tapePos->Position(), -1);
    if (BtPlay->isChecked())
        m_Tape->SeekFrame(0, m_Start);
    Timer.SetEnabled(BtPlay->isChecked());
    if (TDisplay* display = GetDisplay())
        display->repaint();
}

void TZOTAPlayer::tapePosChange()
{
    if (!m_Tape)
        return;
    const int32_t position = tapePos->Position();
    m_Tape->GoToFrame(position);
    if (TDisplay* display = GetDisplay())
        display->Composer().Tick = position * 20;
    Framedisp->SetTimeValue(position - m_Start);
    if (OnSetPos)
        OnSetPos(this, position);
}

void TZOTAPlayer::RewndFMouseDown()
{
    m_Speed = kRewindSpeed;
    Timer.SetEnabled(true);
}

void TZOTAPlayer::RewndBackMouseDown()
{
    m_Speed = -kRewindSpeed;
    Timer.SetEnabled(true);
}

void TZOTAPlayer::RewndFMouseUp()
{
    m_Speed = 1;
    Timer.SetEnabled(BtPlay->isChecked());
}

void TZOTAPlayer::tapePosMouseDown()
{
    Timer.SetEnabled(false);
    if (TDisplay* display = GetDisplay()) {
        m_activeBeforeDrag = display->Composer().Active();
        display->Composer().SetActive(true);
    }
}

// The display goes back to the state it had before the press, so that a
// stopped player keeps showing the frame the slider was dragged to.
void TZOTAPlayer::tapePosMouseUp()
{
    if (TDisplay* display = GetDisplay())
        display->Composer().SetActive(m_activeBeforeDrag || BtPlay->isChecked());
    Timer.SetEnabled(BtPlay->isChecked());
}

void TZOTAPlayer::ToStartClick()
{
    if (TDisplay* display = GetDisplay())
        display->Composer().Tick = 0;
    tapePos->SetPosition(m_Start);
}

void TZOTAPlayer::TBMouseUp()
{
    tapePos->SetPosition(m_Start);
}

void TZOTAPlayer::ToEndClick()
{
    if (m_Tape)
        tapePos->SetPosition(m_Stop);
}

void TZOTAPlayer::FrameResize()
{
    spc->setFixedWidth(std::max((ptb->width() - TB->sizeHint().width()) / 2, 1));
}

// The button panel follows the frame's width.
bool TZOTAPlayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ptb && event->type() == QEvent::Resize)
        FrameResize();
    return QWidget::eventFilter(watched, event);
}

}
