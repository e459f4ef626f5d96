#include "engine/controls/TapeServ.h"

#include "engine/core/shot/ActList.h"
#include "engine/core/actors/Actors.h"
#include "engine/controls/FramePointer.h"
#include "engine/controls/Graph3D.h"
#include "engine/core/media/Sound.h"
#include "engine/controls/UActProp.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/shot/UTrack.h"
#include "platform/sound/Wave.h"
#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/DemoHome.h"
#include "tests/support/EventFile.h"
#include "tests/support/Pictures.h"
#include "tests/support/ShotScene.h"
#include "tests/support/TapeFixture.h"
#include "tests/support/TempDir.h"

#include <QListWidget>
#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// A server wired as the programs place it: a time line holding the events
// and a display, with the deletion question answered by the test.
struct Server {
    TFramePtr framePtr;
    TDisplay display;
    TTapeServer server;
    std::vector<QString> questions;
    bool answer = true;
    std::vector<int32_t> positions;

    Server()
    {
        server.SetFramePtr(&framePtr);
        server.SetDisplay(&display);
        server.Confirm = [this](const QString& text, const QString& caption) {
            questions.push_back(caption + u'|' + text);
            return answer;
        };
        server.OnChangePos = [this](TTapeServer*, int32_t pos) { positions.push_back(pos); };
    }

    std::vector<std::string> trackNames() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < server.BTape->count(); ++i)
            names.push_back(server.BTape->item(i)->text().toStdString());
        return names;
    }

    std::vector<std::string> events() const
    {
        std::vector<std::string> lines;
        for (int32_t i = 0; i < framePtr.FrameCount(); ++i)
            lines.push_back(framePtr.GetFrameEvent(i));
        return lines;
    }
};

std::string stored(const fs::path& p)
{
    return p.string();
}

// The state a jump leaves an actor in, as numbers.
std::vector<int64_t> actorState(tactor* a)
{
    std::vector<int64_t> s { a->Start.X, a->Start.Y, a->Start.Z, a->Flags, a->Phase, a->Size, a->TrackKind };
    for (size_t i = 1; i < a->Bones.size(); ++i) {
        auto* bone = static_cast<tvect*>(a->Bones[i]);
        s.push_back(std::lround(bone->Angle * 1000));
        s.push_back(std::lround(bone->Length * 1000));
        s.push_back(bone->EndPoint.X);
        s.push_back(bone->EndPoint.Y);
        s.push_back(bone->EndPoint.Z);
    }
    return s;
}

CameraRecord cameraKey(int16_t cx, int16_t cy, int16_t zoom, uint8_t density)
{
    CameraRecord r;
    r.camera = { cx, cy, 500, zoom, 0, 0 };
    r.fogColor = 0x00804020;
    r.density = density;
    return r;
}

// Two walkers (one driven by motors), a background and a static figure; a
// camera that moves between keys at frames 0, 5 and 11; titles and a wave.
Scene sampleScene()
{
    Scene scene;
    // In the order the folder listing gives, so that the tape lists them alike.
    scene.tracks.push_back(walkingTrack("Kocka", 9, 1800, -600, 900, 80));
    std::unique_ptr<tactor> back = makeWalker(2);
    back->SelectPhase(1);
    back->SetDepth(2000);
    TPoint3D end;
    back->MoveStart(0, -300, end, 2000);
    scene.tracks.push_back(stillTrack("Les", *back));
    scene.tracks.back().kind = tkBkground;
    scene.tracks.push_back(walkingTrack("Pes", 12, -2000, 1500, 300));
    std::unique_ptr<tactor> post = makeWalker(1);
    post->SetDepth(100);
    post->MoveStart(700, 0, end, 100);
    scene.tracks.push_back(stillTrack("Sloup", *post));
    scene.tracks.back().kind = tkStatic;

    scene.cameraCount = 11;
    scene.camera.assign(12, CameraRecord {});
    scene.camera[0] = cameraKey(0, -1000, 200, 0);
    scene.camera[5] = cameraKey(400, -900, 260, 40);
    scene.camera[11] = cameraKey(-300, -1100, 180, 0);
    scene.events = { "#Ahoj", "*", "", "Wc:\\zota\\zvuk.wav###SL", "#Druhy titulek", "w" };
    return scene;
}

}

