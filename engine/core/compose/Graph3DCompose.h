#pragma once
// The composition of a scene into pictures: the part of the display that
// needs no window. It projects through its camera (tp3d) and composes every
// frame off screen: a cached background, the actors drawn on a copy of it,
// an optional anti-alias reduction of the whole frame, an overlay and a timed
// title. Thumbnails, AVI frames, the cassette player's worker, the tests and
// the benchmarks compose through it without any widget; the display control
// holds one and shows what it composes.
//
// Pictures are 32-bit (QImage::Format_RGB32): each pixel is four bytes, blue,
// green, red and an unused byte set to 0xFF, as the canvas needs them.
//
// One thread at a time: whoever composes owns the composer meanwhile.

#include "engine/core/geometry/MPoint.h"
#include "engine/core/geometry/Types.h"
#include "platform/canvas/Canvas.h"
#include "platform/emf/EmfPicture.h"

#include <QFont>
#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// The background picture shown when no actor list is set: an enhanced
// metafile (immutable, so copies share it) and the size it is drawn at, from
// the top-left corner. Without a picture it is empty.
struct TMetafile {
    std::shared_ptr<const platform::EmfPicture> Picture;
    int32_t Width = 0;
    int32_t Height = 0;

    bool Empty() const { return !Picture; }
};

// Whole-frame reductions on raw rows. Each destination channel is the
// truncated mean of the 2x2 (3x3) source block under it. Only the rows and
// columns that the source fully covers are written.
void HalveBitmap2x2(const QImage& source, QImage& dest);
// Only the destination pixels within area.
void HalveBitmap2x2(const QImage& source, QImage& dest, const QRect& area);
void ShrinkBitmap3x3(const QImage& source, QImage& dest);

// Copies from into to with its top left corner at `at`, as far as to
// reaches, as a painter in the source mode would: pictures of one 32-bit
// format row by row, others through a painter.
void CopyPictureAt(const QImage& from, QImage& to, QPoint at);

// View sizes outside these (inclusive) leave the previous pictures in use.
inline constexpr int kMinDisplaySide = 10;
inline constexpr int kMaxDisplayWidth = 1200;
inline constexpr int kMaxDisplayHeight = 900;

class TFrameComposer : public tp3d {
public:
    TFrameComposer();
    ~TFrameComposer() override;
    TFrameComposer(const TFrameComposer&) = delete;
    TFrameComposer& operator=(const TFrameComposer&) = delete;

    // False: no off-screen pictures; a composition only clears the view
    // picture.
    bool Active() const { return m_active; }
    void SetActive(bool Value);
    // 0 none, 1 drawn at twice the size and reduced 2x2, 2 at three times
    // and reduced 3x3; other values are clamped into 0..2.
    int32_t AAlias() const { return m_aalias; }
    void SetAAlias(int32_t Value);
    // The size of the view in pixels. The pictures are rebuilt for a new
    // size within the limits above; another size keeps the previous ones.
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    void SetSize(int32_t Width, int32_t Height);
    // The title (Windows-1250 bytes). The setter takes a whole frame-event
    // text and drops its first character, the command letter. The text
    // becomes the title for length / 3 + 3 ticks; past 30 characters it
    // breaks after the first blank from the middle on. An empty text clears
    // it.
    const std::string& Titl() const { return m_titl; }
    virtual void SetTitl(const std::string& Value);
    const std::string& TitleLine2() const { return m_titleLine2; }
    // Remaining ticks of the title; -1 no title.
    int32_t TitleTicks() const { return m_titleTicks; }
    // One tick of the title's time (250 ms).
    virtual void TitleTick();
    const TMetafile& MetaBkg() const { return m_metaBkg; }
    void SetMetaBkg(const TMetafile& Value) { m_metaBkg = Value; }
    virtual void SetDrawMode(tdrawSet Value) { DrawMode = Value; }
    // The view's colour ($BBGGRR): the background fill and the clear.
    TColor Color() const { return m_color; }
    virtual void SetColor(TColor Value) { m_color = Value & 0x00FFFFFF; }

    // False: frames are not composed (the pictures keep what they hold).
    bool Enabled = true;
    // The title's face and colour; its size follows the picture's width.
    QFont TitleFont;
    TColor TitleColor = 0;
    // False when the title is shown elsewhere than in the picture.
    bool TitleInPicture = true;
    // The scene drawn: its Draw paints the actors on every frame and its
    // DrawBackground the background actors into the cached background. Not
    // owned; nullptr shows MetaBkg.
    tgobject* ActorList = nullptr;

