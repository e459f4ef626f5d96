#include "tests/support/DemoHome.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/film/zocomplCompile.h"
#include "engine/core/shapes/VObjects.h"
#include "engine/core/shot/TapeServShot.h"
#include "platform/codepage/Cp1250.h"
#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/ShotScene.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace testsupport {

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t opaque(uint32_t bgr) { return 0xFF000000u | bgr; }

// A vertex along a bone (percent of its length) and across it (hundredths
// of a world unit).
void place(tvPoint& v, int16_t bone, int32_t along, int32_t side)
{
    v.Bone = bone;
    v.X = along;
    v.Y = side;
}

// A box-family shape over along a0..a1 (percent of the bone, may pass
// either end) and side s0..s1 (world units, positive to the bone's left).
template <typename Shape>
void span(tactor& actor, std::unique_ptr<Shape> shape, int32_t a0, int32_t a1, int32_t s0, int32_t s1, uint32_t line, uint32_t fill)
{
    const int32_t midA = (a0 + a1) / 2;
    const int32_t midS = -(s0 + s1) * 50;
    place(*shape->Vertex, 1, midA, midS);
    place(*shape->Vertex->Controls[0], 1, a1, midS);
    place(*shape->Vertex->Controls[1], 1, midA, -s1 * 100);
    shape->LineColor = line;
    shape->FillColor = fill;
    shape->Width = 2;
    actor.Shapes->push_back(std::move(shape));
}

// The meadow behind every demo shot: sky, hills, ground, a sun and trees,
// hung on one bone that points right from x -1000 at ground level. Pose
// records keep bone lengths below 2540, so the shapes reach past the bone's
// ends: along -125..225 covers x -3500..3500.
std::unique_ptr<tactor> makeMeadow(int32_t depth)
{
    auto meadow = std::make_unique<tactor>("louka");
    meadow->AddChild(std::make_unique<tvect>(meadow.get(), 1, 90, 2000, &meadow->Bones));
    for (int32_t at : { -100, -45, 15, 70, 150, 205 }) {
        span(*meadow, TVEllipse::CreateNew(meadow.get(), nullptr), at - 9, at + 9, 420, 950, opaque(0x104010), opaque(0x30A040));
        span(*meadow, TVBox::CreateNew(meadow.get(), nullptr), at - 2, at + 2, 0, 500, opaque(0x103050), opaque(0x2050A0));
    }
    span(*meadow, TVEllipse::CreateNew(meadow.get(), nullptr), 110, 122, 1300, 1540, opaque(0x00A0E0), opaque(0x40E0FF));
    span(*meadow, TVBox::CreateNew(meadow.get(), nullptr), -125, 225, -2000, 0, opaque(0x205020), opaque(0x40A050));
    span(*meadow, TVEllipse::CreateNew(meadow.get(), nullptr), -125, 60, -500, 700, opaque(0x306030), opaque(0x60B070));
    span(*meadow, TVEllipse::CreateNew(meadow.get(), nullptr), 30, 225, -500, 500, opaque(0x306030), opaque(0x70C080));
    span(*meadow, TVBox::CreateNew(meadow.get(), nullptr), -125, 225, 0, 2600, opaque(0xF0D0A0), opaque(0xF8E0B0));
    meadow->TrackKind = tkBkground;
    meadow->SetDepth(depth);
    TPoint3D end;
    meadow->MoveStart(-1000, -180, end, depth);
    return meadow;
}

// A lamp post standing at x.
std::unique_ptr<tactor> makePost(int32_t x, int32_t depth)
{
    auto post = std::make_unique<tactor>("sloup");
    post->AddChild(std::make_unique<tvect>(post.get(), 1, 180, 600, &post->Bones));
    span(*post, TVEllipse::CreateNew(post.get(), nullptr), 92, 108, -60, 60, opaque(0x00C0FF), opaque(0x80F0FF));
    span(*post, TVBox::CreateNew(post.get(), nullptr), 0, 100, -12, 12, opaque(0x202020), opaque(0x505050));
    post->TrackKind = tkStatic;
    post->SetDepth(depth);
    TPoint3D end;
    post->MoveStart(x, -180, end, depth);
    return post;
}

