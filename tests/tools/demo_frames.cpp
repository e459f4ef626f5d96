// Writes what a change to the compiler or the drawing must leave as it was,
// so that two builds can be compared:
//   demo_frames write <folder>      the demo film compiled (and a film of its
//                                   shots mixed and cut) into cassettes, the
//                                   demo cassette played into pictures at two
//                                   sizes and three anti-aliasing levels, and
//                                   the display benchmark's scenes composed
//                                   with a still and a moving camera
//   demo_frames compare <a> <b>     every file of a against the one of the
//                                   same name in b: cassettes byte for byte,
//                                   pictures pixel for pixel
// The random generator starts from 0 before each compile, so that both
// builds draw the same header key.

#include "engine/core/cassette/clipXplayerCassette.h"
#include "engine/core/compose/Graph3DCompose.h"
#include "engine/core/film/zocomplCompile.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/shot/TapeServShot.h"
#include "platform/random/Random.h"
#include "platform/stream/Stream.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/DemoHome.h"
#include "tests/support/PictureFile.h"
#include "tests/support/SceneFixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;
using namespace engine;

namespace {

QString name(const char* format, int a, int b, int c, int d = 0)
{
    return QString::asprintf(format, a, b, c, d);
}

bool compile(TFilm& film, const std::string& cassette)
{
    TShot shot;
    TCassetteCompiler compiler;
    compiler.Shot = &shot;
    compiler.Film = &film;
    compiler.CassetteFile = cassette;
    platform::SetRandSeed(0);
    compiler.Header.NewKey();
    return compiler.Compile();
}

void playCassette(const fs::path& cassette, const QString& out, const QString& prefix)
{
    for (auto [w, h] : { std::pair { 392, 276 }, std::pair { 640, 480 } }) {
        for (int aa = 0; aa <= 2; ++aa) {
            platform::MemoryStream stream(platform::readWholeFile(cassette));
            TCassettePlayer player;
            player.Composer().SetSize(w, h);
            player.Composer().SetAAlias(aa);
            player.SetStream(&stream);
            player.SetCassetteFull(true);
            if (!player.ReadHeader())
                throw std::runtime_error("the cassette has no header");
            int n = 0;
            for (int32_t frame = 0;; ++frame) {
                int32_t position = 20 * frame;
                if (!player.RenderAt(position)) {
                    if (position < 0)
                        break;
                    frame = -1;
                    continue;
                }
                if (const QImage* image = player.Composer().OutBitmap())
                    testsupport::writePng(QFile::encodeName(out + prefix + name("-%dx%d-aa%d-%03d.png", w, h, aa, n)).toStdString(), *image);
                ++n;
            }
        }
    }
}

void composeScenes(const QString& out)
{
    for (int actors : { 1, 0 }) {
        for (int moving : { 0, 1 }) {
            for (int aa = 0; aa <= 2; ++aa) {
                std::unique_ptr<tgobject> scene;
                if (actors)
                    scene = testsupport::makeWalkerCrowd(10);
                else
                    scene = std::make_unique<testsupport::GeneratedScene>(10);
                TFrameComposer composer;
                composer.SetActive(true);
                composer.SetAAlias(aa);
                composer.SetSize(392, 276);
                composer.ActorList = scene.get();
                for (int n = 0; n < 8; ++n) {
                    TCameraPart camera = DefaultCamera;
                    if (moving)
                        camera.CX = static_cast<int16_t>(n * 7 - 20);
                    composer.SetCamera(camera);
                    composer.Tick = n;
                    composer.ComposeFrame();
                    if (const QImage* image = composer.OutBitmap())
                        testsupport::writePng(QFile::encodeName(out + name("scene-a%d-m%d-aa%d-%03d.png", actors, moving, aa, n)).toStdString(), *image);
                }
            }
        }
    }
}

int write(const fs::path& folder)
{
    fs::create_directories(folder);
    QTemporaryDir home;
    qputenv("ZOTA_HOME", home.path().toUtf8());
    testsupport::writeDemoHome(home.path().toStdString(), "c:\\zota\\");
    const std::string project = testsupport::demoProjectStored("c:\\zota\\");
    const fs::path local = fs::path(home.path().toStdString()) / "Projects" / "Demo_Group" / "Demo_Project";

    TFilm demo = testsupport::demoFilm("c:\\zota\\");
    if (!compile(demo, project + "Demo.zot"))
        throw std::runtime_error("the demo film did not compile");
    platform::writeFileAtomically(folder / "Demo.zot", platform::readWholeFile(local / "Demo.zot"));

    // The demo's shots again and again, not one after the other, with cuts
    // inside a shot and tracks left out.
    TFilm mixed = testsupport::demoFilm("c:\\zota\\");
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3; ++i) {
            auto clip = CreateClip(demo.GetClip((i + round) % 3)->ShotPath);
            *clip = *demo.GetClip((i + round) % 3);
            clip->StartFrame = std::min(clip->StopFrame, round * 2);
            if (round == 1)
                clip->TrackMask[size_t(i % 2)] = '0';
            mixed.AddClip(std::move(clip));
        }
    }
    if (!compile(mixed, project + "Mixed.zot"))
        throw std::runtime_error("the mixed film did not compile");
    platform::writeFileAtomically(folder / "Mixed.zot", platform::readWholeFile(local / "Mixed.zot"));

    const QString out = QString::fromStdString(folder.string()) + "/";
    playCassette(folder / "Demo.zot", out, "demo");
    composeScenes(out);
    return 0;
}

int compare(const fs::path& a, const fs::path& b)
{
    int files = 0, differ = 0;
    for (const auto& entry : fs::directory_iterator(a)) {
        const fs::path other = b / entry.path().filename();
        ++files;
        bool same = false;
        if (!fs::exists(other)) {
            std::printf("missing in %s: %s\n", b.c_str(), entry.path().filename().c_str());
        } else if (entry.path().extension() == ".png") {
            const QImage x = QImage(QString::fromStdString(entry.path().string())).convertToFormat(QImage::Format_RGB32);
            const QImage y = QImage(QString::fromStdString(other.string())).convertToFormat(QImage::Format_RGB32);
            same = x == y;
            if (!same && x.size() == y.size()) {
                int pixels = 0;
                for (int row = 0; row < x.height(); ++row)
                    for (int col = 0; col < x.width(); ++col)
                        pixels += x.pixel(col, row) != y.pixel(col, row);
                std::printf("%s: %d pixels differ\n", entry.path().filename().c_str(), pixels);
            } else if (!same) {
                std::printf("%s: sizes differ\n", entry.path().filename().c_str());
            }
        } else {
            same = platform::readWholeFile(entry.path()) == platform::readWholeFile(other);
            if (!same)
                std::printf("%s: bytes differ\n", entry.path().filename().c_str());
        }
        differ += !same;
    }
    std::printf("%d files compared, %d differ\n", files, differ);
    return differ == 0 && files > 0 ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QGuiApplication app(argc, argv);
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "write" && argc == 3)
            return write(argv[2]);
        if (command == "compare" && argc == 4)
            return compare(argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo_frames: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: demo_frames write <folder> | demo_frames compare <a> <b>\n");
    return 2;
}
