#include "engine/core/shot/TapeServShot.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/compose/Graph3DCompose.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/shot/UTrack.h"
#include "platform/sound/SoundDevice.h"
#include "platform/stream/Stream.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/ShotScene.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using namespace engine;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// A view without a window that counts what the shot asks of it.
class CountingView : public TFrameComposer {
public:
    void Repaint() override { ++repaints; }
    int repaints = 0;
};

CameraRecord key(int16_t cx, int16_t zoom)
{
    CameraRecord r;
    r.camera = { cx, -1000, 500, zoom, 0, 0 };
    r.fogColor = 0x00406080;
    return r;
}

// A shot and what it told its listeners.
struct Loaded {
    CountingView view;
    TShot shot;
    std::vector<std::pair<TShot::TTrackEvent, int32_t>> trackEvents;
    int32_t tracksWhenClosing = -1;
    std::vector<int32_t> positions;
    std::vector<int32_t> playedFrames;
    std::vector<std::pair<size_t, unsigned>> sounds;

    Loaded()
    {
        view.SetSize(160, 120);
        view.SetActive(true);
        shot.SetView(&view);
        shot.OnTrackEvent = [this](TShot::TTrackEvent event, int32_t index) {
            trackEvents.emplace_back(event, index);
            if (event == TShot::TTrackEvent::Closing)
                tracksWhenClosing = shot.GetTrackCount();
        };
        shot.OnChangePos = [this](TShot*, int32_t pos) { positions.push_back(pos); };
        shot.OnPlayFrame = [this](int32_t frame) { playedFrames.push_back(frame); };
        shot.SoundCall = [this](const uint8_t*, size_t size, unsigned flags) {
            sounds.emplace_back(size, flags);
            return true;
        };
    }
};

}

