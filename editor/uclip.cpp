#include "editor/uclip.h"

#include "engine/core/shot/ActList.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"
#include "engine/core/geometry/VectCnstRead.h"
#include "engine/core/files/ZoFiles.h"
#include "platform/canvas/Canvas.h"
#include "platform/codepage/Cp1250.h"
#include "platform/paths/PathMapper.h"
#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <filesystem>

using namespace engine;

namespace {

constexpr size_t kPathFieldSize = 1 + kMaxShotPath;
static_assert(kClipRecordSize == 2 * kPathFieldSize + 8 + std::tuple_size_v<TTrackMask>);
static_assert(kClipListHeaderSize == 8 + kClipListReservedSize + 4);

// Colour words: low byte red.
constexpr platform::ColorRef kSilver = 0x00C0C0C0;
constexpr platform::ColorRef kYellow = 0x0000FFFF;
constexpr platform::ColorRef kAqua = 0x00FFFF00;
constexpr platform::ColorRef kTeal = 0x00808000;
constexpr platform::ColorRef kBlack = 0;

// Em heights in pixels of 8 and 12 points on a 96-dpi screen.
constexpr int kSmallText = -11;
constexpr int kLargeText = -16;

// A clip's item: the shot path as its text, the clip as its object.
class ClipItem : public QListWidgetItem {
public:
    explicit ClipItem(std::unique_ptr<TClip> clip)
        : QListWidgetItem(platform::fromCp1250(clip->ShotPath))
        , m_clip(std::move(clip))
    {
    }
    TClip* clip() const { return m_clip.get(); }

private:
    std::unique_ptr<TClip> m_clip;
};

// Paints every item through the list's DrawItem on a canvas of the item's
// size, which starts with the owner-draw defaults.
class ClipDelegate : public QStyledItemDelegate {
public:
    explicit ClipDelegate(tcliplist* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        if (r.isEmpty())
            return;
        QImage picture(r.size(), QImage::Format_RGB32);
        {
            platform::Canvas canvas(&picture);
            const bool selected = option.state & QStyle::State_Selected;
            const QColor back = selected ? m_list->palette().color(QPalette::Highlight) : m_list->palette().color(QPalette::Base);
            canvas.setBrush({ false, platform::fromQColor(back) });
            canvas.setPen({ platform::PS_SOLID, 1, kBlack });
            platform::LogFont font;
            font.faceName = platform::toCp1250(m_list->font().family());
            font.weight = m_list->font().bold() ? 700 : 400;
            font.height = kSmallText;
            canvas.setFont(font);
            canvas.setTextColor(platform::fromQColor(m_list->palette().color(selected ? QPalette::HighlightedText : QPalette::Text)));
            m_list->DrawItem(canvas, index.row(), TRect { 0, 0, r.width(), r.height() }, selected);
        }
        painter->drawImage(r.topLeft(), picture);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return { option.rect.width(), m_list->ItemHeight() };
    }

private:
    tcliplist* m_list;
};

}

// ------------------------------------------------------------------- clip

TClip::TClip(const std::string& Path)
    : ShotPath(Path.substr(0, kMaxShotPath))
{
}

std::unique_ptr<TClip> CreateClip(const std::string& Path)
{
    return std::make_unique<TClip>(Path);
}

std::unique_ptr<TClip> TClip::CreateFromStream(platform::Stream* Stream)
{
    uint8_t record[kClipRecordSize];
    ReadChecked(Stream, record, kClipRecordSize);
    platform::FieldReader in(record, kClipRecordSize);
    // A length byte of 255 would reach into the copy of the field.
    const size_t length = std::min<size_t>(in.u8(), kMaxShotPath);
    auto clip = std::make_unique<TClip>(std::string(reinterpret_cast<const char*>(record + 1), length));
    in.skip(kMaxShotPath + kPathFieldSize);
    clip->StartFrame = in.i32();
    clip->StopFrame = in.i32();
    in.bytes(clip->TrackMask.data(), clip->TrackMask.size());
    return clip;
}

void TClip::SaveToStream(platform::Stream* Stream) const
{
    platform::ByteWriter out;
    out.shortString(ShotPath, kMaxShotPath);
    out.shortString(ShotPath, kMaxShotPath);
    out.i32(StartFrame);
    out.i32(StopFrame);
    out.bytes(TrackMask.data(), TrackMask.size());
    Stream->WriteBuffer(out.data().data(), static_cast<int64_t>(out.size()));
}

int32_t TClip::GetLength() const
{
    // Frames read from a file may lie anywhere in the 32-bit range.
    return static_cast<int32_t>(static_cast<uint32_t>(StopFrame) - static_cast<uint32_t>(StartFrame));
}

TCameraPart LastCameraKey(TCamTrack& Cameras, int32_t Frame)
{
    const int32_t index = Cameras.Index();
    TCameraPart camera = DefaultCamera;
    for (int32_t k = std::min(Frame, Cameras.High()); k >= 0; --k) {
        Cameras.SetIndex(k);
        TCameraPart c;
        Cameras.GetCamera(c);
        if (IsCameraKey(c)) {
            camera = c;
            break;
        }
    }
    Cameras.SetIndex(index);
    return camera;
}

