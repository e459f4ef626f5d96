#include "engine/core/film/zocomplCompile.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/actors/USlide.h"
#include "engine/core/cassette/CHeader.h"
#include "engine/core/cassette/ClipBlock.h"
#include "engine/core/cassette/compStrm.h"
#include "engine/core/film/uclipFilm.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/shot/TapeServShot.h"
#include "engine/core/shot/UTrack.h"
#include "platform/codepage/Cp1250.h"
#include "platform/random/Random.h"
#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/CassetteRead.h"
#include "tests/support/DemoHome.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ShotScene.h"
#include "tests/support/TapeFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <functional>

using namespace engine;
using namespace testsupport;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using platform::MemoryStream;

namespace {

std::string czech(const char16_t* text) { return platform::toCp1250(QString::fromUtf16(text)); }

// A compile without any widget: a film, the shot its clips are applied to,
// and a compiler bound to them.
struct Editor {
    TShot shot;
    TFilm film;
    TCassetteCompiler compiler;
    QStringList log;

    Editor()
    {
        compiler.Shot = &shot;
        compiler.Film = &film;
        compiler.OnLog = [this](const QString& line) { log << line; };
    }

    void add(const fs::path& shot, int32_t start, int32_t stop, const std::string& mask)
    {
        auto clip = CreateClip(shot.string());
        clip->StartFrame = start;
        clip->StopFrame = stop;
        std::copy(mask.begin(), mask.end(), clip->TrackMask.begin());
        film.AddClip(std::move(clip));
    }

    bool compile(const fs::path& cassette)
    {
        compiler.CassetteFile = cassette.string();
        return compiler.Compile();
    }

    bool logged(const QString& line) const { return log.contains(line); }
    bool loggedStart(const QString& start) const
    {
        return std::any_of(log.begin(), log.end(), [&](const QString& l) { return l.startsWith(start); });
    }
};

TPoint3D at(const SceneTrack& track, int32_t frame)
{
    const SlideRecord& s = track.slides.at(size_t(frame));
    return { s.x, s.y, s.z };
}

CameraRecord key(int16_t cx, int16_t zoom)
{
    CameraRecord r;
    r.camera = { cx, -150, 500, zoom, 0, 0 };
    return r;
}

size_t filesIn(const fs::path& folder) { return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator())); }

// A tape of `count` tracks, each a still actor in its own actor file unless
// sharedActor names one file for all.
void writeCrowd(const fs::path& tape, int count, const std::string& sharedActor = {})
{
    TapeContent content;
    const std::vector<uint8_t> record = bareActorRecord("dav");
    for (int i = 0; i < count; ++i) {
        TapeTrack t;
        t.header.name = "t" + std::to_string(i);
        t.header.actorFile = sharedActor.empty() ? tape.string() + "\\a" + std::to_string(i) + ".act" : sharedActor;
        t.header.trackPath = tape.string() + "\\" + t.header.name + ".trc";
        t.slides.push_back(SlideRecord {});
        t.slides.push_back(SlideRecord {});
        t.actorRecord = record;
        content.tracks.push_back(t);
    }
    content.cameraRecords = { key(0, 300), key(0, 300) };
    content.cameraCount = 1;
    writeTapeFile(tape, content);
}

}

