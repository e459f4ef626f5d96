#include "engine/core/shot/CamTrack.h"
#include "tests/support/CameraFixture.h"
#include "tests/support/MappedDrive.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace engine;
using testsupport::CameraRecord;

namespace {

TCamTrack loaded(int32_t count, const std::vector<CameraRecord>& records)
{
    platform::MemoryStream s(testsupport::cameraFileBytes(count, records));
    TCamTrack t;
    t.LoadFromStream(s);
    return t;
}

CameraRecord key(int16_t cx, int16_t zoom = 200, uint8_t density = 0)
{
    CameraRecord r;
    r.camera = { cx, -500, 400, zoom, 0, 0 };
    r.density = density;
    r.fogColor = 0x00112233;
    return r;
}

TCameraPart cameraAt(const TCamTrack& t)
{
    TCameraPart c;
    t.GetCamera(c);
    return c;
}

}

TEST(CamTrack, FewerThanTwoRecordsAnswerDefaults)
{
    TCamTrack t = loaded(0, { key(77, 200, 9) });
    for (int32_t i : { 0, 1, 50 }) {
        t.SetIndex(i);
        EXPECT_EQ(cameraAt(t), DefaultCamera);
        TAtmospherePart a;
        t.GetAtmosphere(a);
        EXPECT_EQ(a.AtmAmount, 0);
    }
}

TEST(CamTrack, PastTheEndUsesLastCameraAndOneBeforeLastAtmosphere)
{
    std::vector<CameraRecord> records;
    for (int i = 0; i <= 10; ++i)
        records.push_back(key(static_cast<int16_t>(i), 200, static_cast<uint8_t>(i)));
    TCamTrack t = loaded(10, records);
    for (int32_t index : { 10, 50 }) {
        t.SetIndex(index);
        EXPECT_EQ(cameraAt(t).CX, 10);
        TAtmospherePart a;
        t.GetAtmosphere(a);
        EXPECT_EQ(a.AtmAmount, 9);
    }
}

TEST(CamTrack, BadCountsAndShortStreams)
{
    struct Case { int32_t count; int records; int32_t expectedHigh; };
    const Case cases[] = {
        { -1, 3, 0 },      // negative count: only the default record
        { 3001, 3, 0 },    // above the limit
        { 5, 2, 5 },       // short stream: the rest keep the resize's fill
    };
    for (const auto& c : cases) {
        std::vector<CameraRecord> records(static_cast<size_t>(c.records), key(5));
        TCamTrack t = loaded(c.count, records);
        EXPECT_EQ(t.High(), c.expectedHigh) << c.count;
        EXPECT_EQ(t.Index(), 0);
    }
    TCamTrack shortTrack = loaded(5, { key(1), key(2) });
    shortTrack.SetIndex(4);
    EXPECT_EQ(cameraAt(shortTrack).Zoom, 0);  // never read: zeros
    platform::MemoryStream three(std::vector<uint8_t> { 1, 0, 0 });
    TCamTrack t;
    t.LoadFromStream(three);
    EXPECT_EQ(t.High(), 0);
}

TEST(CamTrack, PositiveVerticalPanReadsAndStoresAsZero)
{
    CameraRecord up = key(0);
    up.camera[1] = 25;
    TCamTrack t = loaded(1, { up, up });
    EXPECT_EQ(cameraAt(t).CY, 0);
    t.SetCamera({ 0, 25, 500, 200, 0, 0 });
    EXPECT_EQ(t.Records()[0].Camera.CY, 0);
    t.SetCamera({ 0, -25, 500, 200, 0, 0 });
    EXPECT_EQ(cameraAt(t).CY, -25);
}

