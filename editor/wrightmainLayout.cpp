// The main window's controls: their places, colours and hints, and the
// bindings of their events to the window's handlers.

#include "editor/wrightmain.h"

#include "editor/SkinButton.h"
#include "editor/UserAction.h"
#include "editor/uclip.h"
#include "engine/controls/ColorPanel.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"
#include "engine/controls/TapeServ.h"
#include "engine/controls/ZoPlayer.h"
#include "platform/canvas/FontMatch.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace engine;

namespace {

// Shared colours of the form, as RGB.
const QColor kFormColour(0x20, 0x20, 0x30);
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kAqua(0x00, 0xFF, 0xFF);
const QColor kFigureBack(0x06, 0x06, 0x06);
// The panels' colour ($BBGGRR) matches the form's.
constexpr TColor kPanelColour = 0x302020;

// The clip list of the form. Clicks and keys that select a clip load its
// shot, and a shot that cannot be loaded is reported here, at the top of
// that user action, instead of passing into the event loop.
class FormClipList : public tcliplist {
public:
    explicit FormClipList(QWidget* parent)
        : tcliplist(parent)
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        Guarded(window(), [&] { tcliplist::mousePressEvent(event); });
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        Guarded(window(), [&] { tcliplist::keyPressEvent(event); });
    }
};

// The line that shows where dropped shots go.
class DropLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kYellow); }
};

