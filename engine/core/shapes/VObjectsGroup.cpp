// Groups: shapes that move, turn and draw as one.

#include "engine/core/geometry/MPointHandles.h"
#include "engine/core/geometry/MathfuncDraw.h"
#include "engine/core/geometry/Mathfunc.h"
#include "engine/core/shapes/VObjectsInternal.h"
#include "platform/arith/Arith.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr int16_t kCentreHandleId = 1;
constexpr int16_t kFirstControlHandleId = 11;
constexpr int16_t kSecondControlHandleId = 12;

}

TvGroup::TvGroup(tskelet* actor)
    : TVBox(actor)
{
}

TvGroup::~TvGroup() = default;

void TvGroup::CreateFromStream(platform::ByteCursor& in)
{
    if (m_nesting >= kMaxGroupNesting)
        in.reject("Kind");
    Children.clear();
    Kind = kTagGroup;
    Vertex = tvPoint::CreateFromStream(this, in);
    HandlesShown = 0;
    const uint16_t count = in.u16("ChildCount");
    for (uint16_t i = 0; i < count; ++i)
        AddChild(LoadShape(in, Actor, m_nesting + 1));
}

void TvGroup::SaveToStream(Stream* stream)
{
    platform::ByteWriter head;
    head.i16(Kind);
    stream->WriteBuffer(head.data().data(), static_cast<int64_t>(head.size()));
    if (Vertex) {
        Vertex->SaveToStream(stream);
    } else {
        tvPoint empty(this, nullptr, 0, 0);
        empty.SaveToStream(stream);
    }
    const uint16_t count = static_cast<uint16_t>(std::min<size_t>(Children.size(), 0xFFFF));
    platform::ByteWriter tail;
    tail.u16(count);
    stream->WriteBuffer(tail.data().data(), static_cast<int64_t>(tail.size()));
    for (uint16_t i = 0; i < count; ++i)
        Children[i]->SaveToStream(stream);
}

void TvGroup::Draw(tp3d* display)
{
    display->State().PenStyle = Dotted ? platform::PS_DOT : platform::PS_SOLID;
    for (auto& child : Children)
        child->Draw(display);
}

void TvGroup::SetActive(bool value)
{
    Active = value;
    for (auto& child : Children)
        child->SetActive(value);
}

bool TvGroup::SetProp(int32_t code, int32_t value)
{
    for (auto& child : Children)
        child->SetProp(code, value);
    return false;
}

void TvGroup::MoveBy(int32_t dx, int32_t dy, int32_t extra)
{
    for (auto& child : Children)
        child->MoveBy(dx, dy, extra);
}

void TvGroup::Rotate(double angle, double cx, double cy, double scale)
{
    for (auto& child : Children)
        child->Rotate(angle, cx, cy, scale);
}

void TvGroup::MirrorX(int32_t axis)
{
    TVBox::MirrorX(axis);
    for (auto& child : Children)
        child->MirrorX(axis);
}

void TvGroup::MirrorY(int32_t axis)
{
    TVBox::MirrorY(axis);
    for (auto& child : Children)
        child->MirrorY(axis);
}

void TvGroup::BindToBone(tvect* bone)
{
    tvobject::BindToBone(bone);
    for (auto& child : Children)
        child->BindToBone(bone);
}

void TvGroup::RemapBones(std::span<const int16_t> map)
{
    tvobject::RemapBones(map);
    for (auto& child : Children)
        child->RemapBones(map);
}

void TvGroup::SetDotted(bool value)
{
    tvobject::SetDotted(value);
    for (auto& child : Children)
        child->SetDotted(value);
}

tvobject* TvGroup::HitTest(tp3d* display, int32_t x, int32_t y, int32_t extra)
{
    DragOffset = {};
    tvobject* found = nullptr;
    for (auto& child : Children) {
        tvobject* hit = child->HitTest(display, x, y, extra);
        if (!found)
            found = hit;
    }
    return found;
}

void TvGroup::DragTo(tp3d* display, int32_t x, int32_t y)
{
    if (display)
        display->State().PenStyle = Dotted ? platform::PS_DOT : platform::PS_SOLID;
    for (auto& child : Children)
        child->DragTo(display, x, y);
}

