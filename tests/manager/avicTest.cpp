#include "manager/avic.h"
#include "manager/AviWorkNotes.h"
#include "manager/avicFrames.h"
#include "manager/clipXplayer.h"
#include "manager/cssize.h"
#include "manager/MediaPlayer.h"
#include "platform/arith/Arith.h"
#include "platform/avi/AviFileWriter.h"
#include "platform/codepage/Cp1250.h"
#include "platform/settings/Settings.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Endian.h"
#include "platform/stream/Stream.h"
#include "engine/core/film/zocomplCompile.h"
#include "engine/core/shot/TapeServShot.h"
#include "tests/support/DemoHome.h"
#include "tests/support/Ffmpeg.h"
#include "tests/support/FilmCassette.h"
#include "tests/support/RiffWalker.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>

using manager::TAviConv;
using manager::TCSize;
using manager::TZoClipXPlayer;
using Bytes = std::vector<uint8_t>;

namespace {

// Answers the size dialog as soon as it shows.
void answerSizeDialog(TCSize& dialog, int width, int height, bool ok)
{
    QTimer::singleShot(0, &dialog, [&dialog, width, height, ok] {
        dialog.seWidth->setValue(width);
        dialog.seHeight->setValue(height);
        if (ok)
            dialog.accept();
        else
            dialog.reject();
    });
}

// The window as the tests use it: messages are kept instead of shown.
// Sets a variable of the environment while it lives.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const std::filesystem::path& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, QByteArray::fromStdString(value.string()));
    }
    ~EnvironmentOverride()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// The window as the tests use it: messages are kept instead of shown, and
// the settings and the frame file are its own, apart from tests that run
// beside it.
struct Window {
    testsupport::TempDir own;
    EnvironmentOverride config { "XDG_CONFIG_HOME", own.file("config") };
    EnvironmentOverride cache { "XDG_CACHE_HOME", own.file("cache") };
    TCSize sizeDialog;
    TAviConv form { sizeDialog };
    QStringList errors;
    Window()
    {
        form.ShowError = [this](const QString& message) { errors << message; };
    }
};

// Exports the cassette as a user does: START in the open window, which is
// closed again once the render is over.
void exportCassette(TAviConv& form, const std::filesystem::path& cassette)
{
    QTimer::singleShot(0, &form, [&form] {
        form.btStart->click();
        form.reject();
    });
    form.AviConvert(QString::fromStdString(cassette.string()));
}

// The pictures a player shows when it is brought to a frame, one frame of
// the cassette after another, as long as the cassette lasts.
std::vector<QImage> frameByFrame(const std::filesystem::path& cassette, int width, int height)
{
    TZoClipXPlayer player;
    player.setFixedSize(width, height);
    player.SetAAlias(1);
    player.SetActive(true);
    player.OpenFile(cassette.string());
    player.Restart();
    player.Pause();
    EXPECT_TRUE(player.ReadHeader());
    std::vector<QImage> frames;
    for (int32_t time = 0;;) {
        int32_t position = time;
        if (!player.RenderAt(position)) {
            if (position < 0)
                break;
            continue;
        }
        player.RenderTo({ 0, 0, width, height }, nullptr);
        frames.push_back(player.OutBitmap()->copy());
        time += 20;
    }
    return frames;
}

Bytes rgbOf(const std::vector<QImage>& frames)
{
    Bytes rgb;
    for (const QImage& frame : frames)
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb c = frame.pixel(x, y);
                rgb.insert(rgb.end(), { uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)) });
            }
    return rgb;
}

// The nearest colour of the 8-bit table, looked for over the whole table.
QRgb nearestOf256(QRgb c)
{
    QRgb best = 0;
    int bestDistance = INT32_MAX;
    for (uint32_t entry : platform::aviPalette8()) {
        const int dr = int(entry >> 16 & 0xFF) - qRed(c), dg = int(entry >> 8 & 0xFF) - qGreen(c), db = int(entry & 0xFF) - qBlue(c);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = qRgb(int(entry >> 16 & 0xFF), int(entry >> 8 & 0xFF), int(entry & 0xFF));
        }
    }
    return best;
}

