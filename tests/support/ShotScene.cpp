#include "tests/support/ShotScene.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/actors/USlide.h"
#include "engine/core/skeleton/VMotor.h"
#include "platform/stream/Stream.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/TapeFixture.h"

namespace testsupport {

using namespace engine;

namespace {

std::string storedFile(const std::string& storedFolder, const std::string& name)
{
    std::string path = storedFolder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    return path + name;
}

TrackHeader headerOf(const SceneTrack& t, const std::string& storedFolder)
{
    TrackHeader h;
    h.name = t.name;
    h.actorFile = storedFile(storedFolder, t.name + ".act");
    h.trackPath = storedFile(storedFolder, t.name + ".trc");
    h.kind = t.kind;
    return h;
}

}

std::vector<uint8_t> actorRecordBytes(tactor& actor)
{
    platform::MemoryStream s;
    actor.SaveToStream(&s);
    return s.bytes();
}

SceneTrack walkingTrack(const std::string& name, int32_t frames, int32_t x0, int32_t x1, int32_t z, uint8_t motorPower)
{
    std::unique_ptr<tactor> walker = makeWalker(3);
    SceneTrack track;
    track.name = name;
    std::vector<uint8_t> motor;
    if (motorPower > 0) {
        trobot* robot = walker->GetRobot();
        for (int32_t bone : { wbLeftArm, wbRightArm, wbLeftLeg, wbRightLeg }) {
            TMotor* m = robot->GetBoneMotor(bone);
            m->AngleAmp = 30;
            m->AnglePeriod = 40;  // one swing every two frames
            m->AnglePhase = (bone == wbLeftArm || bone == wbRightLeg) ? 0 : 50;
            m->AngleWave = 1;
        }
        robot->SetDrive(100, motorPower, 0, true);
        tSlide key;
        key.StoreMotor(robot, 0);
        motor = key.Motor->bytes();
    }
    track.actorRecord = actorRecordBytes(*walker);

    int32_t poseKey = 0;
    for (int32_t f = 0; f < frames; ++f) {
        SlideRecord slide;
        slide.x = frames > 1 ? x0 + (x1 - x0) * f / (frames - 1) : x0;
        slide.z = z;
        slide.phase = static_cast<uint8_t>((f / 2) % 3);
        if (f % 2 == 0) {
            walker->SelectPhase(slide.phase);
            tSlide pose;
            pose.StorePose(walker.get());
            slide.pose = pose.Pose->bytes();
            poseKey = f;
        }
        slide.poseRef = poseKey;
        if (motorPower > 0) {
            slide.motorSpeed = 100;
            slide.motorPower = motorPower;
            if (f == 0)
                slide.motor = motor;
        }
        track.slides.push_back(slide);
    }
    return track;
}

SceneTrack stillTrack(const std::string& name, tactor& actor)
{
    SceneTrack track;
    track.name = name;
    track.kind = actor.TrackKind;
    track.actorRecord = actorRecordBytes(actor);
    SlideRecord slide;
    slide.x = actor.Start.X;
    slide.y = actor.Start.Y;
    slide.z = actor.Start.Z;
    slide.phase = actor.Phase;
    slide.size = actor.Size;
    tSlide pose;
    pose.StorePose(&actor);
    slide.pose = pose.Pose->bytes();
    track.slides.push_back(slide);
    return track;
}

void writeSceneFolder(const std::filesystem::path& folder, const std::string& storedFolder, const Scene& scene)
{
    ShotFolder shot;
    for (const SceneTrack& t : scene.tracks) {
        const TrackHeader header = headerOf(t, storedFolder);
        shot.tracks.push_back({ t.name + ".trc", header, header.actorFile, t.slides });
    }
    shot.camera = cameraFileBytes(scene.cameraCount, scene.camera);
    shot.events = scene.events;
    writeShotFolder(folder, shot);
    for (const SceneTrack& t : scene.tracks)
        platform::writeFileAtomically(folder / (t.name + ".act"), actorFileFromRecord(t.actorRecord));
}

std::vector<uint8_t> sceneTapeBytes(const Scene& scene, const std::string& storedFolder)
{
    TapeContent tape;
    for (const SceneTrack& t : scene.tracks)
        tape.tracks.push_back({ headerOf(t, storedFolder), t.slides, t.actorRecord });
    tape.cameraCount = scene.cameraCount;
    tape.cameraRecords = scene.camera;
    tape.events = scene.events;
    return tapeFileBytes(tape);
}

}