TEST(TapeServer, ShotFolderAndTapeOfOneSceneLoadAlike)
{
    TempDir dir;
    const Scene scene = sampleScene();
    const fs::path folder = dir.file("Scena_Shot");
    writeSceneFolder(folder, stored(folder), scene);
    const fs::path tape = dir.file("Scena.tape");
    platform::writeFileAtomically(tape, sceneTapeBytes(scene, stored(folder)));

    Server fromFolder;
    Server fromTape;
    fromFolder.server.LoadShot(stored(folder));
    fromTape.server.LoadShot(stored(tape));

    for (Server* s : { &fromFolder, &fromTape }) {
        EXPECT_EQ(s->server.Invalid, 0);
        // Sorted as the folder listing sorts: Kocka, Les, Pes, Sloup.
        EXPECT_EQ(s->trackNames(), (std::vector<std::string> { "Kocka.trc", "Les.trc", "Pes.trc", "Sloup.trc" }));
        EXPECT_EQ(s->server.GetFrameCount(), 12);
        EXPECT_EQ(s->events(), scene.events);
        EXPECT_EQ(s->server.ActorList->CountChildren(), 4);
        EXPECT_EQ(s->display.Composer().ActorList, s->server.ActorList.get());
        // The first frame is shown with its camera.
        EXPECT_EQ(s->server.CurrentFrame, 0);
        EXPECT_EQ(s->positions, std::vector<int32_t> { 0 });
        EXPECT_EQ(s->display.Composer().Camera, (TCameraPart { 0, -1000, 500, 200, 0, 0 }));
    }
    // The tape's track paths name the folder's files.
    EXPECT_EQ(fromTape.server.TapePath, stored(tape));
    EXPECT_TRUE(fromFolder.server.TapePath.empty());
    EXPECT_EQ(fromFolder.server.GetPath(), stored(folder));

    ASSERT_EQ(fromFolder.server.CamTrack->Records().size(), fromTape.server.CamTrack->Records().size());
    for (size_t i = 0; i < fromFolder.server.CamTrack->Records().size(); ++i) {
        EXPECT_EQ(fromFolder.server.CamTrack->Records()[i].Camera, fromTape.server.CamTrack->Records()[i].Camera) << i;
        EXPECT_TRUE(SameAtmosphere(fromFolder.server.CamTrack->Records()[i].Atmosphere, fromTape.server.CamTrack->Records()[i].Atmosphere)) << i;
    }

    for (int32_t frame = -1; frame <= 13; ++frame) {
        fromFolder.server.GoToFrame(frame);
        fromTape.server.GoToFrame(frame);
        ASSERT_EQ(fromFolder.server.CurrentFrame, std::max(frame, 0));
        ASSERT_EQ(fromTape.server.CurrentFrame, std::max(frame, 0));
        for (int32_t i = 0; i < 4; ++i) {
            TTrack* a = fromFolder.server.GetTrack(i);
            TTrack* b = fromTape.server.GetTrack(i);
            EXPECT_EQ(a->TrackPath, b->TrackPath);
            EXPECT_EQ(a->Actor()->TrackKind, b->Actor()->TrackKind);
            EXPECT_EQ(actorState(a->Actor()), actorState(b->Actor())) << "frame " << frame << " track " << i;
        }
        TCameraPart ca, cb;
        fromFolder.server.GetCamera(ca);
        fromTape.server.GetCamera(cb);
        EXPECT_EQ(ca, cb) << frame;
    }
    // The walkers really walk, and the background stays on its one slide.
    fromFolder.server.GoToFrame(0);
    const std::vector<int64_t> pesAt0 = actorState(fromFolder.server.GetTrack(2)->Actor());
    const std::vector<int64_t> lesAt0 = actorState(fromFolder.server.GetTrack(1)->Actor());
    fromFolder.server.GoToFrame(6);
    EXPECT_NE(actorState(fromFolder.server.GetTrack(2)->Actor()), pesAt0);
    EXPECT_EQ(actorState(fromFolder.server.GetTrack(1)->Actor()), lesAt0);
}