std::vector<QImage> mapped(std::vector<QImage> frames, QRgb (*map)(QRgb))
{
    for (QImage& frame : frames)
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                frame.setPixel(x, y, map(frame.pixel(x, y)));
    return frames;
}

QRgb byBrightness(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000 >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); }

// The video stream's header fields that players do not report.
struct StreamFields {
    uint32_t scale = 0, rate = 0, length = 0, formatSize = 0;
};

StreamFields streamFields(const std::filesystem::path& video)
{
    const Bytes bytes = platform::readWholeFile(video);
    const auto chunks = testsupport::walkRiff(bytes);
    const auto* strh = testsupport::findChunk(chunks, "strh");
    const auto* strf = testsupport::findChunk(chunks, "strf");
    if (!strh || !strf)
        return {};
    const uint8_t* h = bytes.data() + strh->offset + 8;
    return { platform::getU32(h + 20), platform::getU32(h + 24), platform::getU32(h + 32), strf->size };
}

// The window at rest again: settings open, START up, the player shown, the
// frame file left empty.
void expectAtRest(const TAviConv& form)
{
    EXPECT_FALSE(form.Rendering());
    EXPECT_TRUE(form.Panel1->isEnabled());
    EXPECT_TRUE(form.GroupBox1->isEnabled());
    EXPECT_FALSE(form.btStart->isChecked());
    EXPECT_TRUE(form.btStart->isEnabled());
    EXPECT_EQ(form.btStart->text(), "START");
    EXPECT_FALSE(form.Gauge->isVisibleTo(&form));
    EXPECT_EQ(form.Label6->text(), "Hotovo");
    EXPECT_TRUE(form.cplayer->isVisibleTo(&form));
    EXPECT_FALSE(form.pb->isVisibleTo(&form));
    const auto frameFile = manager::AviFrameFile::SettingPath();
    EXPECT_TRUE(std::filesystem::exists(frameFile));
    EXPECT_EQ(std::filesystem::exists(frameFile) ? std::filesystem::file_size(frameFile) : 1, 0u);
}

}

TEST(CSize, SizesAreHeldToTheSpinBoxLimits)
{
    TCSize dialog;
    EXPECT_EQ(dialog.FrameWidth(), 300);
    EXPECT_EQ(dialog.FrameHeight(), 200);
    struct Case { int32_t width, height, expectedWidth, expectedHeight; };
    const Case cases[] = { { 640, 480, 640, 480 }, { 20, 20, 64, 48 }, { 5000, 5000, 1024, 800 }, { -3, 0, 64, 48 } };
    for (const Case& c : cases) {
        dialog.SetFrameWidth(c.width);
        dialog.SetFrameHeight(c.height);
        EXPECT_EQ(dialog.FrameWidth(), c.expectedWidth) << c.width;
        EXPECT_EQ(dialog.FrameHeight(), c.expectedHeight) << c.height;
    }
}

TEST(AviConv, StartsWithTheListedSettings)
{
    TCSize sizeDialog;
    TAviConv form(sizeDialog);
    EXPECT_EQ(form.avi.Width(), 320);
    EXPECT_EQ(form.avi.Height(), 200);
    EXPECT_EQ(form.cplayer->width(), 320);
    EXPECT_EQ(form.cplayer->height(), 200);
    EXPECT_EQ(form.seFrameTime->value(), 100);
    EXPECT_EQ(form.Frmps(), 10);
    EXPECT_EQ(form.pfmps->currentIndex(), 2);
    EXPECT_EQ(form.caa->currentIndex(), 0);
    EXPECT_EQ(form.cplayer->AAlias(), 1);
    EXPECT_EQ(form.spdepth->value(), 0);
    EXPECT_EQ(form.Spq->value(), 2);
    EXPECT_EQ(form.cbsize->count(), 18);
    EXPECT_EQ(form.cbFrmps->count(), 12);
    EXPECT_FALSE(form.button4->isEnabled());
    EXPECT_FALSE(form.pb->isVisibleTo(&form));
    EXPECT_FALSE(form.seFrameTime->isVisibleTo(&form));
    EXPECT_EQ(form.size(), QSize(728, 536));
}

