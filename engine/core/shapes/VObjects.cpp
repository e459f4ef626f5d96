#include "engine/core/shapes/VObjects.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/MathfuncDraw.h"
#include "engine/core/geometry/Mathfunc.h"
#include "engine/core/shapes/VObjectsInternal.h"
#include "engine/core/shapes/VObjectsOutline.h"
#include "engine/core/geometry/MPointHandles.h"

#include <algorithm>
#include <limits>

namespace engine {

const std::array<int32_t, 11> MixRopTable { 13, 15, 12, 14, 2, 9, 3, 5, 8, 7, 10 };
const std::array<uint32_t, 11> MixCopyTable {
    0x00CC0020,  // SRCCOPY
    0x00EE0086,  // SRCPAINT
    0x00C000CA,  // MERGECOPY
    0x00BB0226,  // MERGEPAINT
    0x00330008,  // NOTSRCCOPY
    0x008800C6,  // SRCAND
    0x00550009,  // DSTINVERT
    0x00FB0A09,  // PATPAINT
    0x00F00021,  // PATCOPY
    0x00660046,  // SRCINVERT
    0x005A0049,  // PATINVERT
};

namespace {

constexpr uint32_t kRubberBandColor = 0x0000FFFF;

int32_t saturate(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}

uint32_t ShadeColor(uint32_t color, const TAtmospherePart& atm, int32_t depth)
{
    const int32_t own[3] = { static_cast<int32_t>(color & 0xFF), static_cast<int32_t>((color >> 8) & 0xFF), static_cast<int32_t>((color >> 16) & 0xFF) };
    const int32_t light = (2 * own[0] + 6 * own[1] + own[2]) / 9;
    const int32_t mode = atm.AtmMode;
    const int32_t fog = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(atm.AtmAmount) * depth / 250, 0, 128));
    // No tint and no fog leave the colour as it is.
    if (mode == 0 && fog == 0)
        return color;
    uint32_t result = color & 0xFF000000u;
    for (int k = 0; k < 3; ++k) {
        const int32_t air = static_cast<int32_t>((atm.AtmColor >> (8 * k)) & 0xFF);
        const int32_t tinted = air * light / 256;
        const int32_t mixed = ((tinted * mode + own[k] * (128 - mode)) * (128 - fog) / 128 + air * fog) / 128;
        result |= static_cast<uint32_t>(std::clamp(mixed, 0, 255)) << (8 * k);
    }
    return result;
}

TPoint ScreenPoint(TPoint p, tp3d* display)
{
    return ClampShapePoint({ display->ScreenX(p.X), display->ScreenY(p.Y) });
}

tvobject::tvobject(tskelet* actor)
    : Actor(actor)
{
    Owner = actor ? actor->Owner : nullptr;
}

tvobject::~tvobject() = default;

void tvobject::readBase(platform::ByteCursor& in)
{
    const uint16_t mixFlags = in.u16("MixMode");
    MixMode = static_cast<int16_t>(std::min<int>(mixFlags & 0xFF, kMaxMixMode));
    ShapeFlags = static_cast<int16_t>(mixFlags >> 8);
    Flags2 = in.u8("Flags2");
    LineColor = in.u32("LineColor");
    FillColor = in.u32("FillColor");
    Width = in.u8("Width");
}

void tvobject::writeBase(platform::ByteWriter& out)
{
    ShapeFlags = static_cast<int16_t>(ShapeFlags & 0xFF);
    out.i16(Kind);
    out.u16(static_cast<uint16_t>((MixMode & 0xFF) | (ShapeFlags << 8)));
    out.u8(Flags2);
    out.u32(LineColor);
    out.u32(FillColor);
    out.u8(static_cast<uint8_t>(Width));
}

void tvobject::CreateFromStream(platform::ByteCursor& in)
{
    readBase(in);
}

void tvobject::SaveToStream(Stream* stream)
{
    platform::ByteWriter out;
    writeBase(out);
    stream->WriteBuffer(out.data().data(), static_cast<int64_t>(out.size()));
}

int32_t tvobject::mixIndex() const
{
    return (MixMode % 11 + 11) % 11;
}

