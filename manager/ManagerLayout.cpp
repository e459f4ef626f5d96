// The main form's controls and their places; Manager.cpp holds what they do.

#include "manager/Manager.h"

#include "engine/controls/ButtonGlyph.h"
#include "engine/controls/ColorPanel.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"
#include "engine/controls/TapeServ.h"
#include "engine/controls/ZoPlayer.h"
#include "engine/controls/about.h"
#include "engine/core/timing/zotatimer.h"
#include "manager/ManagerImages.h"
#include "manager/MediaPlayer.h"
#include "manager/Pages.h"
#include "manager/clipXplayer.h"
#include "manager/zocaption.h"
#include "platform/canvas/FontMatch.h"
#include "platform/codepage/Cp1250.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>

namespace manager {

using engine::TBevelCut;
using engine::TColorPanel;

namespace {

QColor bgr(uint32_t c)
{
    return engine::ToQColor(c);
}

QFont arial(int pixels, bool bold = false)
{
    QFont f(platform::matchFontFamily("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

TColorPanel* colorPanel(QWidget* parent, uint32_t color, TBevelCut outer, TBevelCut inner, int bevel, int border,
                        double depth = 0)
{
    auto* p = new TColorPanel(parent);
    p->SetColor(color);
    p->SetBevelOuter(outer);
    p->SetBevelInner(inner);
    p->SetBevelWidth(bevel);
    p->SetBorderWidth(border);
    p->Setdepth(depth);
    return p;
}

// The inner edge of a panel's frame: what its children keep clear of.
int frameOf(const TColorPanel* p)
{
    int edge = p->BorderWidth();
    if (p->BevelOuter() != TBevelCut::bvNone)
        edge += p->BevelWidth();
    if (p->BevelInner() != TBevelCut::bvNone)
        edge += p->BevelWidth();
    return edge;
}

template <typename Layout>
Layout* boxIn(QWidget* w, int margin, int spacing = 0)
{
    auto* box = new Layout(w);
    box->setContentsMargins(margin, margin, margin, margin);
    box->setSpacing(spacing);
    return box;
}

QLabel* label(QWidget* parent, const QString& text, QColor color, const QFont& font)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

void setHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

// The owner-drawn items of the project and shot lists: the entry's image
// and its name, the real path kept in the item's UserRole.
class EntryDelegate : public QStyledItemDelegate {
public:
    EntryDelegate(QListWidget* list, const QListWidget* animators, bool shots)
        : QStyledItemDelegate(list)
        , m_animators(animators)
        , m_shots(shots)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return { 100, 24 }; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(r, selected ? option.palette.color(QPalette::Highlight) : option.palette.color(QPalette::Base));
        const std::string path = index.data(Qt::UserRole).toByteArray().toStdString();
        int image = 3;
        std::string text;
        if (m_shots) {
            image = TManagerLists::ShotImage(path, isOpen(path));
            text = TManagerLists::ShotItemText(path);
        } else {
            text = TManagerLists::ProjectItemText(path);
        }
        if (image >= 0)
            p->drawPixmap(r.left() + 4, r.top() + 2, ManagerImage(image));
        p->setFont(option.font);
        p->setPen(selected ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Text));
        const QFontMetrics fm(option.font);
        p->drawText(r.left() + (m_shots ? 26 : 22), r.top() + 3 + fm.ascent(), platform::fromCp1250Path(text));
    }

private:
    // An editor has announced a window titled with the path.
    bool isOpen(const std::string& path) const
    {
        const QString name = platform::fromCp1250(path);
        for (int i = 0; i < m_animators->count(); ++i)
            if (m_animators->item(i)->text() == name)
                return true;
        return false;
    }

    const QListWidget* m_animators;
    bool m_shots;
};

QListWidget* entryList(QWidget* parent, const QString& hint)
{
    auto* list = new QListWidget(parent);
    list->setFrameShape(QFrame::NoFrame);
    list->setFont(arial(13));
    list->setUniformItemSizes(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, bgr(0x804000));
    pal.setColor(QPalette::Text, bgr(0xFFFF00));
    pal.setColor(QPalette::Highlight, QColor(0x00, 0x78, 0xD7));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    list->setPalette(pal);
    setHint(list, hint);
    return list;
}

}

void TZOTAManager::buildLayout()
{
    setWindowTitle(QStringLiteral("Corvanta Manager"));
    setWindowFlag(Qt::FramelessWindowHint);
    resize(774, 467);
    setFont(arial(13, true));
    setAutoFillBackground(true);
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, bgr(0x282828));
        setPalette(pal);
    }

