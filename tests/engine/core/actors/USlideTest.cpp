#include "engine/core/actors/USlide.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/files/ReadFailure.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/ReadErrorOf.h"

#include <gtest/gtest.h>

using namespace engine;
using Bytes = std::vector<uint8_t>;

namespace {

std::shared_ptr<platform::MemoryStream> buffer(const Bytes& b) { return std::make_shared<platform::MemoryStream>(b); }

Bytes bytesOf(const std::shared_ptr<platform::MemoryStream>& s) { return s ? s->bytes() : Bytes {}; }

Bytes saved(const tSlide& s)
{
    platform::MemoryStream out;
    s.SaveToStream(&out);
    return out.bytes();
}

tSlide sample(bool pose, bool motor)
{
    tSlide s({ 1000, -2000, 300 }, 7, 9);
    s.State = 0x0121;
    s.Phase = 2;
    s.Size = 45;
    s.MotorSpeed = 60;
    s.MotorPower = 80;
    if (pose)
        s.Pose = buffer({ 5, 10, 6, 11, 7, 12 });
    if (motor)
        s.Motor = buffer({ 'o', 0, 0, 1, 2, 3, 4 });
    return s;
}

tvect* boneOf(tactor& a, int index) { return static_cast<tvect*>(a.Bones[static_cast<size_t>(index)]); }

}

