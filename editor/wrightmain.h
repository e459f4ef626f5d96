#pragma once
// Snipwright's main window: the film as a list of clips with thumbnails on
// the right, the selected clip's shot in a display in the middle, its time
// line below with the cut marks, a transport bar with the cut and jog
// buttons, the film's and the clip's figures at the left and a status line.
//
// The window loads the clip project named at start and saves it, through a
// temporary file, after every change of the film; a list that did not change
// is never written, and without a project path nothing is written at all.
//
// Keys: while this window is the one that takes the keys and no text field
// has the focus, Tab, Enter, Space, the arrows and Shift act on the film
// (KeyActionOf). Keys typed into dialogs, into text fields or while the
// window is busy (a compile, the making of thumbnails) never change a clip.
//
// Owns its controls through Qt; the clip list owns the clips. Main thread only.

#include "platform/ipc/EditLock.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <utility>

class QKeyEvent;
class QLabel;
class QMenu;
class QAction;
class QTimer;
class TClip;
class TSkinButton;
class tcliplist;

namespace engine {
class TAboutbox;
class TColorPanel;
class TDisplay;
class TFramePtr;
class TTapeServer;
class TZOTAPlayer;
}

// What a key does on the main window, by its Windows virtual-key code.
enum class TKeyAction {
    None,          // not handled: the key goes to its control
    Swallow,       // handled, nothing happens (Shift)
    NextClipWrap,  // Tab: the next clip, the first after the last
    CutEnd,        // Enter
    CutStart,      // Space
    FrameBack,     // Left
    FrameForward,  // Right
    PreviousClip,  // Up, stays on the first clip
    NextClip,      // Down, stays on the last clip
};
TKeyAction KeyActionOf(int VirtualKey);
// The Windows virtual-key code of a key event (0 for keys without one) and
// the upper bits of the key message's lParam (extended key, Alt, repeat).
int VirtualKeyOf(const QKeyEvent& Event);
uint32_t KeyFlagsOf(const QKeyEvent& Event);

// The program's arguments: "snipwright CLIP_PROJECT.zpj | designing".
QString SnipwrightUsage();

class Treelsmith : public QWidget {
    Q_OBJECT

public:
    // ProjectPath: the first argument of the program as it was given. An
    // empty path or "designing" opens an empty film that is never saved,
    // and says so; so does a clip project that another editor holds, shown
    // read-only.
    explicit Treelsmith(const QString& ProjectPath, QWidget* parent = nullptr);
    ~Treelsmith() override;

    // The path of the clip project; empty when none was given.
    const std::string& ProjectPath() const { return m_projectPath; }
    // Whether the film is saved to ProjectPath.
    bool CanSave() const;
    // Whether the film changed since it was last read or saved.
    bool Modified() const { return m_modified; }

    void LoadClipList(const std::string& Path);

    // The keyboard control, run for every key press of the program; true
    // when the key was handled here.
    bool AppMessage(QObject* Receiver, QKeyEvent* Event);

    // Commands (the top of a user action: they report their own errors).
    void BtAddClipClick();
    void BtDelClipClick();
    void btduplicClick();
    void BtMoveUpClick();
    void BtMoveDnClick();
    void btCutleftClick();
    void btclipstopClick();
    void ToolButton20Click();
    // Pastes shot files from the clipboard.
    void pasteshot();
    // Inserts shot files (local paths) at Index, each before the one
    // inserted before it, so that they stand there in reverse order; -1, the
    // end of the list or past it appends them in order. Other files than
    // tapes are skipped.
    void InsertShotFiles(const QStringList& Files, int32_t Index);
    // Moves the clip at From so that it lands at To after being taken out.
    void MoveClipTo(int32_t From, int32_t To);

    // Handlers.
    void clipsclick();
    void clipsChange();
    void FramePtrClip(int32_t Start, int32_t Stop);
    void FramePtrChangePos(int32_t Pos);
    void playerSetPos(int32_t Pos);
    void FramePtrFrmOndown();
    void FramePtrPlay(int32_t Bt, int32_t Pos, int32_t Start, int32_t Stop, bool Play);
    void playerFinish(bool& Handled);
    void playerExit();
    // Ends a preview wherever it stands.
    void endPreview();
    void tapeClick();
    void Timer1Timer();
    void Timer2Timer();
    void JogMouseDown(TSkinButton* Button);
    void JogMouseUp();
    void ShowFilmInfo();
    void PopupMenu1Popup();
    void pncResize();
    // Makes the thumbnails of every clip and selects the first one.
    void MakeThumbnails();
    // The list item under a point of the list's viewport; a point below the
    // last item gives the position after it, and -1 a point outside.
    int32_t ItemAtOrEnd(const QPoint& Point) const;

    // Clip list drag inside the list (viewport coordinates).
    void clipsMouseDown(const QPoint& Point);
    void clipsMouseMove(Qt::MouseButtons Buttons, const QPoint& Point);
    void clipsMouseUp();

