#include "engine/core/compose/Graph3DCompose.h"

#include "engine/core/compose/FontOf.h"
#include "platform/arith/Arith.h"

#include <QPainter>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <vector>

namespace engine {

namespace {

constexpr TColor kTitleBand = 0x00C0C0C0;

void copyPicture(const QImage& from, QImage& to)
{
    if (from.size() == to.size() && from.format() == to.format()) {
        std::memcpy(to.bits(), from.constBits(), static_cast<size_t>(from.sizeInBytes()));
        return;
    }
    QPainter painter(&to);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), from);
}

QImage newPicture(int w, int h, TColor fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(platform::toQColor(fill));
    return image;
}

bool isPicture32(const QImage& image)
{
    return image.depth() == 32 && !image.isNull();
}

}

namespace {

// One destination pixel from the 2x2 block at column 2x of two rows: red
// and blue summed side by side in 16-bit lanes, green alone; no lane can
// carry into the next.
inline uint32_t halvePixel(const uint32_t* upper, const uint32_t* lower, int x)
{
    const uint32_t p0 = upper[2 * x], p1 = upper[2 * x + 1], p2 = lower[2 * x], p3 = lower[2 * x + 1];
    const uint32_t rb = (p0 & 0xFF00FF) + (p1 & 0xFF00FF) + (p2 & 0xFF00FF) + (p3 & 0xFF00FF);
    const uint32_t g = (p0 & 0xFF00) + (p1 & 0xFF00) + (p2 & 0xFF00) + (p3 & 0xFF00);
    return 0xFF000000u | ((rb >> 2) & 0xFF00FF) | ((g >> 2) & 0xFF00);
}

#if defined(__SSE2__)
// Two destination pixels from four source pixels of each row, all four
// channels in 16-bit lanes.
inline __m128i halvePair(__m128i upper, __m128i lower)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i left = _mm_add_epi16(_mm_unpacklo_epi8(upper, zero), _mm_unpacklo_epi8(lower, zero));
    const __m128i right = _mm_add_epi16(_mm_unpackhi_epi8(upper, zero), _mm_unpackhi_epi8(lower, zero));
    const __m128i sumLeft = _mm_add_epi16(left, _mm_srli_si128(left, 8));
    const __m128i sumRight = _mm_add_epi16(right, _mm_srli_si128(right, 8));
    return _mm_srli_epi16(_mm_unpacklo_epi64(sumLeft, sumRight), 2);
}
#endif

}

void CopyPictureAt(const QImage& from, QImage& to, QPoint at)
{
    const QRect area = to.rect() & QRect(at, from.size());
    if (area.isEmpty())
        return;
    if (from.format() != to.format() || from.depth() != 32) {
        QPainter painter(&to);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(at, from);
        return;
    }
    const auto bytes = static_cast<size_t>(area.width()) * 4;
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(to.scanLine(y) + static_cast<size_t>(area.left()) * 4,
                    from.constScanLine(y - at.y()) + static_cast<size_t>(area.left() - at.x()) * 4, bytes);
}

void HalveBitmap2x2(const QImage& source, QImage& dest)
{
    HalveBitmap2x2(source, dest, dest.rect());
}

void HalveBitmap2x2(const QImage& source, QImage& dest, const QRect& area)
{
    if (!isPicture32(source) || !isPicture32(dest))
        return;
    const QRect part = area & QRect(0, 0, std::min(dest.width(), source.width() / 2), std::min(dest.height(), source.height() / 2));
    if (part.isEmpty())
        return;
    const int columns = part.right() + 1;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const auto* upper = reinterpret_cast<const uint32_t*>(source.constScanLine(2 * y));
        const auto* lower = reinterpret_cast<const uint32_t*>(source.constScanLine(2 * y + 1));
        auto* out = reinterpret_cast<uint32_t*>(dest.scanLine(y));
        int x = part.left();
#if defined(__SSE2__)
        const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; x + 4 <= columns; x += 4) {
            const auto* u = reinterpret_cast<const __m128i*>(upper + 2 * x);
            const auto* l = reinterpret_cast<const __m128i*>(lower + 2 * x);
            const __m128i first = halvePair(_mm_loadu_si128(u), _mm_loadu_si128(l));
            const __m128i second = halvePair(_mm_loadu_si128(u + 1), _mm_loadu_si128(l + 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_packus_epi16(first, second), opaque));
        }