    ColorPanel9 = colorPanel(this, 0x303436, TBevelCut::bvRaised, TBevelCut::bvNone, 6, 2, 2);
    boxIn<QVBoxLayout>(this, 0)->addWidget(ColorPanel9);
    auto* column = boxIn<QVBoxLayout>(ColorPanel9, frameOf(ColorPanel9));

    zocapt = new TZOTACaption(ColorPanel9);
    zocapt->SetColor(0x3F3F3F);
    zocapt->SetColor1(0);
    zocapt->SetIndexedValue(2, 2);
    zocapt->SetIndexedValue(3, -2);
    column->addWidget(zocapt);

    m_body = new QWidget(ColorPanel9);
    auto* body = boxIn<QHBoxLayout>(m_body, 0);
    column->addWidget(m_body, 1);

    // Header and preview.
    ColorPanel10 = colorPanel(m_body, 0x303436, TBevelCut::bvRaised, TBevelCut::bvRaised, 1, 4);
    body->addWidget(ColorPanel10, 1);
    auto* left = boxIn<QVBoxLayout>(ColorPanel10, frameOf(ColorPanel10));
    ColorPanel11 = colorPanel(ColorPanel10, 0x303436, TBevelCut::bvLowered, TBevelCut::bvNone, 1, 0);
    ColorPanel11->setFixedHeight(65);
    left->addWidget(ColorPanel11);
    auto* header = boxIn<QHBoxLayout>(ColorPanel11, 1);
    auto* ColorPanel13 = colorPanel(ColorPanel11, 0x303436, TBevelCut::bvNone, TBevelCut::bvNone, 1, 0);
    ColorPanel13->setFixedWidth(69);
    {
        auto* names = boxIn<QVBoxLayout>(ColorPanel13, 0);
        names->setContentsMargins(4, 2, 0, 2);
        for (const char* text : { "Projekt:", "Skupina:", "Záběr:" }) {
            QLabel* l = label(ColorPanel13, QString::fromUtf8(text), bgr(0xC0C0C0), arial(13, true));
            l->setFixedHeight(20);
            names->addWidget(l);
        }
    }
    header->addWidget(ColorPanel13);
    auto* ColorPanel12 = new QWidget(ColorPanel11);
    {
        auto* names = boxIn<QVBoxLayout>(ColorPanel12, 0);
        names->setContentsMargins(0, 2, 0, 2);
        LbProject = label(ColorPanel12, {}, bgr(0xFFFF00), arial(15, true));
        LbGroup = label(ColorPanel12, {}, bgr(0x00FF00), arial(13));
        LbShot = label(ColorPanel12, {}, bgr(0x00FFFF), arial(13));
        for (QLabel* l : { LbProject, LbGroup, LbShot }) {
            l->setFixedHeight(20);
            names->addWidget(l);
        }
    }
    header->addWidget(ColorPanel12, 1);
    Image1 = new QLabel(ColorPanel11);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    header->addWidget(Image1);

    ppmain = new QWidget(ColorPanel10);
    left->addWidget(ppmain, 1);

