// Shape vertices bound to bones.

#include "engine/core/skeleton/vectors.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/MPointHandles.h"
#include "engine/core/geometry/Mathfunc.h"
#include "platform/arith/Arith.h"

#include <cmath>

namespace engine {

namespace {

constexpr TColor kBlue = 0xFF0000;
constexpr int16_t kVertexHandleId = 1;
constexpr int16_t kFirstControlId = 11;

int32_t sub32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// Where the other control vertices turn when control k is dragged to the
// direction n: row k, column j, s being the spread (180, or 90 for vertices
// whose controls stand at right angles).
double controlDirection(int k, int j, double n, double s)
{
    static const double kTurn[4][4][2] = {
        // { multiple of s, extra degrees }
        { { 0, 0 }, { 1, 0 }, { 1, 90 }, { 1, 180 } },
        { { -1, 0 }, { 0, 0 }, { 1, 0 }, { 0, 180 } },
        { { 0, 180 }, { -1, 0 }, { 0, 0 }, { 1, 0 } },
        { { 1, 0 }, { 0, 180 }, { -1, 0 }, { 0, 0 } },
    };
    return n + kTurn[k][j][0] * s + kTurn[k][j][1];
}

}

tvPoint::tvPoint(tgobject* shape, tvect* bone, int32_t x, int32_t y)
    : Y(y)
    , X(x)
    , Shape(shape)
{
    if (bone)
        BindToBone(bone);
}

tvPoint::~tvPoint()
{
    // The controls' handles are links of the vertex's handle: give them back
    // first so that no link outlives its handle.
    for (auto& c : Controls)
        c.reset();
    ReleaseHandle(Handle);
}

int tvPoint::ControlCount() const
{
    if (TestFlag(Flags, kVertexFourControls))
        return 4;
    if (TestFlag(Flags, kVertexThreeControls))
        return 3;
    if (TestFlag(Flags, kVertexTwoControls))
        return 2;
    return 0;
}

std::unique_ptr<tvPoint> tvPoint::CreateFromStream(tgobject* shape, Stream* stream)
{
    StreamCursor in(stream, "tvPoint");
    return CreateFromStream(shape, *in);
}

std::unique_ptr<tvPoint> tvPoint::CreateFromStream(tgobject* shape, platform::ByteCursor& in)
{
    platform::RecordScope scope(in, "tvPoint");
    auto v = std::make_unique<tvPoint>(shape, nullptr, 0, 0);
    v->Y = in.i32("Y");
    v->X = in.i32("X");
    v->Flags = in.i16("Flags");
    v->Bone = in.i16("Bone");
    const int count = v->ControlCount();
    for (int k = 0; k < count; ++k) {
        auto c = std::make_unique<tvPoint>(shape, nullptr, 0, 0);
        c->Y = in.i32("Control.Y");
        c->X = in.i32("Control.X");
        c->Bone = v->Bone;
        v->Controls[static_cast<size_t>(k)] = std::move(c);
    }
    return v;
}

void tvPoint::writeRecord(platform::ByteWriter& out, bool compact) const
{
    out.i32(Y);
    out.i32(X);
    if (compact) {
        out.u8(static_cast<uint8_t>(Flags));
        out.u8(static_cast<uint8_t>(Bone));
    } else {
        out.i16(Flags);
        out.i16(Bone);
    }
    // The flags decide the record's length; a control the vertex lacks is
    // stored at (0, 0) so that the record still reads back.
    const int count = ControlCount();
    for (int k = 0; k < count; ++k) {
        const tvPoint* c = Controls[static_cast<size_t>(k)].get();
        out.i32(c ? c->Y : 0);
        out.i32(c ? c->X : 0);
    }
}

void tvPoint::SaveToStream(Stream* stream)
{
    if (!stream)
        return;
    platform::ByteWriter out;
    writeRecord(out, false);
    stream->WriteBuffer(out.data().data(), static_cast<int64_t>(out.size()));
}

void tvPoint::SaveCompact(Stream* stream)
{
    if (!stream)
        return;
    platform::ByteWriter out;
    writeRecord(out, true);
    stream->WriteBuffer(out.data().data(), static_cast<int64_t>(out.size()));
}

tvect* tvPoint::boneAt(int32_t index) const
{
    const BoneList* bones = Shape ? Shape->Owner : nullptr;
    if (!bones || index < 0 || index >= static_cast<int32_t>(bones->size()))
        return nullptr;
    return BoneOf((*bones)[static_cast<size_t>(index)]);
}

int32_t tvPoint::boneIndex(const tvect* bone) const
{
    if (!bone)
        return 0;
    const BoneList* bones = Shape ? Shape->Owner : nullptr;
    if (!bones)
        return -1;
    for (size_t i = 0; i < bones->size(); ++i) {
        if ((*bones)[i] == bone)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void tvPoint::GetPos(TPoint& p)
{
    if (!Shape)
        return;
    // A bone index the list does not hold (a stale or foreign shape) reads
    // the vertex as absolute.
    if (tvect* bone = boneAt(Bone))
        bone->BonePoint(X, Y, p);
    else
        p = { X, Y };
}

int32_t tvPoint::BindToBone(tvect* bone)
{
    TPoint p { X, Y };
    GetPos(p);
    Bone = static_cast<int16_t>(boneIndex(bone));
    for (auto& c : Controls) {
        if (c)
            c->BindToBone(bone);
    }
    TPoint q;
    SetPos(p.X, p.Y, q, bone);
    return Bone;
}

int32_t tvPoint::ReplaceBone(tvect* oldBone, tvect* newBone)
{
    const int32_t index = boneIndex(oldBone);
    if (index == Bone)
        return BindToBone(newBone);
    return index;
}

void tvPoint::SetPos(int32_t x, int32_t y, TPoint& p, tvect* bone)
{
    if (!bone)
        bone = boneAt(Bone);
    if (!bone) {
        X = x;
        Y = y;
    } else if (bone->Length == 0) {
        Y = sub32(y, bone->Start.Y);
        X = sub32(x, bone->Start.X);
    } else {
        const TPoint3D& s = bone->Start;
        const TPoint3D& e = bone->EndPoint;
        const double side = -LineDistance(x, y, s.X, s.Y, e.X, e.Y);
        const double dist = PointDistance(x, y, s.X, s.Y);
        const double radicand = dist * dist - side * side;
        double along = radicand < 0 ? -std::sqrt(-radicand) : std::sqrt(radicand);
        double turn = std::fmod(std::fabs(VectorAngle(static_cast<double>(x) - s.X, static_cast<double>(y) - s.Y) - bone->AbsAngle()), 360.0);
        if (turn > 90 && turn < 269)
            along = -along;
        along /= bone->Length;
        X = -platform::Round(along * 100);
        Y = platform::Round(side * 100);
    }
    p = { X, Y };
    GetPos(p);
}

void tvPoint::MoveBy(int32_t dx, int32_t dy)
{
    if (Handle) {
        Handle->MoveBy(dx, dy, 0);
        return;
    }
    TPoint p { X, Y };
    GetPos(p);
    TPoint q;
    SetPos(p.X + dx, p.Y + dy, q);
    for (auto& c : Controls) {
        if (c)
            c->MoveBy(dx, dy);
    }
}

void tvPoint::Rotate(double angle, double cx, double cy, double scale)
{
    if (!Handle)
        return;
    // Every target comes from the positions before the turn: placing the
    // vertex's handle carries its links along by the same shift.
    struct Target {
        tvPoint* vertex;
        double x, y;
    };
    Target targets[3] = { { this, Handle->X, Handle->Y }, { Controls[0].get(), 0, 0 }, { Controls[1].get(), 0, 0 } };
    for (Target& t : targets) {
        if (t.vertex && t.vertex->Handle) {
            t.x = t.vertex->Handle->X;
            t.y = t.vertex->Handle->Y;
            RotatePoint(t.x, t.y, angle, cx, cy, scale);
        }
    }
    for (Target& t : targets) {
        if (!t.vertex || !t.vertex->Handle)
            continue;
        t.vertex->Handle->SetPosition(t.x, t.y, t.vertex->Handle->Z);
        TPoint q;
        t.vertex->SetPos(platform::Round(t.x), platform::Round(t.y), q);
    }
}

void tvPoint::ExtendBounds(TRect& r)
{
    TPoint p { X, Y };
    GetPos(p);
    engine::ExtendBounds(r, p);
    for (auto& c : Controls) {
        if (c)
            c->ExtendBounds(r);
    }
}

void tvPoint::CreateHandles(tp3d* display, bool enabled)
{
    HandlesEnabled = enabled;
    if (Handle || !display)
        return;
    const int32_t depth = Shape ? Shape->Start.Z : 0;
    TPoint p { X, Y };
    GetPos(p);
    Handle = display->Handles().NewPoint(this, 0, p.X, p.Y, kVertexHandleId, 0);
    if (!Handle)
        return;
    Handle->Enabled = enabled;
    Handle->Z = depth;
    Handle->HalfWidth = 7;
    Handle->HalfHeight = 7;
    for (size_t k = 0; k < Controls.size(); ++k) {
        tvPoint* c = Controls[k].get();
        if (!c || c->Handle)
            continue;
        c->HandlesEnabled = enabled;
        TPoint cp { c->X, c->Y };
        c->GetPos(cp);
        // The vertex owns its controls' handles so that it hears their drags.
        c->Handle = display->Handles().NewPoint(this, 0, cp.X, cp.Y, static_cast<int16_t>(kFirstControlId + k), 0);
        if (!c->Handle)
            continue;
        c->Handle->Enabled = enabled;
        c->Handle->Z = depth;
        c->Handle->HalfWidth = 4;
        c->Handle->HalfHeight = 4;
        if (k != 1)
            c->Handle->Colour = kBlue;
        c->Handle->Visible = false;
        Handle->Links[k] = c->Handle;
    }
}

void tvPoint::RemoveHandles()
{
    for (auto& c : Controls) {
        if (c)
            ReleaseHandle(c->Handle);
    }
    ReleaseHandle(Handle);
}

void tvPoint::placeControl(int k, double angleDeg, TPoint centre, tp3d* display)
{
    tvPoint* c = Controls[static_cast<size_t>(k)].get();
    TPoint cp { c->X, c->Y };
    c->GetPos(cp);
    const double dist = PointDistance(cp.X, cp.Y, centre.X, centre.Y);
    const double a = DegToRad(angleDeg);
    const int32_t x = platform::Round(centre.X + dist * std::sin(a));
    const int32_t y = platform::Round(centre.Y - dist * std::cos(a));
    if (c->Handle && display)
        display->Handles().MovePoint(c->Handle, 2, x, y, c->Handle->Z, false);
    TPoint q;
    c->SetPos(x, y, q);
}

void tvPoint::HandleMoved(int16_t id, tp3d* display, double& x, double& y, double& z)
{
    const double spread = TestFlag(Flags, kVertexRightAngles | kVertexThreeControls | kVertexFourControls) ? 90 : 180;
    TPoint q;
    if (id == kVertexHandleId) {
        SetPos(platform::Round(x), platform::Round(y), q);
        for (auto& c : Controls) {
            if (c && c->Handle)
                c->SetPos(platform::Round(c->Handle->X), platform::Round(c->Handle->Y), q);
        }
    } else if (id >= kFirstControlId && id < kFirstControlId + 4) {
        const int k = id - kFirstControlId;
        if (tvPoint* dragged = Controls[static_cast<size_t>(k)].get()) {
            const TPoint to { platform::Round(x), platform::Round(y) };
            dragged->Bone = Bone;
            dragged->SetPos(to.X, to.Y, q);
            TPoint centre { X, Y };
            GetPos(centre);
            const double n = VectorAngle(static_cast<double>(centre.X) - to.X, static_cast<double>(centre.Y) - to.Y);
            for (int j = 0; j < 4; ++j) {
                if (j != k && Controls[static_cast<size_t>(j)])
                    placeControl(j, controlDirection(k, j, n, spread), centre, display);
            }
        }
    }
    if (Shape)
        Shape->HandleMoved(id, display, x, y, z);
}

}
