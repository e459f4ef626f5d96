#include "engine/core/actors/Actors.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/MathfuncDraw.h"
#include "platform/canvas/Canvas.h"
#include "tests/engine/core/HandleView.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/ImageView.h"
#include "tests/support/Pictures.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

using namespace engine;
using testsupport::makeWalker;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes record(tactor& a)
{
    platform::MemoryStream s;
    a.SaveToStream(&s);
    return s.bytes();
}

std::unique_ptr<tactor> readActor(const Bytes& b)
{
    platform::MemoryStream s(b);
    return tactor::CreateFromStream(&s);
}

size_t skeletonSize(tactor& a)
{
    platform::MemoryStream s;
    a.tskelet::SaveToStream(&s);
    return static_cast<size_t>(s.Size());
}

tvect* boneOf(tactor& a, int index) { return static_cast<tvect*>(a.Bones[static_cast<size_t>(index)]); }

std::vector<tvPoint*> verticesOf(tvobject& shape)
{
    // Every vertex with its controls, a group's own and its children's.
    std::vector<tvPoint*> out;
    const auto add = [&out](tvPoint* v) {
        if (!v)
            return;
        out.push_back(v);
        for (auto& c : v->Controls) {
            if (c)
                out.push_back(c.get());
        }
    };
    if (auto* line = dynamic_cast<TVLine*>(&shape)) {
        for (auto& v : line->Vertices)
            add(v.get());
    }
    add(shape.Vertex.get());
    if (auto* group = dynamic_cast<TvGroup*>(&shape)) {
        for (auto& child : group->Children) {
            for (tvPoint* v : verticesOf(*child))
                out.push_back(v);
        }
    }
    return out;
}

// Puts a world point (x, y) at (centreX + 0.6 x, centreY - 0.6 (y - 50)) for
// figures at depth 0.
struct RenderView : testsupport::ImageView {
    RenderView(int width, int height) : ImageView(width, height, -50) { }
};

QColor pixelAt(RenderView& v, int32_t x, int32_t y)
{
    return v.image.pixelColor(v.ScreenX(x), v.ScreenY(y));
}

}

TEST(ActorStream, RoundTripIsByteExact)
{
    auto walker = makeWalker(3);
    const Bytes first = record(*walker);
    auto back = readActor(first);
    EXPECT_EQ(record(*back), first);

    ASSERT_EQ(back->PhaseCount(), 3);
    ASSERT_EQ(back->Bones.size(), size_t(testsupport::wbCount));
    for (int p = 0; p < 3; ++p) {
        const ShapeList& mine = walker->PhaseShapes[static_cast<size_t>(p)];
        const ShapeList& theirs = back->PhaseShapes[static_cast<size_t>(p)];
        ASSERT_EQ(theirs.size(), mine.size()) << p;
        for (size_t i = 0; i < mine.size(); ++i) {
            const engine::tvobject& theirShape = *theirs[i];
            const engine::tvobject& myShape = *mine[i];
            EXPECT_EQ(typeid(theirShape), typeid(myShape)) << p << " " << i;
            EXPECT_EQ(theirs[i]->Owner, &back->Bones);
        }
        walker->SelectPhase(p);
        back->SelectPhase(p);
        for (int b = 1; b < testsupport::wbCount; ++b) {
            EXPECT_FLOAT_EQ(boneOf(*back, b)->Angle, boneOf(*walker, b)->Angle) << p << " " << b;
            EXPECT_FLOAT_EQ(boneOf(*back, b)->Length, boneOf(*walker, b)->Length) << p << " " << b;
        }
    }
}