TEST(AviConv, SpeedGivesTheFrameTime)
{
    struct Case { const char* text; double frmps; int frameTime; };
    const Case cases[] = {
        { "24", 24, 42 },  // 41.67
        { "30", 30, 33 },
        { "8", 8, 125 },
        { "7,5", 7.5, 133 },
        { "16", 16, 62 },  // 62.5 goes to the even neighbour
        { "abc", 16, 62 },  // not a number: ignored
        { "-5", 16, 62 },
        { "0", 16, 62 },
        { "0.01", 0.1, 10000 },  // held to what the frame time can express
        { "5000", 1000, 1 },
    };
    TCSize sizeDialog;
    TAviConv form(sizeDialog);
    for (const Case& c : cases) {
        form.cbFrmps->setCurrentText(c.text);
        form.cbsizeChange();
        EXPECT_EQ(form.Frmps(), c.frmps) << c.text;
        EXPECT_EQ(form.seFrameTime->value(), c.frameTime) << c.text;
    }
}

TEST(AviConv, TypedSizeIsHeldToTheSizeDialogsLimits)
{
    struct Case { const char* text; int width, height; };
    const Case cases[] = {
        { "640x480", 640, 480 },
        { " 200 X 150 ", 200, 150 },
        { "5000x3", 1024, 48 },
        { "10x9999", 64, 800 },
        { "abcxdef", 64, 48 },
        { "800x600", 800, 600 },
    };
    TCSize sizeDialog;
    TAviConv form(sizeDialog);
    for (const Case& c : cases) {
        form.cbsize->setCurrentText(c.text);
        form.cbsizeChange();
        EXPECT_EQ(form.avi.Width(), c.width) << c.text;
        EXPECT_EQ(form.avi.Height(), c.height) << c.text;
        EXPECT_EQ(form.cplayer->size(), QSize(c.width, c.height)) << c.text;
        EXPECT_EQ(form.pb->size(), QSize(c.width, c.height)) << c.text;
    }
}

TEST(AviConv, OtherSizeAsksTheDialogAndCancelKeepsSizeAndSpeed)
{
    TCSize sizeDialog;
    TAviConv form(sizeDialog);
    form.cbsize->setCurrentText(QStringLiteral("Jiná..."));
    answerSizeDialog(sizeDialog, 500, 300, true);
    form.cbsizeChange();
    EXPECT_EQ(form.avi.Width(), 500);
    EXPECT_EQ(form.avi.Height(), 300);

    // A new speed while the size box shows "Jiná..." asks again; Cancel keeps both.
    form.cbFrmps->setCurrentText("25");
    answerSizeDialog(sizeDialog, 100, 100, false);
    form.cbsizeChange();
    EXPECT_EQ(form.avi.Width(), 500);
    EXPECT_EQ(form.avi.Height(), 300);
    EXPECT_EQ(form.Frmps(), 10);
    EXPECT_EQ(form.seFrameTime->value(), 100);

    // The dialog opens with the current size.
    answerSizeDialog(sizeDialog, 0, 0, true);
    form.cbsizeChange();
    EXPECT_EQ(form.avi.Width(), 64);
    EXPECT_EQ(form.Frmps(), 25);
    EXPECT_EQ(form.seFrameTime->value(), 40);
}

TEST(AviConv, PlayerSitsInTheMiddleOfThePictureArea)
{
    TCSize sizeDialog;
    TAviConv form(sizeDialog);
    form.Panel5->resize(401, 300);
    form.Panel5Resize();
    EXPECT_EQ(form.cplayer->pos(), QPoint(40, 50));
    EXPECT_EQ(form.pb->pos(), QPoint(40, 50));
    form.Panel5->resize(301, 100);  // smaller than the player: towards zero
    form.Panel5Resize();
    EXPECT_EQ(form.cplayer->pos(), QPoint(-9, -50));
}

