#include "engine/core/shot/UTrack.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/files/ZoFiles.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/shot/CamTrack.h"
#include "platform/paths/FolderList.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/MappedDrive.h"
#include "tests/support/TapeFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace engine;
using testsupport::SlideRecord;
using testsupport::TrackHeader;
using Bytes = std::vector<uint8_t>;

namespace {

std::filesystem::path dataFile(const std::string& name) { return std::filesystem::path(ZOTA_TEST_DATA) / "track" / name; }

// A local path handed on as a stored one passes through the mapper as it is.
std::string stored(const std::filesystem::path& p) { return p.string(); }

void copyData(const std::string& name, const std::filesystem::path& to)
{
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(dataFile(name), to, std::filesystem::copy_options::overwrite_existing);
}

Bytes poseBytes(const tSlide* s) { return s && s->Pose ? s->Pose->bytes() : Bytes {}; }
Bytes motorBytes(const tSlide* s) { return s && s->Motor ? s->Motor->bytes() : Bytes {}; }

// Six frames of a one-bone actor: pose keys at 0 and 3, a motor key at 2.
std::vector<SlideRecord> keyedSlides()
{
    std::vector<SlideRecord> s(6);
    for (int i = 0; i < 6; ++i) {
        s[i].x = 100 + 10 * i;
        s[i].z = 40;
        s[i].phase = static_cast<uint8_t>(i % 2);
        s[i].poseRef = i < 3 ? 0 : 3;
        s[i].motorRef = i < 2 ? 0 : 2;
    }
    s[0].pose = { 5, 10 };
    s[3].pose = { 6, 50 };
    s[2].motor = { 1, 2, 3, 4 };
    s[2].motorSpeed = 7;
    s[2].motorPower = 9;
    s[4].state = 33;
    return s;
}

std::unique_ptr<TTrack> fromTape(const std::vector<SlideRecord>& slides, TrackHeader header = {},
                                 const Bytes& actor = testsupport::bareActorRecord("Tree"))
{
    platform::ByteWriter out;
    testsupport::putTapeTrack(out, header, slides, actor);
    platform::MemoryStream s(out.data());
    auto track = std::make_unique<TTrack>(0);
    track->ReadFromTape(&s);
    return track;
}

}

TEST(TrackFile, HandWrittenFixtureMatchesTheWriter)
{
    TrackHeader h;
    h.name = "Strom";
    h.actorFile = "ignored.act";
    h.trackPath = "c:\\old\\Strom.trc";
    h.kind = tkStatic;
    h.filler = 0xCC;
    std::vector<SlideRecord> s(3);
    s[0] = { 1, 100, 200, 30, 0, 50, 0, 0, 0, 0, { 5, 10 }, {} };
    s[1] = { 1, 110, 200, 30, 0, 50, 0, 0, 0, 0, {}, {} };
    s[2] = { 33, 120, 190, 30, 0, 60, 3, 4, 2, 0, { 6, 12 }, {} };
    EXPECT_EQ(testsupport::trackFileBytes(h, "D:\\X\\Props.S\\Tree.act", s), platform::readWholeFile(dataFile("props-cat.trc")));
}

TEST(TrackFile, ActorNamedInACatalogueFolder)
{
    testsupport::MappedDrive drive;
    copyData("props-cat.trc", drive.root() / "Les_Shot" / "Strom.trc");
    copyData("bare.act", drive.root() / "X" / "Props_Cat" / "Tree.act");

    auto track = LoadTrackFile(0, "d:\\les_shot\\STROM.TRC");
    ASSERT_TRUE(track);
    EXPECT_EQ(track->TrackPath, "d:\\les_shot\\STROM.TRC");
    EXPECT_EQ(track->ActorFile, "D:\\X\\Props_Cat\\Tree.act");
    ASSERT_TRUE(track->Actor());
    EXPECT_EQ(track->Actor()->FileName, track->ActorFile);
    EXPECT_EQ(track->TrackKind, tkStatic);
    EXPECT_EQ(track->Actor()->TrackKind, tkStatic);
    EXPECT_EQ(track->GetSlideCount(), 3);
    // The header's own names are not taken from a track file, and bytes no
    // field uses stay as read.
    EXPECT_TRUE(track->Name.empty());
    EXPECT_EQ(track->Header.TrackName(), "Strom");
    EXPECT_EQ(track->Header.Bytes[600], 0xCC);
}