TEST(SlideRecord, LayoutAndRoundTrip)
{
    // The fixed part spelled out: PoseRef is stored before MotorRef.
    const Bytes fixed = saved(sample(false, false));
    const Bytes expected = { 0x21, 0x01, 0xE8, 0x03, 0, 0, 0x30, 0xF8, 0xFF, 0xFF, 0x2C, 0x01, 0, 0, 2, 45, 60, 80,
                             7, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(fixed, expected);

    struct Case { bool pose; bool motor; size_t size; };
    for (const Case c : { Case { false, false, 30 }, Case { true, false, 36 }, Case { false, true, 37 }, Case { true, true, 43 } }) {
        const tSlide s = sample(c.pose, c.motor);
        const Bytes b = saved(s);
        EXPECT_EQ(b.size(), c.size);
        platform::MemoryStream in(b);
        auto back = tSlide::CreateFromStream(&in);
        EXPECT_EQ(saved(*back), b);
        EXPECT_EQ(back->HasPose(), c.pose);
        EXPECT_EQ(back->HasMotor(), c.motor);
        EXPECT_EQ(in.Position(), in.Size());
    }
}

TEST(SlideRecord, EveryCutGivesTheReadError)
{
    const Bytes b = saved(sample(true, true));
    for (size_t cut = 0; cut < b.size(); ++cut) {
        platform::MemoryStream in(Bytes(b.begin(), b.begin() + static_cast<long>(cut)));
        EXPECT_EQ(testsupport::readErrorOf([&] { tSlide::CreateFromStream(&in); }), -2) << cut;
    }
}

TEST(SlideRecord, CloneCopiesAndCopyToShares)
{
    const tSlide s = sample(true, true);
    auto clone = s.Clone();
    EXPECT_EQ(saved(*clone), saved(s));
    EXPECT_NE(clone->Pose.get(), s.Pose.get());

    tSlide shared;
    s.CopyTo(&shared);
    EXPECT_EQ(saved(shared), saved(s));
    EXPECT_EQ(shared.Pose.get(), s.Pose.get());
    EXPECT_EQ(shared.Motor.get(), s.Motor.get());
    s.CopyTo(nullptr);
}

TEST(SlideList, LoadCases)
{
    const Bytes one = saved(sample(true, false));
    const auto listBytes = [&](int32_t count, int slides) {
        platform::ByteWriter w;
        w.i32(count);
        for (int i = 0; i < slides; ++i)
            w.bytes(one.data(), one.size());
        return w.data();
    };
    struct Case { const char* name; Bytes bytes; int32_t count; bool throws; };
    const Case cases[] = {
        { "empty stream", {}, 0, false },
        { "count 0", listBytes(0, 1), 0, false },
        { "negative count", listBytes(-5, 1), 0, false },
        { "two slides", listBytes(2, 2), 2, false },
        { "count beyond the slides keeps those read", listBytes(3, 2), 2, true },
        { "cut count", { 1, 0 }, 0, true },
    };
    for (const auto& c : cases) {
        tSlideList list;
        list.Add(std::make_unique<tSlide>());
        platform::MemoryStream in(c.bytes);
        if (c.throws)
            EXPECT_THROW(list.LoadFromStream(&in), ReadFailure) << c.name;
        else
            EXPECT_NO_THROW(list.LoadFromStream(&in)) << c.name;
        EXPECT_EQ(list.Count(), c.count) << c.name;
    }

    // A stream already at its end, and no stream at all.
    platform::MemoryStream atEnd(listBytes(2, 2));
    atEnd.Seek(0, platform::SeekOrigin::End);
    tSlideList list;
    list.LoadFromStream(&atEnd);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(testsupport::readErrorOf([&] { list.LoadFromStream(nullptr); }), -1);
}

TEST(SlideList, RoundTripIsByteExact)
{
    tSlideList list;
    list.Add(std::make_unique<tSlide>(sample(true, true)));
    list.Add(std::make_unique<tSlide>(sample(false, false)));
    list.Add(std::make_unique<tSlide>(sample(true, false)));
    platform::MemoryStream out;
    list.SaveToStream(&out);
    EXPECT_EQ(out.Size(), 4 + 43 + 30 + 36);
    out.SetPosition(0);
    tSlideList back;
    back.LoadFromStream(&out);
    ASSERT_EQ(back.Count(), 3);
    platform::MemoryStream again;
    back.SaveToStream(&again);
    EXPECT_EQ(again.bytes(), out.bytes());
}

TEST(SlideList, RelinkAndDelete)
{
    const Bytes a = { 1, 2, 3, 4 };
    const Bytes b = { 1, 2, 3, 5 };
    const auto build = [](std::vector<std::pair<Bytes, bool>> slides) {
        tSlideList list;
        for (auto& [pose, motor] : slides) {
            auto s = std::make_unique<tSlide>(TPoint3D {}, 77, 77);
            if (!pose.empty())
                s->Pose = buffer(pose);
            if (motor)
                s->Motor = buffer({ 'o', 0, 0 });
            list.Add(std::move(s));
        }
        return list;
    };
    const auto refs = [](const tSlideList& list) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t i = 0; i < list.Count(); ++i)
            out.push_back({ list.Items(i)->PoseRef, list.Items(i)->MotorRef });
        return out;
    };
    using Refs = std::vector<std::pair<int32_t, int32_t>>;

    tSlideList list = build({ { a, false }, { {}, true }, { a, false }, { b, false } });
    list.Relink(0);
    EXPECT_EQ(refs(list), (Refs { { 0, 0 }, { 0, 1 }, { 0, 1 }, { 3, 1 } }));
    EXPECT_FALSE(list.Items(2)->HasPose()) << "a repeated pose is dropped";
    EXPECT_TRUE(list.Items(3)->HasPose());

    // Relinking from the last slide, or beyond, changes nothing.
    tSlideList untouched = build({ { a, false }, { {}, false }, { a, false }, { b, false } });
    untouched.Relink(3);
    untouched.Relink(9);
    EXPECT_EQ(refs(untouched), (Refs(4, { 77, 77 })));
    // A negative start relinks from 0.
    untouched.Relink(-4);
    EXPECT_EQ(refs(untouched), (Refs { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 3, 0 } }));

    // Poses of different lengths are different poses.
    tSlideList lengths = build({ { a, false }, { { 1, 2, 3, 4, 0, 0 }, false } });
    lengths.Relink(0);
    EXPECT_EQ(refs(lengths), (Refs { { 0, 0 }, { 1, 0 } }));

    // From 2 on, the running references start from the slide before.
    tSlideList later = build({ { {}, false }, { a, true }, { {}, false }, { {}, false } });
    later.Items(1)->PoseRef = 1;
    later.Items(1)->MotorRef = 1;
    later.Relink(2);
    EXPECT_EQ(refs(later), (Refs { { 77, 77 }, { 1, 1 }, { 1, 1 }, { 1, 1 } }));

    // Deleting the key slide relinks what followed it.
    tSlideList del = build({ { a, false }, { b, true }, { {}, false } });
    del.Relink(0);
    del.DeleteSlide(1);
    EXPECT_EQ(refs(del), (Refs { { 0, 0 }, { 0, 0 } }));
    del.DeleteSlide(5);
    del.DeleteSlide(-1);
    EXPECT_EQ(del.Count(), 2);
}