#endif
        for (; x < columns; ++x)
            out[x] = halvePixel(upper, lower, x);
    }
}

namespace {

inline uint32_t shrinkPixel(const uint32_t* const line[3], int x)
{
    uint32_t rb = 0, g = 0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t* p = line[i] + 3 * x;
        rb += (p[0] & 0xFF00FF) + (p[1] & 0xFF00FF) + (p[2] & 0xFF00FF);
        g += (p[0] & 0xFF00) + (p[1] & 0xFF00) + (p[2] & 0xFF00);
    }
    const uint32_t blue = (rb & 0xFFFF) / 9;
    const uint32_t red = (rb >> 16) / 9;
    const uint32_t green = (g >> 8) / 9;
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

}

void ShrinkBitmap3x3(const QImage& source, QImage& dest)
{
    if (!isPicture32(source) || !isPicture32(dest))
        return;
    const int rows = std::min(dest.height(), source.height() / 3);
    const int columns = std::min(dest.width(), source.width() / 3);
#if defined(__SSE2__)
    // Column sums of the three rows, four 16-bit channels per source pixel.
    std::vector<uint16_t> sums(static_cast<size_t>(3 * columns + 4) * 4);
#endif
    for (int y = 0; y < rows; ++y) {
        const uint32_t* line[3];
        for (int i = 0; i < 3; ++i)
            line[i] = reinterpret_cast<const uint32_t*>(source.constScanLine(3 * y + i));
        auto* out = reinterpret_cast<uint32_t*>(dest.scanLine(y));
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const int sourceColumns = 3 * columns;
        int c = 0;
        for (; c + 4 <= sourceColumns; c += 4) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line[0] + c));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line[1] + c));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line[2] + c));
            const __m128i low = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)), _mm_unpacklo_epi8(d, zero));
            const __m128i high = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)), _mm_unpackhi_epi8(d, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(&sums[4 * static_cast<size_t>(c)]), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(&sums[4 * static_cast<size_t>(c) + 8]), high);
        }
        for (; c < sourceColumns; ++c)
            for (int k = 0; k < 4; ++k) {
                const int shift = 8 * k;
                sums[4 * static_cast<size_t>(c) + k] = static_cast<uint16_t>(((line[0][c] >> shift) & 0xFF) + ((line[1][c] >> shift) & 0xFF) + ((line[2][c] >> shift) & 0xFF));
            }
        // (s * 7282) >> 16 equals s / 9 for every sum of nine bytes.
        const __m128i ninth = _mm_set1_epi16(7282);
        const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        auto block = [&](int px) {
            const uint16_t* s = &sums[12 * static_cast<size_t>(px)];
            return _mm_add_epi16(_mm_add_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)),
                                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 4))),
                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 8)));
        };
        for (; x + 2 <= columns; x += 2) {
            const __m128i pair = _mm_mulhi_epu16(_mm_unpacklo_epi64(block(x), block(x + 1)), ninth);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_packus_epi16(pair, pair), opaque));
        }
#endif
        for (; x < columns; ++x)
            out[x] = shrinkPixel(line, x);
    }
}

TFrameComposer::TFrameComposer()
{
    zoom = 1;
    Scale = 256;
    tp3d::Canvas = &m_view.canvas;
}

TFrameComposer::~TFrameComposer() = default;