TEST(TrackFile, WhatIsATrackFile)
{
    testsupport::TempDir dir;
    const Bytes magic { 0x57, 0x11, 0x17, 0xFE, 0 };
    struct Case {
        const char* name;
        Bytes bytes;
        bool expected;
    } cases[] = {
        { "a.trc", magic, true },
        { "B.TRC", magic, true },
        { "c.trk", magic, false },
        { "d.trc", { 0x57, 0x11, 0x17, 0xFF, 0 }, false },
        { "e.trc", { 0x57, 0x11, 0x17 }, false },
    };
    for (const Case& c : cases) {
        platform::writeFileAtomically(dir.file(c.name), c.bytes);
        EXPECT_EQ(IsTrackFile(stored(dir.file(c.name))), c.expected) << c.name;
    }
    EXPECT_FALSE(IsTrackFile(stored(dir.file("missing.trc"))));
    EXPECT_FALSE(LoadTrackFile(0, stored(dir.file("c.trk"))));

    // A file that ends after the actor name has no slides.
    copyData("bare.act", dir.file("Tree.act"));
    Bytes noSlides = testsupport::trackFileBytes({}, stored(dir.file("Tree.act")), {});
    noSlides.resize(testsupport::kTrackHeaderBytes + 256);
    platform::writeFileAtomically(dir.file("empty.trc"), noSlides);
    auto empty = LoadTrackFile(0, stored(dir.file("empty.trc")));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetSlideCount(), 0);
    EXPECT_EQ(empty->GetComposedSlide(), nullptr);

    // A track whose actor file cannot be loaded gives no track.
    testsupport::writeTrackFile(dir.file("lost.trc"), {}, stored(dir.file("nobody.act")), keyedSlides());
    EXPECT_FALSE(LoadTrackFile(0, stored(dir.file("lost.trc"))));
}

TEST(TrackFile, SameComposedSlideFromTrackFileAndTape)
{
    testsupport::TempDir dir;
    copyData("bare.act", dir.file("Tree.act"));
    const std::vector<SlideRecord> slides = keyedSlides();
    testsupport::writeTrackFile(dir.file("Tree.trc"), {}, stored(dir.file("Tree.act")), slides);
    auto file = LoadTrackFile(0, stored(dir.file("Tree.trc")));
    ASSERT_TRUE(file);
    TrackHeader header;
    header.actorFile = stored(dir.file("Tree.act"));
    auto tape = fromTape(slides, header);
    ASSERT_EQ(tape->GetSlideCount(), 6);

    for (int32_t f = 0; f <= 6; ++f) {
        file->SetFrame(f);
        tape->SetFrame(f);
        const tSlide* a = file->GetComposedSlide();
        const tSlide* b = tape->GetComposedSlide();
        ASSERT_EQ(a == nullptr, b == nullptr) << f;
        if (!a)
            continue;
        EXPECT_EQ(a->State, b->State) << f;
        EXPECT_EQ(a->Position, b->Position) << f;
        EXPECT_EQ(a->Phase, b->Phase) << f;
        EXPECT_EQ(a->Size, b->Size) << f;
        EXPECT_EQ(a->MotorSpeed, b->MotorSpeed) << f;
        EXPECT_EQ(a->MotorPower, b->MotorPower) << f;
        EXPECT_EQ(poseBytes(a), poseBytes(b)) << f;
        EXPECT_EQ(motorBytes(a), motorBytes(b)) << f;
        EXPECT_EQ(poseBytes(a), f < 3 ? Bytes({ 5, 10 }) : Bytes({ 6, 50 })) << f;
        EXPECT_EQ(motorBytes(a), f < 2 ? Bytes {} : Bytes({ 1, 2, 3, 4 })) << f;
    }
    file->SetFrame(6);
    EXPECT_EQ(file->GetComposedSlide(), nullptr);

    // The time line sees the raw slides.
    TFrameMarks marks;
    const TFrameTrack& line = *tape;
    ASSERT_TRUE(line.GetFrameMarks(3, marks));
    EXPECT_TRUE(marks.HasPose);
    EXPECT_FALSE(marks.HasMotor);
    EXPECT_EQ(marks.Position.X, 130);
    EXPECT_FALSE(line.GetFrameMarks(6, marks));
}