TEST(SlideDelta, EveryFlagCombinationRoundTrips)
{
    const tSlide source = sample(true, true);
    for (int flags = 0; flags < 0x20; ++flags) {
        for (uint8_t carried : { uint8_t(0), uint8_t(0x60) }) {
            const auto f = static_cast<uint8_t>(flags | carried);
            platform::MemoryStream out;
            source.WriteDelta(&out, f);
            size_t size = 1;
            if (f & sdState)
                size += 3;
            if (f & sdPosition)
                size += 12;
            if (f & sdDrive)
                size += 2;
            if (f & sdMotor)
                size += 3 + 7;
            if (f & sdPose)
                size += 1 + 6;
            ASSERT_EQ(out.bytes().size(), size) << flags;
            EXPECT_EQ(out.bytes()[0], f);

            // The receiving slide is a running state: parts left out keep
            // their values.
            tSlide target;
            target.State = 0x0344;
            target.Phase = 1;
            target.Size = 50;
            target.Position = { 1, 2, 3 };
            target.MotorSpeed = 1;
            target.MotorPower = 2;
            out.SetPosition(0);
            uint8_t read = 0;
            out.Read(&read, 1);
            target.ReadDelta(&out, read);
            EXPECT_EQ(out.Position(), out.Size()) << flags;
            const bool state = f & sdState;
            EXPECT_EQ(target.State, state ? 0x0321 : 0x0344) << flags;
            EXPECT_EQ(target.Phase, state ? 2 : 1);
            EXPECT_EQ(target.Size, state ? 45 : 50);
            EXPECT_EQ(target.Position, ((f & sdPosition) ? source.Position : TPoint3D { 1, 2, 3 }));
            const bool drive = f & (sdDrive | sdMotor);
            EXPECT_EQ(target.MotorSpeed, drive ? 60 : 1);
            EXPECT_EQ(target.MotorPower, drive ? 80 : 2);
            EXPECT_EQ(bytesOf(target.Motor), (f & sdMotor) ? bytesOf(source.Motor) : Bytes {});
            EXPECT_EQ(bytesOf(target.Pose), (f & sdPose) ? bytesOf(source.Pose) : Bytes {});
        }
    }
}

TEST(SlideDelta, PartsTheSlideLacksAreDropped)
{
    const tSlide bare = sample(false, false);
    struct Case { uint8_t flags; Bytes expected; };
    const Case cases[] = {
        { sdPose, { 0 } },
        { sdMotor, { 0 } },
        { sdMotor | sdDrive, { sdDrive, 60, 80 } },
        { 0, { 0 } },
    };
    for (const auto& c : cases) {
        platform::MemoryStream out;
        bare.WriteDelta(&out, c.flags);
        EXPECT_EQ(out.bytes(), c.expected) << int(c.flags);
    }
}

TEST(SlideDelta, ShortRecordsLeaveTheTailOfPoseAndMotor)
{
    tSlide source;
    source.Pose = buffer({ 1, 2, 3, 4 });
    source.Motor = buffer({ 9, 8 });
    platform::MemoryStream out;
    source.WriteDelta(&out, sdPose | sdMotor);

    tSlide target;
    target.Pose = buffer({ 10, 20, 30, 40, 50, 60 });
    target.Motor = buffer({ 7, 7, 7, 7 });
    out.SetPosition(1);
    target.ReadDelta(&out, sdPose | sdMotor);
    EXPECT_EQ(bytesOf(target.Pose), (Bytes { 1, 2, 3, 4, 50, 60 }));
    EXPECT_EQ(bytesOf(target.Motor), (Bytes { 9, 8, 7, 7 }));

    // A cut record raises the read error.
    platform::MemoryStream cut(Bytes { 3, 1, 2 });
    EXPECT_THROW(target.ReadDelta(&cut, sdPose), ReadFailure);
}