TEST(TapeServer, ShotFolderListing)
{
    TempDir dir;
    const fs::path folder = dir.file("Mix_Shot");
    Scene scene;
    scene.tracks.push_back(walkingTrack("B", 3, 0, 100, 0));
    scene.tracks.push_back(walkingTrack("a", 5, 0, 100, 0));
    scene.tracks.push_back(walkingTrack("c", 4, 0, 100, 0));
    scene.cameraCount = 1;
    scene.camera = { cameraKey(10, -20, 300, 0), cameraKey(10, -20, 300, 0) };
    scene.events = { "#x", "#y" };
    writeSceneFolder(folder, stored(folder), scene);
    // The fixed names in other letter cases, an actor that is gone, and
    // files that are no tracks.
    fs::rename(folder / "CAM.TCA", folder / "cam.tca");
    fs::rename(folder / "Aux_Track.ZOB", folder / "AUX_TRACK.zob");
    fs::remove(folder / "c.act");
    platform::writeFileAtomically(folder / "notes.trc", { 'h', 'e', 'l', 'l', 'o' });
    platform::writeFileAtomically(folder / "readme.txt", { 'x' });
    fs::create_directory(folder / "sub.trc");

    Server s;
    s.server.LoadShot(stored(folder));
    EXPECT_EQ(s.trackNames(), (std::vector<std::string> { "a.trc", "B.trc" }));
    EXPECT_EQ(s.server.GetFrameCount(), 5);
    EXPECT_EQ(s.events(), scene.events);
    TCameraPart camera;
    s.server.GetCamera(camera);
    EXPECT_EQ(camera, (TCameraPart { 10, -20, 500, 300, 0, 0 }));
    EXPECT_EQ(s.server.Invalid, 0);
}

TEST(TapeServer, OddShotsAndFallbacks)
{
    TempDir dir;
    Scene one;
    one.tracks.push_back(walkingTrack("Pes", 4, 0, 100, 0));
    one.events = { "#jedna" };

    // The 12-byte new shot: no tracks, no frames, nothing shown.
    {
        platform::ByteWriter empty;
        empty.u32(TapeSignature1);
        empty.u32(TapeSignature2);
        empty.i32(0);
        platform::writeFileAtomically(dir.file("Novy.tape"), empty.data());
        Server s;
        s.server.LoadShot(stored(dir.file("Novy.tape")));
        EXPECT_EQ(s.server.Invalid, 0);
        EXPECT_EQ(s.server.GetTrackCount(), 0);
        EXPECT_EQ(s.server.GetFrameCount(), 0);
        EXPECT_EQ(s.server.CurrentFrame, -1);
        EXPECT_TRUE(s.positions.empty());
    }
    // A file without the signature is tried as the folder of its name.
    {
        writeSceneFolder(dir.file("Psi"), stored(dir.file("Psi")), one);
        platform::writeFileAtomically(dir.file("Psi.tape"), { 'n', 'o', 't', ' ', 'a', ' ', 't', 'a', 'p', 'e', 0, 0 });
        Server s;
        s.server.LoadShot(stored(dir.file("Psi.tape")));
        EXPECT_EQ(s.trackNames(), std::vector<std::string> { "Pes.trc" });
        EXPECT_EQ(s.server.GetPath(), stored(dir.file("Psi")));
        EXPECT_TRUE(s.server.TapePath.empty());
        EXPECT_EQ(s.server.Invalid, 0);
    }
    // A folder named with a full stop before its suffix is that folder.
    {
        writeSceneFolder(dir.file("Dvur._Shot"), stored(dir.file("Dvur._Shot")), one);
        Server s;
        s.server.LoadShot(stored(dir.file("Dvur._Shot")));
        EXPECT_EQ(s.trackNames(), std::vector<std::string> { "Pes.trc" });
        EXPECT_EQ(s.server.GetPath(), stored(dir.file("Dvur._Shot")));
    }
}

