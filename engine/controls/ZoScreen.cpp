#include "engine/controls/ZoScreen.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/edit/ZoScreenCamera.h"
#include "engine/core/shot/ActList.h"

#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace engine {

namespace {

constexpr char kTag[] = "Tag";
constexpr TColor kSilver = 0xC0C0C0;
constexpr TColor kLime = 0x00FF00;
constexpr TColor kRed = 0x0000FF;

QColor qColor(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The camera tool bar's buttons, drawn by the frame: silver text on the
// frame's colour, red text on lime while down.
class CamButton : public QToolButton {
public:
    CamButton(QWidget* parent, const QString& text, const QString& hint, bool checkable)
        : QToolButton(parent)
    {
        setText(text);
        setToolTip(hint);
        setCheckable(checkable);
        setMinimumHeight(22);
    }

    QSize sizeHint() const override
    {
        const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
        return QSize(text.width() + 14 + (menu() ? 12 : 0), 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const bool down = isDown() || isChecked();
        p.fillRect(rect(), qColor(kZoScrFrameColor));
        p.fillRect(rect().adjusted(1, 1, -1, -1), down ? qColor(kLime) : qColor(kZoScrFrameColor).lighter(130));
        p.setPen(down ? qColor(kRed) : qColor(kSilver));
        QRect textRect = rect();
        if (menu()) {
            textRect.setRight(textRect.right() - 10);
            const int x = rect().right() - 8;
            const int y = rect().center().y();
            p.setBrush(p.pen().color());
            const QPoint arrow[] = { { x, y - 2 }, { x + 5, y - 2 }, { x + 2, y + 1 } };
            p.drawPolygon(arrow, 3);
        }
        p.drawText(textRect, Qt::AlignCenter, text());
    }
};

// A panel that gives its first child the half and its second the rest of
// its width (the half on the left or on the right).
class HalfPanel : public QWidget {
public:
    HalfPanel(QWidget* parent, bool halfLeft)
        : QWidget(parent)
        , m_halfLeft(halfLeft)
    {
    }

    void place(QWidget* half, QWidget* rest)
    {
        m_half = half;
        m_rest = rest;
        layOut();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        layOut();
    }

private:
    void layOut()
    {
        if (!m_half || !m_rest)
            return;
        const int w = width();
        const int h = height();
        m_half->setGeometry(m_halfLeft ? 0 : w - w / 2, 0, w / 2, h);
        m_rest->setGeometry(m_halfLeft ? w / 2 : 0, 0, w - w / 2, h);
    }

    bool m_halfLeft;
    QWidget* m_half = nullptr;
    QWidget* m_rest = nullptr;
};

QScrollBar* makeScrollBar(QWidget* parent, int min, int max, int value, const QString& hint)
{
    auto* bar = new QScrollBar(Qt::Vertical, parent);
    bar->setRange(min, max);
    bar->setValue(value);
    bar->setToolTip(hint);
    return bar;
}

}

// The screen as a shot sees it.
class TZoScr::ShotSide : public TShotScreen {
public:
    explicit ShotSide(TZoScr& screen) : m_screen(screen) { }

    TFrameComposer* ScreenView() override { return &m_screen.fscr->Composer(); }
    bool IsRecording() const override { return m_screen.IsRecording(); }
    bool IsReadingCam() const override { return m_screen.IsReadingCam(); }
    TCamData GetCamData() const override { return m_screen.GetCamData(); }
    void SetCamera(const TCameraPart& Camera) override { m_screen.SetCamera(Camera); }
    void SetAtmosphere(const TAtmospherePart& Atm) override { m_screen.SetAtmosphere(Atm); }
    void SetTitleFlag(bool Value) override { m_screen.SetTitleFlag(Value); }
    void SetTitl(const std::string& Value) override { m_screen.SetTitl(Value); }
    void RepaintView() override { m_screen.RepaintView(); }
    void SetResetCamera(const TCamData& Camera) override { m_screen.SetResetCamera(Camera); }
    void SetActorList(TActList* List) override { m_screen.SetActorList(List); }

private:
    TZoScr& m_screen;
};

TShotScreen& TZoScr::ShotScreen() { return *m_shotSide; }

TZoScr::TZoScr(QWidget* parent)
    : QWidget(parent)
    , m_shotSide(std::make_unique<ShotSide>(*this))
    , m_thumbs(ThumbImages(QColor(255, 200, 0)))
{
    setAutoFillBackground(true);
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, qColor(kZoScrFrameColor));
        pal.setColor(QPalette::WindowText, qColor(kSilver));
        setPalette(pal);
    }