// The shot without any widget: a folder and a tape of one scene load alike,
// jump and play step by step to the same actors, camera, titles, sounds and
// pixels.
TEST(Shot, FolderAndTapeLoadAndPlayAlike)
{
    TempDir dir;
    const fs::path wave = dir.file("zvuk.wav");
    const std::vector<uint8_t> image = waveFile(1, 8000, 16, std::vector<uint8_t>(800, 0));
    platform::writeFileAtomically(wave, image);

    Scene scene;
    scene.tracks.push_back(walkingTrack("Kocka", 8, -600, 800, 500));
    std::unique_ptr<tactor> back = makeWalker(2);
    back->SetDepth(2000);
    scene.tracks.push_back(stillTrack("Les", *back));
    scene.tracks.back().kind = tkBkground;
    scene.tracks.push_back(walkingTrack("Pes", 6, 900, -300, 300));
    scene.cameraCount = 7;
    scene.camera.assign(8, CameraRecord {});
    scene.camera[0] = key(0, 200);
    scene.camera[5] = key(400, 300);
    scene.events = { "#Ahoj", "", "W" + wave.string(), "*", "", "w" };
    const fs::path folder = dir.file("Scena_Shot");
    writeSceneFolder(folder, folder.string(), scene);
    const fs::path tape = dir.file("Scena.tape");
    platform::writeFileAtomically(tape, sceneTapeBytes(scene, folder.string()));

    Loaded fromFolder;
    Loaded fromTape;
    fromFolder.shot.LoadShot(folder.string());
    fromTape.shot.LoadShot(tape.string());

    for (Loaded* l : { &fromFolder, &fromTape }) {
        SCOPED_TRACE(l == &fromFolder ? "folder" : "tape");
        TShot& s = l->shot;
        EXPECT_EQ(s.Invalid, 0);
        ASSERT_EQ(s.GetTrackCount(), 3);
        EXPECT_EQ(s.GetFrameCount(), 8);
        EXPECT_EQ(s.Events().Texts(), scene.events);
        EXPECT_EQ(s.ActorList->CountChildren(), 3);
        EXPECT_EQ(l->view.ActorList, s.ActorList.get());
        // The list's view heard of the close before any track went.
        using E = TShot::TTrackEvent;
        EXPECT_EQ(l->trackEvents, (std::vector<std::pair<E, int32_t>> { { E::Closing, -1 }, { E::Added, 0 }, { E::Added, 1 }, { E::Added, 2 } }));
        EXPECT_EQ(l->positions, std::vector<int32_t> { 0 });
        EXPECT_EQ(l->view.Camera, (TCameraPart { 0, -1000, 500, 200, 0, 0 }));
        EXPECT_GT(l->view.repaints, 0);
    }
    EXPECT_EQ(fromFolder.shot.GetPath(), folder.string());
    EXPECT_EQ(fromTape.shot.TapePath, tape.string());

    // Jumps.
    for (int32_t frame : { 6, 2, -3 }) {
        fromFolder.shot.GoToFrame(frame);
        fromTape.shot.GoToFrame(frame);
        for (int32_t t = 0; t < 3; ++t)
            EXPECT_EQ(fromFolder.shot.GetTrack(t)->Actor()->Start, fromTape.shot.GetTrack(t)->Actor()->Start) << frame << " " << t;
    }
    EXPECT_EQ(fromFolder.positions, (std::vector<int32_t> { 0, 6, 2, 0 }));

    // Playback as the player frame drives it: the first two frames jump, the
    // later ones run their sub-steps; the view's tick counts them.
    const TPoint3D catAt0 = fromFolder.shot.GetTrack(0)->Actor()->Start;
    for (Loaded* l : { &fromFolder, &fromTape }) {
        l->positions.clear();
        l->view.repaints = 0;
    }
    for (int32_t frame = 0; frame < 8; ++frame) {
        for (int32_t sub = 0; sub < 20; ++sub) {
            for (Loaded* l : { &fromFolder, &fromTape }) {
                l->view.Tick = frame * 20 + sub;
                l->shot.PlayStep(frame, frame < 2 ? -1 : sub);
            }
            for (int32_t t = 0; t < 3; ++t)
                ASSERT_EQ(fromFolder.shot.GetTrack(t)->Actor()->Start, fromTape.shot.GetTrack(t)->Actor()->Start) << frame << "." << sub;
            ASSERT_EQ(fromFolder.view.Camera, fromTape.view.Camera) << frame << "." << sub;
        }
        if (frame == 0) {
            EXPECT_EQ(fromFolder.view.Titl(), "Ahoj");
        } else if (frame == 3) {
            EXPECT_EQ(fromFolder.view.Titl(), "");
        }
    }
    EXPECT_NE(fromFolder.shot.GetTrack(0)->Actor()->Start, catAt0) << "the cat walked";
    EXPECT_GT(fromFolder.view.Camera.CX, 300) << "the camera moved to its second key";
    for (Loaded* l : { &fromFolder, &fromTape }) {
        EXPECT_TRUE(l->positions.empty()) << "play steps fire no jump";
        EXPECT_EQ(l->shot.CurrentFrame, 0);
        EXPECT_EQ(l->view.repaints, 8 * 20);
        // Each frame started once per step that starts it: 20 jumps each for
        // frames 0 and 1, one start for the others.
        EXPECT_EQ(l->playedFrames.size(), 2u * 20 + 6);
        EXPECT_EQ(l->sounds, (std::vector<std::pair<size_t, unsigned>> { { image.size(), platform::SND_ASYNC }, { 0, platform::SND_SYNC } }));
    }

    // The views compose the same picture of the last step.
    fromFolder.view.ComposeFrame();
    fromTape.view.ComposeFrame();
    ASSERT_NE(fromFolder.view.OutBitmap(), nullptr);
    ASSERT_NE(fromTape.view.OutBitmap(), nullptr);
    EXPECT_EQ(*fromFolder.view.OutBitmap(), *fromTape.view.OutBitmap());

    // A view hears of the close while the tracks are still there.
    fromFolder.shot.LoadShot(tape.string());
    EXPECT_EQ(fromFolder.tracksWhenClosing, 3);
}