CameraRecord camera(int16_t cx, int16_t cy, int16_t zoom)
{
    CameraRecord r;
    r.camera = { cx, cy, 500, zoom, 0, 0 };
    return r;
}

// A camera key at the first and the last frame; the frames between hold no
// key, so playback keeps the first camera and moves to the last one only at
// the end. Each key must frame the scene on its own.
void moveCamera(Scene& scene, int32_t frames, CameraRecord from, CameraRecord to)
{
    scene.cameraCount = frames - 1;
    scene.camera.assign(static_cast<size_t>(frames), CameraRecord {});
    scene.camera.front() = from;
    scene.camera.back() = to;
}

std::string czech(const char16_t* text)
{
    return platform::toCp1250(QString::fromUtf16(text));
}

std::string joinStored(const std::string& base, const std::string& rest)
{
    if (!base.empty() && base.back() != '\\' && base.back() != '/')
        return base + '\\' + rest;
    return base + rest;
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    platform::writeFileAtomically(path, bytes);
}

}

std::vector<uint8_t> toneWave(double seconds, double hertz, uint32_t rate)
{
    const auto count = static_cast<uint32_t>(seconds * rate);
    platform::ByteWriter samples;
    for (uint32_t i = 0; i < count; ++i) {
        // Short fades at both ends keep the tone free of clicks.
        const double fade = std::min({ 1.0, i / (0.01 * rate), (count - i) / (0.01 * rate) });
        const double v = std::sin(2 * std::numbers::pi * hertz * i / rate) * 0.4 * fade;
        samples.i16(static_cast<int16_t>(std::lround(v * 32767)));
    }
    return waveFile(1, rate, 16, samples.data());
}

std::vector<uint8_t> tinyMidi()
{
    SmfTrack track;
    track.tempo(0, 500000);
    track.event(0, { 0xC0, 0x00 });  // piano
    for (uint8_t note : { 60, 64, 67, 72 }) {
        track.event(0, { 0x90, note, 0x60 });
        track.event(96, { 0x80, note, 0x40 });
    }
    track.end();
    return smfFile(0, 96, { track });
}

std::string demoProjectStored(const std::string& storedHome)
{
    return joinStored(storedHome, "Projects\\Demo_Group\\Demo_Project\\");
}

TFilm demoFilm(const std::string& storedHome)
{
    const std::string project = demoProjectStored(storedHome);
    TFilm film;
    film.FileName = project + "Demo.zpj";
    TShot shot;
    for (const char* name : { "Prochazka_Shot", "Ulice.tape", "Tanec.tape" }) {
        auto clip = CreateClip(project + name);
        shot.LoadShot(clip->ShotPath);
        clip->StopFrame = shot.GetFrameCount() - 1;
        // All tracks take part; the last byte stays 0, as the editor makes
        // new clips.
        clip->TrackMask.fill('X');
        clip->TrackMask.back() = 0;
        film.AddClip(std::move(clip));
    }
    return film;
}

