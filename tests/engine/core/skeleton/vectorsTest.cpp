#include "engine/core/skeleton/vectors.h"
#include "platform/random/Random.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

// A skeleton at the origin in its own bone list.
struct Figure {
    explicit Figure(uint8_t size = 50)
    {
        skeleton = std::make_unique<tskelet>("fig", &bones);
        skeleton->Size = size;
    }
    tvect* add(tvect* parent, int32_t angle, int32_t length)
    {
        auto id = static_cast<int16_t>(bones.size());
        return parent->AddChild(std::make_unique<tvect>(parent, id, angle, length, &bones));
    }
    TPoint3D end(tvect* bone)
    {
        TPoint3D p;
        bone->CalcEnd(p);
        return p;
    }
    BoneList bones;
    std::unique_ptr<tskelet> skeleton;
};

struct SeedGuard {
    SeedGuard() : saved(platform::RandSeed()) { platform::SetRandSeed(0); }
    ~SeedGuard() { platform::SetRandSeed(saved); }
    uint32_t saved;
};

}

TEST(BoneKinematics, EndPointFollowsAngleSizeAndFlip)
{
    struct Case { const char* name; int32_t angle; uint8_t size; bool flip; TPoint3D end; };
    const Case cases[] = {
        { "right", 90, 50, false, { 100, 0, 0 } },
        { "half size", 90, 25, false, { 50, 0, 0 } },
        { "flipped", 90, 50, true, { -100, 0, 0 } },
        { "down the screen", 0, 50, false, { 0, -100, 0 } },
        { "up", 180, 50, false, { 0, 100, 0 } },
        { "left", 270, 50, false, { -100, 0, 0 } },
        { "double size", 45, 100, false, { 141, -141, 0 } },
        { "size 0", 90, 0, false, { 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        Figure f(c.size);
        tvect* bone = f.add(f.skeleton.get(), c.angle, 100);
        f.skeleton->SetFlip(c.flip, 0);
        EXPECT_EQ(f.end(bone), c.end) << c.name;
        EXPECT_EQ(bone->EndPoint, c.end) << c.name;
    }
}

TEST(BoneKinematics, AbsAngleCorrectsOnlyOnce)
{
    struct Case { float root, angle, motor; double abs; };
    const Case cases[] = {
        { 0, 725, 0, 365 },
        { 359, 366, 0, 365 },
        { 359, 300, 66, 365 },   // the motor offset counts
        { 0, -725, 0, -365 },
        { 200, 200, 0, 40 },
        { 10, 20, 0, 30 },
        { 0, -359, 0, -359 },
    };
    for (const auto& c : cases) {
        Figure f;
        f.skeleton->Angle = c.root;
        tvect* bone = f.add(f.skeleton.get(), 0, 100);
        bone->Angle = c.angle;
        bone->MotorAngle = c.motor;
        EXPECT_DOUBLE_EQ(bone->AbsAngle(), c.abs) << c.root << " + " << c.angle << " + " << c.motor;
    }
}

TEST(BoneKinematics, BonePointPlacesAlongAndBesideTheBone)
{
    struct Case { const char* name; int32_t angle; uint8_t size; bool flip; int32_t x, y; TPoint p; };
    const Case cases[] = {
        { "end", 90, 50, false, 100, 0, { 100, 0 } },
        { "middle", 90, 50, false, 50, 0, { 50, 0 } },
        { "right of a bone to the right", 90, 50, false, 0, 100, { 0, -1 } },
        { "right of a bone pointing down", 0, 50, false, 0, 100, { -1, 0 } },
        { "flipped mirrors", 0, 50, true, 0, 100, { 1, 0 } },
        { "half size", 90, 25, false, 100, 200, { 50, -1 } },
        { "beyond the end", 90, 50, false, 150, -300, { 150, 3 } },
    };
    for (const auto& c : cases) {
        Figure f(c.size);
        tvect* bone = f.add(f.skeleton.get(), c.angle, 100);
        f.skeleton->SetFlip(c.flip, 0);
        TPoint p;
        bone->BonePoint(c.x, c.y, p);
        EXPECT_EQ(p, c.p) << c.name;
    }
}

// While a figure draws, each bone is placed once and its angle worked out
// once: points placed then, children before their parents as shapes come,
// land where they land one at a time, and the next drawing sees the pose
// as it stands by then.
TEST(BoneKinematics, PointsPlacedWhileDrawingLandWhereTheyDoAlone)
{
    struct Case { const char* name; uint8_t size; bool flip; float rootAngle, motorAngle; };
    const Case cases[] = {
        { "plain", 50, false, 0, 0 },
        { "turned, with a motor", 37, false, 200, -75 },
        { "flipped", 80, true, -300, 40 },
        { "angles past a turn", 50, false, 350, 355 },
    };
    const TPoint along[] = { { 0, 0 }, { 100, 0 }, { 37, 250 }, { -20, -999 }, { 150, 3 } };
    for (const auto& c : cases) {
        Figure f(c.size);
        f.skeleton->Angle = c.rootAngle;
        tvect* spine = f.add(f.skeleton.get(), 170, 200);
        tvect* neck = f.add(spine, 20, 80);
        tvect* head = f.add(neck, 340, 0);
        tvect* arm = f.add(spine, 100, 140);
        neck->MotorAngle = c.motorAngle;
        f.skeleton->SetFlip(c.flip, 0);
        tvect* const order[] = { head, arm, neck, spine, f.skeleton.get() };
        for (int pose = 0; pose < 2; ++pose) {
            if (pose == 1) {
                // Between two drawings the pose changes.
                spine->Angle += 33;
                neck->MotorAngle -= 51;
                f.skeleton->Size = static_cast<uint8_t>(c.size + 9);
                TPoint3D end;
                f.skeleton->MoveStart(0, 0, end, 0);
            }
            std::vector<TPoint> alone;
            for (tvect* bone : order) {
                for (const TPoint& a : along) {
                    TPoint p;
                    bone->BonePoint(a.X, a.Y, p);
                    alone.push_back(p);
                }
            }
            std::vector<TPoint> drawn;
            {
                const tvect::DrawPlacement placement(*f.skeleton);
                for (tvect* bone : order) {
                    for (const TPoint& a : along) {
                        TPoint p;
                        bone->BonePoint(a.X, a.Y, p);
                        drawn.push_back(p);
                    }
                }
            }
            EXPECT_EQ(drawn, alone) << c.name << ", pose " << pose;
        }
    }
}

TEST(BoneKinematics, ZeroLengthBoneScalesWithTruncation)
{
    Figure f(25);
    TPoint3D q;
    f.skeleton->SetEnd({ 10, 20, 0 }, q);
    TPoint p;
    f.skeleton->BonePoint(7, -7, p);
    EXPECT_EQ(p, (TPoint { 13, 17 }));  // 3.5 and -3.5 toward zero
    f.skeleton->MotorLength = 40;     // the motor length is not considered
    f.skeleton->BonePoint(100, 0, p);
    EXPECT_EQ(p, (TPoint { 60, 20 }));
}

TEST(BoneKinematics, MoveStartCarriesTheSubtreeAndKeepsMarkedCoordinates)
{
    Figure f;
    tvect* a = f.add(f.skeleton.get(), 90, 100);
    tvect* b = f.add(a, 90, 50);  // relative: points up
    f.skeleton->Start.Z = 70;
    TPoint3D p;
    f.skeleton->MoveStart(10, 20, p, 0);
    EXPECT_EQ(a->EndPoint, (TPoint3D { 110, 20, 70 }));
    EXPECT_EQ(b->EndPoint, (TPoint3D { 110, 70, 70 }));
    f.skeleton->MoveStart(KeepCoord, 0, p, 0);
    EXPECT_EQ(f.skeleton->Start.X, 10);
    EXPECT_EQ(b->EndPoint, (TPoint3D { 110, 50, 70 }));
}

TEST(BoneKinematics, SkeletonSetEndMovesEveryBoneRigidly)
{
    Figure f;
    tvect* a = f.add(f.skeleton.get(), 30, 100);
    tvect* b = f.add(a, 45, 60);
    const TPoint3D before = b->EndPoint;
    TPoint3D q;
    f.skeleton->SetEnd({ 500, -200, 7 }, q);
    EXPECT_EQ(a->Angle, 30);
    EXPECT_EQ(a->Length, 100);
    EXPECT_EQ(b->Angle, 45);
    EXPECT_EQ(b->EndPoint.X, before.X + 500);
    EXPECT_EQ(b->EndPoint.Y, before.Y - 200);
}

TEST(BoneKinematics, HitTestFindsTheBoneOrItsLastHitDescendant)
{
    Figure f;
    tvect* a = f.add(f.skeleton.get(), 90, 100);   // (0,0)-(100,0)
    tvect* b = f.add(a, 90, 100);                   // (100,0)-(100,100)
    tvect* c = f.add(f.skeleton.get(), 90, 100);   // lies on a
    EXPECT_EQ(f.skeleton->HitTest(0, 3), f.skeleton.get());
    EXPECT_EQ(f.skeleton->HitTest(50, 2), c);      // the later child wins
    EXPECT_EQ(f.skeleton->HitTest(100, 50), b);
    EXPECT_EQ(a->HitTest(100, 50), b);
    EXPECT_EQ(f.skeleton->HitTest(300, 300), nullptr);

    TRect r;
    b->GetBounds(nullptr, r);
    EXPECT_EQ(r, (TRect { 100, 0, 100, 100 }));
}

TEST(BoneKinematics, MotorsTurnTheFigureAboutItsStart)
{
    SeedGuard seed;
    Figure f;
    tvect* a = f.add(f.skeleton.get(), 90, 100);
    trobot* robot = f.skeleton->GetRobot();
    ASSERT_NE(robot, nullptr);
    robot->Spin = 10;  // 10 degrees per 100 ticks
    robot->SetDrive(100, 100, 0, true);
    f.skeleton->Animate(900);
    EXPECT_EQ(f.skeleton->MotorAngle, 90);
    EXPECT_EQ(a->EndPoint, (TPoint3D { 0, 100, 0 }));

    // A bone's own motor adds to its angle; the robot drives it.
    a->Motor->Spin = -10;
    robot->SetDrive(100, 100, 0, true);
    f.skeleton->Animate(900);
    EXPECT_EQ(a->MotorAngle, 270);
    EXPECT_EQ(a->EndPoint, (TPoint3D { 100, 0, 0 }));

    EXPECT_EQ(a->GetRobot(), robot);
    tvect loose(nullptr, 0, 0, 0, nullptr);
    EXPECT_EQ(loose.GetRobot(), nullptr);
}

TEST(SkeletonFlip, RunsTheMotorsOnceAndMirrorsTheEnds)
{
    SeedGuard seed;
    Figure f;
    tvect* a = f.add(f.skeleton.get(), 90, 100);
    tvect* b = f.add(a, 90, 50);
    f.skeleton->GetRobot()->Spin = 1;  // draws from the generator on every run
    f.skeleton->GetRobot()->SetDrive(100, 100, 0, true);
    f.skeleton->SetFlip(true, 0);
    const uint32_t afterFirst = platform::RandSeed();
    EXPECT_NE(afterFirst, 0u);
    EXPECT_EQ(a->EndPoint, (TPoint3D { -100, 0, 0 }));
    EXPECT_EQ(b->EndPoint, (TPoint3D { -100, 50, 0 }));
    for (tgobject* member : f.bones)
        EXPECT_TRUE(TestFlag(member->Flags, kBoneFlipped));
    f.skeleton->SetFlip(true, 0);
    EXPECT_EQ(platform::RandSeed(), afterFirst);

    // A locked flags word keeps its flip bit.
    b->Flags = static_cast<int16_t>(b->Flags | kFlagLock);
    f.skeleton->SetFlip(false, 0);
    EXPECT_TRUE(TestFlag(b->Flags, kBoneFlipped));
    EXPECT_FALSE(TestFlag(a->Flags, kBoneFlipped));
    EXPECT_EQ(a->EndPoint, (TPoint3D { 100, 0, 0 }));
}

// A figure on a foreground track projects flat on the view it draws on or
// takes the bounds through; asking for the track kind changes no view.
TEST(SkeletonTrackKind, ForegroundProjectsFlatOnTheView)
{
    Figure f;
    tvect* a = f.add(f.skeleton.get(), 0, 20);
    tp3d view;
    f.skeleton->TrackKind = 3;
    EXPECT_EQ(f.skeleton->GetTrackKind(), 3);
    EXPECT_EQ(a->GetTrackKind(), 3);  // asked of the root
    EXPECT_FALSE(view.FlatProjection);
    f.skeleton->Draw(&view);
    EXPECT_TRUE(view.FlatProjection);
    f.skeleton->TrackKind = 0;
    EXPECT_EQ(a->GetTrackKind(), 0);
    EXPECT_TRUE(view.FlatProjection);
    TRect bounds;
    a->GetBounds(&view, bounds);
    EXPECT_FALSE(view.FlatProjection);
}

TEST(BoneKeys, PackLengthAndAngleRoundingHalvesToEven)
{
    struct Case { float length, angle; uint16_t key; float reloadedLength, reloadedAngle; };
    const Case cases[] = {
        { 130, 46, 0x0F06, 120, 45 },     // 6.5 -> 6, 15.33 -> 15
        { 150, 0, 0x0008, 160, 0 },       // 7.5 -> 8
        { 170, 0, 0x0008, 160, 0 },       // 8.5 -> 8
        { 100, -10, 0x7505, 100, 351 },   // turned into 350 first
        { 100, 725, 0x0205, 100, 6 },     // 5 degrees
        { 100, 359.9f, 0x7805, 100, 360 },
        { 6000, 0, 0x00FF, 5100, 0 },     // the length byte saturates
        { -40, 0, 0x0000, 0, 0 },
    };
    for (const auto& c : cases) {
        Figure f;
        f.skeleton->AddPhase();
        f.skeleton->AddPhase();
        tvect* bone = f.add(f.skeleton.get(), 0, 0);
        bone->Length = c.length;
        bone->Angle = c.angle;
        EXPECT_EQ(bone->StoreKey(1), c.key) << c.length << ", " << c.angle;
        EXPECT_EQ(bone->Keys[1], c.key);
        bone->Phase = 0;
        f.skeleton->SelectPhase(1);
        EXPECT_EQ(bone->Length, c.reloadedLength) << c.length << ", " << c.angle;
        EXPECT_EQ(bone->Angle, c.reloadedAngle) << c.length << ", " << c.angle;
    }
}

TEST(BonePhases, SelectStoresTheLeftPhaseAndLoadsTheNew)
{
    Figure f;
    f.skeleton->AddPhase();
    f.skeleton->AddPhase();
    tvect* a = f.add(f.skeleton.get(), 90, 100);
    tvect* b = f.add(a, 0, 60);
    a->Keys[1] = (30 << 8) | 4;   // 90 degrees, 80 long
    b->Keys[1] = (60 << 8) | 2;   // 180 degrees, 40 long
    f.skeleton->SelectPhase(1);
    EXPECT_EQ(a->Keys[0], (30 << 8) | 5);
    EXPECT_EQ(b->Keys[0], 3);
    EXPECT_EQ(a->Length, 80);
    EXPECT_EQ(b->Angle, 180);
    EXPECT_EQ(b->Phase, 1);
    EXPECT_EQ(b->EndPoint, (TPoint3D { 40, 0, 0 }));  // 90 + 180: to the left

    // Outside the phases nothing changes, not even the key of the current one.
    a->Length = 200;
    f.skeleton->SelectPhase(2);
    f.skeleton->SelectPhase(-1);
    EXPECT_EQ(a->Keys[1], (30 << 8) | 4);
    EXPECT_EQ(a->Phase, 1);
    EXPECT_EQ(a->Length, 200);
}

TEST(SkeletonPhases, AddPhaseStopsAtSevenWithoutTouchingKeys)
{
    Figure f;
    tvect* a = f.add(f.skeleton.get(), 90, 100);
    for (int32_t n = 1; n <= kMaxPhases; ++n) {
        a->Length = static_cast<float>(20 * n);
        EXPECT_EQ(f.skeleton->AddPhase(), n);
        EXPECT_EQ(a->Keys[static_cast<size_t>(n - 1)], (30 << 8) | n);  // the pose became the new last phase
    }
    a->Length = 1000;
    EXPECT_EQ(f.skeleton->AddPhase(), -1);
    EXPECT_EQ(f.skeleton->PhaseCount(), 7);
    EXPECT_EQ(a->Keys[6], (30 << 8) | 7);
    EXPECT_EQ(a->Keys[7], 0);
}

TEST(SkeletonPhases, StoredCountIsCappedAndNeverNegative)
{
    struct Case { uint8_t stored, count; };
    const Case cases[] = { { 0, 0 }, { 3, 3 }, { 7, 7 }, { 9, 7 }, { 127, 7 }, { 128, 0 }, { 200, 0 }, { 255, 0 } };
    for (const auto& c : cases) {
        Figure f;
        tvect* a = f.add(f.skeleton.get(), 0, 0);
        f.skeleton->PhaseCountField = c.stored;
        EXPECT_EQ(a->PhaseCount(), c.count) << int(c.stored);
        EXPECT_EQ(f.skeleton->PhaseCountField, c.count) << int(c.stored);
    }
}

TEST(BonePoses, InterpolateOverTwentySteps)
{
    Figure f;
    tvect* a = f.add(f.skeleton.get(), 350, 100);
    a->SetPoseTarget(200, 10, -1);  // jump
    EXPECT_EQ(a->Length, 200);
    EXPECT_EQ(a->Angle, 10);

    a->SetPoseTarget(100, 350, 0);  // from here towards (100, 350)
    EXPECT_EQ(a->Length, 200);
    struct Step { int32_t step; float length, angle; };
    const Step steps[] = { { 5, 175, 5 }, { 10, 150, 0 }, { 15, 125, 355 }, { 20, 100, 350 } };
    for (const auto& s : steps) {
        a->SetPoseTarget(0, 0, s.step);  // the arguments are not read while stepping
        EXPECT_FLOAT_EQ(a->Length, s.length) << s.step;
        EXPECT_FLOAT_EQ(a->Angle, s.angle) << s.step;
    }
}

TEST(BoneDrag, SetEndTakesLengthAndAngleFromThePoint)
{
    struct Case { const char* name; uint8_t size; int16_t flags; float parentAngle; TPoint3D to; float length, angle; };
    const Case cases[] = {
        { "far away", 50, kBoneRelativeAngle, 0, { 0, -3000, 0 }, 2540, 0 },
        { "right", 50, kBoneRelativeAngle, 0, { 100, 0, 0 }, 100, 90 },
        { "too close", 50, kBoneRelativeAngle, 0, { 5, 0, 0 }, 20, 90 },
        { "half size", 25, kBoneRelativeAngle, 0, { 100, 0, 0 }, 200, 90 },
        { "length locked", 50, kBoneRelativeAngle | kBoneLengthLocked, 0, { 100, 0, 0 }, 77, 90 },
        { "relative to a turned parent", 50, kBoneRelativeAngle, 90, { 0, 100, 0 }, 100, 90 },
        { "absolute", 50, 0, 90, { 0, 100, 0 }, 100, 180 },
        { "wraps below zero", 50, kBoneRelativeAngle, 270, { 0, -100, 0 }, 100, 90 },
        { "size 0 keeps the length", 0, kBoneRelativeAngle, 0, { 100, 0, 0 }, 77, 90 },
    };
    for (const auto& c : cases) {
        Figure f(c.size);
        f.skeleton->Angle = c.parentAngle;
        tvect* bone = f.add(f.skeleton.get(), 0, 77);
        tvect* child = f.add(bone, 0, 40);
        bone->Flags = c.flags;
        TPoint3D q;
        bone->SetEnd(c.to, q);
        EXPECT_FLOAT_EQ(bone->Length, c.length) << c.name;
        EXPECT_FLOAT_EQ(bone->Angle, c.angle) << c.name;
        EXPECT_EQ(q, bone->EndPoint) << c.name;
        EXPECT_EQ(child->Start.X, bone->EndPoint.X) << c.name;
        EXPECT_EQ(child->Start.Y, bone->EndPoint.Y) << c.name;
    }
}

TEST(BoneTree, SignatureIsOneDepthDigitPerBoneInPreOrder)
{
    Figure f;
    EXPECT_EQ(f.skeleton->Signature(), "0");
    tvect* a = f.add(f.skeleton.get(), 0, 10);
    f.add(a, 0, 10);
    f.add(f.skeleton.get(), 0, 10);
    EXPECT_EQ(f.skeleton->Signature(), "0121");
    EXPECT_EQ(a->Signature(), "01");
    EXPECT_EQ(f.skeleton->CountChildren(), 2);
    EXPECT_EQ(f.bones.back()->Kind, kBoneKind);
    EXPECT_EQ(f.skeleton->GetChild(2), nullptr);

    // A chain deeper than the digits repeats the last one.
    Figure deep;
    tvect* tip = deep.skeleton.get();
    for (int i = 0; i < 38; ++i)
        tip = deep.add(tip, 0, 1);
    EXPECT_EQ(deep.skeleton->Signature(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZZZZ");
    EXPECT_EQ(tip->CountChildren(), -1);
}

namespace {

// A shape for vertices: its Owner is the bone list.
struct Shape : tgobject {
    explicit Shape(BoneList* bones) { Owner = bones; }
};

}

TEST(Vertex, PositionIsRelativeToItsBone)
{
    Figure f;
    f.add(f.skeleton.get(), 90, 100);  // bone 1: (0,0)-(100,0)
    Shape shape(&f.bones);
    struct Case { int16_t bone; int32_t x, y; TPoint p; };
    const Case cases[] = {
        { 1, 50, 0, { 50, 0 } },
        { 1, 100, 1000, { 100, -10 } },
        { 0, 30, -40, { 30, -40 } },
        { 7, 30, -40, { 30, -40 } },   // no such bone: absolute
        { -1, 30, -40, { 30, -40 } },
    };
    for (const auto& c : cases) {
        tvPoint v(&shape, nullptr, c.x, c.y);
        v.Bone = c.bone;
        TPoint p;
        v.GetPos(p);
        EXPECT_EQ(p, c.p) << c.bone << ": " << c.x << ", " << c.y;
    }
    tvPoint orphan(nullptr, nullptr, 5, 5);
    TPoint untouched { -1, -1 };
    orphan.GetPos(untouched);
    EXPECT_EQ(untouched, (TPoint { -1, -1 }));
}

TEST(Vertex, SetPosIsTheInverseAtNaturalSize)
{
    Figure f;
    TPoint3D q;
    f.skeleton->SetEnd({ 10, 20, 0 }, q);
    tvect* bone = f.add(f.skeleton.get(), 60, 150);
    Shape shape(&f.bones);
    const TPoint points[] = { { 50, 0 }, { 150, 80 }, { -30, -40 }, { 10, 20 }, { bone->EndPoint.X, bone->EndPoint.Y }, { -200, 300 } };
    for (int16_t index : { 0, 1 }) {
        for (const TPoint& at : points) {
            tvPoint v(&shape, nullptr, 0, 0);
            v.Bone = index;
            TPoint p;
            v.SetPos(at.X, at.Y, p);
            EXPECT_NEAR(p.X, at.X, 1) << index << ": " << at.X << ", " << at.Y;
            EXPECT_NEAR(p.Y, at.Y, 1) << index << ": " << at.X << ", " << at.Y;
        }
    }
}

TEST(Vertex, BindingToABoneKeepsThePositionAndMovesWithIt)
{
    Figure f;
    tvect* bone = f.add(f.skeleton.get(), 90, 100);
    Shape shape(&f.bones);
    tvPoint v(&shape, bone, 40, 30);  // (40, 30) next to the actor itself
    EXPECT_EQ(v.Bone, 1);
    TPoint p;
    v.GetPos(p);
    EXPECT_EQ(p, (TPoint { 40, 30 }));
    bone->Angle = 180;  // the bone now points up; the vertex turns with it
    v.GetPos(p);
    EXPECT_EQ(p, (TPoint { -30, 40 }));

    tvect* other = f.add(f.skeleton.get(), 0, 50);
    EXPECT_EQ(v.ReplaceBone(other, bone), 2);  // not its bone: unchanged
    EXPECT_EQ(v.ReplaceBone(bone, other), 2);
    EXPECT_EQ(v.Bone, 2);
    v.GetPos(p);
    EXPECT_EQ(p, (TPoint { -30, 40 }));
}

TEST(Vertex, MoveByAndBoundsTakeTheControlsAlong)
{
    Figure f;
    Shape shape(&f.bones);
    tvPoint v(&shape, nullptr, 0, 0);
    v.Flags = kVertexTwoControls;
    for (int k = 0; k < 2; ++k)
        v.Controls[static_cast<size_t>(k)] = std::make_unique<tvPoint>(&shape, nullptr, 0, 0);
    TPoint p;
    v.SetPos(10, 10, p);
    v.Controls[0]->SetPos(-20, 10, p);
    v.Controls[1]->SetPos(40, 10, p);
    v.MoveBy(5, -5);
    v.Controls[1]->GetPos(p);
    EXPECT_EQ(p, (TPoint { 45, 5 }));
    TRect r { 99999, 99999, -99999, -99999 };
    v.ExtendBounds(r);
    EXPECT_EQ(r, (TRect { -15, 5, 45, 5 }));
}
