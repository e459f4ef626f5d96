#include "engine/core/cassette/ClipBlock.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/actors/USlide.h"
#include "engine/core/cassette/compStrm.h"
#include "engine/core/files/ReadFailure.h"
#include "platform/sound/SoundDevice.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace engine;
using platform::MemoryStream;

namespace {

using Bytes = std::vector<uint8_t>;

void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes cameraBytes(const TCameraPart& c)
{
    platform::ByteWriter w;
    for (int16_t v : { c.CX, c.CY, c.CamDist, c.Zoom, c.Tilt, c.Rotation })
        w.i16(v);
    return w.data();
}

Bytes atmosphereBytes(const TAtmospherePart& a)
{
    platform::ByteWriter w;
    w.u32(a.AtmColor);
    w.bytes(a.Reserved1, 4);
    w.u8(a.AtmMode);
    w.u8(a.AtmAmount);
    w.bytes(a.Reserved2, 2);
    return w.data();
}

Bytes u16(uint16_t v) { return { uint8_t(v), uint8_t(v >> 8) }; }
Bytes u32(uint32_t v) { return { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) }; }
Bytes point(int32_t x, int32_t y, int32_t z)
{
    Bytes b = u32(uint32_t(x));
    append(b, u32(uint32_t(y)));
    append(b, u32(uint32_t(z)));
    return b;
}

Bytes actorBytes(tactor& actor)
{
    MemoryStream s;
    actor.SaveToStream(&s);
    return s.bytes();
}

bool sameAtmosphere(const TAtmospherePart& a, const TAtmospherePart& b) { return atmosphereBytes(a) == atmosphereBytes(b); }

const TCameraPart kCamera0 { 0, -1000, 500, 200, 0, 0 };
const TCameraPart kCamera1 { 50, -1000, 500, 220, 0, 0 };
const TAtmospherePart kAtmosphere0 {};
const TAtmospherePart kAtmosphere1 { 0x00336699, { 1, 2, 3, 4 }, 2, 40, { 5, 6 } };

std::unique_ptr<tSlide> slide(TPoint3D at, int16_t state = 1)
{
    auto s = std::make_unique<tSlide>(at);
    s->State = state;
    s->Size = 50;
    return s;
}

// A clip of two tracks cut from frames 0..3 of a shot: a hero (an actor
// track) and a tree (a background track). The first frame carries a wave
// event; later frames a title, a camera key, a camera record without a key,
// an atmosphere change, an event whose file is missing and a music event.
struct Fixture {
    Fixture()
    {
        hero.FileName = "c:\\zota\\Projects\\Hero.act";
        tree.FileName = "c:\\zota\\Projects\\Tree.act";
        hero.Flags = 0x21;  // stored visible and not flipped whatever it was

        heroSlides.push_back(slide({ 100, -200, 30 }));
        heroSlides[0]->Pose = std::make_shared<MemoryStream>(Bytes { 5, 10, 6, 11 });
        heroSlides.push_back(slide({ 120, -200, 30 }));
        heroSlides.push_back(slide({ 120, -200, 30 }, 0x21));
        for (int f = 0; f < 4; ++f)
            treeSlides.push_back(slide({ 10 * f, 0, 500 }));
    }