    // The view.
    fscr = new TGraph3D(this);
    // The skeleton is drawn as the checked "Kostra" item says.
    fscr->SetDrawMode(DrawSetOf(dmnormal) | DrawSetOf(dmDraw) | DrawSetOf(dmDrawPoints) | DrawSetOf(DmDrawBkgr) | DrawSetOf(DmDrawDwg)
        | DrawSetOf(DmDrawGrid) | DrawSetOf(DmBkgFill) | DrawSetOf(dmdrawFinder) | DrawSetOf(DmDrawSkelet));
    fscr->Setgrid(0);
    fscr->SetColor(0x202020);
    fscr->Composer().SetActive(true);
    fscr->setMinimumSize(120, 90);

    // The camera's tool bar.
    auto* toolBar = new QWidget(this);
    auto* tools = new QHBoxLayout(toolBar);
    tools->setContentsMargins(2, 2, 2, 2);
    tools->setSpacing(2);
    ToolButton1 = new CamButton(toolBar, QStringLiteral("Střed"), QStringLiteral("Kamera na střed - základní nastavení"), false);
    BtFocus = new CamButton(toolBar, QStringLiteral("Zaostřit"), QStringLiteral("Zaostřit vybraného herce herce"), false);
    BtFocus->setProperty(kTag, 50);
    MNFoc = new QMenu(BtFocus);
    {
        auto* group = new QActionGroup(MNFoc);
        for (int32_t percent : { 30, 50, 70, 90 }) {
            QAction* item = MNFoc->addAction(QStringLiteral("%1%").arg(percent));
            item->setProperty(kTag, percent);
            item->setCheckable(true);
            item->setChecked(percent == 50);
            item->setActionGroup(group);
            connect(item, &QAction::triggered, this, [this, item, percent] {
                FocusClick(percent);
                item->setChecked(true);
            });
        }
    }
    BtFocus->setMenu(MNFoc);
    BtFocus->setPopupMode(QToolButton::MenuButtonPopup);
    BtGrid = new CamButton(toolBar, QStringLiteral("Mřížka"), QStringLiteral("Nastavení zobrazení"), false);
    MNGrid = new QMenu(BtGrid);
    {
        auto* group = new QActionGroup(MNGrid);
        const std::pair<const char*, int32_t> grids[] = {
            { "Bez mřížky", 0 }, { "Hrubá mřížka", 250 }, { "Střední mřížka", 50 }, { "Jemná mřížka", 10 },
        };
        for (const auto& [caption, grid] : grids) {
            QAction* item = MNGrid->addAction(QString::fromUtf8(caption));
            item->setProperty(kTag, grid);
            item->setCheckable(true);
            item->setChecked(grid == 0);
            item->setActionGroup(group);
            connect(item, &QAction::triggered, this, [this, item, grid = grid] {
                GridClick(grid);
                item->setChecked(true);
            });
        }
        MNGrid->addSeparator();
        MnSkeleton = MNGrid->addAction(QStringLiteral("Kostra"));
        MnSkeleton->setCheckable(true);
        MnSkeleton->setChecked(true);
        connect(MnSkeleton, &QAction::triggered, this, [this] { SkeletonClick(); });
    }
    BtGrid->setMenu(MNGrid);
    BtGrid->setPopupMode(QToolButton::InstantPopup);
    BtReadCAM = new CamButton(toolBar, QStringLiteral("Ze záznamu"), QStringLiteral("Řízení kamery ze záznamu"), true);
    BtAutotrack = new CamButton(toolBar, QStringLiteral("Sledovat ..."), QStringLiteral("Sledování vybraného herce"), true);
    BtWriteCAM = new CamButton(toolBar, QStringLiteral("Záznam"), QStringLiteral("Zápis kamery do záznamu"), true);
    Shape1 = new QFrame(toolBar);
    Shape1->setFixedSize(10, 10);
    Shape1->setAutoFillBackground(true);
    BtRewriteCam = new CamButton(toolBar, QStringLiteral("Přepsat"), QStringLiteral("Zápis aktuálního nastavení kamery do vybraného záznamu"), false);
    BtRewriteCam->setProperty(kTag, kRewriteCamAction);
    BtTransformCam = new CamButton(toolBar, QStringLiteral("Plynule"), QStringLiteral("Plynulý pohyb kamery od začátku do konce výběru"), false);
    BtTransformCam->setProperty(kTag, kTransformCamAction);
    SpeedButton1 = new CamButton(toolBar, QStringLiteral("OK"), QString(), false);
    for (QWidget* w : { static_cast<QWidget*>(ToolButton1), static_cast<QWidget*>(BtFocus), static_cast<QWidget*>(BtGrid),
             static_cast<QWidget*>(BtReadCAM), static_cast<QWidget*>(BtAutotrack), static_cast<QWidget*>(BtWriteCAM),
             static_cast<QWidget*>(Shape1), static_cast<QWidget*>(BtRewriteCam), static_cast<QWidget*>(BtTransformCam),
             static_cast<QWidget*>(SpeedButton1) })
        tools->addWidget(w);
    tools->addStretch(1);
    Timer = new QTimer(this);
    Timer->setInterval(kRecordBlinkMs);