QFont arialBold(int pixels)
{
    QFont font(platform::matchFontFamily("Arial"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

void colourText(QWidget* w, const QColor& text, const QColor* back = nullptr)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Text, text);
    if (back) {
        pal.setColor(QPalette::Window, *back);
        pal.setColor(QPalette::Base, *back);
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
}

TColorPanel* panel(QWidget* parent)
{
    auto* p = new TColorPanel(parent);
    p->SetColor(kPanelColour);
    return p;
}

QVBoxLayout* column(QWidget* w)
{
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QHBoxLayout* row(QWidget* w)
{
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// A figure of the side bar: a sunken value on a black ground.
QLabel* figure(QWidget* parent, const QColor& colour)
{
    auto* l = new QLabel(parent);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setFont(arialBold(11));
    colourText(l, colour, &kFigureBack);
    l->setFixedHeight(18);
    return l;
}

QLabel* caption(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setFont(arialBold(11));
    colourText(l, kSilver);
    return l;
}

}

void Treelsmith::buildLayout()
{
    resize(786, 502);
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, kFormColour);
        pal.setColor(QPalette::WindowText, kSilver);
        setPalette(pal);
        setAutoFillBackground(true);
        setFont(QFont(platform::matchFontFamily("MS Sans Serif")));
    }

    ColorPanel1 = panel(this);
    pview = panel(ColorPanel1);
    ColorPanel10 = panel(pview);

    ColorPanel13 = panel(ColorPanel10);
    ColorPanel13->hide();
    tape = new TTapeServer(ColorPanel13);
    tape->hide();

    // The transport bar.
    pnc = panel(ColorPanel10);
    pnc->setFixedHeight(50);
    tb2 = new QWidget(pnc);
    {
        auto* bar = row(tb2);
        ToolButton2 = new TSkinButton(tb2, TToolIcon::Compile, QStringLiteral("Kompilace  - vytvoření kazety"), 34, 34);
        ToolButton2->hide();
        ToolButton7 = new TSkinButton(tb2, 34, 34, false);
        ToolButton7->hide();
        btCutleft = new TSkinButton(tb2, TToolIcon::CutStart, QStringLiteral("Začátek střihu  (SPACE)"), 34, 34);
        btCutleft->setText(QStringLiteral("&A"));
        ToolButton1 = new TSkinButton(tb2, 34, 34, false);
        ToolButton3 = new TSkinButton(tb2, TToolIcon::FastBack, QStringLiteral("Rychloposun zpět "), 34, 34);
        ToolButton5 = new TSkinButton(tb2, TToolIcon::StepBack, QStringLiteral("Posun zpět (VLEVO)"), 34, 34);
        Panel6 = new QLabel(QStringLiteral("0:00:00.0"), tb2);
        Panel6->setFixedSize(94, 34);
        Panel6->setAlignment(Qt::AlignCenter);
        Panel6->setFont(arialBold(16));
        colourText(Panel6, kLime, &kFigureBack);
        ToolButton6 = new TSkinButton(tb2, TToolIcon::StepForward, QStringLiteral("Posun vpřed  (VPRAVO)"), 34, 34);
        ToolButton9 = new TSkinButton(tb2, TToolIcon::FastForward, QStringLiteral("Rychloposuv vpřed"), 34, 34);
        ToolButton10 = new TSkinButton(tb2, 34, 34, false);
        btCutRight = new TSkinButton(tb2, TToolIcon::CutEnd, QStringLiteral("Konec střihu (ENTER)"), 34, 34);
        for (QWidget* w : std::initializer_list<QWidget*> { ToolButton2, ToolButton7, btCutleft, ToolButton1, ToolButton3,
                                                            ToolButton5, Panel6, ToolButton6, ToolButton9, ToolButton10, btCutRight })
            bar->addWidget(w);
        ToolButton3->Tag = -5;
        ToolButton5->Tag = -1;
        ToolButton6->Tag = 1;
        ToolButton9->Tag = 5;
        tb2->adjustSize();
        tb2->move(0, 8);
    }

    player = new TZOTAPlayer(ColorPanel10);
    player->hide();

    ColorPanel11 = panel(ColorPanel10);
    Display = new TDisplay(ColorPanel11);
    Display->Composer().SetAAlias(0);
    Display->SetShape(9);
    tbdisp = new TDisplay(ColorPanel11);
    tbdisp->hide();
    tbdisp->VirtualDisplay = true;
    tbdisp->Composer().SetAAlias(1);
    tbdisp->SetShape(0);
    // The display is placed by placeDisplay whenever its panel resizes.

    // The figures.
    Panel4 = new QWidget(ColorPanel10);
    Panel4->setFixedWidth(80);
    {
        auto* figures = new QVBoxLayout(Panel4);
        figures->setContentsMargins(4, 0, 4, 0);
        figures->setSpacing(2);
        figures->addSpacing(33);
        figures->addWidget(caption(Panel4, QStringLiteral("Film")));
        pfname = figure(Panel4, kLime);
        figures->addWidget(pfname);
        figures->addWidget(caption(Panel4, QStringLiteral("Délka")));
        pflen = figure(Panel4, kLime);
        figures->addWidget(pflen);
        figures->addWidget(caption(Panel4, QStringLiteral("Počet záběrů")));
        pfclips = figure(Panel4, kLime);
        figures->addWidget(pfclips);
        figures->addSpacing(16);
        Panel3 = caption(Panel4, QStringLiteral("Záběr"));
        figures->addWidget(Panel3);
        pclip = figure(Panel4, kYellow);
        figures->addWidget(pclip);
        figures->addWidget(caption(Panel4, QStringLiteral("Délka")));
        pclen = figure(Panel4, kYellow);
        figures->addWidget(pclen);
        figures->addStretch(1);
    }

    // The clip commands.
    Panel2 = new QWidget(ColorPanel10);
    Panel2->setFixedWidth(56);
    ToolBar1 = new QWidget(Panel2);
    {
        auto* bar = column(ToolBar1);
        ToolButton13 = new TSkinButton(ToolBar1, TToolIcon::DeleteClip, QStringLiteral("Odebrat záběr"), 34, 33);
        ToolButton12 = new TSkinButton(ToolBar1, TToolIcon::AddClip, QStringLiteral("Přidat záběr"), 34, 33);
        ToolButton17 = new TSkinButton(ToolBar1, TToolIcon::DuplicateClip, QStringLiteral("Duplikovat záběr"), 34, 33);
        ToolButton11 = new TSkinButton(ToolBar1, 34, 33, false);
        ToolButton19 = new TSkinButton(ToolBar1, TToolIcon::MoveUp, QStringLiteral("Posunout nahoru..."), 34, 33);
        ToolButton15 = new TSkinButton(ToolBar1, TToolIcon::MoveDown, QStringLiteral("Posunout dolů"), 34, 33);
        ToolButton20 = new TSkinButton(ToolBar1, 34, 33, false);
        ToolButton21 = new TSkinButton(ToolBar1, TToolIcon::Compile, QStringLiteral("Kompilovat - vytvořit kazetu"), 34, 33);
        for (QWidget* w : std::initializer_list<QWidget*> { ToolButton13, ToolButton12, ToolButton17, ToolButton11,
                                                            ToolButton19, ToolButton15, ToolButton20, ToolButton21 })
            bar->addWidget(w);
        bar->addStretch(1);
        auto* place = new QHBoxLayout(Panel2);
        place->setContentsMargins(11, 8, 11, 0);
        place->addWidget(ToolBar1);
    }

    {
        auto* middle = new QHBoxLayout;
        middle->setContentsMargins(0, 0, 0, 0);
        middle->setSpacing(0);
        middle->addWidget(Panel4);
        middle->addWidget(ColorPanel11, 1);
        middle->addWidget(Panel2);
        middle->addWidget(ColorPanel13);
        auto* layout = column(ColorPanel10);
        layout->addLayout(middle, 1);
        layout->addWidget(player);
        layout->addWidget(pnc);
    }

    FramePtr = new TFramePtr(pview);
    FramePtr->setFixedHeight(66);
    FramePtr->setToolTip(QStringLiteral("Časová osa"));
    FramePtr->setStatusTip(QStringLiteral("Časová osa"));
    FramePtr->SetItemWidth(4);
    FramePtr->Setclipping(false);
    {
        auto* layout = column(pview);
        layout->addWidget(ColorPanel10, 1);
        layout->addWidget(FramePtr);
    }

    // The clip list.
    pclips = panel(ColorPanel1);
    pclips->setFixedWidth(163);
    pclips->setMinimumHeight(120);
    clips = new FormClipList(pclips);
    clips->setToolTip(QStringLiteral("Seznam použitých záběrů"));
    clips->setStatusTip(QStringLiteral("Seznam použitých záběrů"));
    clips->SetItemHeight(76);
    {
        QPalette pal = clips->palette();
        pal.setColor(QPalette::Base, QColor(0x04, 0x09, 0x0B));
        pal.setColor(QPalette::Text, kAqua);
        clips->setPalette(pal);
        clips->setFont(arialBold(11));
    }
    clips->Settape(tape);
    clips->setContextMenuPolicy(Qt::CustomContextMenu);
    tbclips = new QWidget(pclips);
    tbclips->setFixedHeight(9);
    {
        auto* bar = row(tbclips);
        auto hidden = [&](TToolIcon icon, const char* hint) {
            auto* b = new TSkinButton(tbclips, icon, QString::fromUtf8(hint), 23, 22);
            bar->addWidget(b);
            return b;
        };
        hidden(TToolIcon::AddClip, "Přidej klip")->setObjectName(QStringLiteral("ToolButton18"));
        hidden(TToolIcon::DeleteClip, "Odstraň klip")->setObjectName(QStringLiteral("ToolButton8"));
        hidden(TToolIcon::DuplicateClip, "Duplikuj klip")->setObjectName(QStringLiteral("btduplic"));
        hidden(TToolIcon::MoveUp, "Posunout dopředu")->setObjectName(QStringLiteral("BtToPrev"));
        hidden(TToolIcon::MoveDown, "Posunout dozadu")->setObjectName(QStringLiteral("btTonext"));
        tbclips->hide();
        auto* strip = new QWidget(pclips);
        strip->setFixedHeight(9);
        auto* layout = column(pclips);
        layout->addWidget(clips, 1);
        layout->addWidget(strip);
    }
    DragImage = new QLabel(clips->viewport());
    DragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    DragImage->hide();
    DropMark = new DropLine(clips->viewport());
    DropMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    DropMark->hide();

    {
        auto* layout = row(ColorPanel1);
        layout->addWidget(pview, 1);
        layout->addWidget(pclips);
    }

    // The status line.
    pnStatus = panel(this);
    pnStatus->setFixedHeight(24);
    pinfo = new QLabel(pnStatus);
    pinfo->setFixedWidth(292);
    Statusb = new QLabel(pnStatus);
    for (QLabel* l : { pinfo, Statusb }) {
        l->setFont(arialBold(11));
        colourText(l, kSilver);
    }
    {
        auto* layout = row(pnStatus);
        layout->setContentsMargins(4, 0, 4, 0);
        layout->addWidget(pinfo);
        layout->addWidget(Statusb, 1);
    }

    {
        auto* layout = column(this);
        layout->addWidget(ColorPanel1, 1);
        layout->addWidget(pnStatus);
    }

    PopupMenu1 = new QMenu(this);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);

    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void Treelsmith::bindEvents()
{
    tape->SetFramePtr(FramePtr);
    tape->SetDisplay(Display);
    tape->AutoRepaint = true;
    tape->SetAPVisible(false);
    tape->WriteCam = false;
    tape->ReadAtm = false;
    tape->WriteAtm = false;
    tape->OnTrackSelect = [this](QObject*) { Guarded(this, [this] { tapeClick(); }); };
    tape->OnChangePos = [this](TTapeServer*, int32_t Pos) { FramePtrChangePos(Pos); };
    tape->OnReadcam = [this](TTapeServer*, const TCamData& TC) { Display->Composer().SetCamera(TC.Camera); };

    player->SetTape(tape);
    player->Loop = false;
    player->SetShowpanel(true);
    player->OnSetPos = [this](QObject*, int32_t Pos) { playerSetPos(Pos); };
    player->OnFinish = [this](QObject*, bool& Handled) { playerFinish(Handled); };

    FramePtr->OnClip = [this](TFramePtr*, int32_t Start, int32_t Stop) { Guarded(this, [&] { FramePtrClip(Start, Stop); }); };
    FramePtr->FrmOndown = [this](QObject*) { Guarded(this, [this] { FramePtrFrmOndown(); }); };
    FramePtr->OnPlay = [this](TFramePtr*, int32_t Bt, int32_t Pos, int32_t Start, int32_t Stop, bool Play) {
        Guarded(this, [&] { FramePtrPlay(Bt, Pos, Start, Stop, Play); });
    };

    clips->OnClick = [this](QObject*) { clipsclick(); };
    clips->OnChange = [this](QObject*) { clipsChange(); };
    clips->viewport()->installEventFilter(this);
    connect(clips, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1Popup();
        PopupMenu1->exec(clips->viewport()->mapToGlobal(at));
    });

    auto command = [this](QWidget* button, void (Treelsmith::*handler)()) {
        connect(static_cast<QToolButton*>(button), &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    command(ToolButton12, &Treelsmith::BtAddClipClick);
    command(ToolButton13, &Treelsmith::BtDelClipClick);
    command(ToolButton17, &Treelsmith::btduplicClick);
    command(ToolButton19, &Treelsmith::BtMoveUpClick);
    command(ToolButton15, &Treelsmith::BtMoveDnClick);
    command(ToolButton21, &Treelsmith::ToolButton20Click);
    command(ToolButton2, &Treelsmith::ToolButton20Click);
    command(btCutleft, &Treelsmith::btCutleftClick);
    command(btCutRight, &Treelsmith::btclipstopClick);
    command(tbclips->findChild<QWidget*>(QStringLiteral("ToolButton18")), &Treelsmith::BtAddClipClick);
    command(tbclips->findChild<QWidget*>(QStringLiteral("ToolButton8")), &Treelsmith::BtDelClipClick);
    command(tbclips->findChild<QWidget*>(QStringLiteral("btduplic")), &Treelsmith::btduplicClick);
    command(tbclips->findChild<QWidget*>(QStringLiteral("BtToPrev")), &Treelsmith::BtMoveUpClick);
    command(tbclips->findChild<QWidget*>(QStringLiteral("btTonext")), &Treelsmith::BtMoveDnClick);

    auto entry = [this](TToolIcon icon, const char* text, void (Treelsmith::*handler)()) {
        QAction* action = PopupMenu1->addAction(QIcon(QPixmap::fromImage(ToolIcon(icon))), QString::fromUtf8(text));
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    entry(TToolIcon::AddClip, "Přidej klip", &Treelsmith::BtAddClipClick);
    entry(TToolIcon::DeleteClip, "Odstraň záběr", &Treelsmith::BtDelClipClick);
    entry(TToolIcon::DuplicateClip, "Duplikuj...", &Treelsmith::btduplicClick);
    PopupMenu1->addSeparator();
    btpaste = entry(TToolIcon::Paste, "Vlož ze schránky", &Treelsmith::pasteshot);
    PopupMenu1->addSeparator();
    entry(TToolIcon::MoveUp, "Posuň zpět", &Treelsmith::BtMoveUpClick);
    entry(TToolIcon::MoveDown, "Posuň dál", &Treelsmith::BtMoveDnClick);

    for (TSkinButton* jog : { ToolButton3, ToolButton5, ToolButton6, ToolButton9 })
        jog->installEventFilter(this);
    connect(Timer1, &QTimer::timeout, this, &Treelsmith::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, [this] { Guarded(this, [this] { Timer2Timer(); }); });
    pnc->installEventFilter(this);
    ColorPanel11->installEventFilter(this);
}


void Treelsmith::placeDisplay()
{
    // The display fills its panel up to the largest picture it renders;
    // beyond that it stays in the panel's middle at that size.
    const QSize room = ColorPanel11->size();
    const QSize size = room.boundedTo(QSize(kMaxDisplayWidth, kMaxDisplayHeight));
    Display->setGeometry((room.width() - size.width()) / 2, (room.height() - size.height()) / 2, size.width(), size.height());
}