TEST(TapeServer, EachLoadReplacesTheEvents)
{
    TempDir dir;
    Scene withEvents;
    withEvents.tracks.push_back(walkingTrack("Pes", 4, 0, 100, 0));
    withEvents.events = { "#a", "#b", "#c" };
    platform::writeFileAtomically(dir.file("A.tape"), sceneTapeBytes(withEvents, stored(dir.file("A_Shot"))));
    Scene silent = withEvents;
    silent.events.clear();
    writeSceneFolder(dir.file("B_Shot"), stored(dir.file("B_Shot")), silent);
    fs::remove(dir.file("B_Shot") / "Aux_Track.ZOB");

    Server s;
    s.server.LoadShot(stored(dir.file("A.tape")));
    EXPECT_EQ(s.framePtr.FrameCount(), 3);
    s.server.LoadShot(stored(dir.file("B_Shot")));
    EXPECT_EQ(s.framePtr.FrameCount(), 0);
    EXPECT_EQ(s.trackNames(), std::vector<std::string> { "Pes.trc" });
}

TEST(TapeServer, TrackMask)
{
    TempDir dir;
    Scene scene;
    for (const char* name : { "a", "b", "c" })
        scene.tracks.push_back(walkingTrack(name, 3, 0, 100, 0));
    writeSceneFolder(dir.file("M_Shot"), stored(dir.file("M_Shot")), scene);
    Server s;
    s.server.LoadShot(stored(dir.file("M_Shot")));

    TTrackMask mask;
    mask.fill('X');
    mask[1] = '0';
    s.server.SetTrackMask(mask);
    EXPECT_TRUE(s.server.GetTrack(0)->Actor()->TrackEnabled);
    EXPECT_FALSE(s.server.GetTrack(1)->Actor()->TrackEnabled);
    EXPECT_EQ(s.server.BTape->item(1)->checkState(), Qt::Unchecked);

    TTrackMask out;
    out.fill(7);
    s.server.GetTrackMask(out);
    TTrackMask expected {};
    expected[0] = 'X';
    expected[1] = '0';
    expected[2] = 'X';
    EXPECT_EQ(out, expected);

    // Anything but 'X' leaves a track out.
    mask.fill('x');
    s.server.SetTrackMask(mask);
    s.server.GetTrackMask(out);
    EXPECT_EQ(out[0], '0');
    EXPECT_FALSE(s.server.GetTrack(2)->Actor()->TrackEnabled);
}

TEST(TapeServer, DeleteTrackDeletesOnlyTheListedFile)
{
    TempDir dir;
    Scene scene;
    for (const char* name : { "a", "b" })
        scene.tracks.push_back(walkingTrack(name, 3, 0, 100, 0));
    const fs::path folder = dir.file("D_Shot");
    writeSceneFolder(folder, stored(folder), scene);
    platform::writeFileAtomically(dir.file("D.tape"), sceneTapeBytes(scene, stored(folder)));

    struct Case {
        const char* name;
        bool fromTape;
        bool answer;
        bool fileGoes;
    };
    const Case cases[] = {
        { "folder track, no", false, false, false },
        { "folder track, yes", false, true, true },
        // The track path inside a tape names a real file here; it stays.
        { "tape track, yes", true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSceneFolder(folder, stored(folder), scene);
        Server s;
        s.answer = c.answer;
        s.server.LoadShot(stored(c.fromTape ? dir.file("D.tape") : folder));
        ASSERT_EQ(s.server.GetTrackCount(), 2);
        tactor* kept = s.server.GetTrack(1)->Actor();
        s.server.SettrackIndex(0);
        s.server.BTapeClick();
        ASSERT_EQ(s.server.ActorProp->Actor(), s.server.GetTrack(0)->Actor());

        s.server.ToolButton1Click();

        const std::string path = stored(folder) + "\\a.trc";
        ASSERT_EQ(s.questions.size(), 1u);
        EXPECT_EQ(s.questions[0].toStdString(), "Zruseni stopy|Opravdu chcete zrusit stopu " + path + "?");
        EXPECT_EQ(s.server.GetTrackCount(), c.answer ? 1 : 2);
        EXPECT_EQ(s.server.ActorList->CountChildren(), c.answer ? 1 : 2);
        EXPECT_EQ(fs::exists(folder / "a.trc"), !c.fileGoes);
        EXPECT_TRUE(fs::exists(folder / "b.trc"));
        EXPECT_TRUE(fs::exists(folder / "a.act"));
        EXPECT_TRUE(fs::exists(dir.file("D.tape")));
        EXPECT_EQ(s.server.SelectedActor, nullptr);
        if (c.answer) {
            EXPECT_EQ(s.server.GetTrack(0)->Actor(), kept);
            EXPECT_EQ(s.server.ActorProp->Actor(), nullptr);
            EXPECT_EQ(s.framePtr.Track(), nullptr);
        }
    }
}

namespace {

// A good tape with two tracks, a camera block of three records and events,
// and the offsets where its parts start.
struct TapeLayout {
    std::vector<uint8_t> bytes;
    size_t firstBody = 0;   // the first track's body
    size_t camera = 0;      // the camera block
    size_t events = 0;      // the event block
};

TapeLayout goodTape()
{
    TapeLayout t;
    TapeContent tape;
    for (const char* name : { "a", "b" }) {
        TrackHeader h;
        h.name = name;
        h.trackPath = std::string("c:\\zota\\") + name + ".trc";
        tape.tracks.push_back({ h, walkingTrack(name, 3, 0, 100, 0).slides, bareActorRecord(name) });
    }
    tape.cameraCount = 2;
    // Records that begin with zeros: a camera block read from the wrong
    // place would give an empty event text, not an error.
    tape.cameraRecords.assign(3, cameraKey(0, 0, 300, 0));
    tape.events = { "#a", "#b" };
    t.bytes = tapeFileBytes(tape);
    platform::ByteWriter events;
    writeEventBlock(events, tape.events);
    t.events = t.bytes.size() - events.size();
    t.camera = t.events - (4 + 3 * 24);
    t.firstBody = 12 + kTrackHeaderBytes + 4;
    return t;
}

void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    platform::putU32(bytes.data() + at, value);
}

}