    // Redraws the cached background on the current canvas's picture.
    void UpdateBkg();
    // Composes one frame into OutBitmap (nullptr when nothing was composed).
    virtual void ComposeFrame();
    // Renders one frame at rect's size and draws it into bitmap (when given)
    // at rect's top-left corner; the view keeps its own size. Without
    // anti-aliasing the picture carries the 2-pixel margin.
    virtual void RenderTo(const TRect& rect, QImage* bitmap);
    // Copies OutBitmap into bitmap with its top left corner at `at`, as
    // CopyPictureAt does. Into the picture it copied to last time, left as
    // it was then, only the part of the frame that changed since goes.
    void CopyOutTo(QImage& bitmap, QPoint at);
    // Move to, or draw a line in color to, a world point on the work picture
    // (the view picture while inactive).
    void MoveTo(int32_t X, int32_t Y);
    void LineTo(int32_t X, int32_t Y, TColor Color);

    // The last composed frame: the work picture (with its 2-pixel margin)
    // or, with anti-aliasing, the reduced one. Owned by the composer; the
    // pointer stays good until SetActive, SetAAlias or a new size replaces
    // the pictures.
    QImage* OutBitmap() const { return m_outBitmap; }
    const QImage* BkgBitmap() const { return m_bkg ? &m_bkg->image : nullptr; }
    const QImage* WorkBitmap() const { return m_work ? &m_work->image : nullptr; }
    const QImage* AABitmap() const { return m_aa ? &m_aa->image : nullptr; }
    // The view picture, at the view's size: what an inactive composer shows.
    platform::Canvas& ViewCanvas();
    // Where MoveTo and LineTo draw: the work picture while active, else the
    // view picture.
    platform::Canvas& DrawingCanvas();
    // Who sees what the composer's canvases fill and stroke (not owned);
    // nullptr for none.
    void SetCanvasRecorder(platform::CanvasRecorder* recorder);

protected:
    // Rebuilds the pictures when the view's size changed since the last
    // rebuild. A display takes its widget's size here first.
    virtual void Resize();
    // Before each composition: a display takes its size and look here.
    virtual void PrepareCompose() { }
    // Paints over the reduced frame, under the title (a link label).
    virtual void PaintOverlay(platform::Canvas&) { }
    // After each composition that produced OutBitmap.
    virtual void Composed() { }
    // After the pictures were rebuilt for a new size.
    virtual void Rebuilt() { }
    // For a title shown on a bar of its own: the whole text as one line.
    void KeepWholeTitle(const std::string& Text) { m_titl = Text; }
    // Records the view's size without rebuilding.
    void RecordSize(int32_t Width, int32_t Height);
    // Rebuilds for the recorded size when it changed.
    void ResizePictures();

private:
    // A picture and the canvas that draws on it; the canvas keeps its state
    // for as long as the picture exists.
    struct Surface {
        QImage image;
        platform::Canvas canvas { &image };
    };

    std::unique_ptr<Surface> makeSurface() const;
    void rebuild();
    // Brings the work picture back to the background picture: the part the
    // last frame drew on and the part of the background that changed since,
    // which it returns, or the whole picture (none returned) when either
    // part is not known.
    std::optional<QRect> restoreWork();
    void releaseCanvases();
    void DrawTitle(Surface& bitmap);
    void dropOutput(const std::unique_ptr<Surface>& surface);

    bool m_active = false;
    std::string m_titl;
    std::string m_titleLine2;
    int32_t m_aalias = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_lastWidth = 0;
    int32_t m_lastHeight = 0;
    int32_t m_titleTicks = 0;
    TColor m_color = 0x00F0F0F0;
    std::unique_ptr<Surface> m_bkg;
    std::unique_ptr<Surface> m_aa;
    std::unique_ptr<Surface> m_work;
    QImage* m_outBitmap = nullptr;
    // The camera the background picture was last drawn under; none since a
    // rebuild.
    std::optional<TCameraPart> m_bkgCamera;
    // What the last frame left: the part of the work picture that may
    // differ from the background picture (none: unknown), the part of the
    // reduced picture its overlay and title drew on, and the pictures'
    // cache keys then. A picture whose key moved since was painted or
    // written by someone else and is restored whole.
    std::optional<QRect> m_workDrawn;
    std::optional<QRect> m_aaDrawn;
    qint64 m_workKey = 0;
    qint64 m_aaKey = 0;
    // The background picture as last seen: its cache key then, the part of
    // it that may differ from a plain fill of m_bkgFill, and the part that
    // changed since the work picture was last restored from it (none:
    // unknown). A refill then needs only the drawn part.
    qint64 m_bkgKey = 0;
    std::optional<QRect> m_bkgDrawn;
    std::optional<QRect> m_bkgChanged;
    TColor m_bkgFill = 0;
    // The part of OutBitmap that changed since the last CopyOutTo (none:
    // unknown), and where that copy went: the picture, its cache key after
    // the copy, the corner and the frame copied.
    std::optional<QRect> m_changedSinceCopy;
    const QImage* m_copyTarget = nullptr;
    qint64 m_copyTargetKey = 0;
    QPoint m_copyAt;
    const QImage* m_copySource = nullptr;
    qint64 m_outKey = 0;
    TMetafile m_metaBkg;
    platform::CanvasRecorder* m_recorder = nullptr;
    Surface m_view;
};

}