    // The block as the compiler builds it.
    Bytes write(TCassetteNumbering& numbering)
    {
        numbering.BeginClip();
        numbering.CollectObjects(events, [&](const std::string& name) { return files.count(name) > 0; });
        const int32_t heroNumber = numbering.AddActor(&hero);
        const int32_t treeNumber = numbering.AddActor(&tree);
        const TTrackMapEntry map[] = { { uint8_t(heroNumber), tkActor }, { uint8_t(treeNumber), tkBkground } };

        MemoryStream out;
        TClipBlockWriter w(&out);
        w.WriteObjectCount(numbering.NewObjects().size());
        for (int32_t n : numbering.NewObjects()) {
            const Bytes& data = files.at(numbering.ObjectAt(n).FileName);
            w.WriteObject(numbering.ObjectAt(n).Kind, data.data(), uint32_t(data.size()));
        }
        w.WriteActors(numbering.NewActors());
        w.WriteTrackMap(map);
        w.WriteClipStart(3, { events[0], numbering.FindObject(events[0]), kCamera0, kAtmosphere0 });
        const tSlide* first[] = { heroSlides[0].get(), treeSlides[0].get() };
        w.WriteInitialSlides(first);
        const TCameraPart cameras[] = { kCamera0, kCamera1, { 99, 0, 0, 0, 0, 0 }, kCamera1 };
        const TAtmospherePart atmospheres[] = { kAtmosphere0, kAtmosphere0, kAtmosphere1, kAtmosphere1 };
        for (int f = 1; f <= 3; ++f) {
            const tSlide* heroNow = f < int(heroSlides.size()) ? heroSlides[f].get() : nullptr;
            const TTrackSlide slides[] = {
                { heroNow, heroNow ? heroNow->DeltaFlags(heroSlides[f - 1].get()) : uint8_t(0) },
                { treeSlides[f].get(), treeSlides[f]->DeltaFlags(treeSlides[f - 1].get()) },
            };
            const std::string event = events[size_t(f)];
            flags.push_back(w.WriteFrame({ event, numbering.FindObject(event), cameras[f], atmospheres[f] }, slides));
        }
        return out.bytes();
    }

    // The same block spelled out byte by byte.
    Bytes expected()
    {
        Bytes b = u16(2);
        append(b, { 'W' });
        append(b, u32(uint32_t(files.at("door.wav").size())));
        append(b, files.at("door.wav"));
        append(b, { 'M' });
        append(b, u32(4));
        append(b, text("MThd"));
        append(b, u32(ActorSectionTag));
        append(b, { 2 });
        append(b, actorBytes(hero));
        append(b, actorBytes(tree));
        append(b, { 2, 0, 0, 1, 2 });
        // Clip start; the first frame's wave names object 0.
        append(b, u16(3));
        append(b, u32(ClipStartTag));
        append(b, { 0x7F });
        append(b, cameraBytes(kCamera0));
        append(b, atmosphereBytes(kAtmosphere0));
        append(b, { 'W', 0, 0, 0, 0, 'A', 'L', ' ', ' ', ' ', ' ', ' ', ' ' });
        // Initial slides: every part each holds (the hero has a pose, no motor).
        append(b, { 0x77, 1, 0, 50 });
        append(b, point(100, -200, 30));
        append(b, { 0, 0, 2, 5, 10, 6, 11 });
        append(b, { 0x75, 1, 0, 50 });
        append(b, point(0, 0, 500));
        append(b, { 0, 0 });
        // Frame 1: a title, a camera key, the hero moves, the tree stays put.
        append(b, { 0x15, '#', 5, 0, 0, 0, 'H', 'e', 'l', 'l', 'o' });
        append(b, cameraBytes(kCamera1));
        append(b, { 0x01 });
        append(b, point(120, -200, 30));
        append(b, { 0 });
        // Frame 2: a camera without a key and an event whose file is missing
        // are left out; the atmosphere changes; the hero turns round.
        append(b, { 0x06 });
        append(b, atmosphereBytes(kAtmosphere1));
        append(b, { 0x10, 0x21, 0, 50, 0 });
        // Frame 3: music; the hero has no slide.
        append(b, { 0x14, 'M', 1, 0, 0, 0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0, 0 });
        return b;
    }

    tactor hero { "Hero" };
    tactor tree { "Tree" };
    std::vector<std::unique_ptr<tSlide>> heroSlides;
    std::vector<std::unique_ptr<tSlide>> treeSlides;
    std::vector<std::string> events { "Wdoor.wav###AL", "#Hello", " Wnothere.wav", "Mtune.mid" };
    std::map<std::string, Bytes> files {
        { "door.wav", testsupport::waveFile(1, 8000, 16, Bytes(80, 0)) },  // loops while the test looks
        { "tune.mid", text("MThd") },
    };
    std::vector<uint8_t> flags;
};

void expectSlide(const tSlide& s, TPoint3D at, int16_t state, const Bytes& pose)
{
    EXPECT_EQ(s.Position, at);
    EXPECT_EQ(s.State, state);
    EXPECT_EQ(s.Size, 50);
    EXPECT_EQ(s.Pose ? s.Pose->bytes() : Bytes {}, pose);
}

}