TEST(AviConv, VideoIsNamedAfterTheCassette)
{
    struct Case { const char* cassette; const char* video; };
    const Case cases[] = {
        { "Film.zot", "Film.avi" },
        { "b.c/film.ZOT", "b.c/film.avi" },
        { "film.two.zot", "film.two.avi" },
        { "Procházka.zot", "Procházka.avi" },
        { "映画 Ω.zot", "映画 Ω.avi" },
    };
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir.file("b.c"));
    for (const Case& c : cases) {
        const QString cassette = QString::fromStdString(dir.file(c.cassette).string());
        testsupport::writeFilmCassette(dir.file(c.cassette), { 5 });
        Window window;
        TAviConv& form = window.form;
        QStringList& errors = window.errors;
        QTimer::singleShot(0, &form, [&form] { form.reject(); });
        form.AviConvert(cassette);
        EXPECT_EQ(form.AviFileName().toStdString(), dir.file(c.video).string());
        EXPECT_EQ(form.windowTitle(), "Corvanta AviConvert: " + cassette + " >> " + QString(c.video).section('/', -1));
        EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    }
}

TEST(AviExport, FramesAreThePlayersPicturesAtEveryDepth)
{
    if (!testsupport::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempDir dir;
    const auto cassette = dir.file("Walk.zot"), video = dir.file("Walk.avi");
    testsupport::writeFilmCassette(cassette, { 12, 9 });
    // At 5 frames a second every video frame is one frame of the cassette.
    const std::vector<QImage> shown = frameByFrame(cassette, 160, 120);
    ASSERT_EQ(shown.size(), 19u);  // 11 + 8 frame records

    struct Case { int item; const char* pixelFormat; uint32_t formatSize; std::vector<QImage> expected; };
    const Case cases[] = {
        { 3, "bgr24", 40, shown },
        { 2, "pal8", 1064, mapped(shown, nearestOf256) },
        { 1, "pal8", 1064, mapped(shown, nearestOf256) },  // "4 bit - 16 barev" stores 8 bits
        { 0, "pal8", 48, mapped(shown, byBrightness) },
    };
    Window window;
    TAviConv& form = window.form;
    form.cbsize->setCurrentText("160x120");
    form.cbFrmps->setCurrentText("5");
    form.cbsizeChange();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        form.pfmps->setCurrentIndex(c.item);
        exportCassette(form, cassette);
        expectAtRest(form);
        EXPECT_TRUE(window.errors.isEmpty()) << window.errors.join("; ").toStdString();
        EXPECT_TRUE(form.button4->isEnabled());
        EXPECT_EQ(form.FramesDone(), 19);
        EXPECT_EQ(testsupport::probeStreamValue(video, 0, "codec_name"), "rawvideo");
        EXPECT_EQ(testsupport::probeStreamValue(video, 0, "pix_fmt"), c.pixelFormat);
        EXPECT_EQ(testsupport::probeStreamValue(video, 0, "width"), "160");
        EXPECT_EQ(testsupport::probeStreamValue(video, 0, "height"), "120");
        EXPECT_EQ(testsupport::probeStreamValue(video, 0, "nb_read_frames"), "19");
        EXPECT_EQ(testsupport::probeStreamValue(video, 0, "r_frame_rate"), "5/1");
        const StreamFields fields = streamFields(video);
        EXPECT_EQ(fields.scale, 200u);
        EXPECT_EQ(fields.rate, 1000u);
        EXPECT_EQ(fields.length, 19u);
        EXPECT_EQ(fields.formatSize, c.formatSize);
        const auto decoded = testsupport::decodeVideoRgb24(video);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(*decoded == rgbOf(c.expected));
    }
}