DemoHomePaths writeDemoHome(const fs::path& home, const std::string& storedHome)
{
    DemoHomePaths paths;
    paths.projects = home / "Projects";
    paths.group = paths.projects / "Demo_Group";
    paths.project = paths.group / "Demo_Project";
    paths.clipProject = paths.project / "Demo.zpj";
    paths.wave = home / "Media" / "ton.wav";
    paths.midi = home / "Media" / "melodie.mid";
    const std::string storedProject = joinStored(storedHome, "Projects\\Demo_Group\\Demo_Project");
    const std::string storedWave = joinStored(storedHome, "Media\\ton.wav");
    const std::string storedMidi = joinStored(storedHome, "Media\\melodie.mid");

    writeFile(paths.wave, toneWave(0.6, 440));
    writeFile(paths.midi, tinyMidi());
    writeFile(paths.clipProject, {});

    // A walk across the meadow in a shot folder: two walkers, the camera
    // panning after them, two titles and a tone.
    {
        Scene scene;
        scene.tracks.push_back(walkingTrack("Kocka", 20, 700, -1100, 500, 0));
        scene.tracks.push_back(stillTrack("Louka", *makeMeadow(800)));
        scene.tracks.push_back(walkingTrack("Pes", 20, -700, 1300, 200, 0));
        moveCamera(scene, 20, camera(-300, -150, 300), camera(300, -150, 300));
        scene.events.assign(20, "");
        scene.events[0] = czech(u"#Procházka");
        scene.events[3] = "W" + storedWave;
        scene.events[10] = czech(u"#Dva přátelé");
        scene.events[15] = "*";
        scene.events[19] = "w";
        const fs::path folder = paths.project / "Prochazka_Shot";
        writeSceneFolder(folder, joinStored(storedProject, "Prochazka_Shot"), scene);
        paths.shots.push_back(folder);
    }
    // A dance on the spot in a tape: motors swing the limbs, the camera
    // closes in, a tune plays.
    {
        Scene scene;
        scene.tracks.push_back(walkingTrack("Jana", 16, -400, -300, 300, 90));
        scene.tracks.push_back(stillTrack("Louka", *makeMeadow(800)));
        scene.tracks.push_back(walkingTrack("Petr", 16, 400, 300, 300, 120));
        moveCamera(scene, 16, camera(0, -150, 260), camera(0, -100, 380));
        scene.events.assign(16, "");
        scene.events[0] = "M" + storedMidi;
        scene.events[2] = "#Tanec";
        scene.events[12] = "*";
        const fs::path tape = paths.project / "Tanec.tape";
        writeFile(tape, sceneTapeBytes(scene, joinStored(storedProject, "Tanec")));
        paths.shots.push_back(tape);
    }
    // An evening street in a tape: one walker passes a lamp post.
    {
        Scene scene;
        scene.tracks.push_back(stillTrack("Louka", *makeMeadow(800)));
        scene.tracks.push_back(walkingTrack("Pes", 10, -800, 900, 300, 0));
        scene.tracks.push_back(stillTrack("Sloup", *makePost(200, 400)));
        moveCamera(scene, 10, camera(0, -150, 300), camera(0, -150, 300));
        for (CameraRecord* r : { &scene.camera.front(), &scene.camera.back() }) {
            r->fogColor = 0x00603020;
            r->density = 25;
        }
        scene.events = { czech(u"#Večer"), "", "", "", "", "", "", "", "*", "" };
        const fs::path tape = paths.project / "Ulice.tape";
        writeFile(tape, sceneTapeBytes(scene, joinStored(storedProject, "Ulice")));
        paths.shots.push_back(tape);
    }
    return paths;
}

bool compileDemoFilm(const std::string& storedHome)
{
    TFilm film = demoFilm(storedHome);
    TShot shot;
    TCassetteCompiler compiler;
    compiler.Film = &film;
    compiler.Shot = &shot;
    compiler.CassetteFile = demoProjectStored(storedHome) + "Demo.zot";
    return compiler.Compile();
}

std::vector<uint8_t> compileDemoCassette()
{
    TempDir home;
    const QByteArray oldHome = qgetenv("ZOTA_HOME");
    qputenv("ZOTA_HOME", QByteArray::fromStdString(home.path().string()));
    const DemoHomePaths demo = writeDemoHome(home.path(), "c:\\zota\\");
    const bool compiled = compileDemoFilm("c:\\zota\\");
    qputenv("ZOTA_HOME", oldHome);
    return compiled ? platform::readWholeFile(demo.project / "Demo.zot") : std::vector<uint8_t>();
}

}
