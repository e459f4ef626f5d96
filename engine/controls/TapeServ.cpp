#include "engine/controls/TapeServ.h"

#include "engine/controls/ButtonGlyph.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/actors/Actors.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"
#include "engine/controls/UActProp.h"
#include "engine/controls/ZoScreen.h"
#include "engine/core/shot/UTrack.h"
#include "engine/core/files/ZoFiles.h"
#include "platform/codepage/Cp1250.h"
#include "platform/paths/FolderList.h"
#include "platform/paths/PathMapper.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace engine {

namespace {

constexpr int kItemHeight = 24;
constexpr char kButtonTag[] = "Tag";

QColor qColor(uint32_t bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Draws the track list's items: the list colour, the kind picture where a
// check box would be (a click on it flips the check mark), and the track's
// name without extension.
class TrackItemDelegate : public QStyledItemDelegate {
public:
    explicit TrackItemDelegate(TTapeServer* server)
        : QStyledItemDelegate(server)
        , m_server(server)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(QColor(0, 0, 0));
        painter->setBrush(selected ? option.palette.highlight().color() : qColor(TTapeServer::kListColor));
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        const TTrack* track = m_server->GetTrack(index.row());
        const int32_t kind = track && track->Actor() ? track->Actor()->TrackKind : 0;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        painter->drawPixmap(r.left() + 1, r.top() + 2, TrackKindImage(kind, checked));
        painter->setPen(selected ? option.palette.highlightedText().color() : qColor(TTapeServer::kTextColor));
        const QRect text(r.left() + 24, r.top() + 4, r.width() - 26, r.height() - 6);
        QString name = index.data(Qt::DisplayRole).toString();
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot > 0)
            name.truncate(dot);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || mouse->position().x() >= option.rect.left() + 22)
            return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return false;
    }

private:
    TTapeServer* m_server;
};

QToolButton* makeTool(QWidget* parent, ButtonGlyph glyph, const QString& hint, int tag)
{
    auto* b = new QToolButton(parent);
    b->setIcon(ButtonGlyphIcon(glyph));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(31, 30);
    b->setAutoRaise(true);
    b->setToolTip(hint);
    b->setProperty(kButtonTag, tag);
    return b;
}

}

TTapeServer::TTapeServer(QWidget* parent)
    : QWidget(parent)
{
    ToolBar1 = new QWidget(this);
    BtAddtrack = makeTool(ToolBar1, ButtonGlyph::AddTrack, QStringLiteral("Přidej stopu"), 201);
    ToolButton2 = makeTool(ToolBar1, ButtonGlyph::AddTrack, QString(), 202);
    ToolButton2->setVisible(false);
    ToolButton1 = makeTool(ToolBar1, ButtonGlyph::RemoveTrack, QStringLiteral("Zruš stopu"), 203);
    ToolButton4 = makeTool(ToolBar1, ButtonGlyph::PictureTrack, QStringLiteral("Vlož obrázek jako novou stopu"), 204);
    ToolButton6 = makeTool(ToolBar1, ButtonGlyph::Pin, QString(), 0);
    ToolButton6->setCheckable(true);
    {
        auto* row = new QHBoxLayout(ToolBar1);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(BtAddtrack);
        row->addWidget(ToolButton2);
        row->addWidget(ToolButton1);
        row->addSpacing(8);
        row->addWidget(ToolButton4);
        row->addSpacing(8);
        row->addWidget(ToolButton6);
        row->addStretch(1);
    }

    BTape = new QListWidget(this);
    BTape->setItemDelegate(new TrackItemDelegate(this));
    BTape->setUniformItemSizes(true);
    {
        QPalette pal = BTape->palette();
        pal.setColor(QPalette::Base, qColor(kListColor));
        pal.setColor(QPalette::Text, qColor(kTextColor));
        BTape->setPalette(pal);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ToolBar1);
    column->addWidget(BTape, 1);

    for (QToolButton* b : { BtAddtrack, ToolButton2, ToolButton4 })
        connect(b, &QToolButton::clicked, this, [this, b] { BtAddtrackClick(b); });
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(BTape, &QListWidget::itemClicked, this, [this] { BTapeClick(); });
    Confirm = [this](const QString& Text, const QString& Caption) {
        return QMessageBox::question(this, Caption, Text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    // A check mark set in the list is the shot's.
    connect(BTape, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_settingChecks)
            m_shot->SetTrackChecked(BTape->row(item), item->checkState() == Qt::Checked);
    });
    m_shot->OnTrackEvent = [this](TShot::TTrackEvent Event, int32_t Index) { trackEvent(Event, Index); };
    m_shot->OnChangePos = [this](TShot*, int32_t Pos) {
        if (OnChangePos)
            OnChangePos(this, Pos);
    };
    m_shot->OnReadcam = [this](TShot*, const TCamData& TC) {
        if (OnReadcam)
            OnReadcam(this, TC);
    };
    // A play step moves the time line with it, telling nobody.
    m_shot->OnPlayFrame = [this](int32_t Frame) {
        if (m_framePtr)
            m_framePtr->SetPositionSilent(Frame);
    };
}