platform::Canvas& TFrameComposer::ViewCanvas()
{
    if (m_view.image.width() != m_width || m_view.image.height() != m_height) {
        m_view.canvas.release();
        m_view.image = newPicture(std::max(m_width, 0), std::max(m_height, 0), m_color);
    }
    return m_view.canvas;
}

platform::Canvas& TFrameComposer::DrawingCanvas()
{
    return m_active && m_work ? m_work->canvas : ViewCanvas();
}

// Ends the painters the canvases keep open on the pictures: a frame is done,
// or a picture is about to be replaced.
void TFrameComposer::releaseCanvases()
{
    m_view.canvas.release();
    for (const std::unique_ptr<Surface>* surface : { &m_bkg, &m_work, &m_aa })
        if (*surface)
            (*surface)->canvas.release();
}

// Forgets the composed frame and the current canvas when they live in a
// picture that is about to go.
void TFrameComposer::dropOutput(const std::unique_ptr<Surface>& surface)
{
    if (!surface)
        return;
    if (m_outBitmap == &surface->image)
        m_outBitmap = nullptr;
    if (tp3d::Canvas == &surface->canvas)
        tp3d::Canvas = &m_view.canvas;
}

std::unique_ptr<TFrameComposer::Surface> TFrameComposer::makeSurface() const
{
    auto surface = std::make_unique<Surface>();
    surface->canvas.setRecorder(m_recorder);
    return surface;
}

void TFrameComposer::SetCanvasRecorder(platform::CanvasRecorder* recorder)
{
    m_recorder = recorder;
    m_view.canvas.setRecorder(recorder);
    for (const std::unique_ptr<Surface>* surface : { &m_bkg, &m_work, &m_aa })
        if (*surface)
            (*surface)->canvas.setRecorder(recorder);
}

void TFrameComposer::SetActive(bool Value)
{
    if (Value == m_active)
        return;
    m_active = Value;
    dropOutput(m_work);
    dropOutput(m_bkg);
    m_work.reset();
    m_bkg.reset();
    if (Value) {
        m_work = makeSurface();
        m_bkg = makeSurface();
        m_lastHeight = 0;
        Resize();
    }
}

void TFrameComposer::SetAAlias(int32_t Value)
{
    m_aalias = std::clamp(Value, 0, 2);
    dropOutput(m_aa);
    if (m_aalias == 0) {
        m_aa.reset();
        SetActive(!m_active);
        SetActive(!m_active);
    } else {
        m_aa = makeSurface();
    }
    m_lastHeight = 0;
    Resize();
}

void TFrameComposer::SetSize(int32_t Width, int32_t Height)
{
    RecordSize(Width, Height);
    ResizePictures();
}

void TFrameComposer::RecordSize(int32_t Width, int32_t Height)
{
    m_width = Width;
    m_height = Height;
}

void TFrameComposer::Resize()
{
    ResizePictures();
}

void TFrameComposer::ResizePictures()
{
    const int w = m_width;
    const int h = m_height;
    if (w == m_lastWidth && h == m_lastHeight)
        return;
    m_lastWidth = w;
    m_lastHeight = h;
    if (w < kMinDisplaySide || w > kMaxDisplayWidth || h < kMinDisplaySide || h > kMaxDisplayHeight)
        return;
    rebuild();
}

void TFrameComposer::rebuild()
{
    const int f = m_aalias + 1;
    const int renderWidth = m_width * f;
    const int renderHeight = m_height * f;
    ViewWidth = renderWidth;
    ViewHeight = renderHeight;
    CentreX = renderWidth / 2;
    CentreY = renderHeight / 2;
    Scale = std::max(1, 30000 / CentreX);
    Depth = 50;

    releaseCanvases();
    if (m_active) {
        // The 2-pixel margin takes the fill as well, so that nothing from an
        // earlier frame or from uninitialised memory shows in it.
        m_work->image = newPicture(renderWidth + 2, renderHeight + 2, m_color);
        m_bkg->image = newPicture(renderWidth + 2, renderHeight + 2, m_color);
        m_bkgKey = m_bkg->image.cacheKey();
        m_bkgDrawn = QRect();
        m_bkgFill = m_color;
        m_bkgChanged.reset();
        if (m_aalias > 0) {
            if (!m_aa)
                m_aa = makeSurface();
            m_aa->image = newPicture(m_width, m_height, m_color);
        }
    } else {
        ViewCanvas().fillRect(QRect(0, 0, renderWidth, renderHeight), m_color);
    }

    Dirty = true;
    m_bkgCamera.reset();
    if (!m_metaBkg.Empty()) {
        m_metaBkg.Width = renderWidth;
        m_metaBkg.Height = renderHeight;
    }
    ViewRect = { 0, 0, renderWidth, renderHeight };
    Rebuilt();
}