TEST(SlideDelta, Flags)
{
    const tSlide base = sample(false, false);
    struct Case { const char* name; void (*change)(tSlide&); uint8_t flags; };
    const Case cases[] = {
        { "same", [](tSlide&) {}, 0 },
        { "z", [](tSlide& s) { s.Position.Z += 1; }, sdPosition },
        { "state high byte", [](tSlide& s) { s.State = static_cast<int16_t>(s.State + 0x100); }, sdState },
        { "phase", [](tSlide& s) { s.Phase = 3; }, sdState },
        { "size", [](tSlide& s) { s.Size = 51; }, sdState },
        { "power", [](tSlide& s) { s.MotorPower = 0; }, sdDrive },
        { "pose, even the same", [](tSlide& s) { s.Pose = buffer({ 1, 1 }); }, sdPose },
        { "motor", [](tSlide& s) { s.Motor = buffer({ 'o', 0, 0 }); }, sdMotor },
    };
    for (const auto& c : cases) {
        tSlide prev = base;
        tSlide next = base;
        c.change(next);
        if (next.Pose)
            prev.Pose = next.Pose;
        EXPECT_EQ(next.DeltaFlags(&prev), c.flags) << c.name;
    }
    EXPECT_EQ(base.DeltaFlags(nullptr), 0);
}

TEST(SlidePose, Differs)
{
    tSlide s;
    EXPECT_TRUE(s.PoseDiffers(nullptr));
    platform::MemoryStream other(Bytes(10, 1));
    EXPECT_TRUE(s.PoseDiffers(&other)) << "no pose of its own";
    s.Pose = buffer(Bytes(10, 1));
    EXPECT_FALSE(s.PoseDiffers(&other));
    platform::MemoryStream longer(Bytes(12, 1));
    EXPECT_TRUE(s.PoseDiffers(&longer)) << "poses of different sizes differ";
    Bytes changed(10, 1);
    changed[9] = 2;
    platform::MemoryStream oneByte(changed);
    EXPECT_TRUE(s.PoseDiffers(&oneByte));
}

TEST(SlidePose, ByteEncodings)
{
    struct Length { double length; uint8_t byte; };
    for (const Length c : { Length { 0, 0 }, Length { 50, 2 }, Length { 70, 4 }, Length { 350, 18 }, Length { 2600, 127 },
                            Length { 3000, 127 }, Length { -40, 0 } })
        EXPECT_EQ(PoseLengthByte(c.length), c.byte) << c.length;  // halves to even, capped

    // A slide brings the angle into 0..359 first; a pose record raises or
    // lowers it by 360 once.
    struct Angle { double angle; uint8_t slide; uint8_t record; };
    const Angle angles[] = {
        { 0, 0, 0 }, { 50, 8, 8 }, { 350, 58, 58 }, { 359.4, 59, 59 }, { 360, 0, 0 },
        { -6, 59, 59 }, { -10, 58, 58 }, { 719, 59, 59 }, { 725, 0, 60 },
    };
    for (const auto& c : angles) {
        EXPECT_EQ(SlideAngleByte(c.angle), c.slide) << c.angle;
        EXPECT_EQ(PoseRecordAngleByte(c.angle), c.record) << c.angle;
    }
}

TEST(SlidePose, StoreAndLoadThroughAnActor)
{
    auto actor = testsupport::makeWalker(1);
    boneOf(*actor, testsupport::wbHead)->Angle = -6;
    boneOf(*actor, testsupport::wbLeftLeg)->Flags |= kBoneLocked;
    tSlide s;
    s.Pose = buffer(Bytes(20, 0xEE));
    s.StorePose(actor.get());
    // Six free entries (the actor itself and five bones); the earlier,
    // longer pose keeps its tail.
    const Bytes pose = bytesOf(s.Pose);
    ASSERT_EQ(pose.size(), 20u);
    EXPECT_EQ(Bytes(pose.begin(), pose.begin() + 12), (Bytes { 0, 0, 10, 30, 4, 59, 7, 25, 7, 35, 9, 4 }));
    EXPECT_EQ(pose[12], 0xEE);

    // Jump, start and advance on a second figure.
    auto other = testsupport::makeWalker(1);
    tvect* head = boneOf(*other, testsupport::wbHead);
    tvect* arm = boneOf(*other, testsupport::wbLeftArm);
    s.LoadPose(other.get(), -1);
    EXPECT_FLOAT_EQ(head->Angle, 354);
    EXPECT_FLOAT_EQ(arm->Angle, 150);
    EXPECT_FLOAT_EQ(arm->Length, 140);
    tSlide moved;
    moved.Pose = buffer({ 0, 0, 10, 30, 4, 59, 7, 35, 7, 35, 9, 4 });  // left arm to 210
    moved.LoadPose(other.get(), 0);
    EXPECT_FLOAT_EQ(arm->Angle, 150);
    moved.LoadPose(other.get(), 10);
    EXPECT_FLOAT_EQ(arm->Angle, 180);
    moved.LoadPose(other.get(), 20);
    EXPECT_FLOAT_EQ(arm->Angle, 210);

    // Not an actor: nothing happens.
    tvect bone(nullptr, 0, 0, 0, nullptr);
    tSlide none;
    none.StorePose(&bone);
    EXPECT_FALSE(none.HasPose());
}

