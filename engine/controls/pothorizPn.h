#pragma once
// A horizontal slider drawn entirely by itself: an optional caption or
// picture at the left, a sunken track with a groove, the range from Min to
// the default value highlighted, a thumb from an image list and, at the
// right, the value with two small step buttons. The thumb drags; clicks on
// the track page and the step buttons step, both with accelerating repeat
// while held (ten times as far with the right button); a click on the value
// restores the default. Main thread only.

#include "engine/core/geometry/Types.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QTimer;

namespace engine {

// Equally sized pictures: the slider's thumb and step-button images. Owned by
// the form that places the slider.
struct TImageList {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<QImage> Images;
};

// The slider pictures the program's panels share: a 9 x 13 thumb in the
// given colour, with a grip line when grip is a valid colour, and the step
// buttons' arrows.
TImageList ThumbImages(const QColor& thumb, const QColor& grip = QColor());

enum TCAlign { CANone, CALeft, CARight, CACenter, CACapt, CAPos, CACaptPos };

class TPotenciometr : public QWidget {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    using TMouseEvent = std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;

    explicit TPotenciometr(QWidget* parent = nullptr);
    ~TPotenciometr() override;

    // Not owned; none draws no thumb and no value box.
    const TImageList* Track() const { return m_track; }
    void SetTrack(const TImageList* value);
    int32_t Position() const { return m_position; }
    // Nothing when equal; clamps to Min, then Max; paints at once and fires
    // OnChange when the stored value changed.
    void SetPosition(int32_t value);
    int32_t Min() const { return m_min; }
    void SetMin(int32_t value);
    int32_t Max() const { return m_max; }
    void SetMax(int32_t value);
    // Stored; the drawing does not use it.
    int32_t TextWidth() const { return m_textWidth; }
    void SetTextWidth(int32_t value);
    // The thumb is image TrackImage div 2, the step buttons the next one.
    int32_t TrackImage() const { return m_trackImage; }
    void SetTrackImage(int32_t value);
    const QString& UnitText() const { return m_unitText; }
    void SetUnitText(const QString& value);
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& value);
    TCAlign CaptAlign() const { return m_captAlign; }
    void SetCaptAlign(TCAlign value);
    QFont Font() const { return font(); }
    void SetFont(const QFont& value);
    int32_t Ticks() const { return m_ticks; }
    void SetTicks(int32_t value);
    int32_t TicksD() const { return m_ticksD; }
    void SetTicksD(int32_t value) { m_ticksD = value; }
    int32_t defvalue() const { return m_defvalue; }
    // Also moves Position to the new default.
    void Setdefvalue(int32_t value);
    int32_t BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int32_t value);
    // Rings of the outer box: negative sunken, positive raised.
    int32_t BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int32_t value);
    // Width reserved at the right for the value display.
    int32_t DispalyWidth() const { return m_displayWidth; }
    void SetDispalyWidth(int32_t value);
    // Picture at the bottom left in place of the caption; null for none.
    const QImage& Image() const { return m_image; }
    void SetImage(const QImage& value);
    TColor Color() const { return m_color; }
    void SetColor(TColor value);
    // The value shown is divided by Divider when it is above 0.
    int32_t Divider() const { return m_divider; }
    void SetDivider(int32_t value) { m_divider = value; }
    // Decimal places: 1..4 show Position / 10^DecPT.
    int32_t DecPT() const { return m_decPT; }
    void SetDecPT(int32_t value) { m_decPT = value; }
    int32_t Increment() const { return m_increment; }
    void SetIncrement(int32_t value) { m_increment = value; }
    // A click on the track steps Increment x IncremenPG.
    int32_t IncremenPG() const { return m_incremenPG; }
    void SetIncremenPG(int32_t value) { m_incremenPG = value; }

    // On every release and every auto-repeat tick.
    TNotifyEvent OnClick;
    TNotifyEvent OnChange;
    // Around the slider's own handling of a press and a release.
    TMouseEvent onMouseUp;
    TMouseEvent OnMouseDown;

    // Value to thumb x and x to value, in the control's current geometry.
    int32_t ValueToX(int32_t value) const;
    int32_t XToValue(int32_t x) const;
    // The text of the value display (number and unit).
    QString ValueText() const;
    // The slider as it paints; also remembers the rectangles that mouse
    // presses are tested against.
    QImage Render();
    // The auto-repeat timer's handler.
    void RepeatTimer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int32_t leftMargin() const;
    int32_t rightEdge() const;
    int32_t thumbWidth() const;
    int32_t trackHeight() const;
    void startRepeat(int64_t step);
    void stopRepeat();

    const TImageList* m_track = nullptr;
    int32_t m_position = 0;
    int32_t m_min = 0;
    int32_t m_max = 100;
    int32_t m_textWidth = 0;
    int32_t m_trackImage = 0;
    QString m_unitText;
    QString m_caption;
    TCAlign m_captAlign = CANone;
    int32_t m_ticks = 0;
    int32_t m_ticksD = 0;
    int32_t m_defvalue = 0;
    int32_t m_borderWidth = 0;
    int32_t m_bevelWidth = 0;
    int32_t m_displayWidth = 0;
    QImage m_image;
    TColor m_color = 0xF0F0F0;
    int32_t m_divider = 0;
    int32_t m_decPT = 0;
    int32_t m_increment = 1;
    int32_t m_incremenPG = 1;

    int32_t m_grab = 0;
    bool m_dragging = false;
    QTimer* m_repeat = nullptr;
    int32_t m_repeatCount = 0;
    int32_t m_pressed = 0;  // 0 none, 1 minus, 2 plus
    int64_t m_repeatStep = 0;
    // From the last paint: an unpainted slider reacts to no button.
    QRect m_valueArea;
    QRect m_plusButton;
    QRect m_minusButton;
    QRect m_trackRect;
};

}