TEST(CamTrack, ResizeCopiesLastRecordAndAtmospherePropagates)
{
    TCamTrack empty;
    empty.SetFrameCount(5);
    EXPECT_EQ(empty.High(), 5);
    EXPECT_EQ(empty.Records()[5].Camera.Zoom, 0);

    TCamTrack two = loaded(1, { key(1), key(2) });
    two.SetFrameCount(4);
    EXPECT_EQ(two.Records()[4].Camera.CX, 2);
    EXPECT_EQ(two.Records()[1].Camera.CX, 2);

    TAtmospherePart fog;
    fog.AtmAmount = 50;
    two.SetIndex(2);
    two.SetAtmosphere(fog);
    // records 3 and 4 held the same atmosphere as record 2, so they follow.
    EXPECT_EQ(two.Records()[4].Atmosphere.AtmAmount, 50);
    EXPECT_EQ(two.Records()[1].Atmosphere.AtmAmount, 0);
}

TEST(CamTrack, InterpolationOverTwentySubSteps)
{
    TCamTrack t = loaded(2, { key(0, 200, 0), key(100, 200, 40), key(200, 300, 80) });
    TCamData cam;
    t.Interpolate(0, -1, cam);  // a jump takes frame 0's key at once
    EXPECT_EQ(cam.Camera.CX, 0);
    t.Interpolate(1, 0, cam);   // the frame starts at the previous key
    EXPECT_EQ(cam.Camera.CX, 0);
    struct Case { int32_t subStep; int16_t cx; uint8_t density; };
    const Case cases[] = { { 10, 50, 20 }, { 19, 95, 38 }, { 1, 5, 2 } };
    for (const auto& c : cases) {
        t.Interpolate(1, c.subStep, cam);
        EXPECT_EQ(cam.Camera.CX, c.cx) << c.subStep;
        EXPECT_EQ(cam.Atmosphere.AtmAmount, c.density) << c.subStep;
    }
    t.Interpolate(2, 0, cam);
    EXPECT_EQ(cam.Camera.CX, 100);  // the key is reached at the next frame's start
    t.Interpolate(2, 10, cam);
    EXPECT_EQ(cam.Camera.Zoom, 250);
}

TEST(CamTrack, JumpToFrameWithoutKeyKeepsPreviousKey)
{
    TCamTrack t = loaded(2, { key(10), key(20, 0), key(30) });
    TCamData cam;
    t.Interpolate(0, -1, cam);
    t.Interpolate(1, -1, cam);
    EXPECT_EQ(cam.Camera.CX, 10);
    EXPECT_EQ(t.ToCamera.CX, 10);

    TCameraPart out;
    InterpolateCamera({ 0, 0, 0, 100, 0, 0 }, { 50, 0, 0, 0, 0, 0 }, 5, 10, out);
    EXPECT_EQ(out.CX, 0);
    InterpolateCamera({ 0, 0, 0, 100, 0, 0 }, { 50, 0, 0, 200, 0, 0 }, 5, 10, out);
    EXPECT_EQ(out.CX, 25);
    EXPECT_EQ(out.Zoom, 150);
}

TEST(CamTrack, MissingFileChangesNothing)
{
    testsupport::TempDir dir;
    TCamTrack t = loaded(1, { key(3), key(4) });
    t.LoadFromFile(dir.file("CAM.TCA").string());
    EXPECT_EQ(t.High(), 1);
    platform::writeFileAtomically(dir.file("CAM.TCA"), testsupport::cameraFileBytes(2, { key(7), key(8), key(9) }));
    t.LoadFromFile({});  // the name given last
    EXPECT_EQ(t.High(), 2);
}

TEST(CamTrack, StoredPathIsCleanedAndFoundIgnoringCase)
{
    testsupport::MappedDrive drive;
    std::filesystem::create_directories(drive.root() / "Les_Shot");
    platform::writeFileAtomically(drive.root() / "Les_Shot" / "CAM.TCA", testsupport::cameraFileBytes(2, { key(7), key(8), key(9) }));
    TCamTrack t;
    t.LoadFromFile("D:\\\\les_shot\\cam.tca");
    EXPECT_EQ(t.FileName(), "D:\\les_shot\\cam.tca");
    EXPECT_EQ(t.High(), 2);
}
