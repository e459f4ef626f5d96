#include "engine/core/geometry/MathfuncDraw.h"

#include "engine/core/geometry/Mathfunc.h"

#include <QPoint>

#include <algorithm>
#include <limits>
#include <vector>

namespace engine {

namespace {

constexpr int32_t kBezier = 0x01;
constexpr int32_t kOpen = 0x04;
constexpr int32_t kSinglePen = 0x08;
constexpr int32_t kNoOutline = 0x10;

// Text drawn for a hit region is marked in this colour.
constexpr TColor kRegionTextColor = 0x0000EEAA;

// The first count points as the canvas takes them. The buffer is only a
// cache of room, kept per thread from shape to shape: every call writes it
// whole before it reads it, and nothing of a drawing stays in it.
const std::vector<QPoint>& toQPoints(std::span<const TPoint> points, int32_t count)
{
    thread_local std::vector<QPoint> result;
    const auto n = static_cast<size_t>(std::clamp<int64_t>(count, 0, static_cast<int64_t>(points.size())));
    result.resize(n);
    for (size_t i = 0; i < n; ++i)
        result[i] = QPoint(points[i].X, points[i].Y);
    return result;
}

void drawOpen(platform::Canvas& dc, const std::vector<QPoint>& points, bool bezier)
{
    if (bezier)
        dc.polyBezier(points.data(), static_cast<int>(points.size()));
    else
        dc.polyline(points.data(), static_cast<int>(points.size()));
}

}

QRegion DrawShapePath(platform::Canvas& dc, const TDrawState& state, std::span<const TPoint> points, int32_t count, TColor lineColor,
                      TColor fillColor, int32_t width, int32_t flags, bool regionMode)
{
    const std::vector<QPoint>& pts = toQPoints(points, count);
    const int n = static_cast<int>(pts.size());
    const bool closed = n >= 3 && !(flags & kOpen);
    const bool bezier = flags & kBezier;
    uint32_t lineWeight = lineColor >> 24;
    uint32_t fillWeight = fillColor >> 24;
    lineColor &= 0x00FFFFFF;
    fillColor &= 0x00FFFFFF;
    width = std::clamp(width, -kMaxShapeWidth, kMaxShapeWidth);

    dc.setRop2(state.OutlineXor ? platform::R2_XORPEN : state.RopMode);
    if (lineWeight == 0 && fillWeight == 0)
        lineWeight = 255;
    if (state.OutlineXor) {
        fillWeight = 0;
        lineWeight = 255;
        lineColor = state.OutlineColor;
        fillColor = 0x00FFFFFF;
    }
    dc.setPolyFillMode(platform::WINDING);

    const platform::LogPen oldPen = dc.pen();
    const ScopeExit restorePen([&] { dc.setPen(oldPen); });
    if (state.OutlineXor) {
        dc.setPen({ platform::PS_SOLID, 1, state.OutlineColor });
        drawOpen(dc, pts, bezier);
        return {};
    }

    if (regionMode) {
        int32_t w = width + ((flags & kNoOutline) ? 0 : 6);
        if (closed)
            w = 0;
        dc.setPen({ platform::PS_SOLID, w, state.OutlineColor });
        dc.beginPath();
        drawOpen(dc, pts, bezier);
        dc.endPath();
        if (!closed)
            dc.widenPath();
        return dc.pathToRegion();
    }

    const bool twoPens = !(flags & kSinglePen) && !(flags & kNoOutline);
    if (twoPens)
        width *= 2;
    if (flags & kNoOutline)
        dc.setPen({ platform::PS_NULL, 0, 0 });
    else
        dc.setPen({ state.PenStyle, width, lineColor });
    {
        const platform::LogBrush oldBrush = dc.brush();
        const ScopeExit restoreBrush([&] { dc.setBrush(oldBrush); });
        if (closed && fillWeight > 0)
            dc.setBrush({ false, fillColor });

        if (closed && bezier) {
            dc.fillPolyBezier(pts.data(), n);
            if (lineWeight != 0)
                dc.polyBezier(pts.data(), n);
        } else if (closed) {
            dc.polygon(pts.data(), n);
        } else {
            drawOpen(dc, pts, bezier);
        }
    }

    if (twoPens) {
        // The inner line in the fill colour, 4/7 of the width asked for.
        dc.setPen({ state.PenStyle, MulDiv64(width, 2, 7), fillColor });
        drawOpen(dc, pts, bezier);
    }
    return {};
}

QRegion PathToRgn(platform::Canvas& dc, std::span<const TPoint> points, int32_t count, bool bezier)
{
    const std::vector<QPoint>& pts = toQPoints(points, count);
    if (pts.size() < 3)
        return {};
    dc.moveTo(pts[0].x(), pts[0].y());
    dc.beginPath();
    drawOpen(dc, pts, bezier);
    dc.endPath();
    return dc.pathToRegion();
}

QRegion DrawTextShape(platform::Canvas& dc, const TDrawState& state, int32_t x, int32_t y, int32_t halfWidth, int32_t height, int32_t angle,
                      TColor lineColor, TColor textColor, int32_t lineWidth, const std::string& text,
                      const std::string& fontName, uint8_t fontStyle, int32_t shapeFlags, bool regionMode)
{
    if (height == 0 || halfWidth == 0 || text.empty())
        return {};

    const platform::LogPen oldPen = dc.pen();
    const platform::LogBrush oldBrush = dc.brush();
    const platform::LogFont oldFont = dc.font();
    const ScopeExit restore([&] {
        dc.setBrush(oldBrush);
        dc.setFont(oldFont);
        dc.setPen(oldPen);
    });
    dc.setPen({ state.PenStyle, lineWidth, lineColor & 0x00FFFFFF });
    const TColor color = regionMode ? kRegionTextColor : (textColor & 0x00FFFFFF);
    dc.setBrush({ false, color });

    platform::LogFont font;
    font.height = height;
    font.width = static_cast<int>(std::clamp<int64_t>(2 * static_cast<int64_t>(halfWidth) / static_cast<int64_t>(text.size()),
                                                      std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    font.escapement = (angle % 360) * 10;
    font.weight = (fontStyle & 1) ? 700 : 400;
    font.italic = fontStyle & 2;
    font.underline = fontStyle & 4;
    font.strikeOut = fontStyle & 8;
    font.faceName = fontName;
    dc.setFont(font);

    dc.setTextAlign(platform::TA_CENTER | platform::TA_BASELINE);
    dc.setTransparentBackground(true);
    dc.setTextColor(color);
    dc.setRop2(regionMode ? platform::R2_XORPEN : platform::R2_COPYPEN);
    dc.textOut(x, y, text);

    QRegion region;
    if (regionMode || state.OutlineXor) {
        dc.beginPath();
        dc.textOut(x, y, text);
        dc.endPath();
        if (regionMode)
            region = dc.pathToRegion();
        else if (!(shapeFlags & kNoOutline))
            dc.strokePath();
    }
    return region;
}

}