void TFrameComposer::UpdateBkg()
{
    const bool tracked = m_active && m_bkg;
    platform::Canvas& canvas = tracked ? m_bkg->canvas : ViewCanvas();
    tp3d::Canvas = &canvas;
    if (!tracked || m_bkgKey != m_bkg->image.cacheKey()) {
        m_bkgDrawn.reset();
        m_bkgChanged.reset();
    }
    // Without DmBkgFill the background actors draw over what the picture
    // holds; but a picture drawn under another camera shows the background
    // where that camera saw it, so it is refilled as after a rebuild, its
    // margin included.
    const bool moved = m_bkgCamera && !SameCamera(*m_bkgCamera, Camera);
    m_bkgCamera = Camera;
    const QRect view(0, 0, ViewWidth, ViewHeight);
    const QRect whole = tracked ? m_bkg->image.rect() : view;
    // Outside this part the picture holds the colour it is filled with.
    const std::optional<QRect> unfilled = m_bkgFill == m_color ? m_bkgDrawn : std::nullopt;
    QRect filled;
    if (moved || InDrawSet(DrawMode, DmBkgFill)) {
        if (moved) {
            filled = unfilled.value_or(whole);
            m_bkgDrawn = QRect();
        } else {
            // The margin keeps what it holds.
            filled = unfilled.value_or(view) & view;
            m_bkgDrawn = unfilled && view.contains(*unfilled) ? QRect() : unfilled.value_or(whole);
        }
        m_bkgFill = m_color;
        canvas.setRop2(platform::R2_COPYPEN);
        canvas.setBrush({ false, m_color });
        if (!filled.isEmpty())
            canvas.fillRect(filled, m_color);
    }
    canvas.takeTouched();
    if (ActorList) {
        ActorList->DrawBackground(this);
    } else if (!m_metaBkg.Empty() && canvas.image() && !canvas.image()->isNull()) {
        QPainter painter(canvas.image());
        m_metaBkg.Picture->play(painter, QRect(0, 0, m_metaBkg.Width, m_metaBkg.Height));
    }
    const QRect drawn = canvas.takeTouched();
    canvas.release();
    if (tracked) {
        if (m_bkgDrawn)
            m_bkgDrawn = *m_bkgDrawn | drawn;
        if (m_bkgChanged)
            m_bkgChanged = *m_bkgChanged | filled | drawn;
        m_bkgKey = m_bkg->image.cacheKey();
    }
    Dirty = false;
}

