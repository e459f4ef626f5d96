#pragma once
// The film editor's drawn tool buttons and its small pictures: three 36 x 36
// button faces (normal, hot, pressed), the 20 x 20 icons of the tool bars and
// menus, and the 24 x 24 pictures of the shot chooser's lists. All are drawn
// here, so the program carries no picture files. Main thread only.

#include <QImage>
#include <QToolButton>

enum class TToolIcon {
    DeleteClip,
    AddClip,
    DuplicateClip,
    MoveUp,
    MoveDown,
    Compile,
    CutStart,
    CutEnd,
    FastBack,
    StepBack,
    StepForward,
    FastForward,
    Paste,
    Cassette,
};
inline constexpr int kToolIconCount = 14;

enum class TButtonFace { Pressed, Hot, Normal };

QImage ToolIcon(TToolIcon Icon);
QImage ButtonFace(TButtonFace Face);
// 0: a project folder, 1: a shot.
QImage ListPicture(int Index);
// What a clip's thumbnail shows when its shot cannot be loaded: Missing
// when the shot's file is not there, otherwise a shot that failed to load.
QImage UnloadableShotThumbnail(int Width, int Height, bool Missing);

// A tool button drawn over a button face: the normal face, the hot face
// shifted up by one pixel under the pointer, the pressed face shifted down
// while held. A disabled button draws nothing, so the tool bar's background
// shows through; a separator fills its bounds with the tool bar's colour.
class TSkinButton : public QToolButton {
    Q_OBJECT

public:
    TSkinButton(QWidget* parent, TToolIcon Icon, const QString& Hint, int Width, int Height);
    // A gap between groups of buttons.
    TSkinButton(QWidget* parent, int Width, int Height, bool Separator);

    bool IsSeparator() const { return m_separator; }
    // The button's own number (the frames a jog button steps).
    int Tag = 0;
    bool HasIcon() const { return m_hasIcon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TToolIcon m_icon = TToolIcon::AddClip;
    bool m_hasIcon = false;
    bool m_separator = false;
};
