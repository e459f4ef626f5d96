// Writes the fuzzers' seed corpora: fuzz_seeds <folder>, one subfolder per
// target. The seeds are the demo home's files (written into <folder>/home,
// its stored paths naming "c:\zota\" as the fuzzers' own demo home does),
// its film compiled into a cassette, the tests' cassettes and fixture files,
// and a few records of every kind made with the tests' writers.

#include "editor/QjControl.h"
#include "engine/core/actors/Actors.h"
#include "engine/core/cassette/compStrm.h"
#include "engine/core/film/uclipFilm.h"
#include "engine/core/film/zocomplCompile.h"
#include "engine/core/shapes/VObjects.h"
#include "engine/core/shot/TapeServShot.h"
#include "platform/codepage/Cp1250.h"
#include "platform/emf/EmfRecords.h"
#include "platform/ipc/Registration.h"
#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"
#include "tests/fuzz/ShotFolderInput.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/DemoHome.h"
#include "tests/support/EmfWriter.h"
#include "tests/support/FilmCassette.h"
#include "tests/support/PlayerFilm.h"
#include "tests/support/ShapeFixture.h"
#include "tests/support/ShotScene.h"
#include "tests/support/SoundFixtures.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace fs = std::filesystem;
using namespace engine;
using Bytes = std::vector<uint8_t>;
using testsupport::ShapeWriter;

