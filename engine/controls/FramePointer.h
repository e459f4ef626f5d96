#pragma once
// The time line of a shot: one list item per frame holding that frame's event
// text (raw Windows-1250 bytes), with the current position, a selection, the
// clip start and stop marks, second and minute ticks, bands that show what
// the attached track holds at each frame, play and position buttons with
// press-and-hold repeat, and the position as a frame number and as a time.
//
// The texts are a frame-event list (engine/core/shot/FramePointerEvents.h):
// the time line's own, or the one it is given to show (a tape server gives
// it its shot's). Loading events through the time line loads them into the
// list it shows. Main thread only.

#include "engine/core/shot/FramePointerEvents.h"
#include "engine/core/shot/FramePointerTrack.h"
#include "platform/stream/Stream.h"

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QListView;
class QPainter;
class QTimer;
class QToolButton;

namespace engine {

class TColorPanel;
class TTimeEdit;
class FrameEventModel;

class TFramePtr : public QWidget, private TFrameEventsObserver {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    using TChangePosEvent = std::function<void(TFramePtr* Sender, int32_t Pos)>;
    using TClipEvent = std::function<void(TFramePtr* Sender, int32_t start, int32_t stop)>;
    using tPlayEvent = std::function<void(TFramePtr* Sender, int32_t bt, int32_t pos, int32_t start, int32_t stop, bool play)>;

    explicit TFramePtr(QWidget* parent = nullptr);
    ~TFramePtr() override;

    int32_t FrameCount() const;
    // Adds empty items at the end or removes items from the end; the texts of
    // the items that remain are kept.
    void SetFrameCount(int32_t Value);
    // The focused item; -1 for an empty list.
    int32_t Position() const;
    // Clamped to the list; moves the focus (not the selection), shows the
    // position, fires OnChange and, unless Silent, moves the track and fires
    // OnChangePos.
    void SetPosition(int32_t Value);
    // First and last item of the run of selected items around the position.
    int32_t SelStart() const;
    void SetSelStart(int32_t Value);
    int32_t SelStop() const;
    void SetSelStop(int32_t Value);
    int32_t ClipStart() const { return m_clipStart; }
    void SetClipStart(int32_t Value);
    int32_t ClipStop() const { return m_clipStop; }
    void SetClipStop(int32_t Value);
    // Shows the clip tool bar; clearing it resets both marks.
    bool clipping() const { return m_clipping; }
    void Setclipping(bool Value);
    // Pixel width of one item, 3..24.
    int32_t ItemWidth() const { return m_itemWidth; }
    void SetItemWidth(int32_t Value);

    TNotifyEvent OnChange;
    TChangePosEvent OnChangePos;
    // A clip mark changed while clipping (not while Silent).
    TClipEvent OnClip;
    // The list was clicked or released; Sender is the list.
    TNotifyEvent OnSelect;
    // A mouse button went down on the list; Sender is the list.
    TNotifyEvent FrmOndown;
    // bt 1 the play button, 2 and 3 the hidden play buttons.
    tPlayEvent OnPlay;

    // The attached track (not owned) or none.
    TFrameTrack* Track() const { return m_track; }
    void SetTrack(TFrameTrack* Track);

    // The event list shown: the time line's own unless it was given one.
    TFrameEvents* Events() const { return m_events; }
    // Shows Events (not owned; it tells the time line when it goes) from now
    // on; a time line that showed it before goes back to its own. nullptr
    // goes back to the time line's own list, which takes a copy of the texts
    // shown until then.
    void SetEvents(TFrameEvents* Events);

    // While set, position and clip changes neither move the track nor fire
    // OnChangePos, OnClip or the release's OnSelect. Update clears it.
    bool Silent = false;
    // The event file last named; a local path.
    std::filesystem::path EventFileName;
    QToolButton* RepeatButton = nullptr;
    int32_t RepeatCount = 0;
    int32_t SelStartValue = 0;
    int32_t SelStopValue = 0;