    // The list panel.
    Listpanel = colorPanel(m_body, 0x303436, TBevelCut::bvRaised, TBevelCut::bvNone, 1, 7);
    Listpanel->setFixedWidth(287);
    body->addWidget(Listpanel);
    auto* lists = boxIn<QVBoxLayout>(Listpanel, frameOf(Listpanel), 2);
    auto* ColorPanel1 = colorPanel(Listpanel, 0x303436, TBevelCut::bvRaised, TBevelCut::bvNone, 1, 0);
    ColorPanel1->setFixedHeight(33);
    lists->addWidget(ColorPanel1);
    {
        auto* tools = boxIn<QHBoxLayout>(ColorPanel1, 3);
        MGroup = new QMenu(this);
        MProject = new QMenu(this);
        MShot = new QMenu(this);
        auto tool = [ColorPanel1, tools](int image, QMenu* menu) {
            auto* b = new QToolButton(ColorPanel1);
            b->setAutoRaise(true);
            b->setFixedSize(37, 26);
            b->setIcon(ManagerImage(image));
            b->setIconSize(QSize(20, 20));
            if (menu) {
                b->setMenu(menu);
                b->setPopupMode(QToolButton::InstantPopup);
            }
            tools->addWidget(b);
            return b;
        };
        ToolButton5 = tool(4, MGroup);
        ToolButton4 = tool(3, MProject);
        ToolButton1 = tool(0, MShot);
        tools->addSpacing(8);
        SpeedButton1 = new QToolButton(ColorPanel1);
        SpeedButton1->setAutoRaise(true);
        SpeedButton1->setFixedSize(37, 26);
        SpeedButton1->setIcon(engine::ButtonGlyphIcon(engine::ButtonGlyph::Narrower));
        setHint(SpeedButton1, QStringLiteral("Změna uspořádání"));
        connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
        tools->addWidget(SpeedButton1);
        tools->addStretch(1);
    }
    auto* listRow = new QWidget(Listpanel);
    auto* row = boxIn<QHBoxLayout>(listRow, 0, 2);
    lists->addWidget(listRow, 1);
    auto* ColorPanel6 = colorPanel(listRow, 0x303436, TBevelCut::bvNone, TBevelCut::bvNone, 1, 0);
    ColorPanel6->setFixedWidth(129);
    row->addWidget(ColorPanel6);
    auto* ColorPanel7 = colorPanel(listRow, 0x303436, TBevelCut::bvNone, TBevelCut::bvNone, 1, 0);
    row->addWidget(ColorPanel7, 1);
    animators = new QListWidget(ColorPanel7);
    animators->hide();
    {
        auto* c = boxIn<QVBoxLayout>(ColorPanel6, 0, 1);
        c->addWidget(label(ColorPanel6, QStringLiteral("Projekt"), bgr(0xC0C0C0), arial(16, true)));
        lbProjects = entryList(ColorPanel6, QStringLiteral("Seznam projektů"));
        lbProjects->setItemDelegate(new EntryDelegate(lbProjects, animators, false));
        c->addWidget(lbProjects, 1);
    }
    {
        auto* c = boxIn<QVBoxLayout>(ColorPanel7, 0, 1);
        c->addWidget(label(ColorPanel7, QString::fromUtf8("Záběr"), bgr(0xC0C0C0), arial(16, true)));
        LbShots = entryList(ColorPanel7, QString::fromUtf8("Seznam záběrů"));
        LbShots->setItemDelegate(new EntryDelegate(LbShots, animators, true));
        c->addWidget(LbShots, 1);
        c->addWidget(animators);
    }
    connect(lbProjects, &QListWidget::currentRowChanged, this, [this] {
        if (!m_showingLists)
            lbProjectsClick();
    });
    connect(LbShots, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_showingLists)
            return;
        m_lists.SelectShot(row);
        LbShotsClick();
    });

    // The group tabs.
    auto* ColorPanel5 = colorPanel(ColorPanel9, 0x303436, TBevelCut::bvNone, TBevelCut::bvNone, 1, 0);
    ColorPanel5->setFixedHeight(22 + 4);
    column->addWidget(ColorPanel5);
    {
        auto* r = boxIn<QHBoxLayout>(ColorPanel5, 0);
        r->addWidget(label(ColorPanel5, QStringLiteral(" Skupina "), bgr(0xC0C0C0), arial(16, true)));
        TabGroups = new QTabBar(ColorPanel5);
        TabGroups->setShape(QTabBar::RoundedSouth);
        TabGroups->setDrawBase(false);
        TabGroups->setExpanding(false);
        TabGroups->setFont(arial(13, true));
        TabGroups->setStyleSheet(QStringLiteral("QTabBar::tab { background: #282828; color: silver; height: 24px;"
                                                " padding: 0 2px; border: 1px solid #202020; border-top: none; }"
                                                "QTabBar::tab:selected { background: #363430; color: white; }"));
        setHint(TabGroups, QStringLiteral("Skupiny"));
        r->addWidget(TabGroups, 1);
        connect(TabGroups, &QTabBar::currentChanged, this, [this] {
            if (!m_showingLists)
                TabGroupsClick();
        });
    }

    // The status bar.
    auto* ColorPanel2 = colorPanel(ColorPanel9, 0x303436, TBevelCut::bvLowered, TBevelCut::bvNone, 1, 0);
    ColorPanel2->setFixedHeight(26);
    column->addWidget(ColorPanel2);
    {
        auto* r = boxIn<QHBoxLayout>(ColorPanel2, 2);
        messbar = label(ColorPanel2, {}, bgr(0xC0C0C0), arial(13));
        messbar->setFixedWidth(150);
        Hintbar = label(ColorPanel2, {}, bgr(0xC0C0C0), arial(13));
        r->addWidget(messbar);
        r->addWidget(Hintbar, 1);
    }

    // The hidden shot loader and its time line.
    FramePtr = new engine::TFramePtr(this);
    FramePtr->hide();
    TapeServer = new engine::TTapeServer(this);
    TapeServer->hide();

    Aboutbox = new engine::TAboutbox(this);
    Aboutbox->SetText(1, QStringLiteral("Corvanta Manager"));
    Aboutbox->SetText(2, QStringLiteral("Version 1.0.0.1  [BID280602]"));

    buildPreviews();
}