void TFrameComposer::ComposeFrame()
{
    // Whoever takes the frame may copy or paint the pictures.
    const ScopeExit release([this] { releaseCanvases(); });
    PrepareCompose();
    m_outBitmap = nullptr;
    if (!m_active) {
        ViewCanvas().fillRect(QRect(0, 0, m_width, m_height), m_color);
        return;
    }
    zoom = static_cast<int32_t>(Camera.Zoom) * Camera.Zoom / 4 + 100;
    tp3d::Canvas = &m_work->canvas;
    if (Dirty)
        UpdateBkg();
    if (!Enabled || ViewWidth < 6 || ViewHeight < 6 || m_work->image.isNull())
        return;

    Dirty = false;
    const std::optional<QRect> restored = restoreWork();
    tp3d::Canvas = &m_work->canvas;
    if (ActorList)
        ActorList->Draw(this);
    const QRect drawn = m_work->canvas.takeTouched();
    // What of the frame changed since the last one; none: unknown.
    std::optional<QRect> changed;

    Surface* out = m_work.get();
    if (m_aalias > 0 && m_aa) {
        if (m_aalias == 1) {
            // The reduced picture holds the last frame: only the blocks
            // under what that frame or this one drew, and under the last
            // overlay and title, change.
            QRect area = m_aa->image.rect();
            if (restored && m_aaDrawn && m_aaKey == m_aa->image.cacheKey()) {
                const QRect changed = *restored | drawn;
                area = QRect(QPoint(changed.left() / 2, changed.top() / 2), QPoint(changed.right() / 2, changed.bottom() / 2));
                if (changed.isEmpty())
                    area = QRect();
                area |= *m_aaDrawn;
            }
            HalveBitmap2x2(m_work->image, m_aa->image, area);
            if (area != m_aa->image.rect())
                changed = area;
        } else {
            ShrinkBitmap3x3(m_work->image, m_aa->image);
        }
        out = m_aa.get();
        m_aa->canvas.takeTouched();
    }
    m_aaDrawn.reset();
    PaintOverlay(out->canvas);
    m_outBitmap = &out->image;

    DrawTitle(*out);
    releaseCanvases();
    if (out == m_aa.get()) {
        m_aaDrawn = m_aa->canvas.takeTouched();
        m_aaKey = m_aa->image.cacheKey();
        if (changed)
            changed = *changed | *m_aaDrawn;
    }
    m_workDrawn = drawn | m_work->canvas.takeTouched();
    m_workKey = m_work->image.cacheKey();
    if (out == m_work.get() && restored)
        changed = *restored | *m_workDrawn;
    // Changes add up over frames that were not copied out.
    if (m_changedSinceCopy && changed)
        m_changedSinceCopy = *m_changedSinceCopy | *changed;
    else
        m_changedSinceCopy.reset();
    m_outKey = out->image.cacheKey();
    Composed();
}

std::optional<QRect> TFrameComposer::restoreWork()
{
    QImage& work = m_work->image;
    const QImage& bkg = m_bkg->image;
    std::optional<QRect> copied;
    if (m_workDrawn && m_bkgChanged && m_workKey == work.cacheKey() && m_bkgKey == bkg.cacheKey() && work.size() == bkg.size()
        && work.format() == bkg.format() && isPicture32(work)) {
        const QRect area = (*m_workDrawn | *m_bkgChanged) & work.rect();
        const auto bytes = static_cast<size_t>(std::max(0, area.width())) * 4;
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::memcpy(work.scanLine(y) + static_cast<size_t>(area.left()) * 4, bkg.constScanLine(y) + static_cast<size_t>(area.left()) * 4, bytes);
        copied = area;
    } else {
        copyPicture(bkg, work);
    }
    m_workDrawn.reset();
    m_bkgKey = bkg.cacheKey();
    m_bkgChanged = QRect();
    m_work->canvas.takeTouched();
    return copied;
}