    // The items become the lines of the named event file (remembered as
    // EventFileName; an empty name uses the one remembered). When there is no
    // such file the items stay as they are. Throws platform::IoError when the
    // file cannot be read.
    void LoadEventsFromFile(const std::filesystem::path& FileName);
    // The items become the lines of an event block (TFrameEvents::LoadFromStream).
    void LoadEventsFromStream(platform::Stream& Stream);
    // The text of the item at the position (item 0 when there is none).
    std::string GetCurrentEvent() const;
    // Empty outside 0..FrameCount - 1.
    std::string GetFrameEvent(int32_t Index) const;
    // Trailing blanks go; a text of one character other than "*" becomes empty.
    void CleanEvents();
    // Moves without moving the track and without OnChangePos.
    void SetPositionSilent(int32_t Frame);
    // Sets both marks without OnClip.
    void SetClipRange(int32_t Start, int32_t Stop);
    // Clears Silent, keeps ItemWidth at least 3 and lays the list out again.
    void Update();

    // Handlers of the frame's controls.
    void btsStartClick();
    void btsStopClick();
    void SelNoneClick();
    void BitBtn1Click();
    void BitBtn4Click();
    void BitBtn3Click();
    void BitBtn2Click();
    void BtPlayClick(QObject* Sender);
    void ToolButton8Click(QObject* Sender);
    void ToolButton1Click(QObject* Sender);
    void ToolButton6Click(QObject* Sender);
    void btiwDownClick();
    void btiwUpClick();
    void Panel1Click();
    void FramesMouseDown();
    void FramesMouseUp();
    void FramesEnter();
    void FrameResize();
    // Press and hold: the press runs the button's click at once with the
    // timer as Sender, the timer repeats it from the 7th tick of 100 ms, and
    // from the 21st repeat every 20 ms.
    void BtPlayMouseDown(QToolButton* Sender);
    void TimerTimer();
    void BtPlayMouseUp();
    // One item, as the list paints it.
    void FramesDrawItem(QPainter& Canvas, int32_t Index, const QRect& Rect, bool Selected);

    // The frame's controls.
    TColorPanel* ColorPanel1 = nullptr;
    QListView* Frames = nullptr;
    QWidget* Panel1 = nullptr;
    TColorPanel* tbsel = nullptr;
    QToolButton* BtsStart = nullptr;
    QToolButton* BtsStop = nullptr;
    QToolButton* SelNone = nullptr;
    QWidget* TB = nullptr;
    QToolButton* ToolButton7 = nullptr;
    QToolButton* ToolButton9 = nullptr;
    QToolButton* ToolButton8 = nullptr;
    QToolButton* ToolButton6 = nullptr;
    TColorPanel* ColorPanel3 = nullptr;
    TTimeEdit* Framedisp = nullptr;
    QToolButton* BtPlay = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton10 = nullptr;
    QToolButton* ToolButton5 = nullptr;
    QWidget* spc = nullptr;
    TColorPanel* timeDisp = nullptr;
    TTimeEdit* TimeEdit1 = nullptr;
    QWidget* Panel2 = nullptr;
    QToolButton* btiwUp = nullptr;
    QToolButton* btiwDown = nullptr;
    QTimer* Timer = nullptr;

    // The colour of the list.
    static constexpr TColor kListColor = 0x400000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void clickHold(QToolButton* button, QObject* sender);
    void setCurrentQuietly(int32_t row);
    void repaintList();
    // Shows the own list again, holding a copy of the texts shown.
    void backToOwnEvents();

    void EventsReplacing() override;
    void EventsReplaced() override;
    void EventsResizing(int32_t OldCount, int32_t NewCount) override;
    void EventsResized(int32_t OldCount, int32_t NewCount) override;
    void EventsEdited() override;
    void EventsGone() override;

    TFrameEvents m_ownEvents { std::vector<std::string> { "*" } };
    TFrameEvents* m_events = &m_ownEvents;
    FrameEventModel* m_model = nullptr;
    TFrameTrack* m_track = nullptr;
    int32_t m_clipStart = 0;
    int32_t m_clipStop = 0;
    bool m_clipping = false;
    int32_t m_itemWidth = 0;
    // Set while the frame itself moves the list's focus, so that only the
    // user's moves count as clicks on the list.
    bool m_quiet = false;
};

}
