#pragma once
// The display: the control on which a scene is seen. It composes through the
// core's frame composer (engine/core/compose/Graph3DCompose.h), which it is,
// and shows each finished frame with one block copy to the window; it adds
// the window's shape, the title timer, a title bar and a link label.
// RenderTo composes at any size without a window on screen.
//
// Main thread only: painting, RenderTo and the title timer all run there.

#include "engine/controls/bmbump.h"
#include "engine/core/compose/Graph3DCompose.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class QPainter;

namespace engine {

class TDisplay;

// Overlay hook: the control's own canvas and the rectangle (0, 0, Width, Height).
using tdrawCtrlproc = std::function<void(TDisplay* Sender, platform::Canvas& cn, TRect& r)>;
// Called with every composed frame: the display's bounds in its parent and
// the finished picture.
using TPaintEvent = std::function<void(TDisplay* Sender, TRect& r, QImage* bm)>;

class TDisplay : public QWidget, public TFrameComposer {
    Q_OBJECT

public:
    explicit TDisplay(QWidget* parent = nullptr);
    ~TDisplay() override;

    // 1..9 rounded corners of (m / v) pixels, m the smaller side; 11..19
    // corners of Width / (v - 10) by Height / (v - 10); 21..29 an ellipse;
    // anything else a plain rectangle.
    int32_t Shape() const { return m_shape; }
    void SetShape(int32_t Value);
    // As the composer's, and: "@target|caption" sets the link label instead
    // (the whole text is both when "|" stands within the first two
    // characters; nothing happens without a label). With a Titlbar the bar
    // shows the title instead of the picture.
    void SetTitl(const std::string& Value) override;
    // Stores the set and repaints.
    void SetDrawMode(tdrawSet Value) override;
    void SetColor(TColor Value) override;

    // Optional panel at the bottom that shows the title instead of the
    // picture; not owned (cleared when it is destroyed).
    QPointer<QLabel> Titlbar;
    // Link label painted into the picture; not owned (cleared when it is
    // destroyed). Without one, link titles are dropped.
    QPointer<tEmptyFrame> Link;
    tdrawCtrlproc OnDrawCtrl;
    TPaintEvent Onpaint;
    // Compose even while hidden; set by RenderTo.
    bool VirtualDisplay = false;

    // Renders at rect's size with the control resized meanwhile.
    void RenderTo(const TRect& rect, QImage* bitmap) override;
    // One tick of the title timer.
    void TitleTick() override;
    // Fires OnDrawCtrl with the control's canvas.
    virtual void DrawCtrl();
    // Paints the control at once (what a shot asks of the view it draws through).
    void Repaint() override;

protected:
    virtual void Paint(QPainter& painter);
    // Takes the control's size; nothing when the size is the last one.
    void Resize() override;
    void PrepareCompose() override;
    void PaintOverlay(platform::Canvas& canvas) override;
    void Composed() override;
    void Rebuilt() override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The current title laid out again for the new size, its text and time kept.
    void relayoutTitle();
    void placeTitlbar();
    bool disabled() const;

    int32_t m_titleSize = 0;
    int32_t m_shape = 0;
    QTimer m_titleTimer;
};

}
