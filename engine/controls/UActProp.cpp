#include "engine/controls/UActProp.h"

#include "engine/core/actors/Actors.h"
#include "engine/controls/ButtonGlyph.h"
#include "engine/controls/DSpin.h"

#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace engine {

namespace {

// Flags word bits the frame edits.
constexpr int32_t kFlagVisible = 1;
constexpr int32_t kFlagMirrored = 32;

const char* const kDepthPresets[] = { "0", "1", "2", "5", "7", "10", "15", "20", "30", "50", "80" };

QPixmap canvasPixmap(int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    return pm;
}

QToolButton* makeButton(QWidget* parent, const QString& hint, bool checkable)
{
    auto* b = new QToolButton(parent);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    b->setIconSize(QSize(20, 20));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

TDSpin* makeSpin(QWidget* parent, int32_t small, int32_t large, int32_t lo, int32_t hi, int32_t def, int32_t divider, const char* format)
{
    auto* s = new TDSpin(parent);
    s->SetIncremet(small);
    s->SetIncremetD(large);
    s->SetIMin(lo);
    s->SetIMax(hi);
    s->SetvalueDef(def);
    s->SetDivider(divider);
    s->SetIFormat(QString::fromLatin1(format));
    s->Setvalue(def);
    return s;
}

}

QPixmap TrackKindImage(int32_t kind, bool enabled)
{
    QPixmap pm = canvasPixmap(20);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = enabled ? QColor(255, 255, 255) : QColor(110, 110, 130);
    const QColor fill = enabled ? QColor(0, 200, 255) : QColor(70, 70, 90);
    p.setPen(QPen(ink, 1.5));
    switch (kind) {
    case 1: // static: a post on a base
        p.setBrush(fill);
        p.drawRect(QRectF(8, 3, 4, 12));
        p.drawLine(QPointF(4, 17), QPointF(16, 17));
        break;
    case 2: // background: hills under a sky
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2, 3, 16, 14));
        p.setBrush(fill);
        {
            QPainterPath hills;
            hills.moveTo(2.5, 16.5);
            hills.lineTo(7, 9);
            hills.lineTo(11, 13);
            hills.lineTo(14, 10);
            hills.lineTo(17.5, 16.5);
            hills.closeSubpath();
            p.drawPath(hills);
        }
        break;
    case 3: // foreground: a frame in front of a figure
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(10, 6), 2.5, 2.5);
        p.drawLine(QPointF(10, 9), QPointF(10, 14));
        p.setBrush(fill);
        p.drawRect(QRectF(2, 11, 16, 7));
        break;
    default: // actor: a walking figure
        p.setBrush(fill);
        p.drawEllipse(QPointF(10, 4.5), 2.5, 2.5);
        p.drawLine(QPointF(10, 7), QPointF(10, 12));
        p.drawLine(QPointF(10, 12), QPointF(6, 18));
        p.drawLine(QPointF(10, 12), QPointF(14, 18));
        p.drawLine(QPointF(5, 10), QPointF(15, 8));
        break;
    }
    return pm;
}

TActorProp::TActorProp(QWidget* parent)
    : QWidget(parent)
{
    auto* tools = new QHBoxLayout;
    tools->setSpacing(0);
    AcVisible = makeButton(this, QStringLiteral("Viditelnost"), true);
    BTfLIP = makeButton(this, QStringLiteral("Otočení - vodorovné překlopení herce"), true);
    BTfLIP->setIcon(ButtonGlyphIcon(ButtonGlyph::Mirror));
    AcLock = makeButton(this, QStringLiteral("Zamknout stopu"), true);
    AcActor = makeButton(this, QStringLiteral("Typ stopy"), false);
    AcActor->setPopupMode(QToolButton::InstantPopup);
    mnFlag = new QMenu(this);
    auto* kinds = new QActionGroup(mnFlag);
    const char* const kindNames[] = { "Actor", "Static", "Bkground", "Fground" };
    QAction** kindItems[] = { &Actor1, &Static2, &Bkground1, &Fground1 };
    for (int i = 0; i < 4; ++i) {
        QAction* item = mnFlag->addAction(QIcon(TrackKindImage(i, true)), QString::fromLatin1(kindNames[i]));
        item->setCheckable(true);
        item->setData(i);  // the item's tag
        kinds->addAction(item);
        *kindItems[i] = item;
    }
    AcActor->setMenu(mnFlag);
    for (QToolButton* b : { AcVisible, BTfLIP, AcLock, AcActor })
        tools->addWidget(b);
    tools->addStretch(1);

    Views = new QListWidget(this);
    ListBox1 = new QListWidget(this);
    for (const char* preset : kDepthPresets)
        ListBox1->addItem(QString::fromLatin1(preset));
    for (QListWidget* list : { Views, ListBox1 }) {
        list->setFixedWidth(44);
        list->setMinimumHeight(40);
    }

    pSize = makeSpin(this, 1, 10, 5, 250, 50, 50, "0.00");
    PosX = makeSpin(this, 10, 100, -100000, 100000, 0, 100, "0.0");
    PosY = makeSpin(this, 10, 100, -50000, 50000, 0, 100, "0.0");
    PosZ = makeSpin(this, 10, 100, -50000, 50000, 0, 100, "0.0");

    auto* spins = new QGridLayout;
    spins->setContentsMargins(0, 0, 0, 0);
    spins->setVerticalSpacing(1);
    spins->addWidget(new QLabel(QStringLiteral("Pozice"), this), 0, 0, 1, 2);
    const char* const axes[] = { "X", "Y", "Z" };
    TDSpin* positions[] = { PosX, PosY, PosZ };
    for (int i = 0; i < 3; ++i) {
        spins->addWidget(new QLabel(QString::fromLatin1(axes[i]), this), 1 + i, 0);
        spins->addWidget(positions[i], 1 + i, 1);
    }
    spins->addWidget(new QLabel(QStringLiteral("Velikost"), this), 4, 0, 1, 2);
    spins->addWidget(pSize, 5, 0, 1, 2);

    auto* views = new QVBoxLayout;
    views->setContentsMargins(0, 0, 0, 0);
    views->addWidget(new QLabel(QStringLiteral("Pohled"), this));
    views->addWidget(Views, 1);

    auto* body = new QHBoxLayout;
    body->addLayout(views);
    body->addLayout(spins, 1);
    body->addWidget(ListBox1);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(2, 2, 2, 2);
    frame->setSpacing(2);
    frame->addLayout(tools);
    frame->addLayout(body, 1);

    connect(Views, &QListWidget::itemClicked, this, [this] { AcVisibleClick(); });
    connect(AcVisible, &QToolButton::clicked, this, [this] { AcVisibleClick(); });
    connect(BTfLIP, &QToolButton::clicked, this, [this] { AcVisibleClick(); });
    connect(AcLock, &QToolButton::clicked, this, [this] { AcLockClick(); });
    connect(mnFlag, &QMenu::triggered, this, [this](QAction* item) { Actor1Click(item); });
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    for (TDSpin* s : { pSize, PosX, PosY, PosZ })
        s->OnChange = [this](QObject*) { PosXChange(); };

    AcVisible->setIcon(ButtonGlyphIcon(ButtonGlyph::EyeShut));
    AcLock->setIcon(ButtonGlyphIcon(ButtonGlyph::Unlocked));
    AcActor->setIcon(QIcon(TrackKindImage(0, true)));
}

