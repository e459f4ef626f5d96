#pragma once
// The display: the control on which a scene is seen. It projects through its
// camera (tp3d) and composes every frame off screen: a cached background, the
// actors drawn on a copy of it, an optional anti-alias reduction of the whole
// frame, a link label and a timed title; then one block copy reaches the
// window. RenderTo runs the same composition into a caller's picture at any
// size without a window on screen (thumbnails, AVI frames).
//
// Pictures are 32-bit (QImage::Format_RGB32): each pixel is four bytes, blue,
// green, red and an unused byte set to 0xFF, as the canvas needs them.
//
// Main thread only: painting, RenderTo and the title timer all run there.

#include "engine/core/geometry/MPoint.h"
#include "engine/core/geometry/Types.h"
#include "engine/controls/bmbump.h"
#include "platform/canvas/Canvas.h"
#include "platform/emf/EmfPicture.h"

#include <QImage>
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

// The background picture shown when no actor list is set: an enhanced
// metafile (immutable, so copies share it) and the size it is drawn at, from
// the top-left corner. Without a picture it is empty.
struct TMetafile {
    std::shared_ptr<const platform::EmfPicture> Picture;
    int32_t Width = 0;
    int32_t Height = 0;

    bool Empty() const { return !Picture; }
};

// Overlay hook: the control's own canvas and the rectangle (0, 0, Width, Height).
using tdrawCtrlproc = std::function<void(TDisplay* Sender, platform::Canvas& cn, TRect& r)>;
// Called with every composed frame: the display's bounds in its parent and
// the finished picture.
using TPaintEvent = std::function<void(TDisplay* Sender, TRect& r, QImage* bm)>;

// Whole-frame reductions on raw rows. Each destination channel is the
// truncated mean of the 2x2 (3x3) source block under it. Only the rows and
// columns that the source fully covers are written.
void HalveBitmap2x2(const QImage& source, QImage& dest);
void ShrinkBitmap3x3(const QImage& source, QImage& dest);

// Control sizes outside these (inclusive) leave the previous pictures in use.
inline constexpr int kMinDisplaySide = 10;
inline constexpr int kMaxDisplayWidth = 1200;
inline constexpr int kMaxDisplayHeight = 900;

class TDisplay : public QWidget, public tp3d {
    Q_OBJECT

public:
    explicit TDisplay(QWidget* parent = nullptr);
    ~TDisplay() override;

    // False: no off-screen pictures; a paint only clears the control.
    bool Active() const { return m_active; }
    void SetActive(bool Value);
    // 0 none, 1 drawn at twice the size and reduced 2x2, 2 at three times
    // and reduced 3x3; other values are clamped into 0..2.
    int32_t AAlias() const { return m_aalias; }
    void SetAAlias(int32_t Value);
    // 1..9 rounded corners of (m / v) pixels, m the smaller side; 11..19
    // corners of Width / (v - 10) by Height / (v - 10); 21..29 an ellipse;
    // anything else a plain rectangle.
    int32_t Shape() const { return m_shape; }
    void SetShape(int32_t Value);
    // The title (Windows-1250 bytes). The setter takes a whole frame-event
    // text and drops its first character, the command letter. "@target|caption"
    // sets the link label instead (the whole text is both when "|" stands
    // within the first two characters; nothing happens without a label).
    // Any other text becomes the title for length / 3 + 3 ticks of 250 ms;
    // past 30 characters it breaks after the first blank from the middle on.
    // An empty text clears it. With a Titlbar the bar shows it instead.
    const std::string& Titl() const { return m_titl; }
    void SetTitl(const std::string& Value);
    const std::string& TitleLine2() const { return m_titleLine2; }
    // Remaining ticks of the title; -1 no title.
    int32_t TitleTicks() const { return m_titleTicks; }
    const TMetafile& MetaBkg() const { return m_metaBkg; }
    void SetMetaBkg(const TMetafile& Value);
    // Stores the set and repaints.
    void SetDrawMode(tdrawSet Value);
    // The panel's colour ($BBGGRR): the background fill and the window clear.
    TColor Color() const { return m_color; }
    void SetColor(TColor Value);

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
    // The scene drawn: its Draw paints the actors on every frame and its
    // DrawBackground the background actors into the cached background. Not
    // owned; nullptr shows MetaBkg.
    tgobject* ActorList = nullptr;

    // Redraws the cached background on the current canvas's picture.
    void UpdateBkg();
    // Composes one frame into OutBitmap (nullptr when nothing was composed).
    void ComposeFrame();
    // Renders one frame at rect's size and draws it into bitmap (when given)
    // at rect's top-left corner; the display keeps its own size. Without
    // anti-aliasing the picture carries the 2-pixel margin.
    void RenderTo(const TRect& rect, QImage* bitmap);
    // Move to, or draw a line in color to, a world point on the work picture
    // (the control's canvas while inactive).
    void MoveTo(int32_t X, int32_t Y);
    void LineTo(int32_t X, int32_t Y, TColor Color);
    // One tick of the title timer.
    virtual void TitleTick();
    // Fires OnDrawCtrl with the control's canvas.
    virtual void DrawCtrl();

    // The last composed frame: the work picture (with its 2-pixel margin)
    // or, with anti-aliasing, the reduced one. Owned by the display; the
    // pointer stays good until SetActive or SetAAlias replaces the pictures.
    QImage* OutBitmap() const { return m_outBitmap; }
    const QImage* BkgBitmap() const { return m_bkg ? &m_bkg->image : nullptr; }
    const QImage* WorkBitmap() const { return m_work ? &m_work->image : nullptr; }
    const QImage* AABitmap() const { return m_aa ? &m_aa->image : nullptr; }

protected:
    virtual void Paint(QPainter& painter);
    // Rebuilds for a new control size; nothing when the size is the last one.
    virtual void Resize();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A picture and the canvas that draws on it; the canvas keeps its state
    // for as long as the picture exists.
    struct Surface {
        QImage image;
        platform::Canvas canvas { &image };
    };

    void rebuild();
    void DrawTitle(Surface& bitmap);
    // The current title laid out again for the new size, its text and time kept.
    void relayoutTitle();
    void placeTitlbar();
    platform::Canvas& controlCanvas();
    void dropOutput(const std::unique_ptr<Surface>& surface);
    bool disabled() const;

    bool m_active = false;
    std::string m_titl;
    std::string m_titleLine2;
    int32_t m_titleSize = 0;
    int32_t m_aalias = 0;
    int32_t m_lastWidth = 0;
    int32_t m_lastHeight = 0;
    int32_t m_shape = 0;
    int32_t m_titleTicks = 0;
    TColor m_color = 0x00F0F0F0;
    QTimer m_titleTimer;
    std::unique_ptr<Surface> m_bkg;
    std::unique_ptr<Surface> m_aa;
    std::unique_ptr<Surface> m_work;
    QImage* m_outBitmap = nullptr;
    TMetafile m_metaBkg;
    // The window's own surface: what an inactive display shows.
    Surface m_control;
};

}