TTapeServer::~TTapeServer()
{
    m_shot->OnTrackEvent = nullptr;
    m_shot->OnChangePos = nullptr;
    m_shot->OnPlayFrame = nullptr;
    m_shot->OnReadcam = nullptr;
    // The edit points live on the screen's view; the shot takes its actors
    // away from the screen when it goes.
    ReleaseActors();
    if (m_framePtr) {
        m_framePtr->SetTrack(nullptr);
        m_framePtr->OnChangePos = nullptr;
        m_framePtr->SetEvents(nullptr);
    }
    m_shot->SetView(nullptr);
    if (m_display && m_display->Composer().ActorList == ActorList.get())
        m_display->Composer().ActorList = nullptr;
    showActor(nullptr);
}

// ---------------------------------------------------------------- loading

void TTapeServer::LoadShot(const std::string& Path)
{
    SelectedActor = nullptr;
    m_shot->LoadShot(Path);
}

void TTapeServer::LoadShotFolder(const std::string& Path)
{
    m_shot->LoadShotFolder(Path);
}

void TTapeServer::Clear()
{
    m_shot->Clear();
}

void TTapeServer::AddTrack(std::unique_ptr<TTrack> Track, const std::filesystem::path& listedFile)
{
    m_shot->AddTrack(std::move(Track), listedFile);
}

void TTapeServer::releaseTracks()
{
    ReleaseActors();
    showActor(nullptr);
    SelectedActor = nullptr;
    if (m_framePtr)
        m_framePtr->SetTrack(nullptr);
}

void TTapeServer::trackEvent(TShot::TTrackEvent Event, int32_t Index)
{
    switch (Event) {
    case TShot::TTrackEvent::Closing:
        releaseTracks();
        BTape->clear();
        break;
    case TShot::TTrackEvent::Removing:
        if (tactor* actor = GetTrack(Index)->Actor(); actor && ActorProp && ActorProp->Actor() == actor)
            ActorProp->SetActor(nullptr);
        if (tactor* actor = GetTrack(Index)->Actor(); actor && m_screen && m_screen->GetActor() == actor) {
            m_screen->SetActor(nullptr);
            m_screen->Display()->SetSelvect(nullptr);
        }
        if (m_framePtr)
            m_framePtr->SetTrack(nullptr);
        delete BTape->takeItem(Index);
        break;
    case TShot::TTrackEvent::Added: {
        const TTrack* track = GetTrack(Index);
        const size_t slash = track->TrackPath.find_last_of("\\/:");
        const std::string fileName = slash == std::string::npos ? track->TrackPath : track->TrackPath.substr(slash + 1);
        auto* item = new QListWidgetItem(platform::fromCp1250Path(fileName));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_shot->TrackChecked(Index) ? Qt::Checked : Qt::Unchecked);
        m_settingChecks = true;
        BTape->addItem(item);
        m_settingChecks = false;
        break;
    }
    case TShot::TTrackEvent::Checked:
        if (QListWidgetItem* item = BTape->item(Index)) {
            m_settingChecks = true;
            item->setCheckState(m_shot->TrackChecked(Index) ? Qt::Checked : Qt::Unchecked);
            m_settingChecks = false;
        }
        break;
    }
}