TEST(ClipBlock, WholeBlockIsByteExactAndReadsBackRecordByRecord)
{
    Fixture fx;
    TCassetteNumbering numbering;
    const Bytes block = fx.write(numbering);
    ASSERT_EQ(block, fx.expected());
    EXPECT_EQ(fx.flags, (std::vector<uint8_t> { 0x15, 0x06, 0x14 }));
    EXPECT_EQ(fx.hero.Flags, kActorVisible);

    // Through a compressed block, as the players get it.
    MemoryStream packed;
    MemoryStream source(block);
    CompressBlock(&source, &packed);
    packed.SetPosition(0);
    MemoryStream content;
    ASSERT_EQ(DecompressBlock(&packed, &content).status, BlockStatus::Ok);

    TClipBlockReader reader(&content);
    reader.Load();
    ASSERT_EQ(reader.NewObjects.size(), 2u);
    EXPECT_EQ(reader.NewObjects[0]->Kind, 'W');
    EXPECT_EQ(Bytes(reader.NewObjects[0]->Data.begin(), reader.NewObjects[0]->Data.end() - 1), fx.files.at("door.wav"));
    EXPECT_EQ(reader.NewObjects[1]->Kind, 'M');
    ASSERT_EQ(reader.NewActors.size(), 2u);
    EXPECT_EQ(actorBytes(*reader.NewActors[0]), actorBytes(fx.hero));
    EXPECT_EQ(actorBytes(*reader.NewActors[1]), actorBytes(fx.tree));
    EXPECT_EQ(reader.TrackMap, (std::vector<TTrackMapEntry> { { 0, 0 }, { 1, 2 } }));
    EXPECT_EQ(reader.Start.FrameCount, 3u);
    EXPECT_EQ(reader.Start.Camera, kCamera0);
    EXPECT_TRUE(sameAtmosphere(reader.Start.Atmosphere, kAtmosphere0));

    TZoObjList objects = std::move(reader.NewObjects);
    EXPECT_EQ(reader.ReadStartEvent(objects, false, false), "") << "the first frame's wave names its object";

    tSlide hero, tree;
    tSlide* slides[] = { &hero, &tree };
    reader.ReadInitialSlides(slides);
    expectSlide(hero, { 100, -200, 30 }, 1, { 5, 10, 6, 11 });
    expectSlide(tree, { 0, 0, 500 }, 1, {});

    struct Frame {
        uint8_t flags;
        std::string event;
        TCameraPart camera;
        TAtmospherePart atmosphere;
        TPoint3D hero;
        int16_t heroState;
    };
    const Frame frames[] = {
        { 0x15, "#Hello", kCamera1, {}, { 120, -200, 30 }, 1 },
        { 0x06, "", {}, kAtmosphere1, { 120, -200, 30 }, 0x21 },
        { 0x14, "", {}, {}, { 120, -200, 30 }, 0x21 },
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(int(f.flags));
        ASSERT_FALSE(reader.AtEnd());
        const TFrameRecord r = reader.ReadFrame(slides, objects, false, false);
        EXPECT_EQ(r.Flags, f.flags);
        EXPECT_EQ(r.Event, f.event);
        EXPECT_EQ(r.Camera, f.camera);
        EXPECT_TRUE(sameAtmosphere(r.Atmosphere, f.atmosphere));
        expectSlide(hero, f.hero, f.heroState, { 5, 10, 6, 11 });
        expectSlide(tree, { 0, 0, 500 }, 1, {});
    }
    EXPECT_TRUE(reader.AtEnd());
}

