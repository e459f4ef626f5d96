// The AVI preview's media player on files our own writer makes: every colour
// depth plays, a 24-bit frame comes out as stored, the sound reaches the
// audio output, and closing lets go of the file. A file that only names other
// media (a play list, an edit list) is refused without reaching for what it
// names, and a missing player library is reported like a file that cannot be
// played.

#include "tests/manager/ManagerHome.h"

#include "manager/MediaPlayer.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A listening socket on the loopback that nobody serves: whoever reaches for
// it leaves a connection waiting in its backlog.
class LoopbackListener {
public:
    LoopbackListener()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_fd, 16) != 0
            || getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no loopback listener";
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackListener() { close(m_fd); }
    std::string Url(const std::string& target) const { return "http://127.0.0.1:" + std::to_string(m_port) + target; }
    // Connections made since the last call; each is closed at once, so that
    // whoever made it gives up.
    int TakeConnections()
    {
        int count = 0;
        for (int fd; (fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++count)
            close(fd);
        return count;
    }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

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

TEST_F(MediaPlayerTest, FilesThatNameOtherMediaAreRefusedWithoutReachingForThem)
{
    LoopbackListener server;
    const std::string url = server.Url("/film.avi");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        { "extended play list", "#EXTM3U\n#EXTINF:10,Film\n" + url + "\n" },
        { "plain play list", url + "\n" },
        { "edit list", "# mpv EDL v0\n" + url + ",0,10\n" },
        { "edit list of a local file", "# mpv EDL v0\n" + dir.file("k.avi").string() + ",0,10\n" },
    };
    testsupport::writeTestAvi(dir.file("k.avi"), testsupport::testAviFrames(2), 24);
    for (const auto& c : cases) {
        const fs::path file = dir.file("list.avi");
        std::ofstream(file, std::ios::trunc) << c.text;
        error.clear();
        open(file);
        // Time for a player that follows the list to get to the address.
        testsupport::processEventsFor(500);
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_FALSE(player.IsOpen()) << c.name;
        EXPECT_EQ(player.FramesShown(), 0) << c.name;
        EXPECT_EQ(server.TakeConnections(), 0) << c.name;
        player.Close();
    }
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

// Without the player library Corvanta still starts; a video then cannot be
// played, and says so. The library is looked up in a folder where it is an
// empty file, in a fresh process, since a process looks up its library
// folders when it starts.
TEST(MediaPlayerLibrary, AMissingLibraryIsReportedAsAFileThatCannotBePlayed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::TempDir dir;
    const fs::path file = dir.file("k.avi");
    testsupport::writeTestAvi(file, testsupport::testAviFrames(2), 24);
    std::ofstream(dir.file("libmpv.so.2"));
    const QByteArray oldPath = qgetenv("LD_LIBRARY_PATH");
    qputenv("LD_LIBRARY_PATH", QByteArray::fromStdString(dir.path().string()));
    EXPECT_EXIT(
        {
            QWidget display;
            TMediaPlayer player;
            player.SetDisplay(&display);
            QString error;
            player.OnError = [&error](const QString& m) { error = m; };
            player.SetFileName(QString::fromStdString(file.string()));
            player.Open();
            player.Play();
            std::_Exit(!error.isEmpty() && !player.IsOpen() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    if (oldPath.isNull())
        qunsetenv("LD_LIBRARY_PATH");
    else
        qputenv("LD_LIBRARY_PATH", oldPath);
}

}