TEST(TrackFile, BadKeyReferencesCountAsNone)
{
    auto slide = [](int32_t poseRef, int32_t motorRef, Bytes pose = {}) {
        SlideRecord s;
        s.poseRef = poseRef;
        s.motorRef = motorRef;
        s.pose = std::move(pose);
        s.motor = s.pose;
        return s;
    };
    struct Case {
        const char* what;
        std::vector<SlideRecord> slides;
        int32_t frame;
        Bytes pose;
        Bytes motor;
    } cases[] = {
        // Relinking cannot mend a list of one slide.
        { "one slide, reference past it", { slide(1, 0) }, 0, {}, {} },
        { "negative", { slide(0, 0, { 1, 2 }), slide(-1, -5) }, 1, {}, {} },
        { "ahead of the slide", { slide(2, 2), slide(0, 0), slide(2, 2, { 3, 4 }) }, 0, {}, {} },
        { "motor past the list", { slide(0, 7, { 1, 2 }), slide(0, 9) }, 1, { 1, 2 }, {} },
        // A pose reference past the list relinks it first.
        { "relinked", { slide(0, 0, { 1, 2 }), slide(9, 0), slide(0, 0) }, 1, { 1, 2 }, { 1, 2 } },
    };
    for (const Case& c : cases) {
        auto track = fromTape(c.slides);
        track->SetFrame(c.frame);
        const tSlide* s = track->GetComposedSlide();
        ASSERT_TRUE(s) << c.what;
        EXPECT_EQ(poseBytes(s), c.pose) << c.what;
        EXPECT_EQ(motorBytes(s), c.motor) << c.what;
    }
}

TEST(TrackFile, BackgroundShowsSlideZeroAndEmptyTracksShowNothing)
{
    TrackHeader bkg;
    bkg.kind = tkBkground;
    auto track = fromTape(keyedSlides(), bkg);
    for (int32_t f : { 0, 4, 50 }) {
        track->SetFrame(f);
        EXPECT_EQ(track->GetComposedSlide(), track->GetSlide(0)) << f;
    }

    auto empty = fromTape({});
    for (int32_t f : { -1, 0, 3 }) {
        empty->SetFrame(f);
        EXPECT_EQ(empty->GetCurrentSlide(), nullptr);
        EXPECT_EQ(empty->GetComposedSlide(), nullptr);
    }
}

TEST(TapeTrack, NamesComeFromTheHeaderAndAnEmptyBodyGivesAnEmptyTrack)
{
    TrackHeader h;
    h.name = "Pes";
    h.actorFile = "c:\\zota\\Herci.s\\pes.act";
    h.trackPath = "c:\\zota\\Les_Shot\\Pes.trc";
    h.kind = tkFground;
    platform::ByteWriter out;
    const Bytes head = testsupport::trackHeaderBytes(h);
    out.bytes(head.data(), head.size());
    out.u32(0);
    platform::MemoryStream s(out.data());
    TTrack track(0);
    track.ReadFromTape(&s);
    EXPECT_EQ(track.GetSlideCount(), 0);
    EXPECT_EQ(track.Name, "Pes");
    EXPECT_EQ(track.TrackPath, h.trackPath);
    // No catalogue rewrite inside tapes.
    EXPECT_EQ(track.ActorFile, h.actorFile);
    ASSERT_TRUE(track.Actor());
    EXPECT_EQ(track.Actor()->FileName, h.actorFile);
    EXPECT_EQ(track.Actor()->TrackKind, tkFground);
    EXPECT_EQ(s.Position(), s.Size());
}