TEST(SlidePose, TweenWorksInPoseUnits)
{
    tSlide from, to, w;
    from.Pose = buffer({ 2, 55, 10, 10 });
    to.Pose = buffer({ 6, 5, 10, 20 });
    struct Case { int32_t step; Bytes pose; };
    const Case cases[] = {
        { 0, { 2, 55, 10, 10 } },
        { 1, { 4, 0, 10, 15 } },  // 330 to 30 degrees the short way: 0
        { 2, { 6, 5, 10, 20 } },
    };
    for (const auto& c : cases) {
        w.TweenPose(from, to, c.step, 2);
        EXPECT_EQ(bytesOf(w.Pose), c.pose) << c.step;
    }
}

TEST(SlideMotor, StoreLoadAndCutRecords)
{
    auto actor = testsupport::makeWalker(1);
    trobot* robot = actor->GetRobot();
    ASSERT_NE(robot, nullptr);
    robot->AngleAmp = 30;
    robot->AngleSpeed = 8;
    robot->SetDrive(90, 70, 0, true);
    boneOf(*actor, testsupport::wbLeftArm)->Motor->LenAmp = 12;
    tSlide s;
    s.StoreMotor(robot, 345);
    EXPECT_EQ(robot->TimeOrigin, 345);
    EXPECT_EQ(s.MotorSpeed, 90);
    EXPECT_EQ(s.MotorPower, 70);
    ASSERT_TRUE(s.HasMotor());

    auto other = testsupport::makeWalker(1);
    s.LoadMotor(other->GetRobot());
    EXPECT_EQ(other->GetRobot()->AngleAmp, 30);
    EXPECT_EQ(boneOf(*other, testsupport::wbLeftArm)->Motor->LenAmp, 12);

    // A set-up cut short loads what it holds and raises nothing.
    tSlide cut;
    Bytes b = bytesOf(s.Motor);
    b.resize(5);
    cut.Motor = buffer(b);
    auto third = testsupport::makeWalker(1);
    EXPECT_NO_THROW(cut.LoadMotor(third->GetRobot()));
    EXPECT_EQ(third->GetRobot()->AngleAmp, 30);
}

TEST(SlideCapture, CaptureThenApplyGivesTheSameFigure)
{
    auto actor = testsupport::makeWalker(3);
    actor->SelectPhase(1);
    boneOf(*actor, testsupport::wbRightArm)->Angle = 66;
    actor->Size = 40;
    actor->Flags = static_cast<int16_t>(kActorVisible | kBoneFlipped);
    TPoint3D end;
    actor->Start.Z = 25;
    actor->MoveStart(300, -120, end, 25);
    tSlide s;
    s.Capture(actor.get());
    EXPECT_EQ(s.State, kActorVisible | kBoneFlipped);
    EXPECT_EQ(s.Phase, 1);
    EXPECT_EQ(s.Size, 40);
    EXPECT_EQ(s.Position, (TPoint3D { 300, -120, 25 }));
    EXPECT_TRUE(s.HasPose());
    EXPECT_TRUE(s.HasMotor());

    auto copy = testsupport::makeWalker(3);
    s.ApplyTo(copy.get());
    EXPECT_EQ(copy->SavedState, kActorVisible | kBoneFlipped);
    EXPECT_EQ(copy->Phase, 1);
    EXPECT_EQ(copy->Shapes, &copy->PhaseShapes[1]);
    EXPECT_EQ(copy->Size, 40);
    EXPECT_TRUE(copy->Flipped);
    EXPECT_EQ(copy->Start, (TPoint3D { 300, -120, 25 }));
    for (int b = 1; b < testsupport::wbCount; ++b) {
        EXPECT_FLOAT_EQ(boneOf(*copy, b)->Angle, boneOf(*actor, b)->Angle) << b;
        EXPECT_FLOAT_EQ(boneOf(*copy, b)->Length, boneOf(*actor, b)->Length) << b;
        EXPECT_EQ(boneOf(*copy, b)->EndPoint, boneOf(*actor, b)->EndPoint) << b;
    }
}