void tvobject::beginPathDraw(tp3d* display)
{
    TDrawState& state = display->State();
    state.PenStyle = Dotted ? platform::PS_DOT : platform::PS_SOLID;
    state.RopMode = MixRopTable[static_cast<size_t>(mixIndex())];
}

void tvobject::drawOutlinePath(tp3d* display)
{
    TDrawState& state = display->State();
    if (!display->Canvas) {
        state.ShapeRegion = QRegion();
        return;
    }
    const int32_t depth = display->DepthDistance();
    state.ShapeRegion = DrawShapePath(*display->Canvas, state, Outline, OutlineCount, ShadeColor(LineColor, display->Atmosphere, depth),
                                      ShadeColor(FillColor, display->Atmosphere, depth), display->ScaleSize(Width), DrawFlags,
                                      state.RegionMode);
}

bool tvobject::boxScreenPoints(tp3d* display, TPoint& c, TPoint& a, TPoint& b)
{
    if (!Vertex || !Vertex->Controls[0] || !Vertex->Controls[1])
        return false;
    TPoint points[3] = { VertexPos(Vertex.get()), VertexPos(Vertex->Controls[0].get()), VertexPos(Vertex->Controls[1].get()) };
    ScreenPoints(points, display);
    c = points[0];
    a = points[1];
    b = points[2];
    return true;
}

void tvobject::setRectOutline(const TRect& r)
{
    Outline.resize(5);
    Outline[0] = { r.Left, r.Bottom };
    Outline[1] = { r.Left, r.Top };
    Outline[2] = { r.Right, r.Top };
    Outline[3] = { r.Right, r.Bottom };
    Outline[4] = { r.Left, r.Bottom };
    OutlineCount = 5;
}

void tvobject::measureBounds()
{
    BoundsWidth = saturate(static_cast<int64_t>(Bounds.Right) - Bounds.Left);
    BoundsHeight = saturate(static_cast<int64_t>(Bounds.Bottom) - Bounds.Top);
    if (BoundsWidth < 4) {
        Bounds.Left = saturate(static_cast<int64_t>(Bounds.Left) - 4);
        Bounds.Right = saturate(static_cast<int64_t>(Bounds.Right) + 4);
    }
    if (BoundsHeight < 4) {
        Bounds.Top = saturate(static_cast<int64_t>(Bounds.Top) - 4);
        Bounds.Bottom = saturate(static_cast<int64_t>(Bounds.Bottom) + 4);
    }
}

void tvobject::Draw(tp3d*) { }

void tvobject::DrawOutline(tp3d* display)
{
    if (!display)
        return;
    TDrawState& state = display->State();
    // The region it builds is let go with the rest of the state.
    const SavedDrawState saved(state);
    state.RegionMode = true;
    state.ShapeRegion = QRegion();
    state.RopMode = platform::R2_XORPEN;
    state.OutlineXor = true;
    const ScopedValue line(LineColor, kRubberBandColor);
    const ScopedValue fill(FillColor, 0);
    Draw(display);
}