    // The sliders under the view.
    const auto slider = [this](QWidget* parent, TCameraControlId id, const QString& caption, const QString& hint) {
        const TCameraControlRange& range = kCameraControls[id];
        auto* s = new TPotenciometr(parent);
        s->SetTrack(&m_thumbs);
        s->SetMin(range.Min);
        s->SetMax(range.Max);
        s->Setdefvalue(range.Start);
        s->SetCaption(caption);
        s->SetCaptAlign(CARight);
        s->SetBorderWidth(2);
        s->SetDispalyWidth(56);
        s->SetColor(kZoScrFrameColor);
        s->setFixedHeight(21);
        s->setToolTip(hint);
        s->SetIncrement(std::max(1, (range.Max - range.Min) / 200));
        s->SetIncremenPG(10);
        return s;
    };
    auto* sliders = new QWidget(this);
    auto* sliderRows = new QVBoxLayout(sliders);
    sliderRows->setContentsMargins(2, 0, 2, 2);
    sliderRows->setSpacing(1);
    auto* pnRot = new HalfPanel(sliders, true);
    PnRot = pnRot;
    PtRot = slider(PnRot, ccRotation, QStringLiteral("R"), QStringLiteral("Otáčení kamery"));
    sbhorz = slider(PnRot, ccCX, QStringLiteral("X"), QStringLiteral("Vodorovné pojíždění kamerou"));
    auto* pnZoom = new HalfPanel(sliders, false);
    PnZoom = pnZoom;
    PDIst = slider(PnZoom, ccCamDist, QStringLiteral("D"), QStringLiteral("Vzdálenost kamery od scény"));
    PZoom = slider(PnZoom, ccZoom, QStringLiteral("Z"), QStringLiteral("ZOOM"));
    // Rotation and zoom take half their panel.
    pnRot->place(PtRot, sbhorz);
    pnZoom->place(PZoom, PDIst);
    PnRot->setFixedHeight(21);
    PnZoom->setFixedHeight(21);
    sliderRows->addWidget(PnRot);
    sliderRows->addWidget(PnZoom);