std::string StoredShotPath(const QString& Path)
{
    const std::string stored = platform::toCp1250(Path);
    if (platform::fromCp1250(stored) != Path)
        throw std::runtime_error("Záběr nelze přidat: cesta obsahuje znaky, které projekt klipů neumí uložit (mimo středoevropskou znakovou sadu).\n"
                                 + Path.toStdString());
    if (stored.size() > kMaxShotPath)
        throw std::runtime_error("Záběr nelze přidat: cesta je delší než " + std::to_string(kMaxShotPath) + " znaků.\n" + Path.toStdString());
    return stored;
}

// ------------------------------------------------------------------- list

tcliplist::tcliplist(QWidget* parent)
    : QListWidget(parent)
{
    setItemDelegate(new ClipDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
}

tcliplist::~tcliplist() = default;

TClip* tcliplist::GetClip(int32_t Index) const
{
    if (Index < 0 || Index >= ClipCount())
        return nullptr;
    return static_cast<ClipItem*>(item(Index))->clip();
}

void tcliplist::SetClipIndex(int32_t Value)
{
    setCurrentRow(ClipCount() == 0 ? -1 : std::clamp(Value, 0, ClipCount() - 1));
    Click();
}

void tcliplist::Click()
{
    TClip* clip = SelectedClip();
    if (!clip)
        return;
    ShowClip(clip);
    changed();
    if (OnClick)
        OnClick(this);
}

void tcliplist::changed()
{
    if (OnChange)
        OnChange(this);
}

void tcliplist::AddClip(std::unique_ptr<TClip> Clip)
{
    if (Clip)
        addItem(new ClipItem(std::move(Clip)));
    changed();
}

void tcliplist::InsertClip(int32_t Index, std::unique_ptr<TClip> Clip)
{
    if (Clip)
        insertItem(std::clamp(Index, 0, ClipCount()), new ClipItem(std::move(Clip)));
    changed();
}

void tcliplist::DeleteClip(int32_t Index)
{
    if (Index < 0 || Index >= ClipCount())
        return;
    SetClipIndex(Index);
    delete takeItem(GetClipIndex());
    changed();
}

void tcliplist::RemoveClip(TClip* Clip)
{
    for (int32_t i = 0; i < ClipCount(); ++i) {
        if (GetClip(i) == Clip) {
            DeleteClip(i);
            return;
        }
    }
}

void tcliplist::ClearClips()
{
    while (ClipCount() > 0)
        DeleteClip(0);
}

int32_t tcliplist::GetTotalLength() const
{
    return GetLengthUpTo(ClipCount() - 1);
}

int32_t tcliplist::GetLengthUpTo(int32_t Index) const
{
    uint32_t sum = 0;
    for (int32_t i = 0; i <= Index && i < ClipCount(); ++i)
        sum += static_cast<uint32_t>(GetClip(i)->GetLength());
    return static_cast<int32_t>(sum);
}

std::string tcliplist::NextClipName() const
{
    return "Clip_" + PadNumber(ClipCount(), 3, '0');
}

void tcliplist::ShowClip(TClip* Clip)
{
    if (!Clip || !m_tape)
        return;
    TFramePtr* framePtr = m_tape->FramePtr();
    TDisplay* display = m_tape->Display();
    if (framePtr)
        framePtr->setEnabled(false);
    if (display)
        display->setEnabled(false);
    m_tape->LoadShot(Clip->ShotPath);
    m_tape->SetTrackMask(Clip->TrackMask);
    m_tape->GoToFrame(0);
    if (framePtr) {
        framePtr->SetFrameCount(m_tape->GetFrameCount());
        framePtr->setEnabled(true);
        framePtr->SetClipRange(Clip->StartFrame, Clip->StopFrame);
        framePtr->SetPosition(Clip->StartFrame);
    }
    if (display)
        display->setEnabled(true);
    m_tape->GoToFrame(Clip->StartFrame);
}

void tcliplist::RenderThumbnail(int32_t Index, int32_t Width, TDisplay* Display, int32_t Height)
{
    TClip* clip = GetClip(Index);
    if (!Display || !m_tape || !clip)
        return;
    struct Detach {
        TDisplay* display;
        ~Detach() { display->ActorList = nullptr; }
    } detach { Display };

    ShowClip(clip);
    Display->ActorList = m_tape->ActorList.get();
    m_tape->GoToFrame(clip->StartFrame);
    if (TFramePtr* framePtr = m_tape->FramePtr())
        framePtr->SetPosition(clip->StartFrame);

    clip->Thumbnail = QImage(Width, Height, QImage::Format_RGB32);
    clip->Thumbnail.fill(Qt::black);
    Display->SetCamera(LastCameraKey(*m_tape->CamTrack, clip->StartFrame));
    // The cached background belongs to whatever shot was drawn before.
    Display->Dirty = true;
    Display->resize(Width, Height);
    Display->RenderTo(TRect { 0, 0, Width, Height }, &clip->Thumbnail);
}

void tcliplist::DrawItem(platform::Canvas& Canvas, int32_t Index, const TRect& Rect, bool /*Selected*/)
{
    const QRect rect(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top);
    Canvas.fillRect(rect, Canvas.brush().color);
    if (DragTo >= 0 && Index == DragFrom)
        Canvas.setBrush({ false, kTeal });
    Canvas.rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);

    // Texts are drawn on the brush's colour, as a list box's canvas does.
    Canvas.setBackgroundColor(Canvas.brush().color);
    Canvas.setTransparentBackground(false);
    platform::LogFont font = Canvas.font();
    font.faceName = "Courier New";
    Canvas.setFont(font);
    const TClip* clip = GetClip(Index);
    if (!clip)
        return;

    const auto text = [&](int x, int y, platform::ColorRef colour, int height, const std::string& s) {
        Canvas.setTextColor(colour);
        platform::LogFont f = Canvas.font();
        f.height = height;
        Canvas.setFont(f);
        Canvas.textOut(Rect.Left + x, Rect.Top + y, s);
    };
    text(8, 3, kSilver, kSmallText, FileNameNoExt(clip->ShotPath));
    text(88, 46, kYellow, kSmallText, " " + FramesToTime(GetLengthUpTo(Index - 1), 5));
    text(88, 58, kAqua, kSmallText, " " + FramesToTime(clip->GetLength(), 5));

    if (!clip->Thumbnail.isNull()) {
        const QRect source = clip->Thumbnail.rect();
        Canvas.stretchBlt(source.translated(Rect.Left + 8, Rect.Top + 16), clip->Thumbnail, source, platform::SRCCOPY);
    }

    std::string number = "  " + std::to_string(int64_t { Index } + 1);
    number.erase(0, number.size() - 3);
    const int measured = Canvas.textExtent(number).width();
    text(width() - 48 - measured, 25, kSilver, kLargeText, number);
}

