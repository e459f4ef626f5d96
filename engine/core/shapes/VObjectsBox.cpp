// The box family drawn as one outline: boxes, ellipses, half ellipses,
// triangles and the three kinds of star.

#include "engine/core/geometry/MPointHandles.h"
#include "engine/core/geometry/MathfuncDraw.h"
#include "engine/core/geometry/Mathfunc.h"
#include "engine/core/shapes/VObjectsInternal.h"
#include "engine/core/shapes/VObjectsOutline.h"

namespace engine {

namespace {

constexpr int16_t kNewBoxVertexFlags = 56;

}

TVBox::TVBox(tskelet* actor)
    : tvobject(actor)
{
}

void TVBox::initNew(tvect* bone)
{
    DrawFlags = ShapeFlags & ~sfBezier;
    Flags2 = 0;
    Kind = kTagBox;
    Vertex = std::make_unique<tvPoint>(this, bone, 0, 0);
    Vertex->Controls[0] = std::make_unique<tvPoint>(this, bone, 0, 10);
    Vertex->Controls[1] = std::make_unique<tvPoint>(this, bone, -10, 0);
    Vertex->Flags = kNewBoxVertexFlags;
}

std::unique_ptr<TVBox> TVBox::CreateNew(tskelet* actor, tvect* bone)
{
    auto box = std::make_unique<TVBox>(actor);
    box->initNew(bone);
    return box;
}

void TVBox::CreateFromStream(platform::ByteCursor& in)
{
    readBase(in);
    Vertex = tvPoint::CreateFromStream(this, in);
    // Every shape of the family is spanned by the two control vertices.
    if (!Vertex->Controls[0] || !Vertex->Controls[1])
        in.reject("Vertex.Flags");
    Kind = kTagBox;
    DrawFlags = ShapeFlags;
    HandlesShown = 0;
}

void TVBox::saveBox(Stream* stream)
{
    tvobject::SaveToStream(stream);
    if (Vertex) {
        Vertex->SaveToStream(stream);
    } else {
        tvPoint empty(this, nullptr, 0, 0);
        empty.SaveToStream(stream);
    }
}

void TVBox::SaveToStream(Stream* stream)
{
    saveBox(stream);
}

bool TVBox::beginBoxDraw(tp3d* display, TPoint& c, TPoint& a, TPoint& b)
{
    beginPathDraw(display);
    if (!boxScreenPoints(display, c, a, b)) {
        OutlineCount = 0;
        display->State().ShapeRegion = QRegion();
        return false;
    }
    return true;
}

void TVBox::Draw(tp3d* display)
{
    TPoint c, a, b;
    if (!beginBoxDraw(display, c, a, b))
        return;
    const auto k = BoxCorners(c, a, b);
    Outline.assign({ k[0], k[1], k[2], k[3], k[0] });
    OutlineCount = 5;
    DrawFlags = ShapeFlags & ~sfBezier;
    drawOutlinePath(display);
}

void TVBox::boxBounds(bool half, TRect& r)
{
    Bounds = { 1000000, 1000000, -1000000, -1000000 };
    if (Vertex && Vertex->Controls[0] && Vertex->Controls[1]) {
        const TPoint c = WorldPos(Vertex.get());
        const TPoint a = WorldPos(Vertex->Controls[0].get());
        const TPoint b = WorldPos(Vertex->Controls[1].get());
        const auto k = BoxCorners(c, a, b);
        ExtendBounds(Bounds, a);
        ExtendBounds(Bounds, k[0]);
        ExtendBounds(Bounds, k[1]);
        ExtendBounds(Bounds, MirrorPoint(c, a));
        if (!half) {
            ExtendBounds(Bounds, k[2]);
            ExtendBounds(Bounds, k[3]);
        }
    }
    r = Bounds;
}

void TVBox::GetBounds(tp3d*, TRect& r)
{
    boxBounds(false, r);
}

void TVBox::mirrorHandles(int32_t axis, bool horizontal)
{
    MirrorVertexHandles(Vertex.get(), axis, horizontal, false);
}

void TVBox::MirrorX(int32_t axis)
{
    mirrorHandles(axis, true);
}

void TVBox::MirrorY(int32_t axis)
{
    mirrorHandles(axis, false);
}

void TVBox::CreateHandles(tp3d* display, int32_t level)
{
    if (!Vertex)
        return;
    if (Actor)
        Start.Z = Actor->Start.Z;
    Vertex->CreateHandles(display, level < 100);
    tmpoint* own = Vertex->Handle;
    if (own) {
        for (auto& c : Vertex->Controls) {
            if (c && c->Handle)
                c->Handle->Leader = own;
        }
        own->ShowLinks();
    }
    if (display && display->Points) {
        display->Points->ShapeHandleA = own;
        display->Points->ShapeHandleB = Vertex->Controls[0] ? Vertex->Controls[0]->Handle : nullptr;
    }
    HandlesShown = 1;
}

void TVBox::RemoveHandles()
{
    if (Vertex)
        Vertex->RemoveHandles();
    HandlesShown = 0;
}

TVEllipse::TVEllipse(tskelet* actor)
    : TVBox(actor)
{
}

std::unique_ptr<TVEllipse> TVEllipse::CreateNew(tskelet* actor, tvect* bone)
{
    auto e = std::make_unique<TVEllipse>(actor);
    e->initNew(bone);
    e->DrawFlags = 1;
    e->Kind = kTagEllipse;
    e->Flags2 = 0;
    return e;
}

void TVEllipse::Draw(tp3d* display)
{
    TPoint c, a, b;
    if (!beginBoxDraw(display, c, a, b))
        return;
    EllipseOutline(c, a, b, EllipseTension(Flags2), false, Outline);
    OutlineCount = 13;
    DrawFlags = ShapeFlags | sfBezier;
    drawOutlinePath(display);
}

TVhalfEllipse::TVhalfEllipse(tskelet* actor)
    : TVBox(actor)
{
}

std::unique_ptr<TVhalfEllipse> TVhalfEllipse::CreateNew(tskelet* actor, tvect* bone)
{
    auto e = std::make_unique<TVhalfEllipse>(actor);
    e->initNew(bone);
    e->DrawFlags = 1;
    e->Flags2 = 0;
    e->Kind = kTagHalfEllipse;
    return e;
}

void TVhalfEllipse::Draw(tp3d* display)
{
    TPoint c, a, b;
    if (!beginBoxDraw(display, c, a, b))
        return;
    EllipseOutline(c, a, b, EllipseTension(Flags2), true, Outline);
    OutlineCount = 7;
    DrawFlags = ShapeFlags | sfBezier;
    drawOutlinePath(display);
}

void TVhalfEllipse::GetBounds(tp3d*, TRect& r)
{
    boxBounds(true, r);
}

TVTriangle::TVTriangle(tskelet* actor)
    : TVBox(actor)
{
}

void TVTriangle::Draw(tp3d* display)
{
    TPoint c, a, b;
    if (!beginBoxDraw(display, c, a, b))
        return;
    Outline.assign({ a, b, MirrorPoint(c, a), a });
    OutlineCount = 4;
    DrawFlags = ShapeFlags & ~sfBezier;
    drawOutlinePath(display);
}

void TVTriangle::GetBounds(tp3d*, TRect& r)
{
    boxBounds(true, r);
}

TVCustomStar::TVCustomStar(tskelet* actor)
    : TVBox(actor)
{
}

void TVCustomStar::initStar()
{
    DrawFlags = 0;
    Kind = kTagCustomStar;
    StarDepth = 10;
    StarRays = 4;
    StarSweep = 60;
}

std::unique_ptr<TVCustomStar> TVCustomStar::CreateNew(tskelet* actor, tvect* bone)
{
    auto s = std::make_unique<TVCustomStar>(actor);
    s->initNew(bone);
    s->initStar();
    return s;
}

void TVCustomStar::CreateFromStream(platform::ByteCursor& in)
{
    TVBox::CreateFromStream(in);
    StarDepth = in.u8("StarDepth");
    StarSweep = in.u8("StarSweep");
    StarRays = in.u8("StarRays");
    StarRound = in.u8("StarRound");
    Kind = kTagCustomStar;
    DrawFlags = 0;
}

void TVCustomStar::SaveToStream(Stream* stream)
{
    saveBox(stream);
    const uint8_t style[4] = { StarDepth, StarSweep, StarRays, StarRound };
    stream->WriteBuffer(style, 4);
}

void TVCustomStar::drawStar(tp3d* display, StarKind kind, bool bezier)
{
    TPoint c, a, b;
    if (!beginBoxDraw(display, c, a, b))
        return;
    DrawFlags = bezier ? (ShapeFlags | sfBezier) : (ShapeFlags & ~sfBezier);
    OutlineCount = StarOutline(kind, c, a, b, { StarDepth, StarSweep, StarRays, StarRound }, Outline);
    drawOutlinePath(display);
}

void TVCustomStar::Draw(tp3d* display)
{
    drawStar(display, StarKind::Pointed, false);
}

TVRoundStar::TVRoundStar(tskelet* actor)
    : TVCustomStar(actor)
{
}

void TVRoundStar::initRoundStar()
{
    initStar();
    DrawFlags = 1;
    Kind = kTagRoundStar;
    StarRound = 50;
    StarDepth = 50;
    StarRays = 6;
}

std::unique_ptr<TVRoundStar> TVRoundStar::CreateNew(tskelet* actor, tvect* bone)
{
    auto s = std::make_unique<TVRoundStar>(actor);
    s->initNew(bone);
    s->initRoundStar();
    return s;
}

void TVRoundStar::CreateFromStream(platform::ByteCursor& in)
{
    TVCustomStar::CreateFromStream(in);
    Kind = kTagRoundStar;
    DrawFlags = 1;
}

void TVRoundStar::Draw(tp3d* display)
{
    drawStar(display, StarKind::Rounded, true);
}

TVScrew::TVScrew(tskelet* actor)
    : TVRoundStar(actor)
{
}

std::unique_ptr<TVScrew> TVScrew::CreateNew(tskelet* actor, tvect* bone)
{
    auto s = std::make_unique<TVScrew>(actor);
    s->initNew(bone);
    s->initRoundStar();
    s->Kind = kTagScrew;
    return s;
}

void TVScrew::CreateFromStream(platform::ByteCursor& in)
{
    TVRoundStar::CreateFromStream(in);
    Kind = kTagScrew;
}

void TVScrew::Draw(tp3d* display)
{
    drawStar(display, StarKind::Screw, true);
}

}
