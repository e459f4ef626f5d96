#include "engine/controls/TapeServ.h"

#include "engine/controls/ButtonGlyph.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/actors/Actors.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"
#include "engine/controls/UActProp.h"
#include "engine/core/shot/UTrack.h"
#include "engine/core/geometry/VectCnstRead.h"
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

// A tape track record is at least its header and its body size.
constexpr int64_t kTapeTrackMinSize = static_cast<int64_t>(kTrackHeaderSize) + 4;
constexpr int kItemHeight = 24;
constexpr char kButtonTag[] = "Tag";

QColor qColor(uint32_t bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The path without the extension of its last name; a name whose only dot
// is its first character keeps it.
std::string withoutExtension(const std::string& path)
{
    const size_t nameStart = path.find_last_of("\\/:");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (nameStart != std::string::npos && dot <= nameStart))
        return path;
    return path.substr(0, dot);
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
    , ActorList(std::make_unique<TActList>())
    , CamTrack(std::make_unique<TCamTrack>())
{
    CamTrack->SetFrameCount(kMaxCameraFrames);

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

    ActorProp = new TActorProp(this);
    ActorProp->setVisible(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ToolBar1);
    column->addWidget(BTape, 1);
    column->addWidget(ActorProp);

    for (QToolButton* b : { BtAddtrack, ToolButton2, ToolButton4 })
        connect(b, &QToolButton::clicked, this, [this, b] { BtAddtrackClick(b); });
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(BTape, &QListWidget::itemClicked, this, [this] { BTapeClick(); });
    ActorProp->OnChange = [this](QObject* Sender) { ActorPropChange(Sender); };
    Confirm = [this](const QString& Text, const QString& Caption) {
        return QMessageBox::question(this, Caption, Text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
}

TTapeServer::~TTapeServer()
{
    if (m_framePtr) {
        m_framePtr->SetTrack(nullptr);
        m_framePtr->OnChangePos = nullptr;
    }
    if (m_display && m_display->ActorList == ActorList.get())
        m_display->ActorList = nullptr;
    ActorProp->SetActor(nullptr);
}

// ---------------------------------------------------------------- loading

void TTapeServer::LoadShot(const std::string& Path)
{
    SelectedActor = nullptr;
    ReadError = 0;
    Invalid = -1;
    if (FileKindOfName(JoinPath(Path, {})) == fkShot) {
        LoadShotFolder(Path);
        return;
    }
    try {
        loadTape(Path);
    } catch (...) {
        abandonLoad();
        throw;
    }
}

void TTapeServer::loadTape(const std::string& path)
{
    TapePath = path;
    const std::filesystem::path file = platform::localPath(JoinPath(TapePath, {}));
    platform::MemoryStream stream(platform::readWholeFile(file));

    uint8_t signature[kTapeSignatureSize] = {};
    if (stream.Read(signature, kTapeSignatureSize) != kTapeSignatureSize
        || platform::getU32(signature) != TapeSignature1 || platform::getU32(signature + 4) != TapeSignature2) {
        LoadShotFolder(path);
        return;
    }
    const int32_t count = ReadI32(&stream);
    Clear();
    if (count < 1) {
        if (m_framePtr)
            m_framePtr->SetFrameCount(0);
        Invalid = 0;
        return;
    }
    // Every record holds at least its header and body size; a count the
    // file cannot hold is refused before any track is made.
    if (count > kMaxShotTracks || count > stream.Remaining() / kTapeTrackMinSize)
        RaiseCorrupt(&stream);
    for (int32_t i = 0; i < count; ++i) {
        auto track = std::make_unique<TTrack>(0);
        track->ReadFromTape(&stream);
        if (track->Actor())
            track->Actor()->SetActive(true);
        AddTrack(std::move(track));
    }
    readCameraBlock(stream);
    if (m_framePtr)
        m_framePtr->LoadEventsFromStream(stream);
    Invalid = 0;
    ShowFirstFrame();
}

void TTapeServer::readCameraBlock(platform::Stream& stream)
{
    // Unlike a camera file, a camera block is followed by the event text, so
    // a count outside the file's range would shift everything after it.
    const int64_t start = stream.Position();
    const int32_t count = ReadI32(&stream);
    if (count < 0 || count > kMaxCameraFrames || (int64_t { count } + 1) * kCamDataSize > stream.Remaining())
        RaiseCorrupt(&stream);
    stream.SetPosition(start);
    CamTrack->LoadFromStream(stream);
    CamTrack->SetIndex(0);
}

void TTapeServer::LoadShotFolder(const std::string& Path)
{
    try {
        loadFolder(Path);
    } catch (...) {
        abandonLoad();
        throw;
    }
}

void TTapeServer::loadFolder(const std::string& path)
{
    // A folder named like "Name._Shot" is the shot itself; only a tape's
    // name loses its extension.
    const std::string folder = FileKindOfName(JoinPath(path, {})) == fkShot ? path : withoutExtension(path);
    if (!folder.empty())
        SetPath(folder);
    Clear();
    const std::filesystem::path localFolder = platform::localPath(m_folder);
    for (const std::string& name : m_listing) {
        std::unique_ptr<TTrack> track = LoadTrackFile(0, JoinPath(m_folder, "\\" + name));
        if (track)
            AddTrack(std::move(track), localFolder.empty() ? std::filesystem::path() : localFolder / platform::fromCp1250(name).toStdString());
    }
    CamTrack->LoadFromFile(JoinPath(m_folder, "\\CAM.TCA"));
    if (m_framePtr) {
        // A shot without an event file has no events, not the last shot's.
        m_framePtr->SetFrameCount(0);
        const std::filesystem::path events = platform::localPath(JoinPath(m_folder, "\\Aux_Track.ZOB"));
        if (!events.empty())
            m_framePtr->LoadEventsFromFile(events);
    }
    ShowFirstFrame();
    Invalid = 0;
}

void TTapeServer::abandonLoad()
{
    Clear();
    if (m_framePtr)
        m_framePtr->SetFrameCount(0);
}

void TTapeServer::Clear()
{
    ReleaseActors();
    ActorProp->SetActor(nullptr);
    SelectedActor = nullptr;
    if (m_framePtr)
        m_framePtr->SetTrack(nullptr);
    while (!m_tracks.empty())
        m_tracks.pop_back();
    BTape->clear();
    // The display gets the new list before the old one (and its actors) goes.
    std::unique_ptr<TActList> old = std::exchange(ActorList, std::make_unique<TActList>());
    giveDisplayTheList();
    old.reset();
    CamTrack = std::make_unique<TCamTrack>();
}

void TTapeServer::giveDisplayTheList()
{
    if (m_display)
        m_display->ActorList = ActorList.get();
}

void TTapeServer::AddTrack(std::unique_ptr<TTrack> Track, const std::filesystem::path& listedFile)
{
    if (!Track)
        return;
    if (GetTrackCount() >= kMaxShotTracks) {
        ReadError = -2;
        throw ReadFailure(kReadFailedText);
    }
    ActorList->AddChild(Track->TakeActor());
    const size_t slash = Track->TrackPath.find_last_of("\\/:");
    const std::string fileName = slash == std::string::npos ? Track->TrackPath : Track->TrackPath.substr(slash + 1);
    auto* item = new QListWidgetItem(platform::fromCp1250(fileName));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    m_tracks.push_back({ std::move(Track), listedFile });
    BTape->addItem(item);
}

// ------------------------------------------------------------- track list

int32_t TTapeServer::GetTrackCount() const
{
    return static_cast<int32_t>(m_tracks.size());
}

TTrack* TTapeServer::GetTrack(int32_t Index) const
{
    if (Index < 0 || Index >= GetTrackCount())
        return nullptr;
    return m_tracks[static_cast<size_t>(Index)].track.get();
}

TTrack* TTapeServer::GetSelectedTrack() const
{
    return GetTrack(GettrackIndex());
}

tactor* TTapeServer::GetSelectedActor() const
{
    const TTrack* track = GetSelectedTrack();
    return track ? track->Actor() : nullptr;
}

int32_t TTapeServer::GetFrameCount() const
{
    int32_t frames = 0;
    for (const TrackEntry& entry : m_tracks)
        frames = std::max(frames, entry.track->GetSlideCount());
    return frames;
}

void TTapeServer::SetTrackMask(const TTrackMask& Mask)
{
    const int32_t count = std::min(GetTrackCount(), kMaxShotTracks);
    for (int32_t i = 0; i < count; ++i) {
        const bool checked = Mask[static_cast<size_t>(i)] == 'X';
        BTape->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        if (tactor* actor = GetTrack(i)->Actor())
            actor->TrackEnabled = checked;
    }
}

void TTapeServer::GetTrackMask(TTrackMask& Mask) const
{
    Mask.fill(0);
    const int32_t count = std::min(GetTrackCount(), kMaxShotTracks);
    for (int32_t i = 0; i < count; ++i)
        Mask[static_cast<size_t>(i)] = BTape->item(i)->checkState() == Qt::Checked ? 'X' : '0';
}

void TTapeServer::DeleteTrack(int32_t Index)
{
    TTrack* track = GetTrack(Index);
    SelectedActor = nullptr;
    if (!track)
        return;
    const QString text = QStringLiteral("Opravdu chcete zrusit stopu ") + platform::fromCp1250(track->TrackPath) + u'?';
    if (!Confirm || !Confirm(text, QStringLiteral("Zruseni stopy")))
        return;

    const std::filesystem::path listedFile = m_tracks[static_cast<size_t>(Index)].listedFile;
    tactor* actor = track->Actor();
    if (ActorProp->Actor() == actor)
        ActorProp->SetActor(nullptr);
    if (m_framePtr)
        m_framePtr->SetTrack(nullptr);
    if (actor) {
        actor->RemoveHandles();
        ActorList->Remove(actor);
    }
    m_tracks.erase(m_tracks.begin() + Index);
    delete BTape->takeItem(Index);

    // Only the file the folder listing named goes; the path a track carries
    // (a tape's track path above all) is not trusted with a deletion.
    if (!listedFile.empty()) {
        std::error_code ec;
        std::filesystem::remove(listedFile, ec);
    }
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

// ------------------------------------------------------------- properties

std::string TTapeServer::GetPath() const
{
    return JoinPath(m_folder, {});
}

void TTapeServer::SetPath(const std::string& Value)
{
    m_folder = JoinPath(Value, "\\");
    m_listing.clear();
    for (platform::FolderEntry& entry : platform::listFolder(m_folder, {}, platform::EntryKinds::Files))
        m_listing.push_back(std::move(entry.name));
    TapePath.clear();
}

void TTapeServer::SetFramePtr(TFramePtr* Value)
{
    m_framePtr = Value;
    if (!m_framePtr)
        return;
    m_framePtr->SetTrack(GetSelectedTrack());
    m_framePtr->OnChangePos = [this](TFramePtr* Sender, int32_t Pos) { SelectFrame(Sender, Pos); };
}

void TTapeServer::SetDisplay(TDisplay* Value)
{
    m_display = Value;
    giveDisplayTheList();
}

void TTapeServer::Setlistbox(QListWidget* Value)
{
    m_listbox = Value;
}

void TTapeServer::SetAPVisible(bool Value)
{
    m_apVisible = Value;
    ActorProp->setVisible(Value);
    refreshLayout();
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

void TTapeServer::GoToFrame(int32_t Frame)
{
    m_lastEventFrame = -1;
    CurrentFrame = Frame;
    if (IsEmpty()) {
        CurrentFrame = -1;
        return;
    }
    CurrentFrame = std::max(CurrentFrame, 0);
    for (const TrackEntry& entry : m_tracks) {
        TTrack* track = entry.track.get();
        tactor* actor = track->Actor();
        if (!actor)
            continue;
        track->SetFrame(actor->TrackKind == tkBkground ? 0 : CurrentFrame);
        if (tSlide* slide = track->GetComposedSlide()) {
            slide->ApplyTo(actor);
            actor->Flags = actor->SavedState;
        }
        if (!Seeking && actor->Ghost && track->GetFrame() >= 0) {
            const int32_t frame = track->GetFrame();
            track->SetFrame(GhostFrame);
            if (tSlide* slide = track->GetComposedSlide())
                slide->ApplyTo(actor->Ghost.get());
            track->SetFrame(frame);
        }
    }
    CamTrack->SetIndex(CurrentFrame);
    if (m_display) {
        TCameraPart camera;
        CamTrack->GetCamera(camera);
        if (IsCameraKey(camera)) {
            m_display->ActorList = ActorList.get();
            if (ReadCam)
                m_display->SetCamera(camera);
            if (ReadAtm) {
                TAtmospherePart atm;
                CamTrack->GetAtmosphere(atm);
                m_display->SetAtmosphere(atm);
            }
        }
        if (!Seeking)
            m_display->repaint();
    }
    if (OnChangePos)
        OnChangePos(this, CurrentFrame);
}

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

void TTapeServer::ShowFirstFrame()
{
    GoToFrame(0);
    if (!m_display)
        return;
    m_display->Dirty = true;
    TCameraPart camera;
    TAtmospherePart atm;
    GetCamera(camera);
    GetAtmosphere(atm);
    m_display->SetCamera(camera);
    m_display->SetAtmosphere(atm);
    m_display->repaint();
}

void TTapeServer::GetCamera(TCameraPart& Camera) const
{
    CamTrack->GetCamera(Camera);
}

void TTapeServer::GetAtmosphere(TAtmospherePart& Atm) const
{
    CamTrack->GetAtmosphere(Atm);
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
    if (OnTrackSelect)
        OnTrackSelect(this);
    SelectedActor = track ? track->Actor() : nullptr;
    ActorProp->SetActor(SelectedActor);
    if (SelectedActor)
        SelectedActor->TrackEnabled = checked;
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
    if (OnChangeprop)
        OnChangeprop(this);
    TTrack* track = GetSelectedTrack();
    if (!track || !track->Actor())
        return;
    tactor* actor = track->Actor();
    if (Sender == ActorProp)
        ReleaseActors();
    const int32_t from = m_framePtr ? m_framePtr->SelStart() : 0;
    const int32_t to = m_framePtr ? m_framePtr->SelStop() : 0;
    if (actor->TrackKind == tkBkground)
        track->SetFrame(0);
    track->ApplyActorToFrames(from, to);
    track->StoreActorPose(actor);
    track->TrackKind = actor->TrackKind;
    if (m_framePtr && m_framePtr->Track() != track)
        m_framePtr->SetTrack(track);
}

}