// The main road: shots written by the fixture writers, a clip project saved
// and read back, compiled, and the cassette read with the engine's readers.
TEST(Compiler, FilmOfThreeClipsReadsBackFrameByFrame)
{
    TempDir root;
    const fs::path media = root.file("Media");
    const fs::path project = root.file("Film_Project");
    fs::create_directories(media);
    fs::create_directories(project);
    const Bytes bell = toneWave(0.2, 880);
    const Bytes door = toneWave(0.1, 220);
    const Bytes song = tinyMidi();
    platform::writeFileAtomically(media / "Zvonek.wav", bell);
    platform::writeFileAtomically(media / "Song.mid", song);

    // A forest in a shot folder: a walking cat and a background that moves
    // in its track but must stay put in the cassette. The camera has keys at
    // 0 and 6, a record without a key that differs at 7, the same key again
    // at 8, and fog from 9 on.
    Scene forest;
    forest.tracks.push_back(walkingTrack("Kocka", 12, -600, 500, 300));
    SceneTrack meadow = walkingTrack("Louka", 12, 0, 1100, 800);
    meadow.kind = tkBkground;
    forest.tracks.push_back(meadow);
    forest.cameraCount = 11;
    forest.camera.assign(12, CameraRecord {});
    forest.camera[0] = key(-300, 300);
    forest.camera[6] = key(200, 300);
    forest.camera[7].camera = { 77, -10, 500, 0, 0, 0 };
    forest.camera[8] = key(200, 300);
    for (int f = 9; f < 12; ++f)
        forest.camera[size_t(f)].fogColor = 0x00603020, forest.camera[size_t(f)].density = 25;
    forest.events.assign(12, "");
    forest.events[0] = "#Les";
    forest.events[3] = "W" + (media / "Zvonek.wav").string();
    // A name relative to the shot's folder, in other letters than the file's,
    // with blanks around it.
    forest.events[5] = "  WDOOR.WAV  ";
    forest.events[7] = "Mchybi.mid";
    forest.events[9] = "*";
    const fs::path forestShot = project / "Les_Shot";
    writeSceneFolder(forestShot, forestShot.string(), forest);
    platform::writeFileAtomically(forestShot / "Door.wav", door);

    // A dance in a tape under a camera that never changes; the music starts
    // on frame 2.
    Scene dance;
    dance.tracks.push_back(walkingTrack("Jana", 8, -400, -300, 300, 90));
    dance.tracks.push_back(walkingTrack("Petr", 8, 400, 300, 300));
    // A ball with one slide only: no frame of the clip moves it, so what the
    // compile does to the editor's actors would stay on it.
    dance.tracks.push_back(walkingTrack("Mic", 1, 100, 100, 200));
    dance.tracks[2].slides[0].phase = 1;
    dance.tracks[2].slides[0].state = 0x21;
    dance.cameraCount = 7;
    dance.camera.assign(8, key(0, 260));
    dance.events.assign(8, "");
    dance.events[2] = "M" + (media / "Song.mid").string();
    const fs::path danceShot = project / "Tanec.tape";
    platform::writeFileAtomically(danceShot, sceneTapeBytes(dance, (project / "Tanec").string()));

    // The clip project, saved and read back as the editor starts with it.
    {
        Editor writer;
        writer.film.FileName = (project / "Film.zpj").string();
        writer.add(forestShot, 0, 4, "XX");
        writer.add(forestShot, 2, 10, "XX");
        writer.add(danceShot, 2, 7, "X0X");
        writer.film.SaveToFile();
    }
    Editor e;
    e.film.LoadFromFile((project / "Film.zpj").string());
    ASSERT_EQ(e.film.ClipCount(), 3);
    e.compiler.Title = czech(u"Můj první film");
    const fs::path cassette = project / "Film.zot";
    ASSERT_TRUE(e.compile(cassette)) << e.log.join(u'\n').toStdString();
    EXPECT_EQ(filesIn(project), 4u) << "no temporary file left";

    CassetteRead c;
    ASSERT_NO_FATAL_FAILURE(readCassette(cassette, c));
    EXPECT_EQ(c.header.GetTitle(), czech(u"Můj první film"));
    EXPECT_EQ(c.header.GetAuthor(), "Vabo software Production Praha");
    EXPECT_EQ(c.header.GetInfo(), "0");
    EXPECT_EQ(c.header.ClipCount, 3u);
    EXPECT_EQ(c.header.TotalLength, 4u + 8u + 5u);
    ASSERT_EQ(c.clips.size(), 3u);

    // Media objects: each stored once, in the first clip that uses it, byte
    // for byte the file; the music on the dance clip's first frame too.
    ASSERT_EQ(c.clips[0].objects.size(), 1u);
    EXPECT_EQ(c.clips[0].objects[0], std::make_pair('W', bell));
    ASSERT_EQ(c.clips[1].objects.size(), 1u);
    EXPECT_EQ(c.clips[1].objects[0], std::make_pair('W', door));
    ASSERT_EQ(c.clips[2].objects.size(), 1u);
    EXPECT_EQ(c.clips[2].objects[0], std::make_pair('M', song));

    // Actors: cat and meadow in the first clip, none new in the second cut
    // of the same shot, the girl and the ball in the third.
    EXPECT_EQ(c.clips[0].actors.size(), 2u);
    EXPECT_EQ(c.clips[1].actors.size(), 0u);
    EXPECT_EQ(c.clips[2].actors.size(), 2u);
    for (const ClipRead& clip : c.clips)
        for (const auto& actor : clip.actors)
            EXPECT_EQ(actor->Flags, kActorVisible);
    const std::vector<TTrackMapEntry> forestMap { { 0, tkActor }, { 1, tkBkground } };
    EXPECT_EQ(c.clips[0].map, forestMap);
    EXPECT_EQ(c.clips[1].map, forestMap);
    EXPECT_EQ(c.clips[2].map, (std::vector<TTrackMapEntry> { { 2, tkActor }, { 3, tkActor } }));

    // Clip starts.
    const uint32_t frameCounts[] = { 4, 8, 5 };
    const std::string startEvents[] = { "#Les", "*", "" };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.clips[i].start.FrameCount, frameCounts[i]);
        EXPECT_EQ(c.clips[i].frames.size(), frameCounts[i]) << "one record per frame";
        EXPECT_EQ(c.clips[i].startEvent, startEvents[i]);
    }
    EXPECT_EQ(c.clips[0].start.Camera, TCameraPart({ -300, -150, 500, 300, 0, 0 }));
    EXPECT_EQ(c.clips[1].start.Camera, TCameraPart({ -300, -150, 500, 300, 0, 0 })) << "frame 2 lies between keys";
    EXPECT_EQ(c.clips[2].start.Camera, TCameraPart({ 0, -150, 500, 260, 0, 0 }));

    // Frame by frame: the cat walks, the meadow keeps its first position.
    const struct {
        size_t clip;
        int32_t start;
    } cuts[] = { { 0, 0 }, { 1, 2 } };
    for (const auto& cut : cuts) {
        const ClipRead& clip = c.clips[cut.clip];
        EXPECT_EQ(clip.initial, (std::vector<TPoint3D> { at(forest.tracks[0], cut.start), at(forest.tracks[1], 0) }));
        for (size_t k = 0; k < clip.frames.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "clip " << cut.clip << " frame " << cut.start + int32_t(k) + 1);
            const FrameRead& f = clip.frames[k];
            EXPECT_TRUE(f.flags & ffSlides);
            EXPECT_EQ(f.positions, (std::vector<TPoint3D> { at(forest.tracks[0], cut.start + int32_t(k) + 1), at(forest.tracks[1], 0) }));
        }
    }
    // Clip 2 runs over frames 3..10 of the forest.
    const std::vector<uint8_t> forestFlags {
        ffSlides | ffEvent,  // 3: the bell, already in the cassette
        ffSlides,
        ffSlides | ffEvent,  // 5: the door
        ffSlides | ffCamera,  // 6: a new key
        ffSlides,  // 7: no key; the missing music is left out
        ffSlides,  // 8: the same key again
        ffSlides | ffEvent | ffAtmosphere,  // 9: "*" and fog
        ffSlides,
    };
    std::vector<uint8_t> flags;
    for (const FrameRead& f : c.clips[1].frames)
        flags.push_back(f.flags);
    EXPECT_EQ(flags, forestFlags);
    EXPECT_EQ(c.clips[1].frames[3].camera, TCameraPart({ 200, -150, 500, 300, 0, 0 }));
    EXPECT_EQ(c.clips[1].frames[0].event, "");
    EXPECT_EQ(c.clips[1].frames[6].event, "*");
    for (const FrameRead& f : c.clips[2].frames)
        EXPECT_EQ(f.flags & ffCamera, 0) << "the dance's camera never changes";

    // The log as it stands, with the one error.
    EXPECT_EQ(e.compiler.Status().Errors, 1);
    EXPECT_TRUE(e.logged("ERROR - Invalid object Mchybi.mid: 0-- [7]")) << e.log.join(u'\n').toStdString();
    EXPECT_TRUE(e.logged(QStringLiteral("Movie: Můj první film")));
    EXPECT_TRUE(e.logged("Author: Vabo software Production"));
    EXPECT_TRUE(e.logged("Addres: Praha"));
    EXPECT_TRUE(e.logged("Init compiler : 0-- [0]"));
    EXPECT_TRUE(e.logged("  from " + QString::fromStdString((forestShot / "Door.wav").string())));
    EXPECT_TRUE(e.loggedStart("Write object: DOOR.WAV/  " + QString::number(door.size() / 1000.0, 'f', 2) + " kB: "));
    EXPECT_TRUE(e.loggedStart("Compile clip: " + QString::fromStdString(danceShot.string()) + "/: "));
    EXPECT_TRUE(e.loggedStart("Done compile:  " + QString::fromStdString(cassette.string()) + " : " + QString::number(fs::file_size(cassette))));
    EXPECT_TRUE(e.logged("Size of cassette file: " + QString::number(fs::file_size(cassette) / 1000.0, 'f', 2) + " kB: 0-- [0]"));
    EXPECT_EQ(e.compiler.Status().Frames, 17);
    EXPECT_EQ(e.compiler.Status().Objects, 3);
    EXPECT_EQ(e.compiler.Status().Actors, 4);
    EXPECT_EQ(e.compiler.Status().ActorUses, 6);

    // The editor's own actors were not touched: the ball keeps the phase and
    // the turn of its slide.
    tactor* ball = e.shot.GetTrack(2)->Actor();
    EXPECT_EQ(ball->Phase, 1);
    EXPECT_EQ(ball->Flags, 0x21);
}

