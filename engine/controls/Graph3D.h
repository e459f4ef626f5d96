#pragma once
// The display: the control on which a scene is seen. It holds a frame
// composer (engine/core/compose/Graph3DCompose.h) whose hooks ask the control
// for its size and look, and shows each finished frame with one block copy
// to the window; it adds the window's shape, the title timer, a title bar
// and a link label. RenderTo composes at any size without a window on screen.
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
#include <memory>
#include <string>

class QPainter;

namespace engine {

class TDisplay;

// Overlay hook: the control's own canvas and the rectangle (0, 0, Width, Height).
using tdrawCtrlproc = std::function<void(TDisplay* Sender, platform::Canvas& cn, TRect& r)>;
// Called with every composed frame: the display's bounds in its parent and
// the finished picture.
using TPaintEvent = std::function<void(TDisplay* Sender, TRect& r, QImage* bm)>;

// The composer a display holds: what the scene model and the players call
// on it (titles, colours, the draw mode, repaints, renders) and the hooks of
// each composition go to the display.
class TControlComposer : public TFrameComposer {
public:
    explicit TControlComposer(TDisplay& display) : m_display(display) { }

    void SetTitl(const std::string& Value) override;
    void TitleTick() override;
    void SetDrawMode(tdrawSet Value) override;
    void SetColor(TColor Value) override;
    void RenderTo(const TRect& rect, QImage* bitmap) override;
    void Repaint() override;

protected:
    void Resize() override;
    void PrepareCompose() override;
    void PaintOverlay(platform::Canvas& canvas) override;
    void Composed() override;
    void Rebuilt() override;

private:
    friend class TDisplay;

    TDisplay& m_display;
};

class TDisplay : public QWidget {
    Q_OBJECT

public:
    explicit TDisplay(QWidget* parent = nullptr);
    ~TDisplay() override;

    // The composer the scene is drawn through; it lives as long as the control.
    TControlComposer& Composer() { return *m_composer; }
    const TControlComposer& Composer() const { return *m_composer; }

    // 1..9 rounded corners of (m / v) pixels, m the smaller side; 11..19
    // corners of Width / (v - 10) by Height / (v - 10); 21..29 an ellipse;
    // anything else a plain rectangle.
    int32_t Shape() const { return m_shape; }
    void SetShape(int32_t Value);
    // As the composer's, and: "@target|caption" sets the link label instead
    // (the whole text is both when "|" stands within the first two
    // characters; nothing happens without a label). With a Titlbar the bar
    // shows the title instead of the picture.
    void SetTitl(const std::string& Value);
    // Stores the set and repaints.
    virtual void SetDrawMode(tdrawSet Value);
    virtual void SetColor(TColor Value);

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
    void RenderTo(const TRect& rect, QImage* bitmap);
    // One tick of the title timer.
    void TitleTick();
    // Fires OnDrawCtrl with the control's canvas.
    virtual void DrawCtrl();
    // Paints the control at once (what a shot asks of the view it draws through).
    virtual void Repaint();
    // Paints the control at once with the frame its composer has just
    // composed, without composing it again (a player that composed it).
    void ShowFrame();

protected:
    // Paints the control over area, the paint event's region.
    virtual void Paint(QPainter& painter, const QRegion& area);
    // Takes the control's size; nothing when the size is the last one.
    void Resize();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class TControlComposer;

    void PrepareCompose();
    void PaintOverlay(platform::Canvas& canvas);
    void Composed();
    void Rebuilt();
    // The current title laid out again for the new size, its text and time kept.
    void relayoutTitle();
    void placeTitlbar();
    bool disabled() const;

    int32_t m_titleSize = 0;
    int32_t m_shape = 0;
    // Set while ShowFrame paints: the composer's frame is the one to show.
    bool m_frameComposed = false;
    QTimer m_titleTimer;
    std::unique_ptr<TControlComposer> m_composer;
};

}