TEST(TapeServer, BadTapesGiveTheReadErrorAndLeaveNoShot)
{
    TempDir dir;
    const TapeLayout good = goodTape();
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    const std::pair<const char*, size_t> cuts[] = {
        { "inside the track count", 10 },
        { "inside a track header", 12 + 700 },
        { "inside a body size", 12 + kTrackHeaderBytes + 2 },
        { "inside a body", good.firstBody + 20 },
        { "inside the camera count", good.camera + 2 },
        { "inside the camera records", good.camera + 4 + 30 },
        { "inside the event length", good.events + 3 },
        { "inside the event text", good.bytes.size() - 1 },
    };
    for (const auto& [name, at] : cuts)
        cases.push_back({ std::string("cut ") + name, std::vector<uint8_t>(good.bytes.begin(), good.bytes.begin() + static_cast<std::ptrdiff_t>(at)) });
    const std::pair<const char*, std::pair<size_t, uint32_t>> counts[] = {
        { "track count past the file", { 8, 3 } },
        { "huge track count", { 8, 0x7FFFFFFF } },
        { "body size past the file", { 12 + kTrackHeaderBytes, 0xFFFFFFF0 } },
        { "camera count above 3000", { good.camera, 3001 } },
        { "negative camera count", { good.camera, 0xFFFFFFFF } },
        { "camera records past the file", { good.camera, 2000 } },
        { "event length past the file", { good.events, 1000 } },
    };
    for (const auto& [name, patch] : counts) {
        Case c { name, good.bytes };
        putU32(c.bytes, patch.first, patch.second);
        cases.push_back(c);
    }
    {
        // More tracks than a shot can hold, each one whole.
        TapeContent tape;
        for (int i = 0; i < kMaxShotTracks + 1; ++i)
            tape.tracks.push_back({ TrackHeader {}, {}, bareActorRecord("x") });
        cases.push_back({ "257 tracks", tapeFileBytes(tape) });
    }

    Server s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::writeFileAtomically(dir.file("Bad.tape"), c.bytes);
        // A shot is loaded first, so that what a failed load leaves shows.
        platform::writeFileAtomically(dir.file("Good.tape"), good.bytes);
        s.server.LoadShot(stored(dir.file("Good.tape")));
        ASSERT_EQ(s.server.GetTrackCount(), 2);

        try {
            s.server.LoadShot(stored(dir.file("Bad.tape")));
            ADD_FAILURE() << "no read error";
        } catch (const ReadFailure& e) {
            EXPECT_EQ(std::string(e.what()).rfind(kReadFailedText, 0), 0u) << e.what();
        }
        EXPECT_EQ(s.server.Invalid, -1);
        EXPECT_EQ(s.server.GetTrackCount(), 0);
        EXPECT_EQ(s.server.BTape->count(), 0);
        EXPECT_EQ(s.server.ActorList->CountChildren(), 0);
        EXPECT_EQ(s.display.Composer().ActorList, s.server.ActorList.get());
        EXPECT_EQ(s.framePtr.FrameCount(), 0);
        EXPECT_EQ(s.framePtr.Track(), nullptr);
    }
    // Still usable.
    s.server.LoadShot(stored(dir.file("Good.tape")));
    EXPECT_EQ(s.server.GetTrackCount(), 2);
    EXPECT_EQ(s.server.Invalid, 0);
    EXPECT_EQ(s.events(), (std::vector<std::string> { "#a", "#b" }));
}