    // The scroll bars beside the view, each with its reset.
    auto* bars = new QWidget(this);
    auto* barColumns = new QHBoxLayout(bars);
    barColumns->setContentsMargins(0, 0, 0, 0);
    barColumns->setSpacing(1);
    const auto barColumn = [&](QScrollBar*& bar, QToolButton*& reset, TCameraControlId id, const QString& hint) {
        auto* column = new QWidget(bars);
        auto* box = new QVBoxLayout(column);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(1);
        const TCameraControlRange& range = kCameraControls[id];
        bar = makeScrollBar(column, range.Min, range.Max, range.Start, hint);
        reset = new CamButton(column, QStringLiteral("-"), QString(), false);
        reset->setFixedWidth(bar->sizeHint().width());
        box->addWidget(bar, 1);
        box->addWidget(reset);
        barColumns->addWidget(column);
    };
    barColumn(SbVert, BtVertReset, ccCY, QString());
    barColumn(ScrollBar2, BtTiltReset, ccTilt, QStringLiteral("Svislé otáčení - sklon kamery"));
    SbVert->setPageStep(500);
    SbVert->setSingleStep(50);
    ScrollBar2->setPageStep(10);

    VectList1 = new TVectList(this);
    VectList1->setToolTip(QStringLiteral("Vlastnosti vybraného vektoru"));
    VectList1->SetMode(MdLockVect | MdLocklen | MdToolbar);
    VectList1->setFixedWidth(110);

    cmcolor = new TColorMenu(this);
    cmFog = new TColorMenu(this);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(2);
    middle->addWidget(VectList1);
    middle->addWidget(fscr, 1);
    middle->addWidget(bars);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);
    outer->addWidget(toolBar);
    outer->addLayout(middle, 1);
    outer->addWidget(sliders);

    // The controls' changes make the camera.
    for (TPotenciometr* s : { PtRot, sbhorz, PDIst, PZoom })
        s->OnChange = [this](QObject* Sender) { ScrollBar1Change(Sender); };
    for (QScrollBar* b : { SbVert, ScrollBar2 })
        connect(b, &QScrollBar::valueChanged, this, [this, b] { ScrollBar1Change(b); });

    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(BtFocus, &QToolButton::clicked, this, [this] { FocusClick(BtFocus->property(kTag).toInt()); });
    connect(BtReadCAM, &QToolButton::clicked, this, [this] { BtReadCAMClick(); });
    connect(BtAutotrack, &QToolButton::clicked, this, [this] { BtAutotrackClick(); });
    connect(BtWriteCAM, &QToolButton::clicked, this, [this] { BtWriteCAMClick(); });
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    for (QToolButton* b : { BtRewriteCam, BtTransformCam })
        connect(b, &QToolButton::clicked, this, [this, b] {
            if (UserAction)
                UserAction(this, b->property(kTag).toInt(), 0);
        });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        if (OnChangecam)
            OnChangecam(this);
    });
    connect(BtVertReset, &QToolButton::clicked, this, [this] { SbVert->setValue(kCameraControls[ccCY].Start); });
    connect(BtTiltReset, &QToolButton::clicked, this, [this] { ScrollBar2->setValue(kCameraControls[ccTilt].Start); });

    fscr->OnMouseDown = [this](TGraph3D*, TMouseButton Button, uint32_t Shift, int32_t X, int32_t Y) { viewMouseDown(Button, Shift, X, Y); };
    fscr->OnMouseMove = [this](TGraph3D*, TMouseButton, uint32_t Shift, int32_t X, int32_t Y) { viewMouseMove(Shift, X, Y); };
    fscr->OnMouseUp = [this](TGraph3D*, TMouseButton Button, uint32_t Shift, int32_t X, int32_t Y) { viewMouseUp(Button, Shift, X, Y); };
    fscr->OnMPointDown = [this](tmpoint* Sender, int32_t, int32_t, int32_t, int32_t, TMouseButton, uint32_t) {
        m_pointDownZ = m_actor ? m_actor->Start.Z : 0;
        if (auto* bone = Sender ? dynamic_cast<tvect*>(Sender->Owner) : nullptr; bone && bone->Kind == kBoneKind)
            fscr->SetSelvect(bone);
    };
    fscr->OnMPointUp = [this](tmpoint* Sender, int32_t, int32_t, int32_t, int32_t, TMouseButton, uint32_t) {
        if (OnActorMove)
            OnActorMove(this, Sender);
    };
    fscr->OnAutoTrack = [this] { fscrAutoTrack(); };
    fscr->OnSelvect = [this](tvect* v) { fscrSelvect(v); };
    VectList1->OnChange = [this](TVectList*) { VectList1Change(); };

    // The view starts with the controls' camera.
    ScrollBar1Change(nullptr);
}

