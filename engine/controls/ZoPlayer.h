#pragma once
// The player frame: plays a shot through a tape server. A position slider,
// a button panel (to the start, rewind back, the time displays, rewind
// forward, loop, play/stop) and an idle-loop timer of 10 ms that advances the
// shot by one twentieth of a frame per interval at normal speed (5 frames a
// second, 20 sub-steps a frame). The sub-step counter is the display's Tick;
// the pictures appear on the tape server's own display.
//
// The tape server and the display are the form's; the frame only refers to
// them and lets go of them when they are destroyed. Main thread only.

#include "engine/controls/pothorizPn.h"
#include "engine/core/timing/zotatimer.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QToolButton;

namespace engine {

class TColorPanel;
class TDisplay;
class TTapeServer;
class TTimeEdit;

// The frame last shown by playback. The player frames of one program share
// one: a frame that starts where another stopped does not update its time
// displays on its first tick. Main thread only, as the frames.
struct TPlayedFrame {
    int32_t Frame = 0;
};

class TZOTAPlayer : public QWidget {
    Q_OBJECT

public:
    using TPosEvent = std::function<void(QObject* Sender, int32_t pos)>;
    using TFinishEvent = std::function<void(QObject* Sender, bool& handled)>;

    explicit TZOTAPlayer(QWidget* parent = nullptr);
    ~TZOTAPlayer() override;

    TTapeServer* Tape() const { return m_Tape; }
    // Lets the previous tape server's display go; the new one's shot becomes
    // the range Start 0 .. its frame count, with the slider at Start.
    void SetTape(TTapeServer* Value);
    // Loads a shot folder or a tape file into the tape server and shows its
    // frame 0, keeping the playing state. Other paths are ignored. Errors of
    // the load propagate; the player is then stopped on the empty shot.
    void LoadTape(const std::string& Path);

    // The tape server's display; nullptr without a tape server.
    TDisplay* GetDisplay() const;
    bool IsPlaying() const;
    void SetPlaying(bool Play);
    int32_t Start() const { return m_Start; }
    void SetStart(int32_t Value);
    int32_t Stop() const { return m_Stop; }
    void SetStop(int32_t Value);
    int32_t Position() const;
    // Moves the slider (and so the shot) with the timer held meanwhile.
    void SetPosition(int32_t Value);
    bool Showpanel() const;
    void SetShowpanel(bool Value);
    // Sub-steps per timer interval: 1 playing, +10 / -10 while a rewind
    // button is held.
    int32_t Speed() const { return m_Speed; }
    // The frame last shown, shared with the frames given the same one; a
    // new frame has one of its own until it is given another.
    const std::shared_ptr<TPlayedFrame>& PlayerLastFrame() const { return m_lastFrame; }
    void SetPlayerLastFrame(std::shared_ptr<TPlayedFrame> Value) { m_lastFrame = std::move(Value); }

    // Play in a loop, as if the loop button were down.
    bool Loop = false;
    // A display repainted after SetTape or LoadTape changed the shot; not
    // owned (cleared when it is destroyed).
    QPointer<TDisplay> Display;
    // The position moved, by the slider or by playback.
    TPosEvent OnSetPos;
    // Playback passed Stop; handled suppresses the built-in loop or stop.
    TFinishEvent OnFinish;

    // The timer's handler; Sender nullptr is a direct call that only plays
    // the step and shows its frame.
    void TimerTimer(TZOTATimer* Sender, int32_t LagCount);
    // Handlers of the frame's controls.
    void BtPlayClick();
    void tapePosChange();
    void RewndFMouseDown();
    void RewndBackMouseDown();
    void RewndFMouseUp();
    void tapePosMouseDown();
    void tapePosMouseUp();
    void ToStartClick();
    void TBMouseUp();
    void ToEndClick();
    void FrameResize();

    // The frame's controls.
    TColorPanel* ColorPanel4 = nullptr;
    TPotenciometr* tapePos = nullptr;
    QWidget* ptb = nullptr;
    QWidget* spc = nullptr;
    QWidget* TB = nullptr;
    QToolButton* ToStart = nullptr;
    QToolButton* RewndBack = nullptr;
    TTimeEdit* Framedisp = nullptr;
    TTimeEdit* fulltime = nullptr;
    TTimeEdit* FrmRate = nullptr;
    QToolButton* RewndF = nullptr;
    QToolButton* ToEnd = nullptr;
    QToolButton* BtLoop = nullptr;
    QToolButton* BtPlay = nullptr;
    TZoTimer Timer;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sets the slider without repositioning the shot.
    void moveSliderQuietly(int32_t frame);

    QPointer<TTapeServer> m_Tape;
    int32_t m_Start = 0;
    int32_t m_Stop = 0;
    int32_t m_Speed = 1;
    std::shared_ptr<TPlayedFrame> m_lastFrame = std::make_shared<TPlayedFrame>();
    // The display's state before a slider press, given back on release.
    bool m_activeBeforeDrag = false;
    TImageList m_thumbs;
};

}
