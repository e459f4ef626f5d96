// Text shapes: a text stretched over the upper half of its box.

#include "engine/core/geometry/MathfuncDraw.h"
#include "engine/core/geometry/Mathfunc.h"
#include "engine/core/shapes/VObjectsInternal.h"
#include "platform/arith/Arith.h"

#include <algorithm>

namespace engine {

namespace {

constexpr size_t kMaxStoredText = 0xFFFF;

// A 16-bit length and that many bytes.
std::string readText(platform::ByteCursor& in, const char* field)
{
    const uint16_t n = in.u16(field);
    if (n > in.remaining())
        in.reject(field);
    return in.text(n, field);
}

void writeText(platform::ByteWriter& out, const std::string& text)
{
    const size_t n = std::min(text.size(), kMaxStoredText);
    out.u16(static_cast<uint16_t>(n));
    out.bytes(text.data(), n);
}

}

TVText::TVText(tskelet* actor)
    : TVTriangle(actor)
{
}

void TVText::CreateFromStream(platform::ByteCursor& in)
{
    TVBox::CreateFromStream(in);
    Text = readText(in, "Text");
    FontName = readText(in, "FontName");
    Kind = kTagText;
}

void TVText::SaveToStream(Stream* stream)
{
    saveBox(stream);
    platform::ByteWriter out;
    writeText(out, Text);
    writeText(out, FontName);
    stream->WriteBuffer(out.data().data(), static_cast<int64_t>(out.size()));
}

void TVText::Draw(tp3d* display)
{
    TDrawState& state = display->State();
    state.PenStyle = Dotted ? platform::PS_DOT : platform::PS_SOLID;
    DrawFlags = ShapeFlags;
    TPoint c, a, b;
    if (!boxScreenPoints(display, c, a, b)) {
        OutlineCount = 0;
        state.ShapeRegion = QRegion();
        return;
    }
    const int32_t halfWidth = platform::Round(PointDistance(c.X, c.Y, a.X, a.Y));
    const int32_t height = platform::Round(PointDistance(c.X, c.Y, b.X, b.Y));
    // The baseline runs from C towards A: counter-clockwise from the x axis.
    const int32_t angle = 450 - platform::Round(VectorAngle(static_cast<double>(c.X) - a.X, static_cast<double>(c.Y) - a.Y));
    const auto k = BoxCorners(c, a, b);
    Outline.assign({ k[0], k[1], MirrorPoint(c, a), a, k[0] });
    OutlineCount = 5;
    if (!display->Canvas) {
        state.ShapeRegion = QRegion();
        return;
    }
    const int32_t depth = display->DepthDistance();
    state.ShapeRegion = DrawTextShape(*display->Canvas, state, c.X, c.Y, halfWidth, height, angle,
                                      ShadeColor(LineColor, display->Atmosphere, depth), ShadeColor(FillColor, display->Atmosphere, depth),
                                      display->ScaleSize(Width), Text, FontName, Flags2, DrawFlags, state.RegionMode);
}

}