TZoScr::~TZoScr()
{
    Timer->stop();
    // The actors' edit points live on this view: they go before it does.
    if (m_actorList) {
        for (int32_t i = 0; i < m_actorList->CountChildren(); ++i) {
            tactor* actor = m_actorList->GetActor(i);
            if (!actor)
                continue;
            actor->RemoveHandles();
        }
    }
    fscr->OnSelvect = nullptr;
    fscr->OnAutoTrack = nullptr;
}

const std::string& TZoScr::Titl() const
{
    return fscr->Composer().Titl();
}

void TZoScr::SetTitl(const std::string& Value)
{
    fscr->SetTitl(Value);
    if (OnSetTitl)
        OnSetTitl(this, Value);
}

void TZoScr::SetVectList(TVectList* Value)
{
    m_vectList = Value;
    if (m_vectList)
        m_vectList->SetActor(m_actor);
}

// ------------------------------------------------------------------ camera

void TZoScr::ScrollBar1Change(QObject* Sender)
{
    if (!fscr || m_showingCamera)
        return;
    const bool tracking = fscr->AutoTrack();
    fscr->SetAutoTrack(false);
    const TCameraControlValues positions { PtRot->Position(), ScrollBar2->value(), sbhorz->Position(), SbVert->value(), PDIst->Position(), PZoom->Position() };
    fscr->Composer().Camera = CameraFromControls(positions);
    fscr->Composer().Dirty = true;
    fscr->Repaint();
    fscr->SetAutoTrack(tracking);
    if (Sender && OnChangecam)
        OnChangecam(this);
}

void TZoScr::showCamera(const TCameraPart& Camera)
{
    const TCameraControlValues v = ControlsFromCamera(Camera);
    m_showingCamera = true;
    PtRot->SetPosition(v[ccRotation]);
    ScrollBar2->setValue(v[ccTilt]);
    sbhorz->SetPosition(v[ccCX]);
    SbVert->setValue(v[ccCY]);
    PDIst->SetPosition(v[ccCamDist]);
    PZoom->SetPosition(v[ccZoom]);
    m_showingCamera = false;
}

void TZoScr::SetCamera(const TCameraPart& Camera)
{
    if (!fscr || !m_readingCam || Camera.Zoom == 0)
        return;
    TCameraPart c = Camera;
    if (c.CY > 0)
        c.CY = 0;
    showCamera(c);
    fscr->Composer().SetCamera(c);
}

void TZoScr::fscrAutoTrack()
{
    showCamera(fscr->Composer().Camera);
}

void TZoScr::SetAtmosphere(const TAtmospherePart& Atm)
{
    fscr->Composer().SetAtmosphere(Atm);
}

TCamData TZoScr::GetCamData() const
{
    if (!fscr)
        return {};
    return { fscr->Composer().Camera, fscr->Composer().Atmosphere };
}

// ----------------------------------------------------------------- buttons

void TZoScr::ToolButton1Click()
{
    const ScopedValue reading(m_readingCam, true);
    SetCamera(m_resetCamera.Camera);
    fscr->Repaint();
}

void TZoScr::FocusClick(int32_t Percent)
{
    fscr->FocusVect(m_actor, Percent);
    BtFocus->setProperty(kTag, Percent);
    showCamera(fscr->Composer().Camera);
    fscr->Repaint();
}

void TZoScr::GridClick(int32_t Grid)
{
    fscr->Setgrid(Grid);
}

void TZoScr::SkeletonClick()
{
    const bool on = MnSkeleton->isChecked();
    tdrawSet mode = fscr->Composer().DrawMode;
    if (on)
        mode |= DrawSetOf(DmDrawSkelet);
    else
        mode &= static_cast<tdrawSet>(~DrawSetOf(DmDrawSkelet));
    fscr->SetDrawMode(mode);
}

void TZoScr::BtReadCAMClick()
{
    const bool down = BtReadCAM->isChecked();
    SetReadingCam(down);
    if (down)
        SetAutoTrack(false);
}