TEST(TapeServer, MissingTapeIsAnIoError)
{
    TempDir dir;
    Server s;
    EXPECT_THROW(s.server.LoadShot(stored(dir.file("Nothing.tape"))), platform::IoError);
    EXPECT_EQ(s.server.Invalid, -1);
    EXPECT_EQ(s.server.GetTrackCount(), 0);
}

TEST(TapeServer, ClearLeavesAnEmptySceneOnTheDisplay)
{
    TempDir dir;
    Scene scene;
    scene.tracks.push_back(walkingTrack("Pes", 4, 0, 100, 0));
    writeSceneFolder(dir.file("C_Shot"), stored(dir.file("C_Shot")), scene);
    Server s;
    s.server.LoadShot(stored(dir.file("C_Shot")));
    s.server.SettrackIndex(0);
    s.server.BTapeClick();
    ASSERT_NE(s.server.SelectedActor, nullptr);

    s.server.Clear();
    EXPECT_TRUE(s.server.IsEmpty());
    EXPECT_EQ(s.server.SelectedActor, nullptr);
    EXPECT_EQ(s.server.ActorProp->Actor(), nullptr);
    EXPECT_EQ(s.display.Composer().ActorList, s.server.ActorList.get());
    EXPECT_EQ(s.server.ActorList->CountChildren(), 0);
    // A closed shot answers the default camera.
    TCameraPart camera;
    s.server.GetCamera(camera);
    EXPECT_EQ(camera, DefaultCamera);
    // A jump on no tracks goes nowhere and tells nobody.
    s.positions.clear();
    s.server.GoToFrame(3);
    EXPECT_EQ(s.server.CurrentFrame, -1);
    EXPECT_TRUE(s.positions.empty());
}

TEST(TapeServer, SelectingATrack)
{
    TempDir dir;
    Scene scene;
    scene.tracks.push_back(walkingTrack("a", 3, 0, 100, 0));
    scene.tracks.push_back(walkingTrack("b", 5, 0, 100, 0));
    writeSceneFolder(dir.file("S_Shot"), stored(dir.file("S_Shot")), scene);
    Server s;
    QListWidget slides;
    s.server.Setlistbox(&slides);
    int selects = 0;
    s.server.OnTrackSelect = [&selects](QObject*) { ++selects; };
    s.server.LoadShot(stored(dir.file("S_Shot")));

    tactor* b = s.server.GetTrack(1)->Actor();
    s.server.BTape->item(1)->setCheckState(Qt::Unchecked);
    s.server.SelectActor(b);
    EXPECT_EQ(s.server.GettrackIndex(), 1);
    EXPECT_EQ(s.server.SelectedActor, b);
    EXPECT_EQ(s.server.GetSelectedActor(), b);
    EXPECT_FALSE(b->TrackEnabled);
    EXPECT_EQ(s.server.ActorProp->Actor(), b);
    EXPECT_EQ(s.framePtr.Track(), s.server.GetTrack(1));
    EXPECT_EQ(selects, 1);
    ASSERT_EQ(slides.count(), 5);
    EXPECT_EQ(slides.item(0)->text(), QStringLiteral("S:50"));

    // Moving the time line now jumps the shot.
    s.positions.clear();
    s.framePtr.SetFrameCount(5);
    s.framePtr.SetPosition(2);
    EXPECT_EQ(s.server.CurrentFrame, 2);
    EXPECT_EQ(s.positions, std::vector<int32_t> { 2 });
    EXPECT_EQ(s.server.GhostFrame, 1);

    s.server.SettrackIndex(7);
    EXPECT_EQ(s.server.GettrackIndex(), 1);
}

