#include "manager/clipXplayer.h"

#include "engine/core/cassette/clipXplayerCassette.h"
#include "platform/midi/RecordingMidiOutput.h"
#include "tests/support/FilmCassette.h"
#include "tests/support/PlayerFilm.h"

#include <QImage>

#include <memory>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

using namespace engine;
using manager::TZoClipXPlayer;

namespace {

constexpr int kWidth = 392;
constexpr int kHeight = 276;

// Brings the player to position p, loading clip blocks on the way; false at
// the end of the cassette.
template <typename Player>
bool renderTo(Player& player, int32_t p)
{
    while (!player.RenderAt(p))
        if (p < 0)
            return false;
    return true;
}

}

TEST(ClipXPlayerCore, TheHeadlessCoreComposesThePicturesOfThePlayerControl)
{
    testsupport::PlayerFilm titled;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t aalias;
    };
    const Case cases[] = {
        { "film cassette", testsupport::filmCassetteBytes({ 9, 5 }), 0 },
        { "film cassette, anti-aliased", testsupport::filmCassetteBytes({ 9, 5 }), 1 },
        { "titles and dusk, anti-aliased 3x3", titled.bytes, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::MemoryStream widgetStream(c.bytes);
        platform::MemoryStream coreStream(c.bytes);

        TZoClipXPlayer control;
        control.resize(kWidth, kHeight);
        control.SetVirtualDisplay(true);
        control.SetActive(true);
        control.SetAAlias(c.aalias);
        control.SetStream(&widgetStream);
        control.SetCassetteFull(true);
        control.Pause();
        ASSERT_TRUE(control.ReadHeader());

        // The title in the face and colour the control gives it.
        TCassettePlayer core;
        TFrameComposer& composer = core.Composer();
        composer.SetSize(kWidth, kHeight);
        composer.SetAAlias(c.aalias);
        composer.TitleFont = control.font();
        composer.TitleColor = platform::fromQColor(control.palette().color(QPalette::WindowText));
        core.SetStream(&coreStream);
        core.SetCassetteFull(true);
        ASSERT_TRUE(core.ReadHeader());

        int frames = 0;
        for (int32_t position = 0;; position += 5) {
            SCOPED_TRACE(position);
            const bool more = renderTo(control, position);
            ASSERT_EQ(renderTo(core, position), more);
            if (!more)
                break;
            ++frames;
            ASSERT_TRUE(control.OutBitmap() && composer.OutBitmap());
            ASSERT_EQ(*composer.OutBitmap(), *control.OutBitmap());

            // And as the export takes its frames, at a size of its own.
            QImage fromControl(200, 150, QImage::Format_RGB32);
            QImage fromCore(200, 150, QImage::Format_RGB32);
            fromControl.fill(Qt::black);
            fromCore.fill(Qt::black);
            control.RenderTo({ 0, 0, 200, 150 }, &fromControl);
            core.RenderTo({ 0, 0, 200, 150 }, &fromCore);
            ASSERT_EQ(fromCore, fromControl);
            ASSERT_NE(fromCore.pixel(100, 10), qRgb(0, 0, 0)) << "a frame was drawn";
        }
        EXPECT_GT(frames, 15);
        control.SetStream(nullptr);
    }
}

// Two players that step at once, each on a thread of its own, share the
// process's music slot and nothing else: each shows the pictures it shows
// alone.
TEST(ClipXPlayerCore, TwoPlayersSteppingAtOnceGiveThePicturesEachGivesAlone)
{
    testsupport::PlayerFilm titled;
    const std::vector<uint8_t> films[] = { titled.bytes, testsupport::filmCassetteBytes({ 9, 5 }) };
    constexpr int32_t kStep = 5;

    // Alone: every picture of each cassette in turn.
    std::vector<QImage> alone[2];
    for (int i = 0; i < 2; ++i) {
        platform::MemoryStream stream(films[i]);
        TZoClipXPlayer control;
        control.resize(kWidth, kHeight);
        control.SetVirtualDisplay(true);
        control.SetActive(true);
        control.SetAAlias(i);
        control.SetStream(&stream);
        control.SetCassetteFull(true);
        control.Pause();
        ASSERT_TRUE(control.ReadHeader());
        for (int32_t p = 0; renderTo(control, p); p += kStep)
            alone[i].push_back(control.OutBitmap()->copy());
        ASSERT_GT(alone[i].size(), 15u);
        control.SetStream(nullptr);
    }

    // Together: both render on threads of their own at once, with their
    // music and sound on, while their workers are held.
    platform::setDefaultMidiOutput(std::make_shared<platform::RecordingMidiOutput>());
    platform::MemoryStream streams[2] = { platform::MemoryStream(films[0]), platform::MemoryStream(films[1]) };
    std::unique_ptr<TZoClipXPlayer> controls[2];
    for (int i = 0; i < 2; ++i) {
        controls[i] = std::make_unique<TZoClipXPlayer>();
        TZoClipXPlayer& control = *controls[i];
        control.resize(kWidth, kHeight);
        control.SetVirtualDisplay(true);
        control.SetActive(true);
        control.SetAAlias(i);
        control.SetSoundOn(true);
        control.SetMusicOn(true);
        control.SetStream(&streams[i]);
        control.SetCassetteFull(true);
        control.Pause();
        ASSERT_TRUE(control.ReadHeader());
    }
    std::vector<QImage> together[2];
    std::thread renderers[2];
    for (int i = 0; i < 2; ++i)
        renderers[i] = std::thread([&, i] {
            for (int32_t p = 0; renderTo(*controls[i], p); p += kStep)
                together[i].push_back(controls[i]->OutBitmap()->copy());
        });
    for (std::thread& t : renderers)
        t.join();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(together[i].size(), alone[i].size());
        for (size_t f = 0; f < alone[i].size(); ++f)
            ASSERT_EQ(together[i][f], alone[i][f]) << "picture " << f;
        controls[i]->SetMusicOn(false);
        controls[i]->SetStream(nullptr);
    }
    StopMusic();
    platform::setDefaultMidiOutput(nullptr);
}