void tvobject::DrawOutlineAt(tp3d* display, int32_t dx, int32_t dy)
{
    if (!display || !display->Canvas || OutlineCount <= 0)
        return;
    const int32_t count = std::min<int32_t>(OutlineCount, static_cast<int32_t>(Outline.size()));
    std::vector<TPoint> shifted(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        shifted[i] = { saturate(static_cast<int64_t>(Outline[i].X) + dx), saturate(static_cast<int64_t>(Outline[i].Y) + dy) };
    TDrawState& state = display->State();
    const SavedDrawState saved(state);
    state.RopMode = platform::R2_XORPEN;
    state.OutlineXor = true;
    DrawShapePath(*display->Canvas, state, shifted, count, kRubberBandColor, 0, 1, DrawFlags, false);
}

void tvobject::DragTo(tp3d* display, int32_t x, int32_t y)
{
    DrawOutlineAt(display, DragOffset.X, DragOffset.Y);
    DrawOutlineAt(display, x, y);
    DragOffset = { x, y };
}

tvobject* tvobject::HitTest(tp3d* display, int32_t x, int32_t y, int32_t)
{
    DragOffset = {};
    if (!display)
        return nullptr;
    TDrawState& state = display->State();
    // The region it builds is let go with the rest of the state.
    const SavedDrawState saved(state);
    state.RegionMode = true;
    state.ShapeRegion = QRegion();
    Draw(display);
    return state.ShapeRegion.contains(QPoint(x, y)) ? this : nullptr;
}

void tvobject::GetBounds(tp3d*, TRect& r)
{
    Bounds = { 99999, 99999, -99999, -99999 };
    if (Vertex)
        Vertex->ExtendBounds(Bounds);
    measureBounds();
    r = Bounds;
}

void tvobject::GetScreenRect(tp3d* display, TRect& r)
{
    GetBounds(display, r);
    const TPoint a = ScreenPoint({ Bounds.Left, Bounds.Top }, display);
    const TPoint b = ScreenPoint({ Bounds.Right, Bounds.Bottom }, display);
    r = OrderRect({ a.X, a.Y, b.X, b.Y });
}

bool tvobject::SetProp(int32_t code, int32_t value)
{
    switch (code) {
    case 1: LineColor = static_cast<uint32_t>(value); break;
    case 2: FillColor = static_cast<uint32_t>(value); break;
    case 3: Width = static_cast<int16_t>(value); break;
    case 4: ShapeFlags = static_cast<int16_t>(value); break;
    case 5: Flags2 = static_cast<uint8_t>(value); break;
    case 6: SetFlag(ShapeFlags, sfSingleStroke, value != 0); break;
    case 7:
        SetFlag(ShapeFlags, sfNoFill | sfNoOutline, false);
        if (value == 0)
            SetFlag(ShapeFlags, sfNoFill, true);
        else if (value == 1)
            SetFlag(ShapeFlags, sfNoOutline, true);
        break;
    // The mix tables have rows for 0..11 only.
    case 8: MixMode = static_cast<int16_t>(std::clamp<int32_t>(value, 0, kMaxMixMode)); break;
    case 9: SetFlag(ShapeFlags, sfOpen, value != 0); break;
    default: return false;
    }
    return true;
}

void tvobject::SetDotted(bool value)
{
    Dotted = value;
}

void tvobject::SetTransparent(bool value)
{
    Flags2 = value ? (Flags2 | kPictureTransparent) : (Flags2 & ~kPictureTransparent);
}

void tvobject::MoveBy(int32_t dx, int32_t dy, int32_t)
{
    if (Vertex)
        Vertex->MoveBy(dx, dy);
}

void tvobject::Rotate(double angle, double cx, double cy, double scale)
{
    if (Vertex)
        Vertex->Rotate(angle, cx, cy, scale);
}

void tvobject::BindToBone(tvect* bone)
{
    if (Vertex)
        Vertex->BindToBone(bone);
}

void RemapVertexBones(tvPoint* v, std::span<const int16_t> map)
{
    if (!v)
        return;
    const auto remap = [map](int16_t& bone) {
        if (bone >= 0 && static_cast<size_t>(bone) < map.size())
            bone = map[static_cast<size_t>(bone)];
    };
    remap(v->Bone);
    for (auto& c : v->Controls) {
        if (c)
            remap(c->Bone);
    }
}

TPoint VertexPos(tvPoint* v)
{
    TPoint p { v->X, v->Y };
    v->GetPos(p);
    return p;
}

TPoint WorldPos(tvPoint* v)
{
    return ClampShapePoint(VertexPos(v));
}

void ScreenPoints(std::span<TPoint> points, tp3d* display)
{
    display->ScreenPoints(points);
    for (TPoint& p : points)
        p = ClampShapePoint(p);
}

void FrameRect(platform::Canvas& canvas, const TRect& r)
{
    const TRect o = OrderRect(r);
    if (canvas.brush().hollow || o.Right <= o.Left || o.Bottom <= o.Top)
        return;
    const platform::ColorRef colour = canvas.brush().color;
    const int32_t w = o.Right - o.Left;
    const int32_t h = o.Bottom - o.Top;
    canvas.fillRect(QRect(o.Left, o.Top, w, 1), colour);
    canvas.fillRect(QRect(o.Left, o.Bottom - 1, w, 1), colour);
    canvas.fillRect(QRect(o.Left, o.Top, 1, h), colour);
    canvas.fillRect(QRect(o.Right - 1, o.Top, 1, h), colour);
}

void MirrorVertexHandles(tvPoint* v, int32_t axis, bool horizontal, bool moveAll)
{
    if (!v || !v->Handle)
        return;
    const auto target = [axis, horizontal](const tmpoint* p) {
        return horizontal ? QPointF(2.0 * axis - p->X, p->Y) : QPointF(p->X, 2.0 * axis - p->Y);
    };
    // Placing the vertex's point carries its links along, so the links are
    // placed after it, each at its own mirror image.
    std::array<QPointF, 4> linkTargets;
    for (size_t k = 0; k < linkTargets.size(); ++k) {
        if (tmpoint* link = v->Handle->Links[k])
            linkTargets[k] = target(link);
    }
    const QPointF own = target(v->Handle);
    v->Handle->SetPosition(own.x(), own.y(), v->Handle->Z);
    for (size_t k = 0; k < linkTargets.size(); ++k) {
        if (tmpoint* link = v->Handle->Links[k])
            link->SetPosition(linkTargets[k].x(), linkTargets[k].y(), link->Z);
    }
    // Moving a point to where it stands lets its owner take the position.
    if (moveAll) {
        for (tmpoint* link : v->Handle->Links) {
            if (link)
                link->MoveTo(true, link->X, link->Y, link->Z);
        }
    }
    v->Handle->MoveTo(true, v->Handle->X, v->Handle->Y, v->Handle->Z);
}

void tvobject::RemapBones(std::span<const int16_t> map)
{
    RemapVertexBones(Vertex.get(), map);
}

void tvobject::MirrorX(int32_t) { }
void tvobject::MirrorY(int32_t) { }
void tvobject::CreateHandles(tp3d*, int32_t) { }
void tvobject::RemoveHandles() { }

tvobject* tvobject::AddChild(std::unique_ptr<tvobject>)
{
    return nullptr;
}

tvobject* tvobject::GetChild(int32_t)
{
    return nullptr;
}

std::unique_ptr<tvobject> LoadShape(Stream* stream, tskelet* actor, int32_t nesting)
{
    StreamCursor in(stream, "tvobject");
    return LoadShape(*in, actor, nesting);
}

std::unique_ptr<tvobject> LoadShape(platform::ByteCursor& in, tskelet* actor, int32_t nesting)
{
    platform::RecordScope scope(in, "tvobject");
    const int16_t tag = static_cast<int16_t>(in.i16("Kind") & 0xFF);
    std::unique_ptr<tvobject> shape;
    switch (tag) {
    case kTagLine: shape = std::make_unique<TVLine>(actor); break;
    case kTagBox: shape = std::make_unique<TVBox>(actor); break;
    case kTagEllipse: shape = std::make_unique<TVEllipse>(actor); break;
    case kTagHalfEllipse: shape = std::make_unique<TVhalfEllipse>(actor); break;
    case kTagTriangle: shape = std::make_unique<TVTriangle>(actor); break;
    case kTagMetaPict: shape = std::make_unique<TVMetaPict>(actor); break;
    case kTagText: shape = std::make_unique<TVText>(actor); break;
    case kTagBitmap: shape = std::make_unique<TVBitmap>(actor); break;
    case kTagGroup: shape = std::make_unique<TvGroup>(actor); break;
    case kTagCustomStar: shape = std::make_unique<TVCustomStar>(actor); break;
    case kTagRoundStar: shape = std::make_unique<TVRoundStar>(actor); break;
    case kTagScrew: shape = std::make_unique<TVScrew>(actor); break;
    default: in.reject("Kind");
    }
    shape->m_nesting = nesting;
    shape->CreateFromStream(in);
    shape->Kind = tag;
    return shape;
}

}