TEST(ActorStream, ShapesAreStoredLastFirstAndReadBackInOrder)
{
    auto walker = makeWalker(1);
    const Bytes b = record(*walker);
    const size_t at = skeletonSize(*walker);
    const ShapeList& shapes = walker->PhaseShapes[0];
    EXPECT_EQ(platform::getI16(&b[at]), static_cast<int16_t>(shapes.size()));
    // The first record after the count is the last shape's (a leg line).
    EXPECT_EQ(b[at + 2], kTagLine);
    EXPECT_EQ(shapes.back()->Kind, kTagLine);
    EXPECT_EQ(shapes.front()->Kind, kTagEllipse);
    auto back = readActor(b);
    EXPECT_EQ(back->PhaseShapes[0].front()->Kind, kTagEllipse);
    EXPECT_EQ(back->PhaseShapes[0].back()->Kind, kTagLine);

    // The compact form keeps list order behind a count byte.
    platform::MemoryStream compact;
    walker->SaveCompact(&compact);
    platform::MemoryStream skeleton;
    walker->tskelet::SaveCompact(&skeleton);
    const auto c = static_cast<size_t>(skeleton.Size());
    EXPECT_EQ(compact.bytes()[c], shapes.size());
    EXPECT_EQ(compact.bytes()[c + 1], kTagEllipse);
}

TEST(ActorStream, StoredPhaseCounts)
{
    // A figure without bones: the skeleton record, then one shape count per
    // phase read.
    tactor bare("bare");
    const Bytes b = record(bare);
    const size_t countAt = skeletonSize(bare) - 3;
    ASSERT_EQ(b[countAt], 1);
    struct Case { uint8_t stored; int32_t phases; };
    for (const Case c : { Case { 0, 1 }, Case { 1, 1 }, Case { 3, 3 }, Case { 7, 7 }, Case { 9, 7 }, Case { 128, 1 }, Case { 200, 1 } }) {
        Bytes crafted(b.begin(), b.end() - 4);
        crafted[countAt] = c.stored;
        for (int p = 0; p < 7; ++p)
            crafted.insert(crafted.end(), { 0, 0 });
        crafted.insert(crafted.end(), { 0, 0 });
        auto a = readActor(crafted);
        EXPECT_EQ(a->PhaseCount(), c.phases) << int(c.stored);
        EXPECT_EQ(a->Phase, 0);
    }
}

TEST(ActorStream, EmptyStreamGivesAWholeEmptyActor)
{
    for (const bool atEnd : { false, true }) {
        platform::MemoryStream s(atEnd ? Bytes { 1, 2, 3 } : Bytes {});
        s.Seek(0, platform::SeekOrigin::End);
        auto a = tactor::CreateFromStream(&s);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->Kind, kActorKind);
        EXPECT_EQ(a->PhaseCount(), 1);
        EXPECT_EQ(a->Shapes, &a->PhaseShapes[0]);
        ASSERT_EQ(a->Bones.size(), 1u);
        EXPECT_EQ(a->Bones[0], a.get());
        EXPECT_TRUE(a->IsVisible());
        EXPECT_TRUE(a->TrackEnabled);
        EXPECT_EQ(a->Size, 50);
        // Usable as any actor: drawn, posed, written and read again.
        RenderView view(40, 40);
        a->Draw(&view);
        a->SelectPhase(3);
        tSlide slide;
        slide.Capture(a.get());
        a->ApplySlide(&slide, -1, 0);
        EXPECT_EQ(record(*readActor(record(*a))), record(*a));
    }
    EXPECT_EQ(LoadActor(nullptr), nullptr);
}

TEST(ActorStream, LinkCountsAreNotFollowed)
{
    auto walker = makeWalker(2);
    const Bytes b = record(*walker);
    Bytes linked = b;
    linked[linked.size() - 2] = 3;
    linked.insert(linked.end(), { 9, 9, 9, 9, 9 });
    Bytes noCount(b.begin(), b.end() - 2);
    for (const Bytes* variant : { &linked, &noCount }) {
        auto a = readActor(*variant);
        // Finished like any other actor: ids renumbered, flags, size and
        // track fields set, phase 0 selected.
        EXPECT_EQ(record(*a), b);
        EXPECT_EQ(a->Flags, kActorVisible);
        EXPECT_EQ(a->Size, 50);
        EXPECT_EQ(a->TrackKind, tkActor);
        EXPECT_EQ(a->Phase, 0);
        EXPECT_FALSE(a->IsLocked());
    }
}