void TZoScr::BtAutotrackClick()
{
    const bool down = BtAutotrack->isChecked();
    SetAutoTrack(down);
    if (down)
        SetReadingCam(false);
}

void TZoScr::SetAutoTrack(bool On)
{
    fscr->SetAutoTrack(On);
    BtAutotrack->setChecked(On);
    if (On)
        BtReadCAM->setChecked(false);
}

void TZoScr::SetReadingCam(bool On)
{
    m_readingCam = On;
    BtReadCAM->setChecked(On);
    if (On)
        BtAutotrack->setChecked(false);
}

void TZoScr::BtWriteCAMClick()
{
    SetRecording(BtWriteCAM->isChecked());
}

void TZoScr::SetRecording(bool On)
{
    m_recording = On;
    BtWriteCAM->setChecked(On);
    if (On) {
        Timer->start();
    } else {
        Timer->stop();
        m_blinkOn = false;
    }
    TimerTimer();
}

void TZoScr::TimerTimer()
{
    m_blinkOn = m_recording && !m_blinkOn;
    QPalette pal = Shape1->palette();
    pal.setColor(QPalette::Window, m_blinkOn ? QColor(255, 0, 0) : qColor(kZoScrFrameColor));
    Shape1->setPalette(pal);
}

// ------------------------------------------------------------------ actors

void TZoScr::RepaintView()
{
    fscr->Repaint();
}

void TZoScr::SetActorList(TActList* List)
{
    // Another list: the actor and the bone shown belonged to the old one.
    if (List != m_actorList) {
        SetActor(nullptr);
        fscr->SetSelvect(nullptr);
    }
    m_actorList = List;
    fscr->Composer().ActorList = List;
}

void TZoScr::SetActor(tactor* Actor)
{
    m_actor = Actor;
    if (m_vectList)
        m_vectList->SetActor(Actor);
    VectList1->SetActor(Actor);
    fscr->Edit().GridDepth = Actor ? Actor->Start.Z : 0;
}

// ------------------------------------------------------------- view mouse

void TZoScr::viewMouseDown(TMouseButton Button, uint32_t Shift, int32_t X, int32_t Y)
{
    m_lastMouse = QPoint(X, Y);
    m_moved = false;
    if (Button == TMouseButton::mbLeft && m_actorList && OnActorSelect) {
        tactor* hit = m_actorList->ActorAt(&fscr->Composer(), X, Y, 0);
        OnActorSelect(this, hit);
    }
    if (Button == TMouseButton::mbRight && OnPopup)
        OnPopup(this, m_actor, X, Y);
    if ((Shift & kShiftRight) && !(Shift & kShiftLeft) && m_actor) {
        m_dragStart = QPoint(X, Y);
        m_dragStartZ = m_actor->Start.Z;
    } else {
        m_dragStart = QPoint(0, -1);
    }
}

void TZoScr::viewMouseMove(uint32_t, int32_t X, int32_t Y)
{
    m_moved = m_moved || QPoint(X, Y) != m_lastMouse;
    m_lastMouse = QPoint(X, Y);
    if (m_dragStart.y() < 0 || !m_actor)
        return;
    const int32_t z = DepthDragZ(m_dragStartZ, m_dragStart.x(), m_dragStart.y(), X, Y);
    TPoint3D end;
    m_actor->MoveStart(m_actor->Start.X, m_actor->Start.Y, end, z);
    m_actor->SetDepth(z);
    fscr->Edit().GridDepth = m_actor->Start.Z;
    fscr->Edit().GridFlat = m_actor->TrackKind == tkFground;
    fscr->Repaint();
}

void TZoScr::viewMouseUp(TMouseButton, uint32_t, int32_t, int32_t)
{
    const bool dragging = m_dragStart.y() >= 0;
    m_dragStart = QPoint(0, -1);
    if (dragging && OnActorMove)
        OnActorMove(this, nullptr);
}

void TZoScr::fscrSelvect(tvect* v)
{
    VectList1->SelectVect(v);
    if (m_vectList)
        m_vectList->SelectVect(v);
}

void TZoScr::VectList1Change()
{
    fscr->SetSelvect(VectList1->GetSelected());
}

}