TEST(ClipBlock, ObjectEventOnTheFirstFrameIsCollectedAndPlays)
{
    platform::SoundDevice& device = platform::sharedSoundDevice();
    ASSERT_TRUE(device.isOpen()) << device.error();

    Fixture fx;
    // The wave is used on the first frame only.
    fx.events = { "Wdoor.wav###AL", "*", "*", "*" };
    TCassetteNumbering numbering;
    MemoryStream content(fx.write(numbering));
    ASSERT_EQ(numbering.ObjectCount(), 1);
    EXPECT_EQ(numbering.ObjectAt(0).FileName, "door.wav");

    TClipBlockReader reader(&content);
    reader.Load();
    ASSERT_EQ(reader.NewObjects.size(), 1u);
    const TZoObjList objects = std::move(reader.NewObjects);
    EXPECT_EQ(reader.ReadStartEvent(objects, true, false), "");
    EXPECT_TRUE(device.isPlaying());
    platform::sndPlaySound(nullptr, 0, 0);
}

TEST(ClipBlock, EveryFlagCombinationOfAFrameRecord)
{
    struct Case {
        bool event, camera, atmosphere;
    };
    std::vector<Case> cases;
    for (int bits = 0; bits < 8; ++bits)
        cases.push_back({ bool(bits & 1), bool(bits & 2), bool(bits & 4) });

    // One track; each frame changes what its case asks for, and the track
    // moves one unit.
    MemoryStream out;
    TClipBlockWriter w(&out);
    w.WriteObjectCount(0);
    w.WriteActors({});
    const TTrackMapEntry map[] = { { 0, tkActor } };
    w.WriteTrackMap(map);
    w.WriteClipStart(uint32_t(cases.size()), { "*", -1, kCamera0, kAtmosphere0 });
    tSlide track({ 0, 0, 0 });
    const tSlide* first[] = { &track };
    w.WriteInitialSlides(first);
    TCameraPart camera = kCamera0;
    TAtmospherePart atmosphere = kAtmosphere0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        if (c.camera)
            camera.CX = int16_t(camera.CX + 1);
        if (c.atmosphere)
            atmosphere.AtmAmount = uint8_t(atmosphere.AtmAmount + 1);
        tSlide now({ int32_t(i) + 1, 0, 0 });
        const TTrackSlide slides[] = { { &now, sdPosition } };
        const uint8_t flags = w.WriteFrame({ c.event ? "$caption " + std::to_string(i) : "", -1, camera, atmosphere }, slides);
        EXPECT_EQ(flags, ffSlides | (c.event ? ffEvent : 0) | (c.camera ? ffCamera : 0) | (c.atmosphere ? ffAtmosphere : 0));
    }

    MemoryStream content(out.bytes());
    TClipBlockReader reader(&content);
    reader.Load();
    EXPECT_EQ(reader.ReadStartEvent({}, false, false), "*");
    tSlide read;
    tSlide* slides[] = { &read };
    reader.ReadInitialSlides(slides);
    camera = kCamera0;
    atmosphere = kAtmosphere0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        if (c.camera)
            camera.CX = int16_t(camera.CX + 1);
        if (c.atmosphere)
            atmosphere.AtmAmount = uint8_t(atmosphere.AtmAmount + 1);
        const TFrameRecord r = reader.ReadFrame(slides, {}, false, false);
        EXPECT_EQ(r.Event, c.event ? "$caption " + std::to_string(i) : "");
        EXPECT_EQ(r.Camera, c.camera ? camera : TCameraPart {});
        EXPECT_EQ(r.Atmosphere.AtmAmount, c.atmosphere ? atmosphere.AtmAmount : 0);
        EXPECT_EQ(read.Position.X, int32_t(i) + 1);
    }
    EXPECT_TRUE(reader.AtEnd());
}