void TZOTAManager::buildPreviews()
{
    players = new TPages(this);
    players->SetMainPanel(ppmain);

    // Page 1: the shot.
    ppShot = new QWidget(ppmain);
    {
        auto* c = boxIn<QVBoxLayout>(ppShot, 4);
        auto* ColorPanel14 = colorPanel(ppShot, 0x303436, TBevelCut::bvRaised, TBevelCut::bvLowered, 8, 8, 2);
        c->addWidget(ColorPanel14, 1);
        Display1 = new engine::TDisplay(ColorPanel14);
        Display1->Composer().SetActive(true);
        Display1->Composer().SetAAlias(0);
        Display1->SetShape(0);
        Display1->SetColor(0xC08000);
        Display1->setFont(arial(13, true));
        Display1->SetDrawMode(engine::DrawSetOf(engine::dmnormal) | engine::DrawSetOf(engine::dmDraw)
                              | engine::DrawSetOf(engine::DmDrawBkgr) | engine::DrawSetOf(engine::DmBkgFill));
        boxIn<QVBoxLayout>(ColorPanel14, frameOf(ColorPanel14))->addWidget(Display1);
        TapeServer->SetFramePtr(FramePtr);
        TapeServer->SetDisplay(Display1);
        TapeServer->ReadCam = false;
        TapeServer->WriteCam = false;
        TapeServer->ReadAtm = false;
        TapeServer->WriteAtm = false;
        TapeServer->AutoRepaint = false;
        TapeServer->SetAPVisible(false);
        TapeServer->SettrackIndex(-1);
        // Made without a parent: its time displays scale the application's
        // point-sized font, not the form's pixel-sized one.
        Player = new engine::TZOTAPlayer;
        Player->setFixedHeight(52);
        Player->Loop = false;
        Player->SetTape(TapeServer);
        Player->Display = Display1;
        c->addWidget(Player);
        Player->SetShowpanel(true);
    }

    // Page 3: the AVI file.
    mppanel = new QWidget(ppmain);
    {
        auto* c = boxIn<QVBoxLayout>(mppanel, 4);
        auto* ColorPanel15 = colorPanel(mppanel, 0x303436, TBevelCut::bvRaised, TBevelCut::bvLowered, 4, 8);
        c->addWidget(ColorPanel15, 1);
        Panel2 = new QWidget(ColorPanel15);
        Panel2->setAutoFillBackground(true);
        {
            QPalette pal = Panel2->palette();
            pal.setColor(QPalette::Window, bgr(0x331A00));
            Panel2->setPalette(pal);
        }
        Panel2->installEventFilter(this);
        boxIn<QVBoxLayout>(ColorPanel15, frameOf(ColorPanel15))->addWidget(Panel2);
        ColorPanel4 = colorPanel(mppanel, 0x303436, TBevelCut::bvLowered, TBevelCut::bvNone, 1, 4);
        ColorPanel4->setFixedHeight(38);
        ColorPanel4->installEventFilter(this);
        c->addWidget(ColorPanel4);
        MPlayer = new TMediaPlayer(ColorPanel4);
        MPlayer->SetDisplay(Panel2);
        MPlayer->move(0, 2);
        MPlayer->OnVideoSize = [this] { Panel2Resize(); };
        MPlayer->OnError = [this](const QString& message) { previewFailed(message); };
    }
    players->SetPanel(1, ppShot);
    players->SetPanel(3, mppanel);
    players->SetPageIndex(0);
}