TEST(TapeTrack, CutAndOversizedRecordsRaiseTheReadError)
{
    // A body that claims more than the file holds is refused before
    // anything is allocated.
    platform::MemoryStream huge(platform::readWholeFile(dataFile("huge-body.tapetrack")));
    TTrack track(0);
    EXPECT_THROW(track.ReadFromTape(&huge), ReadFailure);

    platform::ByteWriter out;
    testsupport::putTapeTrack(out, {}, keyedSlides(), testsupport::bareActorRecord("Tree"));
    for (size_t cut : { size_t(100), testsupport::kTrackHeaderBytes + 2, testsupport::kTrackHeaderBytes + 60 }) {
        platform::MemoryStream s(Bytes(out.data().begin(), out.data().begin() + static_cast<std::ptrdiff_t>(cut)));
        TTrack t(0);
        EXPECT_THROW(t.ReadFromTape(&s), ReadFailure) << cut;
    }

    testsupport::TempDir dir;
    copyData("cut-slide.trc", dir.file("cut.trc"));
    EXPECT_THROW(LoadTrackFile(0, stored(dir.file("cut.trc"))), ReadFailure);
}

TEST(TrackFile, LongPathsAreKeptWholeAndCutOnlyInStoredFields)
{
    testsupport::MappedDrive drive;
    // An actor name of 255 characters that the catalogue rewrite makes 257.
    const std::string folder(241, 'a');
    const std::string actorName = "d:\\" + folder + ".s\\Tree.act";
    ASSERT_EQ(actorName.size(), 255u);
    copyData("bare.act", drive.root() / (folder + "_Cat") / "Tree.act");
    // A track path of more than 255 characters.
    const std::string a(120, 'b'), b(140, 'c');
    std::filesystem::create_directories(drive.root() / a);
    const std::string trackPath = "d:\\" + a + "\\" + b + ".trc";
    ASSERT_GT(trackPath.size(), 255u);
    testsupport::writeTrackFile(drive.root() / a / (b + ".trc"), {}, actorName, keyedSlides());

    auto track = LoadTrackFile(0, trackPath);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->TrackPath, trackPath);
    EXPECT_EQ(track->ActorFile, "d:\\" + folder + "_Cat\\Tree.act");
    ASSERT_TRUE(track->Actor());

    // Written back, the name field holds the first 255 characters.
    track->TrackPath = "d:\\saved.trc";
    ASSERT_TRUE(track->SaveToFile());
    const Bytes saved = platform::readWholeFile(drive.root() / "saved.trc");
    ASSERT_GT(saved.size(), testsupport::kTrackHeaderBytes + 256);
    EXPECT_EQ(saved[testsupport::kTrackHeaderBytes], 255);
    EXPECT_EQ(std::string(saved.begin() + 1369, saved.begin() + 1369 + 255), track->ActorFile.substr(0, 255));
}

TEST(TrackFile, SavedFileKeepsTheHeaderAndTakesTheActorsKind)
{
    testsupport::MappedDrive drive;
    copyData("props-cat.trc", drive.root() / "Strom.trc");
    copyData("bare.act", drive.root() / "X" / "Props_Cat" / "Tree.act");
    auto track = LoadTrackFile(0, "d:\\Strom.trc");
    ASSERT_TRUE(track);
    track->Actor()->TrackKind = tkFground;
    track->TrackPath = "d:\\Kopie.trc";
    ASSERT_TRUE(track->SaveToFile());
    EXPECT_EQ(track->TrackKind, tkFground);

    const Bytes original = platform::readWholeFile(dataFile("props-cat.trc"));
    Bytes expected = original;
    platform::putI16(&expected[1036], tkFground);
    // The actor name comes back rewritten; the slide list as it was.
    const std::string name = "D:\\X\\Props_Cat\\Tree.act";
    std::fill(expected.begin() + 1368, expected.begin() + 1368 + 256, 0);
    expected[1368] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), expected.begin() + 1369);
    EXPECT_EQ(platform::readWholeFile(drive.root() / "Kopie.trc"), expected);
}

