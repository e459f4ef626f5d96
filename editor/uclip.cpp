#include "editor/uclip.h"

#include "engine/core/shot/ActList.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"
#include "engine/core/files/ZoFiles.h"
#include "platform/canvas/Canvas.h"
#include "platform/codepage/Cp1250.h"
#include "platform/paths/PathMapper.h"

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

// Colour words: low byte red.
constexpr platform::ColorRef kSilver = 0x00C0C0C0;
constexpr platform::ColorRef kYellow = 0x0000FFFF;
constexpr platform::ColorRef kAqua = 0x00FFFF00;
constexpr platform::ColorRef kTeal = 0x00808000;
constexpr platform::ColorRef kBlack = 0;

// Em heights in pixels of 8 and 12 points on a 96-dpi screen.
constexpr int kSmallText = -11;
constexpr int kLargeText = -16;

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

void tcliplist::FollowClip(int32_t Index)
{
    setCurrentRow(ClipCount() == 0 ? -1 : std::clamp(Index, 0, ClipCount() - 1));
    TClip* clip = SelectedClip();
    if (!clip)
        return;
    if (m_tape)
        showCut(clip);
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
    if (Clip) {
        auto* item = new QListWidgetItem(platform::fromCp1250(Clip->ShotPath));
        m_film.AddClip(std::move(Clip));
        addItem(item);
    }
    changed();
}

void tcliplist::InsertClip(int32_t Index, std::unique_ptr<TClip> Clip)
{
    if (Clip) {
        const int32_t at = std::clamp(Index, 0, ClipCount());
        auto* item = new QListWidgetItem(platform::fromCp1250(Clip->ShotPath));
        m_film.InsertClip(at, std::move(Clip));
        insertItem(at, item);
    }
    changed();
}

void tcliplist::DeleteClip(int32_t Index)
{
    if (Index < 0 || Index >= ClipCount())
        return;
    SetClipIndex(Index);
    const int32_t selected = GetClipIndex();
    delete takeItem(selected);
    m_film.TakeClip(selected);
    changed();
}

void tcliplist::RemoveClip(TClip* Clip)
{
    const int32_t index = m_film.IndexOf(Clip);
    if (index >= 0)
        DeleteClip(index);
}

void tcliplist::ClearClips()
{
    while (ClipCount() > 0)
        DeleteClip(0);
}

void tcliplist::MoveClip(int32_t From, int32_t To)
{
    if (From < 0 || From >= ClipCount())
        return;
    const int32_t target = std::clamp(To, 0, ClipCount() - 1);
    if (target == From)
        return;
    QListWidgetItem* item = takeItem(From);
    m_film.MoveClip(From, target);
    insertItem(target, item);
}

void tcliplist::rebuildItems()
{
    clear();
    for (int32_t i = 0; i < ClipCount(); ++i)
        addItem(new QListWidgetItem(platform::fromCp1250(GetClip(i)->ShotPath)));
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
    ApplyClip(m_tape->Shot(), *Clip);
    showCut(Clip);
}

void tcliplist::showCut(TClip* Clip)
{
    TFramePtr* framePtr = m_tape->FramePtr();
    TDisplay* display = m_tape->Display();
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
        ~Detach() { display->Composer().ActorList = nullptr; }
    } detach { Display };

    ShowClip(clip);
    Display->Composer().ActorList = m_tape->ActorList.get();
    m_tape->GoToFrame(clip->StartFrame);
    if (TFramePtr* framePtr = m_tape->FramePtr())
        framePtr->SetPosition(clip->StartFrame);

    clip->Thumbnail = QImage(Width, Height, QImage::Format_RGB32);
    clip->Thumbnail.fill(Qt::black);
    Display->Composer().SetCamera(LastCameraKey(*m_tape->CamTrack, clip->StartFrame));
    // The cached background belongs to whatever shot was drawn before.
    Display->Composer().Dirty = true;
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
    bool replaced = false;
    try {
        replaced = m_film.LoadFromFile(Path);
    } catch (...) {
        rebuildItems();
        changed();
        throw;
    }
    if (replaced) {
        rebuildItems();
        changed();
    }
}

void tcliplist::SaveToFile()
{
    m_film.SaveToFile();
}