namespace {

fs::path g_out;

void seed(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const fs::path folder = g_out / target;
    fs::create_directories(folder);
    platform::writeFileAtomically(folder / name, bytes);
}

Bytes fixture(const std::string& name) { return platform::readWholeFile(fs::path(ZOTA_TEST_DATA) / name); }

// The blocks' contents: the header first, then the clip blocks.
std::vector<Bytes> blockContents(const Bytes& cassette)
{
    std::vector<Bytes> contents;
    platform::MemoryStream source(cassette);
    for (;;) {
        platform::MemoryStream block;
        if (DecompressBlock(&source, &block).status != BlockStatus::Ok)
            return contents;
        contents.push_back(block.bytes());
    }
}

// Registration frames as a program sends them, after the byte that sets the
// size of the pieces they arrive in; and tokens as command lines give them.
void registrationSeeds()
{
    auto frames = [](uint8_t Piece, std::initializer_list<QByteArray> Frames) {
        QByteArray all(1, char(Piece));
        for (const QByteArray& frame : Frames)
            all += frame;
        return Bytes(all.begin(), all.end());
    };
    const QString path = QString::fromUtf8("/home/u/zota/Projects/Demo_Group/Demo_Project/Tanec.tape");
    const QByteArray registerFrame = platform::registrationFrame(0x1401, platform::mnRegister, path);
    const QByteArray unregisterFrame = platform::registrationFrame(0x1401, platform::mnUnregister, path);
    seed("registration", "register", frames(63, { registerFrame }));
    seed("registration", "register-unregister-bytewise", frames(0, { registerFrame, unregisterFrame }));
    seed("registration", "czech-title",
         frames(5, { platform::registrationFrame(0x1401, platform::mnRegister, QString::fromUtf8("/tmp/Střih_Project/Film.zpj")) }));
    seed("registration", "raise-quit-reply",
         frames(11, { platform::registrationFrame(0x1403, 0, {}), platform::registrationFrame(0x12, 0, {}),
                      platform::registrationFrame(0x1402, 0, {}) }));
    seed("registration", "cut-short", frames(7, { registerFrame.left(registerFrame.size() - 3) }));
    QByteArray tooLong = platform::registrationFrame(0x1401, platform::mnRegister, {});
    platform::putU32(reinterpret_cast<uint8_t*>(tooLong.data()) + 8, platform::MaxTitleBytes + 1);
    seed("registration", "too-long", frames(63, { tooLong }));
    for (const char* token : { "0000001A", "DEADBEEF", "deadbeef", "1234567" })
        seed("registration", std::string("token-") + token, Bytes(token, token + std::strlen(token)));
}

void cassetteSeeds(const std::string& name, const Bytes& cassette)
{
    seed("cassette", name + ".zot", cassette);
    seed("webcassette", name + ".zot", cassette);
    seed("blocks", name + ".zot", cassette);
    const std::vector<Bytes> contents = blockContents(cassette);
    for (size_t i = 0; i < contents.size(); ++i)
        seed(i == 0 ? "header" : "clipblocks", name + "-" + std::to_string(i), contents[i]);
}

void shapeSeeds(tactor& actor, const std::string& name, std::set<Bytes>& seen)
{
    for (size_t phase = 0; phase < actor.PhaseShapes.size(); ++phase) {
        for (const auto& shape : actor.PhaseShapes[phase]) {
            platform::MemoryStream out;
            shape->SaveToStream(&out);
            if (seen.insert(out.bytes()).second)
                seed("shapes", name + "-" + std::to_string(seen.size()), out.bytes());
        }
    }
}

Bytes metafile()
{
    testsupport::EmfWriter emf(QRect(0, 0, 40, 30));
    emf.createPen(1, 0, 2, 0x00FF00);
    emf.createBrush(2, 0, 0x0000FF);
    emf.select(1);
    emf.select(2);
    emf.box(platform::emf::EMR_RECTANGLE, 5, 5, 35, 25);
    emf.box(platform::emf::EMR_ELLIPSE, 10, 2, 30, 28);
    emf.poly(platform::emf::EMR_POLYLINE16, { { 0, 0 }, { 40, 30 }, { 0, 30 } });
    emf.createFont(3, 12, "Liberation Sans");
    emf.select(3);
    return emf.finish();
}

// A skinned button's designer record: its places, colours and filters set,
// and its pictures when given.
Bytes designerRecord(const QImage& alphaMask, const QImage& image)
{
    TQjButtonDesigner designer(nullptr);
    for (int i = 1; i <= 4; ++i) {
        designer.SetIntValue(i, 3 * i);
        designer.SetTextColor(i, 0x00102030u * static_cast<uint32_t>(i));
    }
    designer.SetAlignment(TAlignment::taCenter);
    designer.SetByteOption(1, 9);
    designer.SetFilterApply(QjFilterBit(FltShape) | QjFilterBit(FltImage));
    for (int i = 0; i < 4; ++i) {
        TQjFilter filter;
        for (int p = 0; p <= 8; ++p)
            filter.SetIntParam(p, 10 * i + p);
        filter.SetColorParam(1, 0x00405060);
        designer.SetFilter(i, filter);
    }
    designer.SetBitmap(1, alphaMask);
    designer.SetBitmap(2, image);
    platform::MemoryStream out;
    designer.SaveToStream(&out);
    return out.bytes();
}

Bytes bmp(const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return Bytes(out.begin(), out.end());
}

// A shot folder's files as one input: the tracks and their actors in the
// order of their names, then the camera and the events.
Bytes shotFolderInput(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    Bytes input;
    for (const char* ext : { ".trc", ".act" })
        for (const fs::path& file : files)
            if (file.extension() == ext)
                fuzz::shotfolder::append(input, ext[1], platform::readWholeFile(file));
    for (const auto& [name, kind] : { std::pair { "CAM.TCA", 'c' }, std::pair { "Aux_Track.ZOB", 'e' } })
        if (fs::exists(folder / name))
            fuzz::shotfolder::append(input, kind, platform::readWholeFile(folder / name));
    return input;
}

// Shot folders written where the fuzzer writes its input's, so that their
// tracks name the actors the input carries: walkers with motors, a still
// actor, a camera that moves and titles; the demo's shot folder, whose tracks
// name the demo home's actors; a folder with nothing but a camera.
void shotFolderSeeds(const fs::path& home, const fs::path& demoShot)
{
    const fs::path folder = home / "Fuzz_Shot";
    testsupport::Scene scene;
    scene.tracks.push_back(testsupport::walkingTrack("T0", 8, -600, 400, 300, 90));
    scene.tracks.push_back(testsupport::stillTrack("T1", *testsupport::makeWalker(1)));
    scene.tracks.push_back(testsupport::walkingTrack("T2", 6, 500, -500, 200));
    scene.cameraCount = 7;
    scene.camera.assign(8, testsupport::CameraRecord {});
    scene.camera.front().camera = { 0, -150, 500, 300, 0, 0 };
    scene.camera.back().camera = { 100, -100, 500, 360, -10, 0 };
    scene.events = { "#Titulek", "", "*", "", "", "", "", "" };
    testsupport::writeSceneFolder(folder, fuzz::shotfolder::kStoredFolder, scene);
    seed("shotfolder", "walkers", shotFolderInput(folder));
    fs::remove_all(folder);

    seed("shotfolder", "demo", shotFolderInput(demoShot));
    Bytes camera;
    fuzz::shotfolder::append(camera, 'c', platform::readWholeFile(demoShot / "CAM.TCA"));
    seed("shotfolder", "camera-only", camera);
}

// Settings files as users write them: the drive map, the download limit,
// the texts, a home folder; and the same keys written by QSettings itself.
void settingsSeeds(const fs::path& config)
{
    const std::string czech = platform::toCp1250(QStringLiteral("Studio Žižkov"));
    const std::string files[] = {
        "[General]\nHomeDir=~/filmy\nDriveMap=d:\\\\=/mnt/d, e:\\\\filmy\\\\=~/filmy\nDownloadLimit=1048576\n",
        "[General]\nDriveMap=c:\\\\zota\\\\=/srv/zota\nCompilerAuthor=" + czech + "\nCompilerAddress=Praha\nCompilerInfo=1\n"
            "DefaultLink=http://www.example.com/\nFixedHeaderKey=abc\nSoundFont=/usr/share/sounds/sf2/TimGM6mb.sf2\n",
        "DownloadLimit=lots\nDriveMap=bad-entry\n[Other]\nx=1\n",
    };
    for (size_t i = 0; i < std::size(files); ++i)
        seed("settings", "hand-" + std::to_string(i) + ".conf", Bytes(files[i].begin(), files[i].end()));
    const fs::path written = config / "written.conf";
    {
        QSettings settings(QString::fromStdString(written.string()), QSettings::IniFormat);
        settings.setValue("HomeDir", "/data/films");
        settings.setValue("DriveMap", QStringList { "d:\\=/mnt/d", "x:\\Archiv\\=/srv/archiv" });
        settings.setValue("DownloadLimit", QVariant::fromValue<qulonglong>(uint64_t { 8 } << 30));
        settings.setValue("CompilerAuthor", QStringLiteral("Vabo software Production"));
    }
    seed("settings", "written.conf", platform::readWholeFile(written));
}

void writeSeeds(const fs::path& home)
{
    // The demo home, its film compiled, and its files by kind.
    const testsupport::DemoHomePaths demo = testsupport::writeDemoHome(home, "c:\\zota\\");
    TFilm film = testsupport::demoFilm("c:\\zota\\");
    film.SaveToFile();
    TShot shot;
    shot.SoundCall = [](const uint8_t*, size_t, unsigned) { return true; };
    TCassetteCompiler compiler;
    compiler.Film = &film;
    compiler.Shot = &shot;
    compiler.CassetteFile = testsupport::demoProjectStored("c:\\zota\\") + "Demo.zot";
    if (!compiler.Compile())
        throw std::runtime_error("the demo film does not compile");

    std::set<Bytes> shapes;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path& file = entry.path();
        const std::string name = file.filename().string();
        const std::string ext = file.extension().string();
        const Bytes bytes = platform::readWholeFile(file);
        if (ext == ".act") {
            seed("actors", name, bytes);
            if (std::unique_ptr<tactor> actor = LoadActorFile(file))
                shapeSeeds(*actor, file.stem().string(), shapes);
        } else if (ext == ".trc") {
            seed("tracks", file.parent_path().filename().string() + "-" + name, bytes);
        } else if (name == "CAM.TCA") {
            seed("camera", file.parent_path().filename().string() + "-" + name, bytes);
        } else if (name == "Aux_Track.ZOB") {
            platform::ByteWriter block;
            block.u32(static_cast<uint32_t>(bytes.size()));
            block.bytes(bytes.data(), bytes.size());
            seed("events", file.parent_path().filename().string(), block.data());
        } else if (ext == ".tape") {
            seed("tapes", name, bytes);
        } else if (ext == ".zpj") {
            seed("clipproject", name, bytes);
        } else if (ext == ".wav") {
            seed("wave", name, bytes);
        } else if (ext == ".mid") {
            seed("midi", name, bytes);
        } else if (ext == ".zot") {
            cassetteSeeds(file.stem().string(), bytes);
        }
    }

