#pragma once
// The actor property frame: edits the position, size, phase, visibility,
// mirroring, lock and track kind of one actor. The tape server keeps one
// below its track list; OnChange tells it to carry the actor's new state into
// the selected frames of the track. Main thread only.
//
// Units: the position spinners hold world units and show them divided by 100;
// the size spinner holds the actor's Size (50 natural) and shows it divided
// by 50.

#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QToolButton;

namespace engine {

class TDSpin;
class tactor;

// The picture of a track kind (0 actor, 1 static, 2 background,
// 3 foreground; others are drawn as 0), 20 x 20, greyed when not enabled.
QPixmap TrackKindImage(int32_t kind, bool enabled);

class TActorProp : public QWidget {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit TActorProp(QWidget* parent = nullptr);

    // The edited actor (not owned; the caller clears it before the actor
    // goes). Fills the phase list and shows the actor's values.
    void SetActor(tactor* Actor);
    tactor* Actor() const { return m_actor; }
    // Shows the actor's values without firing OnChange.
    void Update();

    TNotifyEvent OnChange;

    // Handlers of the frame's controls.
    void PosXChange();
    void AcVisibleClick();
    void AcLockClick();
    // Sender is the menu item picked, or nullptr to show the actor's kind.
    void Actor1Click(QAction* Sender);
    void ListBox1Click();

    QListWidget* Views = nullptr;
    QToolButton* AcVisible = nullptr;
    QToolButton* BTfLIP = nullptr;
    QToolButton* AcLock = nullptr;
    QToolButton* AcActor = nullptr;
    QMenu* mnFlag = nullptr;
    QAction* Actor1 = nullptr;
    QAction* Static2 = nullptr;
    QAction* Bkground1 = nullptr;
    QAction* Fground1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    TDSpin* pSize = nullptr;
    TDSpin* PosX = nullptr;
    TDSpin* PosY = nullptr;
    TDSpin* PosZ = nullptr;

private:
    tactor* m_actor = nullptr;
};

}
