#include "tests/support/ActorFixture.h"

#include "platform/stream/Endian.h"

#include <algorithm>
#include <array>

namespace testsupport {

using namespace engine;

std::vector<uint8_t> actorFileBytes(tactor& actor, uint32_t reserved)
{
    platform::MemoryStream s;
    platform::ByteWriter head;
    head.u32(reserved);
    head.u32(ActorFileMagic);
    s.WriteBuffer(head.data().data(), static_cast<int64_t>(head.size()));
    actor.SaveToStream(&s);
    return s.bytes();
}

void writeActorFile(const std::filesystem::path& path, tactor& actor, uint32_t reserved)
{
    platform::writeFileAtomically(path, actorFileBytes(actor, reserved));
}

namespace {

// Relative angles per phase: spine, head, left arm, right arm, left leg,
// right leg.
constexpr std::array<std::array<int32_t, 6>, 7> kPoses { {
    { 180, 0, 150, 210, 336, 24 },
    { 180, 6, 102, 258, 354, 6 },
    { 174, 0, 18, 342, 318, 42 },
    { 186, 354, 60, 300, 330, 30 },
    { 180, 12, 126, 234, 348, 12 },
    { 168, 0, 96, 264, 312, 48 },
    { 192, 348, 138, 222, 342, 18 },
} };
constexpr std::array<int32_t, 6> kLengths { 200, 80, 140, 140, 180, 180 };

constexpr TColor opaque(uint32_t bgr) { return 0xFF000000u | bgr; }

// A vertex on a bone: along in percent of the bone, side in hundredths of a
// unit across it.
void place(tvPoint& v, int16_t bone, int32_t along, int32_t side)
{
    v.Bone = bone;
    v.X = along;
    v.Y = side;
}

template <typename Shape>
std::unique_ptr<Shape> boxOn(int16_t bone, int32_t halfWidth, TColor line, TColor fill, std::unique_ptr<Shape> s)
{
    place(*s->Vertex, bone, 50, 0);
    place(*s->Vertex->Controls[0], bone, 100, 0);
    place(*s->Vertex->Controls[1], bone, 50, halfWidth * 100);
    s->LineColor = line;
    s->FillColor = fill;
    s->Width = 2;
    return s;
}

std::unique_ptr<TVLine> limb(tactor& actor, int16_t bone, TColor colour)
{
    auto line = TVLine::CreateNew(&actor, nullptr);
    place(*line->Vertices[0], bone, 0, 0);
    place(*line->Vertices[1], bone, 100, 0);
    line->LineColor = colour;
    line->FillColor = colour;
    line->Width = 6;
    return line;
}

void dress(tactor& actor, int phase)
{
    // Colours shift from phase to phase so that each phase shows.
    const uint32_t tint = static_cast<uint32_t>(phase) * 0x28;
    ShapeList& shapes = *actor.Shapes;
    if (phase >= 1)
        shapes.push_back(boxOn(wbHead, 16, opaque(0x0060C0), opaque(0x00E0FF), TVCustomStar::CreateNew(&actor, nullptr)));
    shapes.push_back(boxOn(wbHead, 30, opaque(0x202020), opaque(0x80C0F0 - tint), TVEllipse::CreateNew(&actor, nullptr)));
    shapes.push_back(boxOn(wbSpine, 36, opaque(0x402000), opaque(0xC06020 + tint), TVBox::CreateNew(&actor, nullptr)));
    if (phase >= 2)
        shapes.push_back(boxOn(wbSpine, 44, opaque(0x004000), opaque(0x40A040), TVhalfEllipse::CreateNew(&actor, nullptr)));
    for (int16_t b : { wbLeftArm, wbRightArm })
        shapes.push_back(limb(actor, b, opaque(0x3030C0)));
    for (int16_t b : { wbLeftLeg, wbRightLeg })
        shapes.push_back(limb(actor, b, opaque(0x303030)));
}

void pose(tactor& actor, int phase)
{
    for (int b = wbSpine; b < wbCount; ++b) {
        auto* bone = static_cast<tvect*>(actor.Bones[static_cast<size_t>(b)]);
        bone->Angle = static_cast<float>(kPoses[static_cast<size_t>(phase)][static_cast<size_t>(b - 1)]);
        bone->Length = static_cast<float>(kLengths[static_cast<size_t>(b - 1)]);
    }
}

}

std::unique_ptr<tactor> makeWalker(int phases)
{
    phases = std::clamp(phases, 1, 7);
    auto actor = std::make_unique<tactor>("walker");
    const auto bone = [&](tvect* parent, int16_t id) {
        return parent->AddChild(std::make_unique<tvect>(parent, id, 0, 0, &actor->Bones));
    };
    // Pre-order, so that ids equal list indices.
    tvect* spine = bone(actor.get(), wbSpine);
    bone(spine, wbHead);
    bone(spine, wbLeftArm);
    bone(spine, wbRightArm);
    bone(actor.get(), wbLeftLeg);
    bone(actor.get(), wbRightLeg);
    for (int p = 0; p < phases; ++p) {
        if (p > 0) {
            actor->AddPhase();
            actor->SelectPhase(p);
        }
        pose(*actor, p);
        dress(*actor, p);
    }
    actor->SelectPhase(0);
    TPoint3D end;
    actor->MoveStart(0, 0, end, 0);
    return actor;
}

std::unique_ptr<engine::TActList> makeWalkerCrowd(int walkers)
{
    auto list = std::make_unique<engine::TActList>();
    for (int i = 0; i <= walkers; ++i) {
        auto walker = makeWalker(3);
        walker->SelectPhase(2);
        const bool background = i == walkers;
        walker->TrackKind = background ? engine::tkBkground : engine::tkActor;
        walker->Size = background ? 150 : 50;
        const int32_t depth = background ? 400 : 20 + 15 * i;
        engine::TPoint3D end;
        walker->SetDepth(depth);
        walker->MoveStart(background ? 0 : -900 + 200 * i, 0, end, depth);
        list->AddChild(std::move(walker));
    }
    return list;
}

}