    // The tests' cassettes: objects, events, camera and atmosphere changes.
    cassetteSeeds("player", testsupport::PlayerFilm().bytes);
    cassetteSeeds("walker", testsupport::filmCassetteBytes({ 9, 5 }));

    // The tests' fixture files.
    seed("actors", "bare.act", fixture("track/bare.act"));
    for (const char* name : { "props-cat.trc", "cut-slide.trc" })
        seed("tracks", name, fixture(std::string("track/") + name));
    seed("tapes", "empty.tape", fixture("track/empty.tape"));
    const Bytes jpeg = testsupport::jpegWithHeader(fixture("shapes/progressive.jpg"), 60, 586);
    for (const char* name : { "interlaced.png", "broken.png" }) {
        Bytes png = fixture(std::string("shapes/") + name);
        png.insert(png.begin(), kPictureTransparent);
        seed("pictures", name, png);
    }
    Bytes stored = jpeg;
    stored.insert(stored.begin(), kPictureJpeg);
    seed("pictures", "progressive.jpg", stored);

    // A record of every shape kind.
    const auto box = [](int16_t tag) { return ShapeWriter().base(tag, 0x0300).box({ 100, 100 }, { 130, 100 }, { 100, 80 }).data(); };
    const auto star = [](int16_t tag) {
        return ShapeWriter().base(tag, 0x0001, 0, 0x10203040, 0x01FFEEDD, 3).box({ 0, 0 }, { 0, 50 }, { 40, 0 }).u8(30).u8(60).u8(7).u8(25).data();
    };
    const std::pair<const char*, Bytes> kinds[] = {
        { "line", ShapeWriter().base(kTagLine).u16(2).vertex({ 0, 0 }, 8, 1, { { -5, 0 }, { 5, 0 } }).vertex({ 20, 0 }, 256, 2, { { 15, 5 }, { 25, 5 }, { 20, 9 } }).data() },
        { "box", box(kTagBox) },
        { "ellipse", box(kTagEllipse) },
        { "half-ellipse", box(kTagHalfEllipse) },
        { "triangle", box(kTagTriangle) },
        { "custom-star", star(kTagCustomStar) },
        { "round-star", star(kTagRoundStar) },
        { "screw", star(kTagScrew) },
        { "text", ShapeWriter().base(kTagText, 0, 3).box({ 0, 0 }, { 40, 0 }, { 0, -20 }).text("Ahoj světe").text("Liberation Sans").data() },
        { "metafile", ShapeWriter().base(kTagMetaPict).box({ 0, 0 }, { 20, 0 }, { 0, 15 }).bytes(metafile()).data() },
        { "png", ShapeWriter().base(kTagBitmap, 0, kPictureTransparent).box({ 0, 0 }, { 6, 0 }, { 0, 5 }).bytes(fixture("shapes/interlaced.png")).data() },
        { "jpeg", ShapeWriter().base(kTagBitmap, 0, kPictureJpeg).box({ 0, 0 }, { 8, 0 }, { 0, 6 }).bytes(jpeg).data() },
        { "group", ShapeWriter().u16(kTagGroup).vertex({ 5, 5 }, 8, 0, { { 5, 9 }, { 9, 5 } }).u16(2).bytes(box(kTagBox)).bytes(star(kTagRoundStar)).data() },
    };
    for (const auto& [name, bytes] : kinds)
        seed("shapes", name, bytes);

