// The AVI preview's media player on files our own writer makes: every colour
// depth plays, a 24-bit frame comes out as stored, the sound reaches the
// audio output, and closing lets go of the file.

#include "tests/manager/ManagerHome.h"

#include "manager/MediaPlayer.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace fs = std::filesystem;
using manager::TMediaPlayer;

namespace {

// True while this process holds file open.
bool processHolds(const fs::path& file)
{
    const fs::path wanted = fs::canonical(file);
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(fd.path(), ec);
        if (!ec && target == wanted)
            return true;
    }
    return false;
}

class MediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display.resize(300, 200);
        display.show();
        player.SetDisplay(&display);
        player.SetAudioOutput(QStringLiteral("null"));
        player.OnError = [this](const QString& m) { error = m; };
    }
    bool open(const fs::path& file)
    {
        player.SetFileName(QString::fromStdString(file.string()));
        player.Open();
        return testsupport::processEventsUntil([this] { return player.FramesShown() > 0 || !error.isEmpty(); });
    }

    testsupport::TempDir dir;
    QWidget display;
    TMediaPlayer player;
    QString error;
};

TEST_F(MediaPlayerTest, ATwentyFourBitFrameIsShownAsStored)
{
    const auto frames = testsupport::testAviFrames(4);
    const fs::path file = dir.file("k24.avi");
    testsupport::writeTestAvi(file, frames, 24);
    ASSERT_TRUE(open(file));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(player.VideoSize(), QSize(160, 120));
    EXPECT_EQ(player.DisplayRect().size(), QSize(160, 120));
    const QImage shown = player.CurrentFrame().convertToFormat(QImage::Format_RGB888);
    const QImage stored = frames[0].convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(shown.size(), stored.size());
    int differing = 0;
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x)
            differing += shown.pixel(x, y) != stored.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(MediaPlayerTest, EveryColourDepthPlaysToItsEnd)
{
    const auto frames = testsupport::testAviFrames(4);
    for (int bits : { 1, 4, 8, 24 }) {
        const fs::path file = dir.file("k" + std::to_string(bits) + ".avi");
        testsupport::writeTestAvi(file, frames, bits);
        ASSERT_TRUE(open(file)) << bits;
        EXPECT_TRUE(error.isEmpty()) << bits << ": " << error.toStdString();
        EXPECT_EQ(player.VideoSize(), QSize(160, 120)) << bits;
        player.Play();
        EXPECT_TRUE(testsupport::processEventsUntil([&] { return player.FramesShown() >= 4; })) << bits;
        player.Close();
        EXPECT_FALSE(processHolds(file)) << bits;
    }
}

TEST_F(MediaPlayerTest, TheSoundReachesTheAudioOutput)
{
    const fs::path file = dir.file("tone.avi");
    testsupport::writeTestAvi(file, testsupport::testAviFrames(5), 24);
    const fs::path pcm = dir.file("out.wav");
    player.SetAudioOutput(QStringLiteral("pcm"), QString::fromStdString(pcm.string()));
    ASSERT_TRUE(open(file));
    player.Play();
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return fs::exists(pcm) && fs::file_size(pcm) > 20000; }));
    player.Close();
    // The tone's samples, not silence.
    std::ifstream in(pcm, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 20000u);
    int loud = 0;
    for (size_t i = 10000; i + 1 < bytes.size(); i += 2)
        loud += std::abs(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | bytes[i + 1] << 8)) > 1000;
    EXPECT_GT(loud, 100);
}

TEST_F(MediaPlayerTest, AFileThatIsNoVideoIsReported)
{
    const fs::path file = dir.file("bad.avi");
    std::ofstream(file) << "not a video at all";
    open(file);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(player.IsOpen());
}

TEST_F(MediaPlayerTest, ClosingLetsGoOfTheFile)
{
    const fs::path file = dir.file("k.avi");
    testsupport::writeTestAvi(file, testsupport::testAviFrames(3), 8);
    ASSERT_TRUE(open(file));
    player.Play();
    EXPECT_TRUE(processHolds(file));
    player.Close();
    EXPECT_FALSE(player.IsOpen());
    EXPECT_FALSE(processHolds(file));
}

}