TEST(ActorStream, EveryCutGivesTheReadError)
{
    auto walker = makeWalker(2);
    const Bytes b = record(*walker);
    for (size_t cut = 1; cut + 2 < b.size(); ++cut) {
        EXPECT_THROW(readActor(Bytes(b.begin(), b.begin() + static_cast<long>(cut))), ReadFailure) << cut;
    }
    // A shape count beyond what remains is refused before anything is read;
    // a negative one reads no shapes.
    const size_t at = skeletonSize(*walker);
    Bytes huge = b;
    platform::putI16(&huge[at], 30000);
    EXPECT_THROW(readActor(huge), ReadFailure);
    tactor bare("bare");
    Bytes negative = record(bare);
    platform::putI16(&negative[negative.size() - 4], -5);
    EXPECT_EQ(readActor(negative)->PhaseShapes[0].size(), 0u);
}

TEST(ActorStream, RenumberBonesMapsEveryIdInEveryPhase)
{
    auto walker = makeWalker(3);
    // A group in phase 1 whose child hangs on the right arm.
    auto group = std::make_unique<TvGroup>(walker.get());
    group->Kind = kTagGroup;
    group->Vertex = std::make_unique<tvPoint>(group.get(), nullptr, 0, 0);
    group->Vertex->Bone = testsupport::wbHead;
    auto child = TVBox::CreateNew(walker.get(), nullptr);
    child->Vertex->Bone = testsupport::wbRightArm;
    for (auto& c : child->Vertex->Controls) {
        if (c)
            c->Bone = testsupport::wbRightArm;
    }
    group->AddChild(std::move(child));
    walker->PhaseShapes[1].push_back(std::move(group));
    // Stored ids far outside 0..1000, one that names no bone, one negative.
    const int16_t ids[testsupport::wbCount] = { 9, 4000, 32767, 1001, 7, -3, 1000 };
    std::vector<std::vector<int16_t>> expected(3);
    for (int p = 0; p < 3; ++p) {
        for (auto& shape : walker->PhaseShapes[static_cast<size_t>(p)]) {
            for (tvPoint* v : verticesOf(*shape)) {
                expected[static_cast<size_t>(p)].push_back(v->Bone == testsupport::wbLeftLeg ? -3 : v->Bone);
                v->Bone = ids[v->Bone];
            }
        }
    }
    for (int i = 0; i < testsupport::wbCount; ++i)
        walker->Bones[static_cast<size_t>(i)]->Id = ids[i];
    // A vertex of the last phase names an id no bone has: it goes to the
    // actor itself.
    ShapeList& last = walker->PhaseShapes[2];
    auto* line = dynamic_cast<TVLine*>(last.back().get());
    ASSERT_NE(line, nullptr);
    line->Vertices[1]->Bone = 555;
    const size_t lastIndex = expected[2].size() - 1;
    expected[2][lastIndex] = 0;

    auto back = readActor(record(*walker));
    for (int i = 0; i < testsupport::wbCount; ++i)
        EXPECT_EQ(back->Bones[static_cast<size_t>(i)]->Id, i);
    for (int p = 0; p < 3; ++p) {
        std::vector<int16_t> got;
        for (auto& shape : back->PhaseShapes[static_cast<size_t>(p)]) {
            for (tvPoint* v : verticesOf(*shape))
                got.push_back(v->Bone);
        }
        EXPECT_EQ(got, expected[static_cast<size_t>(p)]) << "phase " << p;
    }
}