void TZOTAManager::buildCassettePage()
{
    if (ppcassete)
        return;
    ppcassete = new QWidget(ppmain);
    {
        auto* c = boxIn<QVBoxLayout>(ppcassete, 2);
        auto* ooddd = colorPanel(ppcassete, 0x303436, TBevelCut::bvRaised, TBevelCut::bvLowered, 6, 4);
        c->addWidget(ooddd, 1);
        auto* inner = boxIn<QVBoxLayout>(ooddd, frameOf(ooddd));
        cplayer = new TZoClipXPlayer(ooddd);
        cplayer->SetColor(0xC08000);
        cplayer->setFont(arial(13, true));
        cplayer->SetDrawMode(engine::DrawSetOf(engine::DmBkgFill));
        cplayer->SetCassetteFull(false);
        cplayer->SetLoop(false);
        cplayer->SetAAlias(0);
        cplayer->SetActive(true);
        inner->addWidget(cplayer, 1);
        auto* Panel1 = new QWidget(ooddd);
        Panel1->setFixedHeight(14);
        Panel1->setAutoFillBackground(true);
        {
            QPalette pal = Panel1->palette();
            pal.setColor(QPalette::Window, bgr(0x22220B));
            Panel1->setPalette(pal);
        }
        auto* line = boxIn<QHBoxLayout>(Panel1, 0);
        cinfo = label(Panel1, {}, Qt::white, arial(9));
        lfrmps = label(Panel1, QStringLiteral("0 FPS"), bgr(0xE9E14B), arial(9));
        lfrmps->setFixedWidth(47);
        line->addSpacing(4);
        line->addWidget(cinfo, 1);
        line->addWidget(lfrmps);
        line->addSpacing(4);
        inner->addWidget(Panel1);

        pnplay = colorPanel(ppcassete, 0x303436, TBevelCut::bvNone, TBevelCut::bvNone, 1, 0);
        pnplay->setFixedHeight(22);
        pnplay->installEventFilter(this);
        c->addWidget(pnplay);
        tbplay = new QWidget(pnplay);
        tbplay->setFixedSize(317, 22);
        // The play button's light glyph stays visible while it is down.
        tbplay->setStyleSheet(QStringLiteral("QToolButton:checked { background: #4A5058; border: 1px solid #202020; }"));
        auto* bar = boxIn<QHBoxLayout>(tbplay, 0);
        bar->setContentsMargins(8, 0, 0, 0);
        auto button = [this, bar](engine::ButtonGlyph glyph) {
            auto* b = new QToolButton(tbplay);
            b->setAutoRaise(true);
            b->setFixedSize(33, 22);
            b->setIcon(engine::ButtonGlyphIcon(glyph));
            b->setIconSize(QSize(14, 14));
            b->setFocusPolicy(Qt::NoFocus);
            bar->addWidget(b);
            return b;
        };
        btxstart = button(engine::ButtonGlyph::ToStart);
        btxrew = button(engine::ButtonGlyph::FastForward);
        QToolButton* ToolButton3 = button(engine::ButtonGlyph::ToEnd);
        ToolButton3->setEnabled(false);
        btxplay = button(engine::ButtonGlyph::Play);
        btxplay->setCheckable(true);
        bar->addSpacing(37);
        caa = new QComboBox(tbplay);
        caa->setFixedWidth(104);
        caa->setFont(arial(11));
        caa->addItems({ QString::fromUtf8("Bez vyhlazení"), QString::fromUtf8("Rychlé vyhlazení"),
                        QString::fromUtf8("Kvalitní vyhlazení") });
        caa->setCurrentIndex(0);
        bar->addWidget(caa);
        bar->addStretch(1);
        connect(btxstart, &QToolButton::clicked, this, [this] { btxstartClick(); });
        connect(btxrew, &QToolButton::pressed, this, [this] { btxrewMouseDown(); });
        connect(btxrew, &QToolButton::released, this, [this] { btxrewMouseUp(); });
        connect(btxplay, &QToolButton::clicked, this, [this] { btxplayClick(); });
        connect(caa, &QComboBox::activated, this, [this] { caaChange(); });
    }
    m_zoTimer2 = std::make_unique<engine::TZoTimer>();
    ZoTimer2 = m_zoTimer2.get();
    ZoTimer2->SetInterval(0);
    ZoTimer2->SetActiveOnly(true);
    cplayer->SetTimer(ZoTimer2);
    ZoTimer2->Loaded();
    cplayer->OnFrmps = [this](TZoClipXPlayer*, int32_t, int32_t frmps) { cplayerFrmps(frmps); };
    cplayer->Onheader = [this](TZoClipXPlayer*, int32_t clps, int32_t ptime, const std::string& cnam,
                               const std::string& ci1, const std::string& ci2, const std::string&) {
        cplayerheader(clps, ptime, cnam, ci1, ci2);
    };
    cplayer->OnError = [this](TZoClipXPlayer*, const std::string& message) {
        previewFailed(QString::fromStdString(message));
    };

    players->SetPanel(2, ppcassete);
    // Hidden with no size until it is the page shown, as every other page.
    players->SetPageIndex(players->PageIndex());
}

}