void tcliplist::SetItemHeight(int32_t Value)
{
    m_itemHeight = std::max(Value, 1);
    // The delegate's size changed for every item.
    doItemsLayout();
}

void tcliplist::clickByUser()
{
    // A shot that cannot be loaded is the user's to hear of; nothing may
    // leave an event handler.
    try {
        Click();
    } catch (const std::exception& e) {
        QMessageBox::critical(window(), QApplication::applicationName(), QString::fromUtf8(e.what()));
    }
}

void tcliplist::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    if (itemAt(event->position().toPoint()))
        clickByUser();
}

void tcliplist::keyPressEvent(QKeyEvent* event)
{
    const int32_t before = GetClipIndex();
    QListWidget::keyPressEvent(event);
    if (GetClipIndex() != before)
        clickByUser();
}

// ------------------------------------------------------------------- file

void tcliplist::LoadFromFile(const std::string& Path)
{
    if (!Path.empty())
        FileName = Path;
    const std::filesystem::path file = platform::localPath(FileName);
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        return;

    platform::MemoryStream in(platform::readWholeFile(file));
    if (in.Size() < static_cast<int64_t>(kClipListHeaderSize))
        return;
    uint8_t header[kClipListHeaderSize];
    ReadChecked(&in, header, kClipListHeaderSize);
    platform::FieldReader fields(header, kClipListHeaderSize);
    if (fields.u32() != ClipListMagic || fields.u32() != ClipListVersion)
        return;
    std::copy_n(header + 8, kClipListReservedSize, Reserved.begin());
    fields.skip(kClipListReservedSize);
    const int32_t count = fields.i32();
    if (count < 1)
        return;

    ClearClips();
    for (int32_t i = 0; i < count; ++i) {
        // A file that ends inside an entry is reported after the whole
        // entries before it have joined the list.
        if (in.Remaining() < static_cast<int64_t>(kClipEntrySize))
            RaiseCorrupt(&in);
        if (ReadI32(&in) != i)
            break;
        AddClip(TClip::CreateFromStream(&in));
    }
}

std::vector<uint8_t> tcliplist::fileBytes() const
{
    platform::MemoryStream out;
    platform::ByteWriter header;
    header.u32(ClipListMagic);
    header.u32(ClipListVersion);
    header.bytes(Reserved.data(), Reserved.size());
    header.i32(ClipCount());
    out.WriteBuffer(header.data().data(), static_cast<int64_t>(header.size()));
    for (int32_t i = 0; i < ClipCount(); ++i) {
        platform::ByteWriter index;
        index.i32(i);
        out.WriteBuffer(index.data().data(), static_cast<int64_t>(index.size()));
        GetClip(i)->SaveToStream(&out);
    }
    return out.bytes();
}

void tcliplist::SaveToFile()
{
    const std::filesystem::path file = platform::localPath(FileName);
    if (file.empty())
        throw platform::IoError("Cannot create file \"" + platform::fromCp1250(FileName).toStdString() + "\"");
    platform::writeFileAtomically(file, fileBytes());
}