TEST(ClipBlock, ClipsWithoutTracksOrFramesReadEveryRecord)
{
    struct Case {
        const char* name;
        uint32_t frames;
    };
    // Records of a single flags byte are frames like any other, the last
    // one included.
    for (const Case c : { Case { "one frame", 0 }, Case { "one record", 1 }, Case { "five records", 5 } }) {
        SCOPED_TRACE(c.name);
        MemoryStream out;
        TClipBlockWriter w(&out);
        w.WriteObjectCount(0);
        w.WriteActors({});
        w.WriteTrackMap({});
        w.WriteClipStart(c.frames, { "", -1, kCamera0, kAtmosphere0 });
        w.WriteInitialSlides({});
        for (uint32_t f = 0; f < c.frames; ++f)
            EXPECT_EQ(w.WriteFrame({ "", -1, kCamera0, kAtmosphere0 }, {}), ffSlides);
        EXPECT_EQ(out.Size(), int64_t { 2 + 5 + 1 + kClipStartSize + 1 } + c.frames);

        MemoryStream content(out.bytes());
        TClipBlockReader reader(&content);
        reader.Load();
        EXPECT_EQ(reader.ReadStartEvent({}, false, false), "*");
        reader.ReadInitialSlides({});
        uint32_t read = 0;
        for (; !reader.AtEnd(); ++read)
            EXPECT_EQ(reader.ReadFrame({}, {}, false, false).Flags, ffSlides);
        EXPECT_EQ(read, c.frames);
    }
}