// ------------------------------------------------------------- track list

TTrack* TTapeServer::GetSelectedTrack() const
{
    return GetTrack(GettrackIndex());
}

tactor* TTapeServer::GetSelectedActor() const
{
    const TTrack* track = GetSelectedTrack();
    return track ? track->Actor() : nullptr;
}

void TTapeServer::DeleteTrack(int32_t Index)
{
    TTrack* track = GetTrack(Index);
    SelectedActor = nullptr;
    if (!track)
        return;
    const QString text = QStringLiteral("Opravdu chcete zrusit stopu ") + platform::fromCp1250Path(track->TrackPath) + u'?';
    if (!Confirm || !Confirm(text, QStringLiteral("Zruseni stopy")))
        return;
    m_shot->DeleteTrack(Index);
    if (m_screen)
        m_screen->RepaintView();
    SettrackIndex(GettrackIndex());
}

void TTapeServer::SelectActor(tactor* Actor)
{
    if (!Actor)
        return;
    for (int32_t i = 0; i < GetTrackCount(); ++i) {
        if (GetTrack(i)->Actor() == Actor) {
            BTape->setCurrentRow(i);
            BTapeClick();
            return;
        }
    }
}

void TTapeServer::ReleaseActors()
{
    if (tactor* actor = GetSelectedActor())
        actor->RemoveHandles();
    if (SelectedActor)
        SelectedActor->RemoveHandles();
}

void TTapeServer::AttachEditPoints()
{
    if (m_screen && SelectedActor)
        SelectedActor->CreateHandles(&m_screen->Display()->Composer(), 0);
}

// ------------------------------------------------------------- properties

void TTapeServer::SetFramePtr(TFramePtr* Value)
{
    if (m_framePtr && m_framePtr != Value)
        m_framePtr->SetEvents(nullptr);
    m_framePtr = Value;
    if (!m_framePtr)
        return;
    // Until a shot is loaded the shot's events are the ones the time line
    // showed, as when the time line held them.
    if (m_framePtr->Events() != &m_shot->Events()) {
        m_shot->Events().Replace(m_framePtr->Events()->Texts());
        m_framePtr->SetEvents(&m_shot->Events());
    }
    m_framePtr->SetTrack(GetSelectedTrack());
    m_framePtr->OnChangePos = [this](TFramePtr* Sender, int32_t Pos) { SelectFrame(Sender, Pos); };
}

void TTapeServer::SetDisplay(TDisplay* Value)
{
    if (m_display)
        disconnect(m_display, &QObject::destroyed, this, nullptr);
    m_display = Value;
    m_shot->SetView(Value ? &Value->Composer() : nullptr);
    // The shot draws through the display for as long as it exists.
    if (Value)
        connect(Value, &QObject::destroyed, this, [this] { m_shot->SetView(nullptr); });
}

TZoScr* TTapeServer::Screen() const
{
    return m_screen;
}

void TTapeServer::SetScreen(TZoScr* Value)
{
    if (m_screen) {
        disconnect(m_screen, &QObject::destroyed, this, nullptr);
        if (m_screen != Value)
            ReleaseActors();
    }
    m_screen = Value;
    m_shot->SetScreen(Value ? &Value->ShotScreen() : nullptr);
    if (Value)
        connect(Value, &QObject::destroyed, this, [this] { m_shot->SetScreen(nullptr); });
}

void TTapeServer::Setlistbox(QListWidget* Value)
{
    m_listbox = Value;
}

void TTapeServer::SetAPVisible(bool Value)
{
    m_apVisible = Value;
    if (Value || ActorProp)
        actorProp()->setVisible(Value);
    refreshLayout();
}