TEST(Compiler, EdgeCases)
{
    TempDir root;
    Scene scene;
    scene.tracks.push_back(walkingTrack("Pes", 6, 0, 500, 300));
    scene.tracks.push_back(walkingTrack("Kun", 6, 0, -500, 300));
    scene.cameraCount = 5;
    scene.camera.assign(6, key(0, 300));
    scene.events = { "#A", "", "#B", "", "", "" };
    const fs::path shot = root.file("Dvor_Shot");
    writeSceneFolder(shot, shot.string(), scene);

    // The same two tracks, both wearing one actor file named in other letters.
    const fs::path twins = root.file("Dvojcata.tape");
    {
        TapeContent tape;
        for (const char* name : { "Levy", "Pravy" }) {
            TapeTrack t;
            t.header.name = name;
            t.header.actorFile = name[0] == 'L' ? "c:\\zota\\Herci_Cat\\Pes.act" : "C:\\ZOTA\\herci_cat\\PES.ACT";
            t.header.trackPath = twins.string() + "\\" + name + ".trc";
            t.slides = scene.tracks[0].slides;
            t.actorRecord = scene.tracks[0].actorRecord;
            tape.tracks.push_back(t);
        }
        tape.cameraRecords = scene.camera;
        tape.cameraCount = scene.cameraCount;
        writeTapeFile(twins, tape);
    }

    struct Case {
        const char* name;
        std::vector<std::tuple<fs::path, int32_t, int32_t, std::string>> clips;
        std::function<void(const CassetteRead&, const TCompileStatus&)> check;
    };
    const Case cases[] = {
        { "an empty list", {}, [](const CassetteRead& c, const TCompileStatus&) {
             EXPECT_EQ(c.header.ClipCount, 0u);
             EXPECT_EQ(c.header.TotalLength, 0u);
             EXPECT_TRUE(c.clips.empty());
         } },
        { "start equal to stop", { { shot, 2, 2, "XX" } }, [&](const CassetteRead& c, const TCompileStatus&) {
             ASSERT_EQ(c.clips.size(), 1u);
             EXPECT_EQ(c.clips[0].actors.size(), 2u);
             EXPECT_EQ(c.clips[0].map.size(), 2u);
             EXPECT_EQ(c.clips[0].start.FrameCount, 0u);
             EXPECT_EQ(c.clips[0].startEvent, "#B");
             // The folder lists the horse before the dog.
             EXPECT_EQ(c.clips[0].initial, (std::vector<TPoint3D> { at(scene.tracks[1], 2), at(scene.tracks[0], 2) }));
             EXPECT_TRUE(c.clips[0].frames.empty());
         } },
        { "all tracks unselected", { { shot, 0, 5, "00" } }, [](const CassetteRead& c, const TCompileStatus&) {
             ASSERT_EQ(c.clips.size(), 1u);
             EXPECT_TRUE(c.clips[0].actors.empty());
             EXPECT_TRUE(c.clips[0].map.empty());
             EXPECT_TRUE(c.clips[0].initial.empty());
             ASSERT_EQ(c.clips[0].frames.size(), 5u) << "the last record of one byte is read too";
             EXPECT_EQ(c.clips[0].frames[1].flags, ffSlides | ffEvent);
             EXPECT_EQ(c.clips[0].frames[4].flags, ffSlides);
         } },
        { "two tracks on one actor file", { { twins, 0, 5, "XX" } }, [](const CassetteRead& c, const TCompileStatus& s) {
             ASSERT_EQ(c.clips.size(), 1u);
             EXPECT_EQ(c.clips[0].actors.size(), 1u);
             EXPECT_EQ(c.clips[0].map, (std::vector<TTrackMapEntry> { { 0, tkActor }, { 0, tkActor } }));
             EXPECT_EQ(s.Actors, 1);
             EXPECT_EQ(s.ActorUses, 2);
         } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Editor e;
        for (const auto& [path, start, stop, mask] : k.clips)
            e.add(path, start, stop, mask);
        const fs::path cassette = root.file("Edge.zot");
        ASSERT_TRUE(e.compile(cassette)) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(e.compiler.Status().Errors, 0) << e.log.join(u'\n').toStdString();
        CassetteRead c;
        ASSERT_NO_FATAL_FAILURE(readCassette(cassette, c));
        k.check(c, e.compiler.Status());
    }
}

// A clip whose cut ends before it starts, read from a clip project or made
// in the film, is named in the log and nothing is compiled: the cassette
// would play another length than the film's.
TEST(Compiler, AClipThatEndsBeforeItStartsIsNeverCompiled)
{
    TempDir root;
    Scene scene;
    scene.tracks.push_back(walkingTrack("Pes", 6, 0, 500, 300));
    scene.camera.assign(6, key(0, 300));
    scene.cameraCount = 5;
    const fs::path shot = root.file("Dvor_Shot");
    writeSceneFolder(shot, shot.string(), scene);
    const std::string path = shot.string();

    // A clip project written by hand: clips 0..5, 4..1 and 2..2.
    const fs::path project = root.file("Rucne.zpj");
    {
        platform::ByteWriter file;
        file.u32(ClipListMagic);
        file.u32(ClipListVersion);
        file.zeros(kClipListReservedSize);
        const std::pair<int32_t, int32_t> cuts[] = { { 0, 5 }, { 4, 1 }, { 2, 2 } };
        file.i32(int32_t(std::size(cuts)));
        for (size_t i = 0; i < std::size(cuts); ++i) {
            file.i32(int32_t(i));
            file.shortString(path, 254);
            file.shortString(path, 254);
            file.i32(cuts[i].first);
            file.i32(cuts[i].second);
            file.bytes(std::string(256, 'X').data(), 256);
        }
        platform::writeFileAtomically(project, file.data());
    }

    struct Case {
        const char* name;
        std::function<void(Editor&)> prepare;
        QStringList errors;
    };
    const Case cases[] = {
        { "read from a clip project",
          [&](Editor& e) { ASSERT_TRUE(e.film.LoadFromFile(project.string())); },
          { "ERROR - Clip 2 ends before it starts: " + QString::fromStdString(path) + " [4 >> 1]" } },
        { "made in the film",
          [&](Editor& e) {
              e.add(shot, 5, 0, "X");
              e.add(shot, 0, 5, "X");
              e.add(shot, 0, -1, "X");
          },
          { "ERROR - Clip 1 ends before it starts: " + QString::fromStdString(path) + " [5 >> 0]",
            "ERROR - Clip 3 ends before it starts: " + QString::fromStdString(path) + " [0 >> -1]" } },
    };
    const fs::path folder = root.file("Film_Project");
    fs::create_directories(folder);
    const fs::path cassette = folder / "Film.zot";
    const Bytes old(300, 0x5A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::writeFileAtomically(cassette, old);
        Editor e;
        c.prepare(e);
        EXPECT_FALSE(e.compile(cassette));
        EXPECT_EQ(e.compiler.Status().Errors, c.errors.size());
        for (const QString& error : c.errors)
            EXPECT_TRUE(e.logged(error)) << error.toStdString() << "\n" << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(e.logged("Compile failed, the cassette was left as it was: " + QString::fromStdString(cassette.string())));
        EXPECT_FALSE(e.loggedStart("Compile clip")) << "no clip is compiled";
        EXPECT_EQ(platform::readWholeFile(cassette), old);
        EXPECT_EQ(filesIn(folder), 1u) << "no temporary file left";
    }
}

// A shot folder whose middle track file is damaged: every clip's mask byte
// stays with its own track, whichever clips cut the shot and however the
// compile keeps its shots; a clip that asks for the damaged track goes
// without it, and the log names the shot and the track.
TEST(Compiler, EachTrackTakesItsOwnMaskByteBehindADamagedTrackFile)
{
    TempDir root;
    Scene scene;
    scene.tracks.push_back(walkingTrack("A", 4, -600, -500, 300));
    scene.tracks.push_back(walkingTrack("B", 4, 0, 100, 300));
    scene.tracks.push_back(walkingTrack("C", 4, 600, 700, 300));
    scene.cameraCount = 3;
    scene.camera.assign(4, key(0, 300));
    const fs::path shot = root.file("Dvor_Shot");
    writeSceneFolder(shot, shot.string(), scene);
    fs::resize_file(shot / "B.trc", 300);
    Scene other;
    other.tracks.push_back(walkingTrack("D", 4, 0, 0, 200));
    const fs::path otherShot = root.file("Jiny_Shot");
    writeSceneFolder(otherShot, otherShot.string(), other);

    const TPoint3D a = at(scene.tracks[0], 0), c = at(scene.tracks[2], 0), d = at(other.tracks[0], 0);
    const QString missingB = "ERROR - Track B.trc of shot " + QString::fromStdString(shot.string()) + " could not be read, the clip goes without it: ";
    for (const size_t cache : { size_t { 64 } << 20, size_t { 0 } }) {
        SCOPED_TRACE(cache);
        Editor e;
        e.compiler.ShotCacheBytes = cache;
        e.add(shot, 0, 3, "X0X");
        e.add(otherShot, 0, 3, "X");
        e.add(shot, 0, 3, "XX0");
        e.add(shot, 0, 3, "0XX");
        const fs::path cassette = root.file("Dvor.zot");
        ASSERT_TRUE(e.compile(cassette)) << e.log.join(u'\n').toStdString();
        CassetteRead read;
        ASSERT_NO_FATAL_FAILURE(readCassette(cassette, read));
        ASSERT_EQ(read.clips.size(), 4u);
        EXPECT_EQ(read.clips[0].initial, (std::vector<TPoint3D> { a, c }));
        EXPECT_EQ(read.clips[1].initial, (std::vector<TPoint3D> { d }));
        EXPECT_EQ(read.clips[2].initial, (std::vector<TPoint3D> { a }));
        EXPECT_EQ(read.clips[3].initial, (std::vector<TPoint3D> { c }));
        for (const ClipRead& clip : read.clips)
            for (const FrameRead& frame : clip.frames)
                EXPECT_EQ(frame.positions.size(), clip.initial.size());
        EXPECT_EQ(e.compiler.Status().Errors, 2) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(std::count_if(e.log.begin(), e.log.end(), [&](const QString& l) { return l.startsWith(missingB); }), 2);
    }
}

TEST(Compiler, EventsAreTakenAlikeWhereCollectedAndWhereWritten)
{
    TempDir root;
    const fs::path shot = root.file("Zvuky_Shot");
    Scene scene;
    scene.tracks.push_back(walkingTrack("Pes", 8, 0, 500, 300));
    scene.camera = { key(0, 300), key(0, 300) };
    scene.cameraCount = 1;
    scene.events = {
        "",
        "  WZvuk.wav  ",  // blanks on both sides; the file is "zvuk.WAV"
        "#" + std::string(5000, 'x'),
        "   ",
        "W",
        "Wnothere.wav",
        "Wnothere.wav",
        "  #Konec ",
    };
    writeSceneFolder(shot, shot.string(), scene);
    const Bytes sound = toneWave(0.05, 300);
    platform::writeFileAtomically(shot / "zvuk.WAV", sound);

    Editor e;
    e.add(shot, 0, 7, "X");
    const fs::path cassette = root.file("Zvuky.zot");
    ASSERT_TRUE(e.compile(cassette));
    CassetteRead c;
    ASSERT_NO_FATAL_FAILURE(readCassette(cassette, c));
    ASSERT_EQ(c.clips.size(), 1u);
    ASSERT_EQ(c.clips[0].objects.size(), 1u);
    EXPECT_EQ(c.clips[0].objects[0], std::make_pair('W', sound));
    ASSERT_EQ(c.clips[0].frames.size(), 7u);
    const std::vector<std::pair<uint8_t, std::string>> frames {
        { ffSlides | ffEvent, "" },  // the sound, found as it is named
        { ffSlides | ffEvent, "#" + std::string(kMaxEventText, 'x') },
        { ffSlides, "" },
        { ffSlides, "" },
        { ffSlides, "" },
        { ffSlides, "" },
        { ffSlides | ffEvent, "#Konec" },
    };
    for (size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_EQ(c.clips[0].frames[k].flags, frames[k].first);
        EXPECT_EQ(c.clips[0].frames[k].event, frames[k].second);
    }
    EXPECT_EQ(e.compiler.Status().Errors, 3);
    EXPECT_TRUE(e.logged("ERROR - Event text longer than 4096 characters, cut: #" + QString(39, u'x') + "...: 0-- [2]"));
    EXPECT_TRUE(e.logged("ERROR - Invalid object Wnothere.wav: 0-- [5]"));
    EXPECT_TRUE(e.logged("ERROR - Invalid object Wnothere.wav: 0-- [6]"));
    EXPECT_TRUE(e.logged("  from " + QString::fromStdString((shot / "zvuk.WAV").string())));
}

TEST(Compiler, FailedCompileLeavesTheOldCassetteWhole)
{
    TempDir root;
    const fs::path shot = root.file("Dvor_Shot");
    Scene scene;
    scene.tracks.push_back(walkingTrack("Pes", 40, 0, 500, 300));
    scene.camera = { key(0, 300), key(0, 300) };
    scene.cameraCount = 1;
    writeSceneFolder(shot, shot.string(), scene);
    const fs::path broken = root.file("Rozbita.tape");
    Bytes tape = sceneTapeBytes(scene, broken.string());
    tape.resize(tape.size() / 2);
    platform::writeFileAtomically(broken, tape);

    const fs::path folder = root.file("Film_Project");
    fs::create_directories(folder);
    const fs::path cassette = folder / "Film.zot";
    const Bytes old(3000, 0x5A);

    struct Case {
        const char* name;
        std::function<void(Editor&)> prepare;
        QString error;  // the start of the error line
    };
    const Case cases[] = {
        { "unreadable shot",
          [&](Editor& e) {
              e.add(shot, 0, 39, "X");
              e.add(broken, 0, 5, "X");
          },
          "ERROR - Cannot load shot " + QString::fromStdString(broken.string()) + ": Chyba při načítání souboru." },
        { "missing shot", [&](Editor& e) { e.add(root.file("Neni.tape"), 0, 5, "X"); },
          "ERROR - Cannot load shot " + QString::fromStdString(root.file("Neni.tape").string()) },
        { "full disk", [&](Editor& e) { e.add(shot, 0, 39, "X"); }, "ERROR - " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::writeFileAtomically(cassette, old);
        Editor e;
        c.prepare(e);
        bool ok = true;
        if (std::string(c.name) == "full disk") {
            FileSizeLimit full(600);
            ok = e.compile(cassette);
        } else {
            ok = e.compile(cassette);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(platform::readWholeFile(cassette), old);
        EXPECT_EQ(filesIn(folder), 1u) << "no temporary file left";
        EXPECT_EQ(e.compiler.Status().Errors, 1);
        EXPECT_TRUE(e.loggedStart(c.error)) << e.log.join(u'\n').toStdString();
        EXPECT_TRUE(e.logged("Compile failed, the cassette was left as it was: " + QString::fromStdString(cassette.string())));
    }

    // A target that cannot be replaced: the whole cassette is written, and
    // thrown away when the rename fails.
    fs::remove(cassette);
    fs::create_directories(cassette);
    platform::writeFileAtomically(cassette / "keep", old);
    Editor e;
    e.add(shot, 0, 39, "X");
    EXPECT_FALSE(e.compile(cassette));
    EXPECT_EQ(platform::readWholeFile(cassette / "keep"), old);
    EXPECT_EQ(filesIn(folder), 1u) << "no temporary file left";
    EXPECT_EQ(e.compiler.Status().Frames, 39);
    EXPECT_TRUE(e.loggedStart("ERROR - Cannot replace file '" + QString::fromStdString(cassette.string()) + "'")) << e.log.join(u'\n').toStdString();
}

TEST(Compiler, NothingToCompileIsLogged)
{
    TempDir root;
    struct Case {
        const char* name;
        std::function<void(Editor&)> prepare;
        std::string cassette;
        QString error;
    };
    const Case cases[] = {
        { "no film", [](Editor& e) { e.compiler.Film = nullptr; }, root.file("a.zot").string(), "ERROR - No clip list to compile" },
        { "no shot", [](Editor& e) { e.compiler.Shot = nullptr; }, root.file("a.zot").string(), "ERROR - No shot to compile with" },
        { "no path", [](Editor&) {}, "", "ERROR - No cassette file name" },
        { "unmapped drive", [](Editor&) {}, "q:\\Filmy\\a.zot", "ERROR - No local folder for the cassette file q:\\Filmy\\a.zot" },
        { "missing folder", [](Editor&) {}, root.file("nothere/a.zot").string(), "ERROR - Cannot create file" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e;
        c.prepare(e);
        e.compiler.CassetteFile = c.cassette;
        EXPECT_FALSE(e.compiler.Compile());
        EXPECT_EQ(e.compiler.Status().Errors, 1);
        EXPECT_TRUE(e.loggedStart(c.error)) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(filesIn(root.path()), 0u);
    }
}

TEST(Compiler, CountsThatDoNotFitFailTheCompile)
{
    TempDir root;
    const fs::path herd = root.file("Stado.tape");
    writeCrowd(herd, 256, "c:\\zota\\Herci_Cat\\ovce.act");
    const fs::path crowd1 = root.file("Dav1.tape");
    const fs::path crowd2 = root.file("Dav2.tape");
    writeCrowd(crowd1, 200);
    writeCrowd(crowd2, 57);
    const std::string all(256, 'X');

    struct Case {
        const char* name;
        std::vector<fs::path> shots;
        QString error;
    };
    const Case cases[] = {
        { "256 tracks in one clip", { herd }, "ERROR - More than 255 tracks in one clip" },
        { "257 actors in the cassette", { crowd1, crowd2 }, "ERROR - more actors than a cassette can number" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path cassette = root.file("Dav.zot");
        platform::writeFileAtomically(cassette, { 1, 2, 3 });
        Editor e;
        for (const fs::path& shot : c.shots)
            e.add(shot, 0, 1, all);
        EXPECT_FALSE(e.compile(cassette));
        EXPECT_TRUE(e.loggedStart(c.error)) << e.log.join(u'\n').toStdString();
        EXPECT_EQ(platform::readWholeFile(cassette), (Bytes { 1, 2, 3 }));
    }
}

// The demo film compiles in a program without any widget: every clip, every
// frame and both media files, and the cassette reads back whole.
TEST(Compiler, TheDemoFilmCompilesWithoutWidgets)
{
    TempDir home;
    const QByteArray oldHome = qgetenv("ZOTA_HOME");
    qputenv("ZOTA_HOME", QByteArray::fromStdString(home.path().string()));
    const DemoHomePaths demo = writeDemoHome(home.path(), "c:\\zota\\");
    TFilm film = demoFilm("c:\\zota\\");
    ASSERT_EQ(film.ClipCount(), 3);
    TShot shot;
    TCassetteCompiler compiler;
    compiler.Film = &film;
    compiler.Shot = &shot;
    compiler.CassetteFile = demoProjectStored("c:\\zota\\") + "Demo.zot";
    QStringList log;
    compiler.OnLog = [&](const QString& line) { log << line; };
    std::vector<int32_t> clipsShown;
    compiler.OnClip = [&](int32_t index) {
        clipsShown.push_back(index);
        EXPECT_EQ(shot.CurrentFrame, film.GetClip(index)->StartFrame);
    };
    ASSERT_TRUE(compiler.Compile()) << log.join(u'\n').toStdString();
    qputenv("ZOTA_HOME", oldHome);

    EXPECT_EQ(compiler.Status().Errors, 0) << log.join(u'\n').toStdString();
    EXPECT_EQ(compiler.Status().Frames, 19 + 9 + 15);
    EXPECT_EQ(compiler.Status().Objects, 2);
    EXPECT_EQ(clipsShown, (std::vector<int32_t> { 0, 0, 1, 2 }));
    CassetteRead c;
    ASSERT_NO_FATAL_FAILURE(readCassette(demo.project / "Demo.zot", c));
    EXPECT_EQ(c.header.ClipCount, 3u);
    EXPECT_EQ(c.header.TotalLength, 43u);
    ASSERT_EQ(c.clips.size(), 3u);
    const size_t frames[] = { 19, 9, 15 };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.clips[i].frames.size(), frames[i]);
        EXPECT_EQ(c.clips[i].map.size(), 3u);
    }
    EXPECT_EQ(c.clips[0].objects.size(), 1u) << "the walk's tone";
    EXPECT_EQ(c.clips[2].objects.size(), 1u) << "the dance's tune";
    EXPECT_EQ(c.clips[0].startEvent, platform::toCp1250(QStringLiteral("#Procházka")));
}

namespace {

// The demo home, and a compile of a film of its shots.
struct DemoCompile {
    TempDir home;
    QByteArray oldHome = qgetenv("ZOTA_HOME");
    DemoHomePaths demo;
    std::string project = demoProjectStored("c:\\zota\\");

    DemoCompile()
    {
        qputenv("ZOTA_HOME", QByteArray::fromStdString(home.path().string()));
        demo = writeDemoHome(home.path(), "c:\\zota\\");
    }
    ~DemoCompile() { qputenv("ZOTA_HOME", oldHome); }

    // The cassette's bytes, or none when the compile failed. The header key
    // is drawn from the generator started at 0.
    Bytes compile(TFilm& film, size_t cacheBytes, const std::function<void(int32_t)>& onClip = {}, QStringList* log = nullptr)
    {
        platform::SetRandSeed(0);
        TShot shot;
        TCassetteCompiler compiler;
        compiler.Film = &film;
        compiler.Shot = &shot;
        compiler.ShotCacheBytes = cacheBytes;
        compiler.CassetteFile = project + "Film.zot";
        compiler.OnClip = onClip;
        if (log)
            compiler.OnLog = [log](const QString& line) { *log << line; };
        if (!compiler.Compile())
            return {};
        return platform::readWholeFile(demo.project / "Film.zot");
    }
};

std::unique_ptr<TClip> cut(const TClip& whole, int32_t start, int32_t stop, std::initializer_list<size_t> leftOut = {})
{
    auto clip = std::make_unique<TClip>(whole);
    clip->StartFrame = start;
    clip->StopFrame = stop;
    for (size_t track : leftOut)
        clip->TrackMask[track] = '0';
    return clip;
}

// The demo film's clips, the whole list repeated.
TFilm demoRounds(int rounds)
{
    const TFilm demo = demoFilm("c:\\zota\\");
    TFilm film;
    for (int round = 0; round < rounds; ++round)
        for (int i = 0; i < demo.ClipCount(); ++i)
            film.AddClip(std::make_unique<TClip>(*demo.GetClip(i)));
    return film;
}

}

// Shots that clips share, not one after the other, are read once per
// compile and exchanged into the shot, and the cassette is the one a compile
// that loads every clip's shot writes: byte for byte, with cuts inside a
// shot, tracks left out, and a track whose actor first comes in a later
// clip of a shot already compiled from.
TEST(Compiler, SharedShotsGiveTheCassetteOfShotsLoadedPerClip)
{
    DemoCompile d;
    const TFilm demo = demoFilm("c:\\zota\\");
    const TClip& walk = *demo.GetClip(0);
    const TClip& street = *demo.GetClip(1);
    const TClip& dance = *demo.GetClip(2);
    TFilm film;
    film.AddClip(cut(walk, 0, walk.StopFrame));
    film.AddClip(cut(dance, 0, dance.StopFrame, { 1 }));
    film.AddClip(cut(street, 2, 7));
    film.AddClip(cut(walk, 5, 12, { 0 }));
    film.AddClip(cut(dance, 3, 11));
    film.AddClip(cut(street, 0, street.StopFrame));
    film.AddClip(cut(dance, 0, 4, { 0, 2 }));
    film.AddClip(cut(dance, 6, 9));

    const Bytes perClip = d.compile(film, 0);
    ASSERT_FALSE(perClip.empty());
    for (size_t bound : { size_t { 64 } << 20, size_t { 1 } }) {
        SCOPED_TRACE(bound);
        EXPECT_EQ(d.compile(film, bound), perClip);
    }
}

// Once every shot has been read, the compile needs the disk no more for
// them; with a bound below one shot each clip reads its shot again.
TEST(Compiler, LoadedShotsAreKeptWithinTheBound)
{
    DemoCompile d;
    TFilm film = demoRounds(2);
    const Bytes perClip = d.compile(film, 0);
    ASSERT_FALSE(perClip.empty());

    // When the last shot is applied for the first time, the shots leave the
    // disk; they come back after each compile.
    const auto hideShots = [&](int32_t index) {
        if (index != 2)
            return;
        for (const fs::path& shot : d.demo.shots)
            fs::rename(shot, fs::path(shot.string() + ".gone"));
    };
    const auto bringBack = [&] {
        for (const fs::path& shot : d.demo.shots)
            if (fs::exists(shot.string() + ".gone"))
                fs::rename(fs::path(shot.string() + ".gone"), shot);
    };
    QStringList log;
    EXPECT_EQ(d.compile(film, size_t { 64 } << 20, hideShots, &log), perClip) << log.join(u'\n').toStdString();
    bringBack();
    log.clear();
    EXPECT_TRUE(d.compile(film, 1, hideShots, &log).empty());
    bringBack();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& l) { return l.startsWith("ERROR - Cannot load shot"); }))
        << log.join(u'\n').toStdString();
}

// The compile compresses all its blocks through one zlib stream; the
// cassette is still the one that compressing each block on its own writes:
// every block holds what a fresh zlib compress() makes of its bytes.
TEST(Compiler, EveryBlockIsWhatAFreshCompressMakesOfItsBytes)
{
    DemoCompile d;
    TFilm film = demoRounds(3);
    const Bytes cassette = d.compile(film, size_t { 64 } << 20);
    ASSERT_FALSE(cassette.empty());

    MemoryStream file(cassette);
    int32_t blocks = 0;
    for (int64_t at = 0; at < file.Size(); ++blocks) {
        SCOPED_TRACE(blocks);
        MemoryStream plain;
        const BlockResult r = DecompressBlock(&file, &plain);
        ASSERT_EQ(r.status, BlockStatus::Ok);
        const Bytes& bytes = plain.bytes();
        Bytes fresh(compressBound(static_cast<uLong>(bytes.size())));
        uLongf size = fresh.size();
        ASSERT_EQ(compress(fresh.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())), Z_OK);
        fresh.resize(size);
        EXPECT_EQ(Bytes(cassette.begin() + at + 28, cassette.begin() + r.position), fresh);
        at = r.position;
    }
    EXPECT_EQ(blocks, 1 + film.ClipCount());
}