void TvGroup::GetBounds(tp3d* display, TRect& r)
{
    if (!Children.empty()) {
        Children[0]->GetBounds(display, Bounds);
        for (size_t i = 1; i < Children.size(); ++i) {
            TRect c;
            Children[i]->GetBounds(display, c);
            Bounds.Left = std::min(Bounds.Left, c.Left);
            Bounds.Top = std::min(Bounds.Top, c.Top);
            Bounds.Right = std::max(Bounds.Right, c.Right);
            Bounds.Bottom = std::max(Bounds.Bottom, c.Bottom);
        }
    }
    r = Bounds;
}

tvobject* TvGroup::AddChild(std::unique_ptr<tvobject> shape)
{
    if (!shape)
        return nullptr;
    Children.push_back(std::move(shape));
    return Children.back().get();
}

tvobject* TvGroup::GetChild(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= Children.size())
        return nullptr;
    return Children[static_cast<size_t>(index)].get();
}

void TvGroup::CreateHandles(tp3d* display, int32_t level)
{
    if (HandlesShown > 0)
        return;
    HandleDisplay = display;
    HandlesShown = 1;
    if (Actor)
        Start.Z = Actor->Start.Z;
    TRect r;
    GetBounds(display, r);
    const int32_t cx = static_cast<int32_t>(Bounds.Left + (static_cast<int64_t>(Bounds.Right) - Bounds.Left) / 2);
    const int32_t cy = static_cast<int32_t>(Bounds.Top + (static_cast<int64_t>(Bounds.Bottom) - Bounds.Top) / 2);
    // The children's points exist so that they can follow, but only the
    // group's own can be dragged.
    for (auto& child : Children)
        child->CreateHandles(display, 1000);
    TVBox::CreateHandles(display, level);
    tmpoint* own = Vertex ? Vertex->Handle : nullptr;
    if (!own)
        return;
    own->SetPosition(cx, cy, own->Z);
    TPoint placed;
    Vertex->SetPos(cx, cy, placed);
    if (tmpoint* first = own->Links[0])
        first->SetPosition(cx, Bounds.Top, first->Z);
    if (tmpoint* second = own->Links[1])
        second->SetPosition(Bounds.Right, cy, second->Z);
    if (display && display->Points) {
        display->Points->ShapeHandleA = own;
        display->Points->ShapeHandleB = own;
    }
    if (level < 100 && display)
        display->Repaint();
}

void TvGroup::RemoveHandles()
{
    TVBox::RemoveHandles();
    for (auto& child : Children)
        child->RemoveHandles();
}

void TvGroup::HandleMoved(int16_t id, tp3d* display, double& x, double& y, double&)
{
    if (!Vertex || !Vertex->Handle)
        return;
    const double ox = Vertex->Handle->X;
    const double oy = Vertex->Handle->Y;
    if (id == kCentreHandleId) {
        const int32_t dx = platform::Round(x - ox);
        const int32_t dy = platform::Round(y - oy);
        for (auto& child : Children)
            child->MoveBy(dx, dy, 0);
        return;
    }
    if (id != kFirstControlHandleId && id != kSecondControlHandleId)
        return;
    const size_t k = static_cast<size_t>(id - kFirstControlHandleId);
    tvPoint* moved = Vertex->Controls[k].get();
    if (!moved || !moved->Handle)
        return;
    const double px = moved->Handle->X;
    const double py = moved->Handle->Y;
    const double before = PointDistanceF(ox, oy, px, py);
    // A control point dragged off the centre itself gives no direction and
    // no scale to apply.
    if (before == 0)
        return;
    const double scale = PointDistanceF(ox, oy, x, y) / before;
    const double angle = DegToRad(VectorAngle(px - ox, py - oy) - VectorAngle(x - ox, y - oy));
    for (auto& child : Children)
        child->Rotate(angle, ox, oy, scale);
    tvPoint* other = Vertex->Controls[1 - k].get();
    if (other && other->Handle && display) {
        tmpoint* h = other->Handle;
        display->Handles().MovePoint(h, 2, ox + scale * (h->X - ox), oy + scale * (h->Y - oy), h->Z, false);
    }
}

}