TEST(TapeServer, FirstFrameOfEachDemoShotRenders)
{
    // The demo home as the programs see it: its stored paths begin
    // "c:\zota\", which the settings map onto the home folder.
    TempDir home;
    const QByteArray oldHome = qgetenv("ZOTA_HOME");
    qputenv("ZOTA_HOME", QByteArray::fromStdString(home.path().string()));
    const DemoHomePaths demo = writeDemoHome(home.path(), "c:\\zota\\");
    ASSERT_EQ(demo.shots.size(), 3u);
    EXPECT_EQ(fs::file_size(demo.clipProject), 0u);
    // The media the events name are a real wave and a real MIDI file.
    const std::vector<uint8_t> wave = platform::readWholeFile(demo.wave);
    const platform::WaveData tone = platform::parseWave(wave.data(), wave.size());
    EXPECT_EQ(tone.format.sampleRate, 22050u);
    EXPECT_GT(tone.size, 20000u);
    const std::vector<uint8_t> midi = platform::readWholeFile(demo.midi);
    auto player = MidiCreatePlayer(2, 8192);
    player->Image = midi.data();
    player->ImageSize = static_cast<uint32_t>(midi.size());
    EXPECT_EQ(MidiLoad(*player), MIDI_OK);
    EXPECT_EQ(player->NumTracks, 1);
    for (const fs::path& shot : demo.shots) {
        SCOPED_TRACE(shot.filename().string());
        Server s;
        s.display.setGeometry(0, 0, 392, 276);
        s.display.Composer().SetActive(true);
        s.display.Composer().SetAAlias(1);
        s.server.LoadShot("c:\\zota\\Projects\\Demo_Group\\Demo_Project\\" + shot.filename().string());
        EXPECT_EQ(s.server.GetTrackCount(), 3);
        EXPECT_GE(s.server.GetFrameCount(), 10);
        EXPECT_GE(s.framePtr.FrameCount(), 10);

        QImage picture(392, 276, QImage::Format_RGB32);
        picture.fill(Qt::black);
        s.display.RenderTo(TRect { 0, 0, 392, 276 }, &picture);
        savePicture(picture, "tapeserv_first_frame_" + shot.stem().string());
        // The meadow fills the picture: sky at the top, grass at the bottom.
        const QColor sky = picture.pixelColor(196, 10);
        const QColor grass = picture.pixelColor(196, 268);
        EXPECT_GT(sky.blue(), sky.green()) << sky.name().toStdString();
        EXPECT_GT(grass.green(), grass.red()) << grass.name().toStdString();
    }
    qputenv("ZOTA_HOME", oldHome);
}

TEST(TapeServer, TrackListShowsKindAndCheckMark)
{
    TempDir dir;
    const Scene scene = sampleScene();
    const fs::path folder = dir.file("L_Shot");
    writeSceneFolder(folder, stored(folder), scene);
    Server s;
    s.server.SetAPVisible(true);
    s.server.resize(300, 460);
    s.server.LoadShot(stored(folder));
    s.server.BTape->item(2)->setCheckState(Qt::Unchecked);
    s.server.SettrackIndex(3);
    s.server.BTapeClick();

    const QImage picture = s.server.grab().toImage();
    savePicture(picture, "tapeserv_track_list");
    // Rows of 24 pixels under the tool bar; each shows its kind's picture
    // where a check box would be, dimmed when the track is left out.
    const QPoint list = s.server.BTape->mapTo(&s.server, QPoint(0, 0));
    const auto icon = [&](int row) { return picture.copy(list.x() + 2, list.y() + row * 24 + 3, 20, 20); };
    EXPECT_NE(icon(0), icon(1));  // actor and background
    EXPECT_NE(icon(0), icon(2));  // actor checked and unchecked
    EXPECT_NE(icon(0), icon(3));  // actor and static
    EXPECT_TRUE(s.server.ActorProp->isVisibleTo(&s.server));
    s.server.SetAPVisible(false);
    EXPECT_FALSE(s.server.ActorProp->isVisibleTo(&s.server));
}