TEST(AviExport, TwentyFourFramesASecondKeepTheFrameTimeOf42)
{
    if (!testsupport::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempDir dir;
    const auto cassette = dir.file("Walk.zot"), video = dir.file("Walk.avi");
    testsupport::writeFilmCassette(cassette, { 30 });
    Window window;
    TAviConv& form = window.form;
    form.cbsize->setCurrentText("80x60");
    form.cbFrmps->setCurrentText("24");
    form.cbsizeChange();
    form.pfmps->setCurrentIndex(3);
    exportCassette(form, cassette);
    expectAtRest(form);
    EXPECT_TRUE(window.errors.isEmpty()) << window.errors.join("; ").toStdString();
    // The clip's 29 frame records last 580 clock units: 140 video frames at
    // 24 a second, the last at 579 in the passage after the last record.
    // (Its header counts 30 frames, one more than the clip holds.)
    EXPECT_EQ(form.FramesDone(), 140);
    const StreamFields fields = streamFields(video);
    EXPECT_EQ(fields.scale, 42u);
    EXPECT_EQ(fields.rate, 1000u);
    EXPECT_EQ(fields.length, uint32_t(form.FramesDone()));
    EXPECT_EQ(testsupport::probeStreamValue(video, 0, "r_frame_rate"), "500/21");
    EXPECT_EQ(testsupport::probeStreamValue(video, 0, "nb_read_frames"), std::to_string(form.FramesDone()));
    EXPECT_EQ(testsupport::probeStreamValue(video, 0, "width"), "80");
}

TEST(AviExport, SampleShowsTheWrittenVideoInTheMediaPlayer)
{
    testsupport::TempDir dir;
    const auto cassette = dir.file("Walk.zot"), video = dir.file("Walk.avi");
    testsupport::writeFilmCassette(cassette, { 10 });
    Window window;
    TAviConv& form = window.form;
    form.cbsize->setCurrentText("80x60");
    form.cbsizeChange();
    form.pfmps->setCurrentIndex(3);
    exportCassette(form, cassette);
    ASSERT_TRUE(form.button4->isEnabled());
    form.button4->click();
    ASSERT_NE(form.PreviewPlayer, nullptr);
    form.PreviewPlayer->SetAudioOutput(QStringLiteral("null"));
    form.button4->click();
    EXPECT_TRUE(form.PreviewWindow->isVisible());
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return form.PreviewPlayer->FramesShown() > 0; }));
    EXPECT_EQ(form.PreviewPlayer->VideoSize(), QSize(80, 60));
    // Closing the sample lets go of the video.
    form.PreviewWindow->reject();
    EXPECT_FALSE(form.PreviewPlayer->IsOpen());
}

struct Cut { int shot; int32_t start, stop; };

// The demo film compiled into a cassette at path, or, with cuts, a film of
// those cuts of the demo's shots (0 the walk, 20 frames; 1 the street, 10;
// 2 the dance, 16); the header's length.
static uint32_t writeDemoCassette(const std::filesystem::path& home, const std::filesystem::path& path,
                                  const std::vector<Cut>& cuts = {})
{
    const QByteArray oldHome = qgetenv("ZOTA_HOME");
    qputenv("ZOTA_HOME", QByteArray::fromStdString(home.string()));
    testsupport::writeDemoHome(home, "c:\\zota\\");
    TFilm film = testsupport::demoFilm("c:\\zota\\");
    if (!cuts.empty()) {
        TFilm demo = std::move(film);
        film = TFilm();
        film.FileName = demo.FileName;
        for (const Cut& cut : cuts) {
            auto clip = CreateClip(demo.GetClip(cut.shot)->ShotPath);
            clip->StartFrame = cut.start;
            clip->StopFrame = cut.stop;
            clip->TrackMask = demo.GetClip(cut.shot)->TrackMask;
            film.AddClip(std::move(clip));
        }
    }
    engine::TShot shot;
    TCassetteCompiler compiler;
    compiler.Film = &film;
    compiler.Shot = &shot;
    compiler.CassetteFile = platform::toCp1250(QString::fromStdString(path.string()));
    const bool compiled = compiler.Compile();
    qputenv("ZOTA_HOME", oldHome);
    EXPECT_TRUE(compiled);
    return static_cast<uint32_t>(film.GetTotalLength());
}

