#pragma once
// The caption bar of the manager's frameless main window: a diagonal gradient
// with the window's title, dragging the bar moves the window, and three small
// buttons minimise or restore, maximise or restore (the former bounds kept)
// and close it. Main thread only.

#include "engine/core/geometry/Types.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>

class QToolButton;

namespace manager {

class TZOTACaption : public QWidget {
public:
    explicit TZOTACaption(QWidget* parent = nullptr);

    // The window the bar moves, sizes and closes, and whose title it shows.
    QWidget* Form() const { return m_form; }
    void SetForm(QWidget* Value);

    // The gradient's start colour (at the lower left).
    engine::TColor Color() const { return m_color; }
    void SetColor(engine::TColor Value);
    // The gradient's end colour (at the upper right).
    engine::TColor Color1() const { return m_color1; }
    void SetColor1(engine::TColor Value);
    // 2: the diagonal gradient; any other value paints only the background.
    int32_t FillMode() const { return m_fillMode; }
    // Gradient lines every Groov + 1 pixels; negative draws every pixel.
    int32_t Groov() const { return m_groov; }
    // Index 1 sets Color1, 2 FillMode, 3 Groov; others store nothing. Repaints.
    void SetIndexedValue(int32_t Index, int32_t Value);

    void BtMinClick();
    void BtMaxClick();
    void BtCloseClick();
    void FrameResize();

    // True while the window fills the screen through the bar.
    bool Maximised() const { return m_maximised; }
    const QRect& SavedBounds() const { return m_savedBounds; }

    // The bar as it paints, at its current size.
    QImage Render() const;

    QToolButton* BtMin;
    QToolButton* BtMax;
    QToolButton* BtClose;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> m_form;
    engine::TColor m_color = 0x3F3F3F;
    engine::TColor m_color1 = 0;
    int32_t m_fillMode = 2;
    int32_t m_groov = -2;
    int32_t m_dragX = 0;
    int32_t m_dragY = 0;
    bool m_maximised = false;
    QRect m_savedBounds;
};

}
