#pragma once
// The 3D editing screen: an editing view (TGraph3D) with the camera's six
// controls around it (engine/core/edit/ZoScreenCamera.h: ranges and signs),
// buttons to reset, frame, follow, read and record the camera, a grid menu,
// a bone list and two colour menus. A tape server can serve it
// (TTapeServer::SetScreen): jumps then record the screen's camera into the
// shot and hand camera keys back to it.
//
// The view is the screen's; the actor list and the current actor are the
// shot's. Main thread only.

#include "engine/controls/ColorMenu.h"
#include "engine/controls/Graph3DEdit.h"
#include "engine/controls/UvectList.h"
#include "engine/controls/pothorizPn.h"
#include "engine/core/shot/TapeServShotScreen.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QFrame;
class QMenu;
class QScrollBar;
class QToolButton;

namespace engine {

class TActList;
class tactor;

// Tags of the buttons that hand their work to the owner (UserAction).
inline constexpr int32_t kRewriteCamAction = 1;
inline constexpr int32_t kTransformCamAction = 2;
// The recording light blinks at this period (ms).
inline constexpr int kRecordBlinkMs = 300;
// The frame's colour ($BBGGRR) behind its camera buttons.
inline constexpr TColor kZoScrFrameColor = 0x404040;

class TZoScr : public QWidget {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TZoScr* Sender)>;
    // The actor moved: a depth drag ended (Point nullptr) or an edit point
    // was released.
    using TActorMoveEvent = std::function<void(TZoScr* Sender, tmpoint* Point)>;
    using TActorSelect = std::function<void(TZoScr* Sender, tactor* Actor)>;
    using TSetTitl = std::function<void(TZoScr* Sender, const std::string& Value)>;
    using TActionEvent = std::function<void(TZoScr* Sender, int32_t act, int32_t param)>;
    // A right press: the current actor and where (view pixels).
    using TPopupMenuEvent = std::function<void(TZoScr* Sender, tactor* Actor, int32_t X, int32_t Y)>;

    explicit TZoScr(QWidget* parent = nullptr);
    ~TZoScr() override;

    TGraph3D* Display() const { return fscr; }
    // The view's title; a whole frame-event text whose first letter is dropped.
    const std::string& Titl() const;
    void SetTitl(const std::string& Value);
    // An outside bone list kept in step with the screen's own; not owned.
    TVectList* VectList() const { return m_vectList; }
    void SetVectList(TVectList* Value);

    void SetAutoTrack(bool On);
    bool IsRecording() const { return m_recording; }
    void SetRecording(bool On);
    bool IsReadingCam() const { return m_readingCam; }
    void SetReadingCam(bool On);
    bool TitleFlag() const { return m_titleFlag; }
    void SetTitleFlag(bool Value) { m_titleFlag = Value; }
    void RepaintView();
    void SetActorList(TActList* List);
    TActList* ActorList() const { return m_actorList; }
    void SetActor(tactor* Actor);
    tactor* GetActor() const { return m_actor; }
    TCamData GetCamData() const;
    // With reading on and a camera key: the controls show it and the view
    // takes it (a CY above 0 as 0).
    void SetCamera(const TCameraPart& Camera);
    void SetAtmosphere(const TAtmospherePart& Atm);
    const TCamData& ResetCamera() const { return m_resetCamera; }
    void SetResetCamera(const TCamData& Camera) { m_resetCamera = Camera; }
    // What a shot served by this screen sees of it (TShot::SetScreen);
    // the screen's own.
    TShotScreen& ShotScreen();

    // The camera from the six controls (any control's change).
    void ScrollBar1Change(QObject* Sender);
    // The controls follow the view's camera (the view's auto-track).
    void fscrAutoTrack();
    // Buttons and menus.
    void ToolButton1Click();
    void FocusClick(int32_t Percent);
    void GridClick(int32_t Grid);
    void SkeletonClick();
    void BtReadCAMClick();
    void BtAutotrackClick();
    void BtWriteCAMClick();
    // The recording light's timer.
    void TimerTimer();

    TActorMoveEvent OnActorMove;
    TNotifyEvent OnChangecam;
    TNotifyEvent OnMoveZ;
    TActorSelect OnActorSelect;
    TSetTitl OnSetTitl;
    TActionEvent UserAction;
    TPopupMenuEvent OnPopup;

    // The frame's controls.
    TGraph3D* fscr = nullptr;
    TPotenciometr* PtRot = nullptr;
    QScrollBar* ScrollBar2 = nullptr;
    TPotenciometr* sbhorz = nullptr;
    QScrollBar* SbVert = nullptr;
    TPotenciometr* PDIst = nullptr;
    TPotenciometr* PZoom = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* BtFocus = nullptr;
    QMenu* MNFoc = nullptr;
    QToolButton* BtGrid = nullptr;
    QMenu* MNGrid = nullptr;
    QAction* MnSkeleton = nullptr;
    QToolButton* BtReadCAM = nullptr;
    QToolButton* BtAutotrack = nullptr;
    QToolButton* BtWriteCAM = nullptr;
    QFrame* Shape1 = nullptr;
    QTimer* Timer = nullptr;
    QToolButton* BtRewriteCam = nullptr;
    QToolButton* BtTransformCam = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* BtVertReset = nullptr;
    QToolButton* BtTiltReset = nullptr;
    TVectList* VectList1 = nullptr;
    TColorMenu* cmcolor = nullptr;
    TColorMenu* cmFog = nullptr;
    // The panels the sliders sit in.
    QWidget* PnRot = nullptr;
    QWidget* PnZoom = nullptr;

private:
    class ShotSide;

    // The six controls show the camera; their changes do nothing meanwhile.
    void showCamera(const TCameraPart& Camera);
    void viewMouseDown(TMouseButton Button, uint32_t Shift, int32_t X, int32_t Y);
    void viewMouseMove(uint32_t Shift, int32_t X, int32_t Y);
    void viewMouseUp(TMouseButton Button, uint32_t Shift, int32_t X, int32_t Y);
    void fscrSelvect(tvect* v);
    void VectList1Change();

    std::unique_ptr<ShotSide> m_shotSide;
    TActList* m_actorList = nullptr;  // not owned
    tactor* m_actor = nullptr;        // not owned
    QPointer<TVectList> m_vectList;
    TImageList m_thumbs;
    bool m_readingCam = false;
    bool m_recording = false;
    bool m_titleFlag = false;
    bool m_showingCamera = false;
    bool m_blinkOn = false;
    TCamData m_resetCamera;
    QPoint m_lastMouse;
    bool m_moved = false;
    // The depth drag: its start (y -1: none) and the actor's depth then.
    QPoint m_dragStart { 0, -1 };
    int32_t m_dragStartZ = 0;
    // The actor's depth at the last edit-point press.
    int32_t m_pointDownZ = 0;
};

}