TEST(AviExport, TheVideoHoldsEveryClipForTheFilmsWholeLength)
{
    if (!testsupport::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempDir dir;
    const auto demo = dir.file("Demo.zot"), eight = dir.file("Eight.zot");
    const uint32_t demoLength = writeDemoCassette(dir.file("home"), demo);
    ASSERT_EQ(demoLength, 19u + 9u + 15u);
    // Eight clips of unequal length: 3, 7, 1, 6, 8, 12, 17 and 5 frames.
    const uint32_t eightLength = writeDemoCassette(dir.file("home8"), eight,
        { { 0, 0, 3 }, { 1, 2, 9 }, { 2, 5, 6 }, { 0, 0, 6 }, { 1, 1, 9 }, { 2, 3, 15 }, { 0, 1, 18 }, { 1, 4, 9 } });
    ASSERT_EQ(eightLength, 59u);
    // The walker's eight clips: 3 + 10 + 1 + 6 + 15 + 2 + 8 + 5 frame records
    // (this cassette's header counts one frame more per clip, so its end
    // ends the video). Nothing in it moves by itself, so every picture of it
    // depends only on the time it shows.
    const auto walker = dir.file("Walker.zot");
    testsupport::writeFilmCassette(walker, { 4, 11, 2, 7, 16, 3, 9, 6 });
    struct Case { const char* what; std::filesystem::path cassette; uint32_t length; int depth; bool samePictures; };
    const Case cases[] = {
        { "demo film", demo, demoLength, 0, false },
        { "demo film, motion blur", demo, demoLength, 20, false },
        { "eight clips", eight, eightLength, 0, false },
        { "eight clips, motion blur", eight, eightLength, 30, false },
        { "the walker's eight clips", walker, 50, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window window;
        TAviConv& form = window.form;
        form.cbsize->setCurrentText("80x60");
        form.cbFrmps->setCurrentText("10");
        form.cbsizeChange();
        form.pfmps->setCurrentIndex(3);
        form.spdepth->setValue(c.depth);
        form.Spq->setValue(3);
        exportCassette(form, c.cassette);
        expectAtRest(form);
        EXPECT_TRUE(window.errors.isEmpty()) << window.errors.join("; ").toStdString();
        const std::filesystem::path video = c.cassette.parent_path() / (c.cassette.stem().string() + ".avi");
        // Ten video frames a second for the header's frames at five.
        const uint32_t frames = 2 * c.length;
        EXPECT_EQ(uint32_t(form.FramesDone()), frames);
        EXPECT_EQ(streamFields(video).length, frames);
        EXPECT_EQ(testsupport::probeStreamValue(video, 0, "nb_read_frames"), std::to_string(frames));
        EXPECT_DOUBLE_EQ(std::stod(testsupport::probeStreamValue(video, 0, "duration")), c.length / 5.0);
        if (!c.samePictures)
            continue;
        // Every second video frame stands at the start of a frame: each clip's
        // frames in order, as the player shows them one after another.
        const std::vector<QImage> shown = frameByFrame(c.cassette, 80, 60);
        ASSERT_EQ(shown.size(), size_t(c.length));
        const auto decoded = testsupport::decodeVideoRgb24(video);
        ASSERT_TRUE(decoded.has_value());
        const size_t frameBytes = 80 * 60 * 3;
        ASSERT_EQ(decoded->size(), frames * frameBytes);
        for (size_t k = 0; k < shown.size(); ++k) {
            const Bytes expected = rgbOf({ shown[k] });
            const auto at = decoded->begin() + std::ptrdiff_t(2 * k * frameBytes);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), at)) << "frame " << k;
        }
    }
}