TActorProp* TTapeServer::actorProp()
{
    if (!ActorProp) {
        ActorProp = new TActorProp(this);
        ActorProp->setVisible(m_apVisible);
        ActorProp->OnChange = [this](QObject* Sender) { ActorPropChange(Sender); };
        static_cast<QBoxLayout*>(layout())->addWidget(ActorProp);
    }
    return ActorProp;
}

void TTapeServer::showActor(tactor* Actor)
{
    if (Actor || ActorProp)
        actorProp()->SetActor(Actor);
}

void TTapeServer::refreshLayout()
{
    if (layout())
        layout()->activate();
    update();
}

int32_t TTapeServer::GettrackIndex() const
{
    return BTape->currentRow();
}

void TTapeServer::SettrackIndex(int32_t Value)
{
    if (Value >= 0 && Value < BTape->count())
        BTape->setCurrentRow(Value);
}

// ----------------------------------------------------------------- frames

void TTapeServer::SelectFrame(TFramePtr* /*Sender*/, int32_t Frame)
{
    if (!m_framePtr)
        return;
    const qsizetype selected = m_framePtr->Frames->selectionModel()->selectedIndexes().size();
    if (selected < 2)
        GhostFrame = Frame - 1;
    else
        GhostFrame = m_framePtr->SelStart() == m_framePtr->Position() ? m_framePtr->SelStop() : m_framePtr->SelStart();
    GhostFrame = std::max(GhostFrame, 0);
    // Nothing the jump sets off may move the time line again.
    QPointer<TFramePtr> framePtr = std::exchange(m_framePtr, nullptr);
    GoToFrame(Frame);
    m_framePtr = framePtr;
}

// --------------------------------------------------------------- handlers

void TTapeServer::BTapeClick()
{
    const QListWidgetItem* item = BTape->currentItem();
    const bool checked = item && item->checkState() == Qt::Checked;
    ReleaseActors();
    TTrack* track = GetSelectedTrack();
    if (m_framePtr) {
        m_framePtr->SetTrack(track);
        m_framePtr->OnChangePos = [this](TFramePtr* Sender, int32_t Pos) { SelectFrame(Sender, Pos); };
    }
    if (m_screen)
        m_screen->SetActorList(ActorList.get());
    if (OnTrackSelect)
        OnTrackSelect(this);
    SelectedActor = track ? track->Actor() : nullptr;
    showActor(SelectedActor);
    if (SelectedActor)
        SelectedActor->TrackEnabled = checked;
    if (m_screen) {
        m_screen->SetActor(SelectedActor);
        AttachEditPoints();
        m_screen->RepaintView();
    }
    if (m_listbox) {
        m_listbox->clear();
        if (track)
            for (int32_t i = 0; i < track->GetSlideCount(); ++i)
                m_listbox->addItem(QStringLiteral("S:%1").arg(track->GetSlide(i)->Size));
    }
}

void TTapeServer::BtAddtrackClick(QToolButton* Sender)
{
    if (UserAction)
        UserAction(this, Sender->property(kButtonTag).toInt(), 0);
}

void TTapeServer::ToolButton1Click()
{
    DeleteTrack(GettrackIndex());
}

void TTapeServer::ActorPropChange(QObject* Sender)
{
    if (m_screen)
        m_screen->Display()->Composer().Dirty = true;
    if (OnChangeprop)
        OnChangeprop(this);
    TTrack* track = GetSelectedTrack();
    if (!track || !track->Actor())
        return;
    tactor* actor = track->Actor();
    if (Sender == ActorProp) {
        ReleaseActors();
        AttachEditPoints();
    }
    const int32_t from = m_framePtr ? m_framePtr->SelStart() : 0;
    const int32_t to = m_framePtr ? m_framePtr->SelStop() : 0;
    if (actor->TrackKind == tkBkground)
        track->SetFrame(0);
    track->ApplyActorToFrames(from, to);
    track->StoreActorPose(actor);
    track->TrackKind = actor->TrackKind;
    if (m_framePtr && m_framePtr->Track() != track)
        m_framePtr->SetTrack(track);
    if (m_screen)
        m_screen->RepaintView();
}

}