    // Drop of files from outside on the clip list.
    int32_t DropIndex = -1;
    // Frames moved per step while a jog button is held.
    int32_t JogStep = 0;
    // Ticks of Timer1 counted while the window is visible.
    int64_t TickCount = 0;

    // Components.
    engine::TAboutbox* Aboutbox = nullptr;
    engine::TColorPanel* ColorPanel1 = nullptr;
    engine::TColorPanel* pview = nullptr;
    engine::TColorPanel* ColorPanel10 = nullptr;
    engine::TColorPanel* ColorPanel13 = nullptr;
    engine::TTapeServer* tape = nullptr;
    engine::TColorPanel* pnc = nullptr;
    QWidget* tb2 = nullptr;
    TSkinButton* ToolButton2 = nullptr;
    TSkinButton* ToolButton7 = nullptr;
    TSkinButton* btCutleft = nullptr;
    TSkinButton* ToolButton1 = nullptr;
    TSkinButton* ToolButton3 = nullptr;
    TSkinButton* ToolButton5 = nullptr;
    QLabel* Panel6 = nullptr;
    TSkinButton* ToolButton6 = nullptr;
    TSkinButton* ToolButton9 = nullptr;
    TSkinButton* ToolButton10 = nullptr;
    TSkinButton* btCutRight = nullptr;
    engine::TZOTAPlayer* player = nullptr;
    engine::TColorPanel* ColorPanel11 = nullptr;
    engine::TDisplay* Display = nullptr;
    engine::TDisplay* tbdisp = nullptr;
    QWidget* Panel4 = nullptr;
    QLabel* pfname = nullptr;
    QLabel* pflen = nullptr;
    QLabel* pfclips = nullptr;
    QLabel* Panel3 = nullptr;
    QLabel* pclip = nullptr;
    QLabel* pclen = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* ToolBar1 = nullptr;
    TSkinButton* ToolButton13 = nullptr;
    TSkinButton* ToolButton12 = nullptr;
    TSkinButton* ToolButton17 = nullptr;
    TSkinButton* ToolButton11 = nullptr;
    TSkinButton* ToolButton19 = nullptr;
    TSkinButton* ToolButton15 = nullptr;
    TSkinButton* ToolButton20 = nullptr;
    TSkinButton* ToolButton21 = nullptr;
    engine::TFramePtr* FramePtr = nullptr;
    engine::TColorPanel* pclips = nullptr;
    tcliplist* clips = nullptr;
    QWidget* tbclips = nullptr;
    engine::TColorPanel* pnStatus = nullptr;
    QLabel* pinfo = nullptr;
    QLabel* Statusb = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* btpaste = nullptr;
    // The picture that follows the pointer while a clip is dragged.
    QLabel* DragImage = nullptr;
    // The line that marks where dropped files go.
    QWidget* DropMark = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Takes the clip project for this editor, or makes the window read-only
    // when another editor has it. Making the lock file waits for the disk:
    // a worker starts on it before the window is built, and the outcome is
    // read once the window stands.
    std::future<platform::EditLock::Outcome> startHold();
    void holdProject(std::future<platform::EditLock::Outcome>& Hold);
    // Loads the clip project; a file that is there but cannot be read whole
    // as one is reported, and written over only when the user says so.
    void openProject();
    void buildLayout();
    void placeDisplay();
    void bindEvents();
    // The one place that writes the film: only when it changed and may be saved.
    void saveClips();
    void changed();
    // A new clip for a shot (stored path): loaded to find its length and
    // refused when it has no frames; all its tracks used.
    std::unique_ptr<TClip> NewClipFor(const std::string& ShotPath);
    void InsertShot(const std::string& Path, int32_t Index);
    // Renders a clip's thumbnail; a shot that cannot be loaded gets the
    // picture that says so.
    void renderThumbnail(int32_t Index);
    // Shows the selected clip again after another clip was loaded.
    void showSelectedAgain();
    bool cutTakesClip() const;
    // The selected clip takes both cut marks of the time line after one of
    // them was set; the heading shows its length.
    void takeCut(bool StartMoved);
    // The cut of a clip as the figures show it, and its length's time text.
    std::pair<int32_t, int32_t> shownCut(const TClip& Clip) const;
    QString clipLengthText(const TClip& Clip) const;
    bool busy() const { return m_compiling || m_makingThumbnails; }
    void setBusyControls(bool Enabled);
    void dragOver(const QStringList& Files, const QPoint& Point, bool& Accept);
    void markDrop(int32_t Index);

    std::string m_projectPath;
    bool m_saveAllowed = false;
    // Another editor holds the clip project: it is shown, never saved.
    bool m_readOnly = false;
    std::unique_ptr<platform::EditLock> m_projectLock;
    bool m_modified = false;
    bool m_compiling = false;
    bool m_makingThumbnails = false;
    QObject* m_keyHook = nullptr;
    bool m_hooked = false;
    QStringList m_dropFiles;
};