// A tape cut at any byte. Within the signature it is no tape: the folder of
// its name, which does not exist, loads as an empty shot. After it every cut
// is the read error and leaves no shot: no tracks, no actors, no events, and
// the view holds the shot's empty actor list.
TEST(Shot, TapeCutAtEveryByteGivesTheReadErrorAndNoShot)
{
    TempDir dir;
    Scene scene;
    scene.tracks.push_back(walkingTrack("a", 2, 0, 100, 0));
    scene.tracks.push_back(walkingTrack("b", 3, 100, 0, 0));
    scene.cameraCount = 1;
    scene.camera.assign(2, key(0, 300));
    scene.events = { "#a", "*" };
    const std::vector<uint8_t> whole = sceneTapeBytes(scene, dir.file("T_Shot").string());
    const fs::path good = dir.file("Good.tape");
    const fs::path cut = dir.file("Cut.tape");
    platform::writeFileAtomically(good, whole);

    Loaded l;
    for (size_t size = 0; size <= whole.size(); ++size) {
        SCOPED_TRACE(size);
        // A shot is loaded first, so that what a failed load leaves shows.
        l.shot.LoadShot(good.string());
        ASSERT_EQ(l.shot.GetTrackCount(), 2);
        EXPECT_EQ(l.shot.ReadError, 0);
        platform::writeFileAtomically(cut, std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
        std::optional<ReadFailure> failure;
        try {
            l.shot.LoadShot(cut.string());
        } catch (const ReadFailure& e) {
            failure = e;
        }
        EXPECT_EQ(l.shot.NotATape(), size < size_t(kTapeSignatureSize));
        if (size == whole.size()) {
            EXPECT_FALSE(failure);
            EXPECT_EQ(l.shot.Invalid, 0);
            EXPECT_EQ(l.shot.GetTrackCount(), 2);
            EXPECT_EQ(l.shot.Events().Texts(), scene.events);
            continue;
        }
        if (size < size_t(kTapeSignatureSize)) {
            EXPECT_FALSE(failure);
            EXPECT_EQ(l.shot.Invalid, 0);
        } else {
            ASSERT_TRUE(failure);
            const std::string text = failure->what();
            const std::string end = " S:" + std::to_string(size) + "]";
            EXPECT_EQ(text.rfind(kReadFailedText, 0), 0u) << text;
            EXPECT_EQ(text.compare(text.size() - std::min(text.size(), end.size()), end.size(), end), 0) << text;
            EXPECT_FALSE(failure->record().empty());
            EXPECT_EQ(l.shot.ReadError, -2);
            EXPECT_EQ(l.shot.Invalid, -1);
        }
        EXPECT_EQ(l.shot.GetTrackCount(), 0);
        EXPECT_EQ(l.shot.ActorList->CountChildren(), 0);
        EXPECT_EQ(l.view.ActorList, l.shot.ActorList.get());
        EXPECT_EQ(l.shot.Events().Count(), 0);
    }
}

// The check marks are the shot's: the mask sets them and the actors'
// TrackEnabled, and a view hears of each one that changes.
TEST(Shot, TrackFilesThatCannotBeReadAreSkippedAndNamed)
{
    TempDir dir;
    Scene scene;
    scene.tracks.push_back(walkingTrack("Kocka", 8, -600, 800, 500));
    scene.tracks.push_back(walkingTrack("Les", 5, 0, 100, 900));
    scene.tracks.push_back(walkingTrack("Pes", 6, 900, -300, 300));
    scene.tracks.push_back(walkingTrack("Vlk", 4, 900, -300, 300));
    const fs::path folder = dir.file("Scena_Shot");
    writeSceneFolder(folder, folder.string(), scene);
    platform::writeFileAtomically(folder / "poznamka.txt", { 'x' });

    Loaded loaded;
    loaded.shot.LoadShot(folder.string());
    ASSERT_EQ(loaded.shot.GetTrackCount(), 4);
    EXPECT_TRUE(loaded.shot.SkippedFiles().empty());

    // Cut short, its start replaced by noise, its actor gone.
    const std::vector<uint8_t> kocka = platform::readWholeFile(folder / "Kocka.trc");
    fs::resize_file(folder / "Kocka.trc", 300);
    std::vector<uint8_t> pes = platform::readWholeFile(folder / "Pes.trc");
    for (size_t i = 0; i < 64; ++i)
        pes[i] = uint8_t(i * 37 + 11);
    platform::writeFileAtomically(folder / "Pes.trc", pes);
    fs::remove(folder / "Vlk.act");
    loaded.shot.LoadShot(folder.string());
    EXPECT_EQ(loaded.shot.Invalid, 0);
    ASSERT_EQ(loaded.shot.GetTrackCount(), 1) << "the one whole track is loaded";
    EXPECT_EQ(loaded.shot.GetFrameCount(), 5);
    std::vector<std::string> names;
    for (const TShot::TSkippedFile& skipped : loaded.shot.SkippedFiles()) {
        names.push_back(skipped.Name);
        EXPECT_FALSE(skipped.Why.empty()) << skipped.Name;
    }
    EXPECT_EQ(names, (std::vector<std::string> { "Kocka.trc", "Pes.trc", "Vlk.trc" }));
    EXPECT_EQ(loaded.shot.ReadError, 0) << "no file was a damaged track";

    // Cut inside its slides: the load goes on and keeps the read error.
    std::vector<uint8_t> cutSlides = kocka;
    cutSlides.resize(kTrackHeaderSize + kStoredNameSize + 4 + 10);
    platform::writeFileAtomically(folder / "Kocka.trc", cutSlides);
    loaded.shot.LoadShot(folder.string());
    EXPECT_EQ(loaded.shot.Invalid, 0);
    ASSERT_FALSE(loaded.shot.SkippedFiles().empty());
    EXPECT_EQ(loaded.shot.SkippedFiles()[0].Name, "Kocka.trc");
    EXPECT_EQ(loaded.shot.SkippedFiles()[0].Why.rfind(kReadFailedText, 0), 0u) << loaded.shot.SkippedFiles()[0].Why;
    EXPECT_EQ(loaded.shot.ReadError, -2);

    // The next load tells only of its own files.
    platform::writeFileAtomically(folder / "Kocka.trc", kocka);
    fs::remove(folder / "Pes.trc");
    fs::remove(folder / "Vlk.trc");
    loaded.shot.LoadShot(folder.string());
    EXPECT_EQ(loaded.shot.GetTrackCount(), 2);
    EXPECT_TRUE(loaded.shot.SkippedFiles().empty());
    EXPECT_EQ(loaded.shot.ReadError, 0);
}

TEST(Shot, TrackMaskAndCheckMarks)
{
    TempDir dir;
    Scene scene;
    for (const char* name : { "a", "b", "c" })
        scene.tracks.push_back(walkingTrack(name, 3, 0, 100, 0));
    writeSceneFolder(dir.file("M_Shot"), dir.file("M_Shot").string(), scene);
    Loaded l;
    l.shot.LoadShot(dir.file("M_Shot").string());
    l.trackEvents.clear();

    TTrackMask mask;
    mask.fill('X');
    mask[1] = '0';
    l.shot.SetTrackMask(mask);
    EXPECT_EQ(l.trackEvents, (std::vector<std::pair<TShot::TTrackEvent, int32_t>> { { TShot::TTrackEvent::Checked, 1 } }));
    EXPECT_FALSE(l.shot.GetTrack(1)->Actor()->TrackEnabled);
    EXPECT_TRUE(l.shot.GetTrack(2)->Actor()->TrackEnabled);

    // A check mark alone leaves the actor as it is.
    l.shot.SetTrackChecked(2, false);
    EXPECT_TRUE(l.shot.GetTrack(2)->Actor()->TrackEnabled);
    TTrackMask out;
    l.shot.GetTrackMask(out);
    TTrackMask expected {};
    expected[0] = 'X';
    expected[1] = '0';
    expected[2] = '0';
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(l.shot.TrackChecked(3));
}

// A mask's byte belongs to a track file, not to a place in the list of the
// tracks that loaded: behind a skipped track file every track keeps its own
// byte, and the skipped file's byte is given back as it was set.
TEST(Shot, AMaskByteStaysWithItsTrackFileBehindASkippedOne)
{
    TempDir dir;
    Scene scene;
    for (const char* name : { "a", "b", "c", "d" })
        scene.tracks.push_back(walkingTrack(name, 3, 0, 100, 0));
    const fs::path folder = dir.file("M_Shot");
    writeSceneFolder(folder, folder.string(), scene);
    fs::resize_file(folder / "b.trc", 300);
    Loaded l;
    l.shot.LoadShot(folder.string());
    ASSERT_EQ(l.shot.GetTrackCount(), 3);
    ASSERT_EQ(l.shot.SkippedFiles().size(), 1u);
    EXPECT_EQ(l.shot.SkippedFiles()[0].Slot, 1);
    EXPECT_EQ((std::vector<int32_t> { l.shot.TrackSlot(0), l.shot.TrackSlot(1), l.shot.TrackSlot(2), l.shot.TrackSlot(3) }),
              (std::vector<int32_t> { 0, 2, 3, -1 }));
    const auto maskOf = [](const std::string& bytes) {
        TTrackMask mask {};
        std::copy(bytes.begin(), bytes.end(), mask.begin());
        return mask;
    };
    TTrackMask out;
    l.shot.GetTrackMask(out);
    EXPECT_EQ(out, maskOf("XXXX")) << "after a load every track file takes part";

    struct Case {
        std::string mask;
        std::vector<bool> checked;  // a, c, d
    };
    const Case cases[] = {
        { "X0X0", { true, true, false } },
        { "XX00", { true, false, false } },
        { "0X0X", { false, false, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        l.shot.SetTrackMask(maskOf(c.mask));
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(l.shot.TrackChecked(i), c.checked[size_t(i)]) << i;
            EXPECT_EQ(l.shot.GetTrack(i)->Actor()->TrackEnabled, c.checked[size_t(i)]) << i;
        }
        l.shot.GetTrackMask(out);
        EXPECT_EQ(out, maskOf(c.mask));
    }

    // The files behind a deleted track move up one place, as a new load
    // finds them.
    l.shot.DeleteTrack(1);
    ASSERT_FALSE(fs::exists(folder / "c.trc"));
    EXPECT_EQ(l.shot.TrackSlot(1), 2);
    l.shot.GetTrackMask(out);
    EXPECT_EQ(out, maskOf("0XX"));
    l.shot.LoadShot(folder.string());
    EXPECT_EQ(l.shot.TrackSlot(1), 2);
}

// Two shots trade what they hold without reading the disk again: tracks,
// actors, camera, events, folder and place; each keeps its view and hooks,
// tells them of the trade, and its view shows the list it now holds.
TEST(Shot, ExchangeTradesLoadedShots)
{
    TempDir dir;
    Scene two;
    two.tracks = { walkingTrack("a", 4, 0, 100, 0), walkingTrack("b", 4, 0, 100, 50) };
    two.events = { "#two", "", "", "" };
    Scene one;
    one.tracks = { walkingTrack("c", 6, 0, 100, 0) };
    one.events = { "#one", "", "", "", "", "" };
    writeSceneFolder(dir.file("Two_Shot"), dir.file("Two_Shot").string(), two);
    writeSceneFolder(dir.file("One_Shot"), dir.file("One_Shot").string(), one);

    Loaded a;
    a.shot.LoadShot(dir.file("Two_Shot").string());
    a.shot.GoToFrame(2);
    TShot b;
    b.LoadShot(dir.file("One_Shot").string());
    const TActList* listOfTwo = a.shot.ActorList.get();
    const std::string pathOfTwo = a.shot.GetPath();
    const std::string pathOfOne = b.GetPath();
    // Gone from the disk: nothing is read again.
    fs::remove_all(dir.file("Two_Shot"));
    fs::remove_all(dir.file("One_Shot"));
    a.trackEvents.clear();

    a.shot.Exchange(b);
    EXPECT_EQ(a.shot.GetTrackCount(), 1);
    EXPECT_EQ(a.shot.GetFrameCount(), 6);
    EXPECT_EQ(a.shot.Events().GetFrameEvent(0), "#one");
    EXPECT_EQ(a.shot.GetPath(), pathOfOne);
    EXPECT_EQ(a.view.ActorList, a.shot.ActorList.get());
    EXPECT_EQ(b.GetTrackCount(), 2);
    EXPECT_EQ(b.ActorList.get(), listOfTwo);
    EXPECT_EQ(b.CurrentFrame, 2);
    EXPECT_EQ(b.Events().GetFrameEvent(0), "#two");
    EXPECT_EQ(b.GetPath(), pathOfTwo);
    EXPECT_EQ(a.trackEvents, (std::vector<std::pair<TShot::TTrackEvent, int32_t>> { { TShot::TTrackEvent::Closing, -1 }, { TShot::TTrackEvent::Added, 0 } }));
    EXPECT_EQ(a.tracksWhenClosing, 2);

    // And back: the shot plays as it did.
    a.shot.Exchange(b);
    a.shot.GoToFrame(3);
    EXPECT_EQ(a.shot.GetTrackCount(), 2);
    EXPECT_EQ(a.positions.back(), 3);
    EXPECT_EQ(a.view.ActorList, listOfTwo);
}