void TActorProp::SetActor(tactor* Actor)
{
    m_actor = Actor;
    Views->clear();
    if (m_actor) {
        const int32_t phases = m_actor->PhaseCount();
        for (int32_t i = 0; i < phases; ++i)
            Views->addItem(QStringLiteral(" *%1").arg(i));
    }
    Update();
}

void TActorProp::Update()
{
    QWidget::update();
    if (!m_actor)
        return;
    PosX->Setvalue(m_actor->Start.X);
    PosY->Setvalue(m_actor->Start.Y);
    PosZ->Setvalue(m_actor->Start.Z);
    pSize->Setvalue(m_actor->Size);
    Views->setCurrentRow(m_actor->Phase);
    AcVisible->setChecked(TestFlag(m_actor->Flags, kFlagVisible));
    AcVisible->setIcon(ButtonGlyphIcon(AcVisible->isChecked() ? ButtonGlyph::EyeOpen : ButtonGlyph::EyeShut));
    BTfLIP->setChecked(TestFlag(m_actor->Flags, kFlagMirrored));
    AcLock->setChecked(m_actor->IsLocked());
    AcLock->setIcon(ButtonGlyphIcon(AcLock->isChecked() ? ButtonGlyph::Locked : ButtonGlyph::Unlocked));
    Actor1Click(nullptr);
}

void TActorProp::PosXChange()
{
    if (!m_actor)
        return;
    m_actor->Size = static_cast<uint8_t>(pSize->value());
    m_actor->SetDepth(PosZ->value());
    TPoint3D end;
    m_actor->MoveStart(PosX->value(), PosY->value(), end, PosZ->value());
    if (OnChange)
        OnChange(this);
}

void TActorProp::AcVisibleClick()
{
    if (!m_actor)
        return;
    SetFlag(m_actor->Flags, kFlagVisible, AcVisible->isChecked());
    SetFlag(m_actor->Flags, kFlagMirrored, BTfLIP->isChecked());
    m_actor->SelectPhase(Views->currentRow());
    if (OnChange)
        OnChange(this);
    AcVisible->setIcon(ButtonGlyphIcon(AcVisible->isChecked() ? ButtonGlyph::EyeOpen : ButtonGlyph::EyeShut));
}

void TActorProp::AcLockClick()
{
    if (!m_actor)
        return;
    m_actor->SetLocked(AcLock->isChecked());
    if (!AcLock->isChecked())
        m_actor->HandlesShown = true;
    m_actor->SelectPhase(Views->currentRow());
    if (OnChange)
        OnChange(this);
    AcLock->setIcon(ButtonGlyphIcon(AcLock->isChecked() ? ButtonGlyph::Locked : ButtonGlyph::Unlocked));
}

void TActorProp::Actor1Click(QAction* Sender)
{
    if (!m_actor)
        return;
    QAction* const items[] = { Actor1, Static2, Bkground1, Fground1 };
    QAction* item = Sender;
    if (Sender) {
        m_actor->TrackKind = static_cast<int16_t>(Sender->data().toInt());
        if (OnChange)
            OnChange(this);
    } else {
        m_actor->TrackKind = std::clamp<int16_t>(m_actor->TrackKind, tkActor, tkFground);
        item = items[m_actor->TrackKind];
    }
    item->setChecked(true);
    AcActor->setIcon(item->icon());
}

void TActorProp::ListBox1Click()
{
    QListWidgetItem* preset = ListBox1->currentItem();
    if (!preset)
        return;
    PosZ->Setvalue(preset->text().toInt() * 100);
    PosXChange();
}

}
