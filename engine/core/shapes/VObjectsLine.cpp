// Lines: polylines, and Bezier curves when a vertex carries control vertices.

#include "engine/core/geometry/MPointHandles.h"
#include "engine/core/geometry/MathfuncDraw.h"
#include "engine/core/shapes/VObjectsInternal.h"

#include <algorithm>

namespace engine {

namespace {

bool hasControls(const tvPoint* v)
{
    return v->Controls[0] && v->Controls[1];
}

}

TVLine::TVLine(tskelet* actor)
    : tvobject(actor)
{
}

std::unique_ptr<TVLine> TVLine::CreateNew(tskelet* actor, tvect* bone)
{
    auto line = std::make_unique<TVLine>(actor);
    line->DrawFlags = 1;
    line->Flags2 = 0;
    line->Kind = kTagLine;
    line->AddPoint(std::make_unique<tvPoint>(line.get(), bone, 0, 1));
    line->AddPoint(std::make_unique<tvPoint>(line.get(), bone, 0, 1));
    SetFlag(line->ShapeFlags, sfOpen, true);
    return line;
}

void TVLine::CreateFromStream(platform::ByteCursor& in)
{
    readBase(in);
    const uint16_t count = in.u16("VertexCount");
    // Each vertex record is at least 12 bytes.
    Vertices.reserve(std::min<size_t>(in.remaining() / 12, count));
    for (uint16_t i = 0; i < count; ++i)
        Vertices.push_back(tvPoint::CreateFromStream(this, in));
    HandlesShown = 0;
}

void TVLine::SaveToStream(Stream* stream)
{
    platform::ByteWriter out;
    writeBase(out);
    out.u16(static_cast<uint16_t>(Vertices.size()));
    stream->WriteBuffer(out.data().data(), static_cast<int64_t>(out.size()));
    for (auto& v : Vertices)
        v->SaveToStream(stream);
}

bool TVLine::curved() const
{
    return std::any_of(Vertices.begin(), Vertices.end(), [](const auto& v) { return hasControls(v.get()); });
}

void TVLine::Draw(tp3d* display)
{
    beginPathDraw(display);
    // The outline is laid out in world points and projected as a whole.
    const size_t n = Vertices.size();
    size_t count = 0;
    if (!curved()) {
        Outline.resize(n + 1);
        for (size_t i = 0; i < n; ++i)
            Outline[i] = VertexPos(Vertices[i].get());
        count = n;
        if (n > 2 && !TestFlag(ShapeFlags, sfOpen))
            Outline[count++] = Outline[0];
        DrawFlags = ShapeFlags & ~sfBezier;
    } else {
        // A start point and three points per segment; a vertex without
        // controls makes its segment end straight.
        Outline.resize(3 * n + 1);
        const auto put = [this, &count](TPoint p) { Outline[count++] = p; };
        tvPoint* first = Vertices[0].get();
        const TPoint start = VertexPos(first);
        put(start);
        put(hasControls(first) ? VertexPos(first->Controls[1].get()) : start);
        for (size_t i = 1; i < n; ++i) {
            tvPoint* v = Vertices[i].get();
            const TPoint p = VertexPos(v);
            if (hasControls(v)) {
                put(VertexPos(v->Controls[0].get()));
                put(p);
                put(VertexPos(v->Controls[1].get()));
            } else {
                put(Outline[count - 1]);
                put(p);
                put(p);
            }
        }
        if (hasControls(first) && !TestFlag(ShapeFlags, sfOpen)) {
            put(VertexPos(first->Controls[0].get()));
            put(start);
        } else {
            --count;
        }
        DrawFlags = ShapeFlags | sfBezier;
    }
    ScreenPoints(std::span(Outline).first(count), display);
    OutlineCount = static_cast<int32_t>(count);
    drawOutlinePath(display);
}

void TVLine::GetBounds(tp3d*, TRect& r)
{
    Bounds = { 1000000, 1000000, -1000000, -1000000 };
    for (auto& v : Vertices)
        v->ExtendBounds(Bounds);
    measureBounds();
    r = Bounds;
}

void TVLine::MoveBy(int32_t dx, int32_t dy, int32_t)
{
    for (auto& v : Vertices)
        v->MoveBy(dx, dy);
}

void TVLine::Rotate(double angle, double cx, double cy, double scale)
{
    for (auto& v : Vertices)
        v->Rotate(angle, cx, cy, scale);
}

void TVLine::BindToBone(tvect* bone)
{
    for (auto& v : Vertices)
        v->BindToBone(bone);
}

void TVLine::RemapBones(std::span<const int16_t> map)
{
    for (auto& v : Vertices)
        RemapVertexBones(v.get(), map);
}

void TVLine::mirror(int32_t axis, bool horizontal)
{
    for (auto& v : Vertices)
        MirrorVertexHandles(v.get(), axis, horizontal, true);
}

void TVLine::MirrorX(int32_t axis)
{
    mirror(axis, true);
}

void TVLine::MirrorY(int32_t axis)
{
    mirror(axis, false);
}

void TVLine::CreateHandles(tp3d* display, int32_t level)
{
    HandlesShown = 1;
    if (Actor)
        Start.Z = Actor->Start.Z;
    for (auto& v : Vertices)
        v->CreateHandles(display, level < 100);
    if (display && display->Points) {
        display->Points->ShapeHandleA = Vertices.size() > 0 ? Vertices[0]->Handle : nullptr;
        display->Points->ShapeHandleB = Vertices.size() > 1 ? Vertices[1]->Handle : nullptr;
    }
}

void TVLine::RemoveHandles()
{
    for (auto& v : Vertices)
        v->RemoveHandles();
    HandlesShown = 0;
}

int32_t TVLine::IndexOfPoint(const tvPoint* p) const
{
    if (!p)
        return -1;
    for (size_t i = 0; i < Vertices.size(); ++i) {
        if (Vertices[i].get() == p)
            return static_cast<int32_t>(i);
    }
    return -1;
}

tvPoint* TVLine::GetPoint(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= Vertices.size())
        return nullptr;
    return Vertices[static_cast<size_t>(index)].get();
}

tvPoint* TVLine::FirstPoint() const
{
    return GetPoint(0);
}

tvPoint* TVLine::LastPoint() const
{
    return GetPoint(static_cast<int32_t>(Vertices.size()) - 1);
}

void TVLine::AddPoint(std::unique_ptr<tvPoint> p)
{
    if (p)
        Vertices.push_back(std::move(p));
}

tvPoint* TVLine::PrevPoint(tvPoint* p)
{
    if (!p || Vertices.empty())
        return nullptr;
    const int32_t i = IndexOfPoint(p);
    const int32_t n = static_cast<int32_t>(Vertices.size());
    return i < 0 ? LastPoint() : GetPoint((i + n - 1) % n);
}

tvPoint* TVLine::NextPoint(tvPoint* p)
{
    if (!p || Vertices.empty())
        return nullptr;
    const int32_t i = IndexOfPoint(p);
    const int32_t n = static_cast<int32_t>(Vertices.size());
    return i < 0 ? FirstPoint() : GetPoint((i + 1) % n);
}

}