TEST(TrackEditing, ChangesRunFromTheCurrentFrameWhileTheOldValueHolds)
{
    TTrack track(0);
    track.SetSlideCount(20);
    for (int32_t f = 10; f < 20; ++f)
        track.GetSlide(f)->Phase = f < 15 ? 1 : 2;
    track.SetFrame(10);
    track.SetPhase(3);
    for (int32_t f = 9; f < 17; ++f)
        EXPECT_EQ(track.GetSlide(f)->Phase, f == 9 ? 0 : f < 15 ? 3 : 2) << f;

    // A locked state word keeps its bit; the walk goes on past it.
    track.GetSlide(12)->State = static_cast<int16_t>(kFlagLock);
    for (int32_t f = 10; f < 20; ++f)
        if (f != 12)
            track.GetSlide(f)->State = 0;
    track.SetVisibleFrom(true);
    EXPECT_TRUE(TestFlag(track.GetSlide(11)->State, kActorVisible));
    EXPECT_FALSE(TestFlag(track.GetSlide(12)->State, kActorVisible));
    EXPECT_TRUE(TestFlag(track.GetSlide(19)->State, kActorVisible));

    // Editing past the end first grows the list.
    track.SetFrame(24);
    track.SetSize(70);
    EXPECT_EQ(track.GetSlideCount(), 25);
    EXPECT_EQ(track.GetSlide(24)->Size, 70);
    EXPECT_EQ(track.GetSlide(23)->Size, 0);
}

TEST(TrackEditing, TweeningRewritesTheFramesBetweenTwoKeys)
{
    TTrack track(0);
    track.SetActor(testsupport::makeWalker(2));
    tactor& walker = *track.Actor();
    track.SetSlideCount(10);
    TPoint3D end;
    walker.MoveStart(0, 0, end, 0);
    track.SetFrame(4);
    track.StoreActorPose(nullptr);
    walker.SelectPhase(1);
    walker.MoveStart(400, 80, end, 0);
    track.SetFrame(8);
    track.StoreActorPose(nullptr);
    const Bytes first = poseBytes(track.GetSlide(4));
    const Bytes last = poseBytes(track.GetSlide(8));
    ASSERT_FALSE(first.empty());
    ASSERT_NE(first, last);

    auto snapshot = [&track] {
        std::vector<std::pair<TPoint3D, Bytes>> out;
        for (int32_t f = 0; f < track.GetSlideCount(); ++f) {
            track.SetFrame(f);
            const tSlide* s = track.GetComposedSlide();
            out.emplace_back(s->Position, poseBytes(s));
        }
        return out;
    };
    const auto before = snapshot();
    track.Interpolate(4, 5);
    EXPECT_EQ(snapshot(), before);

    track.Interpolate(4, 8);
    const auto after = snapshot();
    EXPECT_EQ(after[4], before[4]);
    EXPECT_EQ(after[8].second, last);
    EXPECT_EQ(after[8].first, (TPoint3D { 400, 80, 0 }));
    EXPECT_EQ(after[6].first, (TPoint3D { 200, 40, 0 }));
    // Halfway, every length and angle byte lies between the keys' bytes.
    ASSERT_EQ(after[6].second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_GE(after[6].second[i], std::min(first[i], last[i])) << i;
        EXPECT_LE(after[6].second[i], std::max(first[i], last[i])) << i;
    }
    EXPECT_NE(after[6].second, first);
    EXPECT_NE(after[6].second, last);
}

TEST(TrackActor, TheActorListTakesTheActorAndTheTrackStillNamesIt)
{
    auto track = fromTape(keyedSlides());
    tactor* actor = track->Actor();
    TActList list;
    list.AddChild(track->TakeActor());
    EXPECT_EQ(list.GetActor(0), actor);
    EXPECT_EQ(track->Actor(), actor);
    // The track no longer frees it.
    track->SetActor(nullptr);
    track.reset();
    EXPECT_EQ(list.GetActor(0), actor);
}