TEST(ClipBlock, DamagedBlocksGiveTheReadError)
{
    Fixture fx;
    TCassetteNumbering numbering;
    const Bytes good = fx.write(numbering);

    auto refused = [](const Bytes& bytes) {
        MemoryStream content(bytes);
        TClipBlockReader reader(&content);
        try {
            reader.Load();
        } catch (const ReadFailure& e) {
            EXPECT_EQ(std::string(e.what()).rfind(kReadFailedText, 0), 0u);
            EXPECT_TRUE(reader.NewObjects.empty() && reader.NewActors.empty() && reader.TrackMap.empty());
            return true;
        }
        return false;
    };

    // Cut anywhere, the whole block included up to its last byte.
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_TRUE(refused(Bytes(good.begin(), good.begin() + std::ptrdiff_t(size)))) << "cut at " << size;

    const size_t waveSize = fx.files.at("door.wav").size();
    const size_t actorsAt = 2 + 5 + waveSize + 5 + 4;
    const size_t mapAt = actorsAt + 5 + actorBytes(fx.hero).size() + actorBytes(fx.tree).size();
    const size_t startAt = mapAt + 5;
    const size_t slidesAt = startAt + kClipStartSize + 13;
    const size_t titleAt = slidesAt + 23 + 18;
    struct Case {
        const char* name;
        size_t at;
        Bytes bytes;  // written over the block at `at`; appended when at is the block's size
    };
    const Case cases[] = {
        { "object count beyond the bytes", 0, u16(0xFFFF) },
        { "object size beyond the bytes", 3, u32(0xFFFFFFF0) },
        { "wrong actor tag", actorsAt, u32(0xFAAC70B6) },
        { "actor count beyond the actors", actorsAt + 4, { 3 } },
        { "track count beyond the bytes", mapAt, { 255 } },
        { "one track more", mapAt, { 3 } },
        { "wrong clip start tag", startAt + 2, u32(0xDA7A57AC) },
        { "frame count one more", startAt, u16(4) },
        { "frame count one fewer", startAt, u16(2) },
        { "title length beyond the limit", titleAt + 2, u32(5000) },
        { "title length beyond the bytes", titleAt + 2, u32(4000) },
        { "pose pairs beyond the bytes", slidesAt + 18, { 200 } },
        { "a byte left over", good.size(), { 0 } },
        { "one frame record more", good.size(), { ffSlides, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bad = good;
        if (c.at == good.size())
            append(bad, c.bytes);
        else
            std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + std::ptrdiff_t(c.at));
        EXPECT_TRUE(refused(bad));
    }
    EXPECT_FALSE(refused(good));
}

TEST(ClipBlock, WriterRefusesWhatNoReaderCouldRead)
{
    MemoryStream out;
    TClipBlockWriter w(&out);
    EXPECT_THROW(w.WriteObjectCount(kMaxClipObjects + 1), std::length_error);
    EXPECT_THROW(w.WriteActors({}), std::logic_error) << "objects first";
    w.WriteObjectCount(0);
    w.WriteActors({});
    const std::vector<TTrackMapEntry> tooMany(kMaxClipTracks + 1);
    EXPECT_THROW(w.WriteTrackMap(tooMany), std::length_error);
    const TTrackMapEntry map[] = { { 0, tkActor } };
    w.WriteTrackMap(map);
    // A lone text or object command would be read with the next bytes as its payload.
    EXPECT_THROW(w.WriteClipStart(1, { "#", -1, kCamera0, kAtmosphere0 }), std::invalid_argument);
    w.WriteClipStart(1, { "", -1, kCamera0, kAtmosphere0 });
    EXPECT_THROW(w.WriteInitialSlides({}), std::logic_error) << "one slide per track";
    const tSlide* none[] = { nullptr };
    w.WriteInitialSlides(none);
    const TTrackSlide slides[] = { {} };
    EXPECT_THROW(w.WriteFrame({ "W", 0, kCamera0, kAtmosphere0 }, slides), std::invalid_argument);
    w.WriteFrame({ "", -1, kCamera0, kAtmosphere0 }, slides);
    EXPECT_THROW(w.WriteFrame({ "", -1, kCamera0, kAtmosphere0 }, slides), std::logic_error) << "more frames than announced";

    MemoryStream content(out.bytes());
    TClipBlockReader reader(&content);
    EXPECT_NO_THROW(reader.Load());
}

TEST(CassetteNumbering, ObjectsAndActorsAreNumberedOnceAcrossTheCassette)
{
    const std::set<std::string> files { "door.wav", "Door.wav", "tune.mid", "theme.mid" };
    const auto exists = [&](const std::string& name) { return files.count(name) > 0; };
    TCassetteNumbering n;

    n.BeginClip();
    const std::vector<std::string> clip1 {
        "Wdoor.wav###S", // first frame
        "WDOOR.WAV[2]",  // same object: case, "[" part and parameters do not count
        "Mdoor.wav",     // another command letter: another object
        "Wmissing.wav",  // no file: not numbered
        " Wtune.mid",    // a leading blank is no command
        "#Hello",        // a text names no existing file
        "Mtune.mid###x",
    };
    n.CollectObjects(clip1, exists);
    EXPECT_EQ(n.NewObjects(), (std::vector<int32_t> { 0, 1, 2 }));
    EXPECT_EQ(n.ObjectAt(0).Kind, 'W');
    EXPECT_EQ(n.ObjectAt(0).FileName, "door.wav");
    EXPECT_EQ(n.ObjectAt(1).Kind, 'M');
    EXPECT_EQ(n.ObjectAt(2).FileName, "tune.mid");
    EXPECT_EQ(n.FindObject("wdoor.wav###AL"), 0);
    EXPECT_EQ(n.FindObject("Wmissing.wav"), -1);

    tactor hero("Hero"), heroAgain("Hero"), tree("Tree");
    hero.FileName = "c:\\zota\\Hero.act";
    heroAgain.FileName = "C:\\ZOTA\\HERO.ACT";
    tree.FileName = "c:\\zota\\Tree.act";
    EXPECT_EQ(n.AddActor(&hero), 0);
    EXPECT_EQ(n.AddActor(&heroAgain), 0);
    EXPECT_EQ(n.AddActor(&tree), 1);
    EXPECT_EQ(n.NewActors(), (std::vector<tactor*> { &hero, &tree }));
    EXPECT_EQ(n.ActorUses(0), 2);

    // A later clip brings only what is new to the cassette.
    n.BeginClip();
    const std::vector<std::string> clip2 { "Wdoor.wav", "Mtheme.mid" };
    n.CollectObjects(clip2, exists);
    EXPECT_EQ(n.NewObjects(), (std::vector<int32_t> { 3 }));
    EXPECT_EQ(n.AddActor(&tree), 1);
    EXPECT_TRUE(n.NewActors().empty());

    // Actor numbers are bytes.
    std::vector<std::unique_ptr<tactor>> crowd;
    for (int i = n.ActorCount(); i < int(kMaxCassetteActors); ++i) {
        crowd.push_back(std::make_unique<tactor>("Extra"));
        crowd.back()->FileName = "extra" + std::to_string(i) + ".act";
        EXPECT_EQ(n.AddActor(crowd.back().get()), i);
    }
    tactor oneTooMany("Extra");
    oneTooMany.FileName = "last.act";
    EXPECT_THROW(n.AddActor(&oneTooMany), std::length_error);
}