TEST(ActorFile, LoadCases)
{
    testsupport::TempDir dir;
    auto walker = makeWalker(2);
    const auto path = dir.file("Walker.act");
    testsupport::writeActorFile(path, *walker, 0xDEADBEEF);
    auto loaded = LoadActorFile(path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->FileName, path.string());
    EXPECT_EQ(testsupport::actorFileBytes(*loaded, 0xDEADBEEF), platform::readWholeFile(path));

    Bytes wrongMagic = platform::readWholeFile(path);
    wrongMagic[7] = 0x01;
    platform::writeFileAtomically(dir.file("Wrong.act"), wrongMagic);
    platform::writeFileAtomically(dir.file("Short.act"), { 0, 0, 0, 0, 0x84, 0x70 });
    std::filesystem::create_directory(dir.file("Folder.act"));
    for (const char* name : { "Missing.act", "Wrong.act", "Short.act", "Folder.act" })
        EXPECT_EQ(LoadActorFile(dir.file(name)), nullptr) << name;

    // Nothing after the head: an empty actor.
    platform::writeFileAtomically(dir.file("Empty.act"), { 1, 2, 3, 4, 0x84, 0x70, 0xAC, 0x00 });
    auto empty = LoadActorFile(dir.file("Empty.act"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Bones.size(), 1u);
}

TEST(ActorPose, RecordLayoutAndRoundTrip)
{
    auto a = makeWalker(3);
    a->SelectPhase(1);
    boneOf(*a, testsupport::wbLeftLeg)->Flags |= kBoneLocked;
    a->Flags = static_cast<int16_t>(kActorVisible | kBoneFlipped);
    a->Start.Z = 89;
    TPoint3D end;
    a->MoveStart(1234, -567, end, 89);
    platform::MemoryStream s;
    a->WritePose(&s);
    // Flags, phase, packed point, and six pairs: the locked leg has none.
    ASSERT_EQ(s.Size(), 2 + 1 + 6 + 6 * 2);
    const Bytes& b = s.bytes();
    EXPECT_EQ(platform::getI16(&b[0]), kActorVisible | kBoneFlipped);
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(platform::getI16(&b[3]), 123);
    EXPECT_EQ(platform::getI16(&b[5]), -56);
    EXPECT_EQ(platform::getI16(&b[7]), 89);

    auto other = makeWalker(3);
    boneOf(*other, testsupport::wbLeftLeg)->Flags |= kBoneLocked;
    s.SetPosition(0);
    other->ReadPose(&s);
    EXPECT_TRUE(other->Posed);
    EXPECT_EQ(other->Phase, 1);
    EXPECT_EQ(other->Shapes, &other->PhaseShapes[1]);
    EXPECT_EQ(other->Flags, kActorVisible | kBoneFlipped);
    EXPECT_EQ(other->Start, (TPoint3D { 1230, -560, 89 }));
    for (int i = 1; i < testsupport::wbCount; ++i) {
        EXPECT_FLOAT_EQ(boneOf(*other, i)->Angle, boneOf(*a, i)->Angle) << i;
        EXPECT_FLOAT_EQ(boneOf(*other, i)->Length, boneOf(*a, i)->Length) << i;
    }
}

TEST(ActorPose, ShortRecordsLeaveTheActorWhereItWas)
{
    auto a = makeWalker(3);
    platform::MemoryStream full;
    a->SelectPhase(2);
    a->WritePose(&full);
    a->SelectPhase(0);
    const float angle = boneOf(*a, testsupport::wbLeftArm)->Angle;
    for (const size_t cut : { size_t(0), size_t(1), size_t(7) }) {
        platform::MemoryStream s(Bytes(full.bytes().begin(), full.bytes().begin() + static_cast<long>(cut)));
        a->ReadPose(&s);
        EXPECT_FALSE(a->Posed) << cut;
        EXPECT_EQ(a->Phase, 0) << cut;
        EXPECT_EQ(a->Start, TPoint3D {}) << cut;
        EXPECT_FLOAT_EQ(boneOf(*a, testsupport::wbLeftArm)->Angle, angle) << cut;
    }
    // Pairs that are missing read as 0.
    Bytes b = full.bytes();
    b.resize(b.size() - 3);
    platform::MemoryStream s(b);
    a->ReadPose(&s);
    EXPECT_TRUE(a->Posed);
    EXPECT_FLOAT_EQ(boneOf(*a, testsupport::wbRightLeg)->Length, 0);
}

TEST(ActorPose, TargetStartsAnInterpolation)
{
    auto a = makeWalker(3);
    a->SelectPhase(2);
    platform::MemoryStream target;
    TPoint3D end;
    a->MoveStart(500, 0, end, 0);
    a->WritePose(&target);

    // The second figure stands in its own pose, then heads for the first's.
    auto other = makeWalker(3);
    platform::MemoryStream own;
    other->WritePose(&own);
    own.SetPosition(0);
    other->ReadPose(&own);
    target.SetPosition(0);
    tvect* arm = boneOf(*other, testsupport::wbLeftArm);
    other->ReadPoseTarget(&target);
    EXPECT_TRUE(other->Posed);
    EXPECT_EQ(other->Phase, 0);
    EXPECT_EQ(other->Start, TPoint3D {});
    EXPECT_EQ(other->TargetPosition, (TPoint3D { 500, 0, 0 }));
    EXPECT_FLOAT_EQ(arm->Angle, 150);
    arm->SetPoseTarget(0, 0, 10);
    EXPECT_FLOAT_EQ(arm->Angle, 84);
}

TEST(ActorSlide, ApplySlideAcrossSubSteps)
{
    struct Case {
        const char* name;
        int16_t trackKind;
        int16_t state;
        std::vector<int32_t> steps;
        TPoint3D position;
        float armAngle;
    };
    const TPoint3D target { 101, -51, 7 };
    const Case cases[] = {
        { "key", tkActor, kActorVisible, { 0 }, {}, 150 },
        { "halfway truncates", tkActor, kActorVisible, { 0, 10 }, { 50, -25, 3 }, 180 },
        { "end of the frame", tkActor, kActorVisible, { 0, 10, 20 }, target, 210 },
        { "static jumps at the key", tkStatic, kActorVisible, { 0 }, target, 150 },
        { "other flags jump at step 5", tkActor, kActorVisible | kBoneFlipped, { 5 }, target, 210 },
    };
    for (const auto& c : cases) {
        auto a = makeWalker(1);
        a->TrackKind = c.trackKind;
        tSlide from;
        from.Capture(a.get());
        a->ApplySlide(&from, -1, 0);
        auto to = from.Clone();
        to->Position = target;
        to->State = c.state;
        to->Pose->Memory()[7] = 35;  // left arm to 210 degrees
        for (int32_t step : c.steps)
            a->ApplySlide(to.get(), step, 0);
        EXPECT_EQ(a->Start, c.position) << c.name;
        EXPECT_FLOAT_EQ(boneOf(*a, testsupport::wbLeftArm)->Angle, c.armAngle) << c.name;
        EXPECT_EQ(a->Flags, c.state) << c.name;
    }

    // A key in another phase selects it; no slide changes nothing.
    auto a = makeWalker(3);
    tSlide s;
    s.Capture(a.get());
    s.Phase = 2;
    a->ApplySlide(&s, 0, 0);
    EXPECT_EQ(a->Phase, 2);
    EXPECT_EQ(a->Shapes, &a->PhaseShapes[2]);
    a->ApplySlide(nullptr, 0, 0);
    EXPECT_EQ(a->Phase, 2);
}

TEST(ActorPhase, SelectionLimits)
{
    auto a = makeWalker(3);
    tvect* arm = boneOf(*a, testsupport::wbLeftArm);
    arm->Angle = 66;
    a->SelectPhase(9);
    EXPECT_EQ(a->Phase, 2);
    EXPECT_EQ(a->Shapes, &a->PhaseShapes[2]);
    EXPECT_FLOAT_EQ(arm->Angle, 66) << "bones keep their pose";
    // Leaving the phase keeps the keys of the phase the bones came from.
    a->SelectPhase(-4);
    EXPECT_EQ(a->Phase, 0);
    EXPECT_FLOAT_EQ(arm->Angle, 150);
    a->SelectPhase(2);
    EXPECT_FLOAT_EQ(arm->Angle, 66);
}

TEST(ActorShapes, InsertGetAndActivate)
{
    tactor a("a");
    const auto box = [&a](uint32_t fill) {
        auto b = TVBox::CreateNew(&a, nullptr);
        b->FillColor = fill;
        b->Owner = nullptr;
        return b;
    };
    a.InsertShape(box(1), 5);   // empty list: index 0
    a.InsertShape(box(2), 5);   // never after the last
    a.InsertShape(box(3), -3);
    a.InsertShape(nullptr, 0);
    ASSERT_EQ(a.Shapes->size(), 3u);
    EXPECT_EQ(a.GetShape(0)->FillColor, 3u);
    EXPECT_EQ(a.GetShape(1)->FillColor, 2u);
    EXPECT_EQ(a.GetShape(2)->FillColor, 1u);
    EXPECT_EQ(a.GetShape(0)->Owner, &a.Bones);
    EXPECT_EQ(a.GetShape(3), nullptr);
    EXPECT_EQ(a.GetShape(-1), nullptr);

    auto walker = makeWalker(3);
    walker->SetActive(true);
    EXPECT_FALSE(walker->Active);
    for (int p = 0; p < 3; ++p) {
        for (auto& shape : walker->PhaseShapes[static_cast<size_t>(p)])
            EXPECT_TRUE(shape->Active) << p;
    }
}

TEST(ActorDraw, FirstShapeEndsOnTopAndIsHitFirst)
{
    tactor a("pair");
    tvect* bone = a.AddChild(std::make_unique<tvect>(&a, 1, 180, 200, &a.Bones));
    TPoint3D end;
    a.MoveStart(0, 0, end, 0);
    for (const auto& [half, fill] : { std::pair { 40, 0xFF0000FFu }, std::pair { 10, 0xFF00FF00u } }) {
        auto b = TVBox::CreateNew(&a, bone);
        b->Vertex->Bone = 1;
        b->Vertex->X = 50;
        b->Vertex->Y = 0;
        for (auto& c : b->Vertex->Controls) {
            if (c)
                c->Bone = 1;
        }
        b->Vertex->Controls[0]->X = 50 + half / 2;
        b->Vertex->Controls[0]->Y = 0;
        b->Vertex->Controls[1]->X = 50;
        b->Vertex->Controls[1]->Y = half * 100;
        b->FillColor = fill;
        b->LineColor = fill;
        a.InsertShape(std::move(b), 0);
    }
    // The small green box was inserted last at 0: it is shape 0.
    RenderView view(200, 200);
    a.Draw(&view);
    EXPECT_EQ(pixelAt(view, 0, 100), QColor(0, 255, 0));
    EXPECT_EQ(pixelAt(view, 30, 100), QColor(255, 0, 0));
    EXPECT_EQ(a.ShapeAt(&view, view.ScreenX(0), view.ScreenY(100), 0), a.GetShape(0));
    EXPECT_EQ(a.SelectedShape, 0);
    EXPECT_EQ(a.ShapeAt(&view, view.ScreenX(30), view.ScreenY(100), 0), a.GetShape(1));
    EXPECT_EQ(a.SelectedShape, 1);
    EXPECT_EQ(a.ShapeAt(&view, 2, 2, 0), nullptr);
    EXPECT_EQ(a.SelectedShape, -1);
    a.SetLocked(true);
    EXPECT_EQ(a.ShapeAt(&view, view.ScreenX(0), view.ScreenY(100), 0), nullptr);

    TRect r;
    a.GetBounds(&view, r);
    EXPECT_LE(r.Left, -40);
    EXPECT_GE(r.Right, 40);
    EXPECT_GE(r.Bottom, 200);
}

TEST(ActorDraw, NearTheEyeOnlyNonActorTracksDraw)
{
    for (const int16_t kind : { tkActor, tkStatic }) {
        auto a = makeWalker(1);
        a->TrackKind = kind;
        a->SetDepth(-91);  // -91 + camera distance 100 = 9
        RenderView view(200, 200);
        const QImage blank = view.image;
        a->Draw(&view);
        EXPECT_EQ(view.image == blank, kind == tkActor) << kind;
    }
    // Invisible or disabled actors draw nothing.
    for (const bool visible : { false, true }) {
        auto a = makeWalker(1);
        a->Flags = visible ? kActorVisible : 0;
        a->TrackEnabled = !visible;
        RenderView view(200, 200);
        const QImage blank = view.image;
        a->Draw(&view);
        EXPECT_EQ(view.image, blank);
    }
}

// An actor on a foreground track projects flat for its own drawing only:
// the view's projection is as it was afterwards, for the next figure.
TEST(ActorDraw, ProjectsFlatForItsOwnDrawingOnly)
{
    struct Case {
        const char* name;
        int16_t track;
        bool before, during;
    };
    const Case cases[] = {
        { "foreground on a perspective view", tkFground, false, true },
        { "actor track on a flat view", tkActor, true, false },
    };
    for (const Case& c : cases) {
        auto a = makeWalker(1);
        a->TrackKind = c.track;
        std::optional<bool> during;
        a->OnDraw = [&](tp3d* display) { during = display->FlatProjection; };
        RenderView view(200, 200);
        view.FlatProjection = c.before;
        a->Draw(&view);
        EXPECT_EQ(during, c.during) << c.name;
        EXPECT_EQ(view.FlatProjection, c.before) << c.name;
    }
}

// A figure drawn again after its pose changed shows the new pose, as the
// same figure drawn in it for the first time does.
TEST(ActorDraw, DrawnAgainAfterAPoseChangeShowsTheNewPose)
{
    struct Case {
        const char* name;
        int phase;
        bool flipped;
    };
    const Case cases[] = {
        { "another phase", 2, false },
        { "flipped", 1, true },
    };
    for (const Case& c : cases) {
        const auto posed = [&](tactor& a) {
            a.SelectPhase(c.phase);
            a.Flags = static_cast<int16_t>(kActorVisible | (c.flipped ? kBoneFlipped : 0));
        };
        auto again = makeWalker(3);
        again->SelectPhase(1);
        RenderView first(240, 380);
        again->Draw(&first);
        posed(*again);
        RenderView second(240, 380);
        again->Draw(&second);

        auto fresh = makeWalker(3);
        posed(*fresh);
        RenderView expected(240, 380);
        fresh->Draw(&expected);
        EXPECT_NE(first.image, expected.image) << c.name;
        EXPECT_EQ(second.image, expected.image) << c.name;
    }
}

TEST(ActorDraw, EachPhaseToPicture)
{
    // Each phase of the walker, then phase 2 flipped, then phase 2 with its
    // bones over it in skeleton mode, then phase 0 with a ghost of phase 2,
    // side by side.
    const int panel = 240;
    const int height = 380;
    QImage sheet(panel * 6, height, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    auto walker = makeWalker(3);
    walker->SetActive(true);
    for (int i = 0; i < 6; ++i) {
        RenderView view(panel, height);
        view.Camera.CY = -80;
        walker->SelectPhase(std::min(i, 2));
        walker->Flags = static_cast<int16_t>(kActorVisible | (i == 3 ? kBoneFlipped : 0));
        if (i == 4)
            view.DrawMode = DrawSetOf(DmDrawSkelet);
        if (i == 5) {
            walker->Ghost = walker->Clone();
            walker->SelectPhase(0);
        }
        const QImage blank = view.image;
        walker->Draw(&view);
        EXPECT_NE(view.image, blank) << i;
        painter.drawImage(i * panel, 0, view.image);
    }
    painter.end();
    testsupport::savePicture(sheet, "actor-phases");
}

TEST(ActorClone, CopiesThePresentPose)
{
    auto a = makeWalker(3);
    a->SelectPhase(1);
    boneOf(*a, testsupport::wbLeftArm)->Angle = 66;
    a->Flags = static_cast<int16_t>(kActorVisible | kBoneFlipped);
    a->FileName = "Walker.act";
    a->Start.Z = 12;
    TPoint3D end;
    a->MoveStart(300, 40, end, 12);
    auto copy = a->Clone();
    EXPECT_EQ(copy->Phase, 1);
    EXPECT_EQ(a->Phase, 1);
    EXPECT_EQ(copy->Flags, kActorVisible | kBoneFlipped);
    EXPECT_EQ(copy->FileName, "Walker.act");
    EXPECT_EQ(copy->Start, (TPoint3D { 300, 40, 12 }));
    for (int i = 1; i < testsupport::wbCount; ++i) {
        EXPECT_FLOAT_EQ(boneOf(*copy, i)->Angle, boneOf(*a, i)->Angle) << i;
        EXPECT_EQ(boneOf(*copy, i)->EndPoint, boneOf(*a, i)->EndPoint) << i;
    }
    EXPECT_FLOAT_EQ(boneOf(*a, testsupport::wbLeftArm)->Angle, 66);
    EXPECT_EQ(record(*copy), record(*a));
    boneOf(*copy, testsupport::wbHead)->Angle = 90;
    EXPECT_FLOAT_EQ(boneOf(*a, testsupport::wbHead)->Angle, 6);

    // The clone is over: handles bring a ghost again.
    enginetest::HandleView view;
    view.Switches = { .NoHandles = false, .GhostEnabled = true };
    a->CreateHandles(&view, 0);
    EXPECT_NE(a->Ghost, nullptr);
    a->RemoveHandles();
}

TEST(ActorHandles, OnlyWhenAllowed)
{
    enginetest::HandleView view;
    auto a = makeWalker(2);
    a->CreateHandles(&view, 0);
    EXPECT_FALSE(a->HandlesShown) << "NoHandles is set by default";
    EXPECT_EQ(view.list.Count(), 0);

    view.Switches = { .NoHandles = false, .GhostEnabled = true };
    a->CreateHandles(&view, 0);
    EXPECT_TRUE(a->HandlesShown);
    ASSERT_NE(a->Handle, nullptr);
    EXPECT_EQ(a->Handle->Colour, 0x008000u);
    EXPECT_EQ(a->Handle->HalfWidth, 8);
    ASSERT_NE(a->Ghost, nullptr);
    EXPECT_EQ(a->Ghost->Ghost, nullptr);
    EXPECT_GT(view.list.Count(), 1);
    EXPECT_EQ(a->HandleLevel, 0);

    // Locking removes them, ghost and selection included.
    a->SetLocked(true);
    EXPECT_FALSE(a->HandlesShown);
    EXPECT_EQ(a->Ghost, nullptr);
    EXPECT_EQ(view.Selvect, nullptr);
    EXPECT_EQ(view.list.Count(), 0);
    a->CreateHandles(&view, -1);
    EXPECT_EQ(view.list.Count(), 0);

    // A static track always uses the root level.
    a->SetLocked(false);
    a->TrackKind = tkStatic;
    a->CreateHandles(&view, 0);
    EXPECT_EQ(a->HandleLevel, 11);
    a->RemoveHandles();
    EXPECT_EQ(view.list.Count(), 0);
}