TEST(AviExport, SlowRatesKeepTheWholeFilm)
{
    if (!testsupport::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempDir dir;
    const auto cassette = dir.file("Walk.zot"), video = dir.file("Walk.avi");
    testsupport::writeFilmCassette(cassette, { 41 });
    Window window;
    TAviConv& form = window.form;
    form.cbsize->setCurrentText("80x60");
    form.pfmps->setCurrentIndex(3);
    std::map<int, Bytes> videos;
    std::map<int, int> frames;
    for (int rate : { 5, 2 }) {
        form.cbFrmps->setCurrentText(QString::number(rate));
        form.cbsizeChange();
        exportCassette(form, cassette);
        expectAtRest(form);
        EXPECT_TRUE(window.errors.isEmpty()) << window.errors.join("; ").toStdString();
        frames[rate] = form.FramesDone();
        videos[rate] = testsupport::decodeVideoRgb24(video).value_or(Bytes {});
    }
    // 41 frames at 2 a second: 16 video frames, 2.5 cassette frames apart,
    // the last one at frame 37 of the 40 the clip plays.
    ASSERT_EQ(frames[2], 16);
    ASSERT_EQ(frames[5], 40);
    const size_t frameBytes = 80 * 60 * 3;
    ASSERT_EQ(videos[2].size(), 16 * frameBytes);
    ASSERT_EQ(videos[5].size(), 40 * frameBytes);
    // Every second frame at 2 a second stands at a whole frame of the
    // cassette, 5 frames on: it shows what the 5-a-second video shows there.
    for (size_t k = 0; k < 16; k += 2) {
        const auto slow = videos[2].begin() + std::ptrdiff_t(k * frameBytes);
        const auto fast = videos[5].begin() + std::ptrdiff_t(k / 2 * 5 * frameBytes);
        EXPECT_TRUE(std::equal(slow, slow + std::ptrdiff_t(frameBytes), fast)) << "frame " << k;
    }
}

TEST(AviExport, MotionBlurRendersQualitySubFramesPerVideoFrame)
{
    testsupport::TempDir dir;
    const auto cassette = dir.file("Walk.zot");
    testsupport::writeFilmCassette(cassette, { 16 });
    Window window;
    TAviConv& form = window.form;
    form.cbsize->setCurrentText("64x48");
    form.cbsizeChange();
    int renders = 0;
    form.cplayer->OnPaintFrame = [&renders](TZoClipXPlayer*) { ++renders; };
    std::map<int, std::pair<int, int>> byDepth;
    for (int depth : { 0, 20 }) {
        form.spdepth->setValue(depth);
        form.Spq->setValue(4);
        renders = 0;
        exportCassette(form, cassette);
        EXPECT_TRUE(window.errors.isEmpty()) << window.errors.join("; ").toStdString();
        byDepth[depth] = { form.FramesDone(), renders };
    }
    // Without blur every render is a frame; with depth 20 and quality 4 the
    // first frame is done after one render and every later one after four
    // more (the first frame's render counts towards the second).
    const auto [plainFrames, plainRenders] = byDepth[0];
    const auto [blurFrames, blurRenders] = byDepth[20];
    EXPECT_EQ(plainRenders, plainFrames);
    EXPECT_NEAR(blurFrames, plainFrames, 1);
    EXPECT_GE(blurRenders, 4 * (blurFrames - 1));
    EXPECT_LE(blurRenders, 4 * blurFrames);
}

TEST(AviExport, DamagedCassetteEndsTheExportCleanly)
{
    testsupport::TempDir dir;
    const auto cassette = dir.file("Walk.zot"), video = dir.file("Walk.avi");
    const Bytes whole = testsupport::filmCassetteBytes({ 10, 10, 10 });
    const auto blocks = testsupport::cassetteBlockOffsets(whole);
    ASSERT_EQ(blocks.size(), 4u);
    struct Case { const char* what; size_t block; };
    const Case cases[] = { { "second clip", 2 }, { "header", 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = whole;
        damaged[blocks[c.block] + 24] ^= 0xFF;  // the block's magic
        platform::writeFileAtomically(cassette, damaged);
        platform::writeFileAtomically(video, { 'o', 'l', 'd' });
        Window window;
        TAviConv& form = window.form;
        QStringList& errors = window.errors;
        form.cbsize->setCurrentText("80x60");
        form.cbsizeChange();
        exportCassette(form, cassette);
        expectAtRest(form);
        // The preview may have told of a damaged header already.
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_FALSE(errors.back().isEmpty());
        EXPECT_FALSE(form.button4->isEnabled());
        // No video was made of a film that could not be read whole.
        EXPECT_EQ(platform::readWholeFile(video), (Bytes { 'o', 'l', 'd' }));
    }
}

TEST(AviExport, StopAndCloseWriteTheFramesRenderedSoFar)
{
    if (!testsupport::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempDir dir;
    const auto cassette = dir.file("Walk.zot"), video = dir.file("Walk.avi");
    testsupport::writeFilmCassette(cassette, { 40 });
    for (bool close : { false, true }) {
        SCOPED_TRACE(close ? "Zavřít" : "STOP");
        Window window;
        TAviConv& form = window.form;
        form.cbsize->setCurrentText("64x48");
        form.cbsizeChange();
        // The gauge moves on at the start of every pass; at 3 frames the
        // user presses the button, and the pass under way still counts.
        QObject::connect(form.Gauge, &QProgressBar::valueChanged, &form, [&form, close](int frames) {
            if (frames == 3 && form.btStart->isChecked() && form.Rendering())
                (close ? form.SpeedButton1 : form.btStart)->click();
        });
        bool closed = false;
        QObject::connect(&form, &QDialog::finished, [&closed] { closed = true; });
        QTimer::singleShot(0, &form, [&form, close] {
            form.btStart->click();
            if (!close)
                form.reject();
        });
        form.AviConvert(QString::fromStdString(cassette.string()));
        EXPECT_TRUE(closed);
        expectAtRest(form);
        EXPECT_TRUE(window.errors.isEmpty()) << window.errors.join("; ").toStdString();
        EXPECT_EQ(form.FramesDone(), 4);
        EXPECT_EQ(testsupport::probeStreamValue(video, 0, "nb_read_frames"), "4");
    }
}

TEST(AviExport, FrameFileThatCannotBeMadeEndsTheExportCleanly)
{
    testsupport::TempDir dir;
    const auto cassette = dir.file("Walk.zot");
    testsupport::writeFilmCassette(cassette, { 10 });
    platform::writeFileAtomically(dir.file("notafolder"), { 1 });
    Window window;
    TAviConv& form = window.form;
    QStringList& errors = window.errors;
    platform::Settings::setValue("AviFrameFile", QString::fromStdString(dir.file("notafolder/avi.tmp").string()));
    exportCassette(form, cassette);
    EXPECT_FALSE(form.Rendering());
    EXPECT_TRUE(form.Panel1->isEnabled());
    EXPECT_EQ(form.Label6->text(), "Hotovo");
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("Walk.avi")));
}

// A killed export leaves its video's work file behind; the next export of
// that video removes it, but not the work file of an export still running.
TEST(AviExport, AKilledExportsWorkFileGoesWithTheNextStart)
{
    testsupport::TempDir dir;
    const auto cassette = dir.file("Walk.zot"), video = dir.file("Walk.avi");
    testsupport::writeFilmCassette(cassette, { 10 });
    const auto leftover = dir.file(platform::atomicTemporaryPrefix(video) + "K1lledExport~");
    platform::writeFileAtomically(leftover, Bytes(4096, 0x40));
    platform::AtomicFile running(video);
    running.stream().WriteBuffer("x", 1);

    Window window;
    // A killed export of another video elsewhere left its work file and its
    // note; one still running holds its note.
    const auto other = dir.file("Elsewhere/Other.avi");
    std::filesystem::create_directories(other.parent_path());
    const auto otherLeftover = other.parent_path() / (platform::atomicTemporaryPrefix(other) + "K1lledExpor2~");
    platform::writeFileAtomically(otherLeftover, Bytes(4096, 0x41));
    std::filesystem::create_directories(manager::TAviWorkNote::Folder());
    const auto killedNote = manager::TAviWorkNote::Folder() / "killed-export-of-other.note";
    const std::string otherPath = other.string();
    platform::writeFileAtomically(killedNote, Bytes(otherPath.begin(), otherPath.end()));
    const auto third = dir.file("Third.avi");
    const auto thirdLeftover = dir.file(platform::atomicTemporaryPrefix(third) + "StillRunning~");
    platform::writeFileAtomically(thirdLeftover, Bytes(16, 0x42));
    const manager::TAviWorkNote runningNote(third);
    window.form.cbsize->setCurrentText("64x48");
    window.form.cbsizeChange();
    exportCassette(window.form, cassette);
    EXPECT_TRUE(window.errors.isEmpty()) << window.errors.join("; ").toStdString();
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_FALSE(std::filesystem::exists(otherLeftover));
    EXPECT_FALSE(std::filesystem::exists(killedNote));
    EXPECT_TRUE(std::filesystem::exists(running.temporaryPath()));
    EXPECT_TRUE(std::filesystem::exists(thirdLeftover)) << "a running export's files stay";
    EXPECT_GT(std::filesystem::file_size(video), 0u);
}