    seed("metafile", "shapes.emf", metafile());

    QImage frame(32, 24, QImage::Format_RGB32);
    frame.fill(Qt::blue);
    QPainter(&frame).fillRect(4, 4, 10, 8, Qt::yellow);
    Bytes frames = bmp(frame);
    const Bytes second = bmp(frame.convertToFormat(QImage::Format_Indexed8));
    frames.insert(frames.end(), second.begin(), second.end());
    seed("aviframes", "two-frames.tmp", frames);

    QImage mask(3, 2, QImage::Format_RGB32);
    mask.fill(Qt::white);
    mask.setPixel(1, 1, qRgb(0, 0, 0));
    QImage face(5, 4, QImage::Format_RGB32);
    face.fill(Qt::darkGreen);
    face.setPixel(2, 1, qRgb(250, 200, 10));
    seed("designer", "pictures", designerRecord(mask, face));
    seed("designer", "no-pictures", designerRecord(QImage(), QImage()));

    const std::string czech = platform::toCp1250(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy"));
    seed("codepage", "czech", Bytes(czech.begin(), czech.end()));
    Bytes every(256);
    for (size_t i = 0; i < every.size(); ++i)
        every[i] = static_cast<uint8_t>(i);
    seed("codepage", "every-byte", every);

    registrationSeeds();

    const char* paths[] = {
        "c:\\zota\\Projects\\Demo_Group\\Demo_Project\\Prochazka_Shot\\CAM.TCA",
        "C:\\ZOTA\\projects\\",
        "c:\\zota\\Media\\TON.WAV",
        "d:\\filmy\\..\\x.tape",
        "e:\\nikde",
        "/tmp//x/",
        "relativni\\cesta",
    };
    for (size_t i = 0; i < std::size(paths); ++i)
        seed("pathmapper", "path-" + std::to_string(i), Bytes(paths[i], paths[i] + std::strlen(paths[i])));

    // Play lists: local and web entries, captions or none, every line end.
    const std::string lists[] = {
        "a.zot|Alpha\r\nb.zot\r\nc.zpl|Charlie\r\nd.zot|Delta\r\n",
        "%mydir%\\Projects\\Demo.zot|" + czech + "\nhttp://example.invalid/film.zot|Web\rHTTP://host/best.zpl\n\n|",
        "c:\\zota\\Demo.zot",
    };
    for (size_t i = 0; i < std::size(lists); ++i)
        seed("playlist", "list-" + std::to_string(i) + ".zpl", Bytes(lists[i].begin(), lists[i].end()));

    // Response heads: a plain one, a redirect chain, lengths that are no
    // number or past 64 bits, bare line ends, blanks and no line end at all.
    const std::string heads[] = {
        "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 3000\r\nConnection: close\r\n\r\n",
        "HTTP/1.1 302 Found\r\nLocation: /film.zot\r\nContent-Length: 12\r\n\r\nHTTP/1.0 200 OK\r\ncontent-length:  77 \r\n\r\n",
        "HTTP/1.0 200 OK\r\nContent-Length: abc\r\nContent-Length: 9223372036854775808\r\n\r\n",
        "HTTP/1.0 200 OK\nCONTENT-LENGTH:\t0\t\nX-Pad: more\n\n",
        "HTTP/1.0 100 Continue\r\n\r\nHTTP/1.0 200 OK\r\nContent-Length: 9223372036854775807",
    };
    for (size_t i = 0; i < std::size(heads); ++i)
        seed("httpheader", "head-" + std::to_string(i), Bytes(heads[i].begin(), heads[i].end()));

    // File lists of drops and the clipboard: files of the home folder and
    // elsewhere, a folder, names with Czech letters and escapes, comments,
    // every line end, and entries that are no local file.
    const std::string homeUrl = QUrl::fromLocalFile(QString::fromStdString(home.string())).toEncoded().toStdString();
    const std::string uriLists[] = {
        homeUrl + "/Projects/Demo_Group/Demo_Project/Tanec.tape\r\n" + homeUrl + "/Projects/Demo_Group/Demo_Project/Ulice.tape\r\n",
        "# dropped\r\nfile:///tmp/V%C4%8Dern%C3%AD%20ulice.tape\r\nfile:///tmp/Les_Shot/\r\nhttp://example.invalid/film.zot\r\n",
        "file:///home/jana/Film_Group/Scene_Project\nfile://localhost/tmp/a.zpj\nfile:relative.zot\rfile:///tmp/x%00y.tape\n",
    };
    for (size_t i = 0; i < std::size(uriLists); ++i)
        seed("urilist", "list-" + std::to_string(i), Bytes(uriLists[i].begin(), uriLists[i].end()));

    shotFolderSeeds(home, demo.shots.front());
    settingsSeeds(g_out / "config");
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    g_out = fs::absolute(argv[1]);
    std::error_code ec;
    fs::remove_all(g_out, ec);
    const fs::path home = g_out / "home";
    fs::create_directories(home);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ZOTA_HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_out / "config").c_str(), 1);
    QGuiApplication app(argc, argv);
    try {
        writeSeeds(home);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