TEST(ShotFiles, TapeWrittenByHandReadsBackPieceByPiece)
{
    EXPECT_EQ(testsupport::tapeFileBytes({}), platform::readWholeFile(dataFile("empty.tape")));

    testsupport::TapeContent tape;
    TrackHeader pes;
    pes.name = "Pes";
    pes.trackPath = "c:\\zota\\Les_Shot\\Pes.trc";
    TrackHeader strom;
    strom.name = "Strom";
    strom.kind = tkBkground;
    tape.tracks = { { pes, keyedSlides(), testsupport::bareActorRecord("Pes") },
        { strom, { SlideRecord {} }, testsupport::bareActorRecord("Strom") } };
    tape.cameraCount = 2;
    tape.cameraRecords.assign(3, testsupport::CameraRecord {});
    tape.cameraRecords[2].camera = { 40, -300, 500, 150, 0, 0 };
    tape.events = { "*", "#Ahoj", "WZvuk.wav" };

    platform::MemoryStream s(testsupport::tapeFileBytes(tape));
    uint8_t head[12];
    ASSERT_EQ(s.Read(head, 12), 12);
    EXPECT_EQ(platform::getU32(head), 0x0575BEDAu);
    EXPECT_EQ(platform::getI32(head + 8), 2);
    TTrack first(0), second(0);
    first.ReadFromTape(&s);
    second.ReadFromTape(&s);
    EXPECT_EQ(first.Name, "Pes");
    EXPECT_EQ(first.TrackPath, pes.trackPath);
    EXPECT_EQ(first.GetSlideCount(), 6);
    EXPECT_EQ(second.Name, "Strom");
    EXPECT_EQ(second.Actor()->TrackKind, tkBkground);
    EXPECT_EQ(second.GetSlideCount(), 1);
    TCamTrack cam;
    cam.LoadFromStream(s);
    cam.SetIndex(2);
    TCameraPart c;
    cam.GetCamera(c);
    EXPECT_EQ(c.CX, 40);
    uint8_t length[4];
    ASSERT_EQ(s.Read(length, 4), 4);
    std::string text(platform::getU32(length), '\0');
    ASSERT_EQ(s.Read(text.data(), static_cast<int64_t>(text.size())), static_cast<int64_t>(text.size()));
    EXPECT_EQ(text, "*\r\n#Ahoj\r\nWZvuk.wav\r\n");
    EXPECT_EQ(s.Position(), s.Size());
}

TEST(ShotFiles, ShotFolderWrittenByHandLoadsTrackByTrack)
{
    testsupport::TempDir dir;
    copyData("bare.act", dir.file("Tree.act"));
    testsupport::ShotFolder shot;
    for (const char* name : { "B.trc", "a.trc" })
        shot.tracks.push_back({ name, {}, stored(dir.file("Tree.act")), keyedSlides() });
    shot.camera = testsupport::cameraFileBytes(1, { {}, { { 7, -200, 500, 100, 0, 0 } } });
    shot.events = std::vector<std::string> { "*", "#Titulek" };
    const std::filesystem::path folder = dir.file("Les_Shot");
    testsupport::writeShotFolder(folder, shot);

    std::vector<std::string> names;
    for (const platform::FolderEntry& e : platform::listFolder(stored(folder), "*.trc", platform::EntryKinds::Files)) {
        names.push_back(e.name);
        auto track = LoadTrackFile(0, JoinPath(stored(folder), "\\" + e.name));
        ASSERT_TRUE(track) << e.name;
        EXPECT_EQ(track->GetSlideCount(), 6);
    }
    EXPECT_EQ(names, (std::vector<std::string> { "a.trc", "B.trc" }));
    TCamTrack cam;
    cam.LoadFromFile(stored(folder) + "\\cam.tca");
    cam.SetIndex(1);
    TCameraPart c;
    cam.GetCamera(c);
    EXPECT_EQ(c.CX, 7);
    const Bytes events = platform::readWholeFile(folder / "Aux_Track.ZOB");
    EXPECT_EQ(std::string(events.begin(), events.end()), "*\r\n#Titulek\r\n");
}