void TFrameComposer::DrawTitle(Surface& bitmap)
{
    if (m_titleTicks < 1 || !TitleInPicture)
        return;
    platform::Canvas& canvas = bitmap.canvas;
    const int w = bitmap.image.width();
    const int h = bitmap.image.height();
    // Actors draw on this canvas in the next frame and may rely on the pen
    // they left there.
    const platform::LogPen pen = canvas.pen();
    const int rop = canvas.rop2();
    const ScopeExit restore([&] {
        canvas.setPen(pen);
        canvas.setRop2(rop);
        canvas.setBrush({ false, m_color });
    });

    canvas.setBrush({ false, kTitleBand });
    canvas.setRop2(platform::R2_MASKPEN);
    canvas.setPen({ platform::PS_NULL, 0, 0 });
    int base = w / 16;
    canvas.setFont(LogFontOf(TitleFont, platform::Round(base * 2 / 3.0)));
    if (!m_titleLine2.empty())
        base *= 2;
    const int top = h - base - 5;
    canvas.rectangle(0, top, w, h);

    canvas.setTransparentBackground(true);
    canvas.setTextAlign(platform::TA_LEFT | platform::TA_TOP);
    canvas.setTextColor(TitleColor);
    canvas.textOut((w - canvas.textExtent(m_titl).width()) / 2, top - 1, m_titl);
    if (!m_titleLine2.empty())
        canvas.textOut((w - canvas.textExtent(m_titleLine2).width()) / 2, top - 1 + base / 2, m_titleLine2);
}

void TFrameComposer::SetTitl(const std::string& Value)
{
    std::string text = Value.empty() ? std::string() : Value.substr(1);
    m_titl = text;
    m_titleLine2.clear();
    m_titleTicks = static_cast<int32_t>(text.size() / 3 + 3);
    if (text.size() > 30) {
        // Break at the first blank from the middle on, else after the last
        // character (one line).
        size_t at = text.find(' ', text.size() / 2 - 1);
        if (at == std::string::npos)
            at = text.size() - 1;
        m_titl = text.substr(0, at + 1);
        m_titleLine2 = text.substr(at + 1);
    }
    if (text.empty())
        m_titleTicks = -1;
}

void TFrameComposer::TitleTick()
{
    if (m_titleTicks > 0)
        --m_titleTicks;
}

void TFrameComposer::RenderTo(const TRect& rect, QImage* bitmap)
{
    // The view keeps its own size, also when the drawing throws.
    const ScopeExit ownSize([this, w = m_width, h = m_height] { SetSize(w, h); });
    SetSize(rect.Right - rect.Left, rect.Bottom - rect.Top);
    ComposeFrame();
    if (bitmap && m_outBitmap && !bitmap->isNull())
        CopyOutTo(*bitmap, QPoint(rect.Left, rect.Top));
}

void TFrameComposer::CopyOutTo(QImage& bitmap, QPoint at)
{
    if (!m_outBitmap || bitmap.isNull())
        return;
    const QImage& out = *m_outBitmap;
    // The frame as composed, into the picture as this copy left it.
    const bool known = m_changedSinceCopy && out.cacheKey() == m_outKey && m_copySource == &out && m_copyTarget == &bitmap
        && bitmap.cacheKey() == m_copyTargetKey && at == m_copyAt && out.format() == bitmap.format() && isPicture32(out);
    if (known) {
        const QRect area = bitmap.rect() & m_changedSinceCopy->translated(at);
        const auto bytes = static_cast<size_t>(std::max(0, area.width())) * 4;
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::memcpy(bitmap.scanLine(y) + static_cast<size_t>(area.left()) * 4,
                        out.constScanLine(y - at.y()) + static_cast<size_t>(area.left() - at.x()) * 4, bytes);
    } else {
        CopyPictureAt(out, bitmap, at);
    }
    m_copyTarget = &bitmap;
    m_copyTargetKey = bitmap.cacheKey();
    m_copyAt = at;
    m_copySource = &out;
    m_changedSinceCopy = QRect();
}

void TFrameComposer::MoveTo(int32_t X, int32_t Y)
{
    platform::Canvas& canvas = m_active && m_work ? m_work->canvas : ViewCanvas();
    canvas.moveTo(ScreenX2(X), ScreenY2(Y));
}

void TFrameComposer::LineTo(int32_t X, int32_t Y, TColor Color)
{
    platform::Canvas& canvas = m_active && m_work ? m_work->canvas : ViewCanvas();
    platform::LogPen pen = canvas.pen();
    pen.color = Color;
    canvas.setPen(pen);
    canvas.lineTo(ScreenX2(X), ScreenY2(Y));
}

}
