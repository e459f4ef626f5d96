#include "manager/AviWriter.h"
#include "manager/avicFrames.h"
#include "platform/arith/Arith.h"
#include "platform/stream/Endian.h"
#include "tests/support/Ffmpeg.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <sys/stat.h>

using manager::AviFramePlayer;
using manager::AviFrameFile;
using manager::AviFrameRender;
using Pass = AviFrameRender::Pass;

namespace {

QImage gradient(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 40 + seed) % 256, (y * 60 + seed) % 256, (x * y + seed * 3) % 256));
    return img;
}

// A player whose clip blocks hold the given numbers of frame records. Like
// the export's cassette player it reads one record whenever a position lies
// in another frame than the last one drawn, moves on through the passage
// after a block's last record, and loads the next block for a frame behind
// it. Its picture tells how many records it has read.
class BlockPlayer : public AviFramePlayer {
public:
    explicit BlockPlayer(std::vector<int> blocks) : m_blocks(std::move(blocks)) { }

    bool RenderAt(int32_t& Position) override
    {
        positions.push_back(Position);
        if (m_recordsLeft == 0 && Position >= 0 && Position / 20 != m_lastFrame) {
            if (m_next == m_blocks.size()) {
                Position = -1;
                return false;
            }
            m_recordsLeft = m_blocks[m_next++];
            m_lastFrame = -1;
            return false;
        }
        if (Position / 20 != m_lastFrame) {
            m_lastFrame = Position / 20;
            --m_recordsLeft;
            ++recordsRead;
        }
        rendered.push_back({ int(m_next) - 1, Position });
        return true;
    }
    void Pause() override { ++pauses; }
    const QImage& Compose(int32_t Width, int32_t Height) override
    {
        m_picture = QImage(Width, Height, QImage::Format_RGB32);
        m_picture.fill(qRgb(recordsRead * 4 % 256, 100, 200));
        return m_picture;
    }

    std::vector<int32_t> positions;
    // The block and position of every render.
    std::vector<std::pair<int, int32_t>> rendered;
    int recordsRead = 0;
    int pauses = 0;

private:
    std::vector<int> m_blocks;
    size_t m_next = 0;
    int m_recordsLeft = 0;
    int m_lastFrame = -1;
    QImage m_picture;
};

// Runs passes until the given number of frames is done or the cassette
// ends; returns what every pass gave.
std::vector<Pass> run(AviFrameRender& render, int frames)
{
    std::vector<Pass> passes;
    render.Begin();
    while (render.FramesDone() < frames) {
        passes.push_back(render.Step());
        if (passes.back() == Pass::Ended)
            break;
    }
    return passes;
}

}

TEST(AviFrameFile, HoldsOneWholeBmpPerFrameAndIsLeftEmptyAndPrivate)
{
    testsupport::TempDir dir;
    auto path = dir.file("cache/corvanta/avi.tmp");  // the folders do not exist yet
    const QImage first = gradient(5, 3, 1), second = gradient(5, 3, 2);
    {
        AviFrameFile frames(path);
        frames.Append(first);
        frames.Append(second);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        const auto bytes = platform::readWholeFile(path);
        const uint32_t row = 16;  // 5 pixels of 3 bytes padded to 4
        const uint32_t image = 54 + 3 * row;
        ASSERT_EQ(bytes.size(), 2u * image);
        for (int i = 0; i < 2; ++i) {
            const uint8_t* p = bytes.data() + i * image;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 2), "BM");
            EXPECT_EQ(platform::getU32(p + 2), image);
            EXPECT_EQ(platform::getU32(p + 10), 54u);
            EXPECT_EQ(platform::getU32(p + 14), 40u);
            EXPECT_EQ(platform::getI32(p + 18), 5);
            EXPECT_EQ(platform::getI32(p + 22), 3);  // positive: bottom-up rows
            EXPECT_EQ(platform::getU16(p + 26), 1);
            EXPECT_EQ(platform::getU16(p + 28), 24);
            EXPECT_EQ(platform::getU32(p + 30), 0u);
            EXPECT_EQ(platform::getU32(p + 46), 0u);  // no colour table
            EXPECT_EQ(p[54 + 15], 0);  // row padding
            QImage back = QImage::fromData(p, static_cast<int>(image), "BMP").convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(back, i == 0 ? first : second);
        }
    }
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(AviFrameFile, OneExportAtATime)
{
    testsupport::TempDir dir;
    const auto path = dir.file("avi.tmp");
    {
        AviFrameFile first(path);
        first.Append(gradient(4, 4, 0));
        const auto size = std::filesystem::file_size(path);
        EXPECT_THROW(AviFrameFile second(path), platform::IoError);
        EXPECT_EQ(std::filesystem::file_size(path), size);  // the first export's frames stay
    }
    AviFrameFile again(path);
    again.Append(gradient(4, 4, 0));
}

// At the program's start the frames a killed export left are let go, but
// never those of an export under way, nor a file a link leads to.
TEST(AviFrameFile, FramesOfAKilledExportAreEmptiedAtTheStart)
{
    testsupport::TempDir dir;
    const auto left = dir.file("left/avi.tmp"), running = dir.file("running/avi.tmp"), linked = dir.file("linked/avi.tmp");
    const auto precious = dir.file("precious");
    for (const auto& path : { left, running, linked })
        std::filesystem::create_directories(path.parent_path());
    platform::writeFileAtomically(left, std::vector<uint8_t>(5000, 1));
    platform::writeFileAtomically(precious, { 7, 7 });
    std::filesystem::create_symlink(precious, linked);
    AviFrameFile underWay(running);
    underWay.Append(gradient(4, 4, 0));
    const auto size = std::filesystem::file_size(running);

    for (const auto& path : { left, running, linked, dir.file("missing/avi.tmp") })
        AviFrameFile::EmptyAbandoned(path);
    EXPECT_EQ(std::filesystem::file_size(left), 0u);
    EXPECT_EQ(std::filesystem::file_size(running), size);
    EXPECT_EQ(platform::readWholeFile(precious), (std::vector<uint8_t> { 7, 7 }));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

TEST(AviFrameFile, TheWriterReadsItsFrames)
{
    if (!testsupport::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempDir dir;
    AviFrameFile frames(dir.file("avi.tmp"));
    std::vector<uint8_t> expected;
    for (int i = 0; i < 3; ++i) {
        QImage frame = gradient(7, 5, i * 30);
        frames.Append(frame);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                for (int v : { qRed(frame.pixel(x, y)), qGreen(frame.pixel(x, y)), qBlue(frame.pixel(x, y)) })
                    expected.push_back(static_cast<uint8_t>(v));
    }
    manager::TAviWriter avi;
    avi.SetWidth(7);
    avi.SetHeight(5);
    avi.PixelFormat = manager::TPixelFormat::pf24bit;
    avi.SetFileName(QString::fromStdString(dir.file("out.avi").string()));
    avi.FrameSource = &frames.Stream();
    avi.SaveAvi();
    EXPECT_EQ(testsupport::decodeVideoRgb24(dir.file("out.avi")), expected);
}

TEST(AviFrameRender, EveryRenderIsAFrameWithoutBlur)
{
    BlockPlayer player({ 100 });
    AviFrameRender render(player, { 8, 6, 10, 0, 4 });
    auto passes = run(render, 5);
    const std::vector<Pass> expected = { Pass::BlockLoaded, Pass::FrameDone, Pass::FrameDone, Pass::FrameDone, Pass::FrameDone, Pass::FrameDone };
    EXPECT_EQ(passes, expected);
    EXPECT_EQ(player.positions, (std::vector<int32_t> { 0, 0, 10, 20, 30, 40 }));
    // Depth 0 weighs the last render fully: the frame is the player's picture.
    EXPECT_EQ(render.Frame().pixel(7, 5), qRgb(3 * 4, 100, 200));
}

TEST(AviFrameRender, MotionBlurMixesQualityRendersPerFrame)
{
    // Depth 20, quality 4 at 10 frames a second: sub-frames 2.5 units apart,
    // frames done after renders 1, 4, 8 and 12, each render weighing 80 %.
    BlockPlayer player({ 100 });
    AviFrameRender render(player, { 8, 6, 10, 20, 4 });
    render.Begin();
    std::vector<int> framesAt;
    int renders = 0;
    int expectedRed = 0;  // the first picture fills the mix: no record read yet
    while (render.FramesDone() < 4) {
        Pass pass = render.Step();
        if (pass == Pass::BlockLoaded)
            continue;
        ++renders;
        expectedRed = expectedRed * 51 / 255 + player.recordsRead * 4 * 204 / 255;
        if (pass == Pass::FrameDone)
            framesAt.push_back(renders);
    }
    EXPECT_EQ(framesAt, (std::vector<int> { 1, 4, 8, 12 }));
    EXPECT_EQ(player.positions, (std::vector<int32_t> { 0, 0, 2, 5, 8, 10, 12, 15, 18, 20, 22, 25, 28 }));
    EXPECT_EQ(qRed(render.Frame().pixel(0, 0)), expectedRed);
    EXPECT_EQ(qGreen(render.Frame().pixel(0, 0)), 100 * 51 / 255 + 100 * 204 / 255);
}

TEST(AviFrameRender, SlowRatesReadEveryFrameRecordSoTheWholeFilmIsIn)
{
    // 50 cassette frames at 2 video frames a second: 20 frames 2.5 cassette
    // frames apart; the last one shows frame 47.
    BlockPlayer player({ 50 });
    AviFrameRender render(player, { 8, 6, 2, 0, 2 });
    run(render, 20);
    EXPECT_EQ(player.recordsRead, 48);
    std::vector<int32_t> frames;
    for (int32_t p : player.positions)
        if (frames.empty() || frames.back() != p / 20)
            frames.push_back(p / 20);
    std::vector<int32_t> everyFrame(48);
    std::iota(everyFrame.begin(), everyFrame.end(), 0);
    EXPECT_EQ(frames, everyFrame);
    EXPECT_EQ(std::vector<int32_t>(player.positions.begin(), player.positions.begin() + 7), (std::vector<int32_t> { 0, 0, 20, 50, 60, 80, 100 }));
    EXPECT_EQ(player.positions.back(), 950);
}

TEST(AviFrameRender, BlockChangesRenderTheSameTimeAgainAndTheEndStops)
{
    struct Case { double frmps; std::vector<int> blocks; std::vector<int32_t> positions; int frames; int pauses; };
    const Case cases[] = {
        // Each block takes the time of its frames: the second one starts at
        // 60, where the first ended, on its own clock from 0.
        { 5, { 3, 2 }, { 0, 0, 20, 40, 60, 0, 20, 40 }, 5, 3 },
        // At one frame a second the first block ends while frames are passed
        // over (at 60); the time the pass wanted, 100, is 40 into the second
        // block, whose frames before it are read first.
        { 1, { 3, 4 }, { 0, 0, 20, 40, 60, 0, 20, 40, 60, 80 }, 2, 3 },
    };
    for (const Case& c : cases) {
        BlockPlayer player(c.blocks);
        AviFrameRender render(player, { 8, 6, c.frmps, 0, 2 });
        auto passes = run(render, 100);
        EXPECT_EQ(passes.back(), Pass::Ended) << c.frmps;
        EXPECT_EQ(player.positions, c.positions) << c.frmps;
        EXPECT_EQ(render.FramesDone(), c.frames) << c.frmps;
        EXPECT_EQ(player.pauses, c.pauses) << c.frmps;
        EXPECT_EQ(render.CurTime(), -1) << c.frmps;
    }
}

TEST(AviFrameRender, EveryBlockTakesTheTimeOfItsFrames)
{
    // Eight blocks of unequal length, 42 frames: 84 video frames at 10 a
    // second, with and without blur. The render goes on through each block's
    // last passage and the next block begins where that one ended, so the
    // film's clock runs on evenly across every block change.
    const std::vector<int> blocks { 3, 10, 1, 6, 12, 2, 5, 3 };
    struct Case { int depth; int quality; };
    for (const Case c : { Case { 0, 1 }, Case { 20, 3 }, Case { 40, 5 } }) {
        SCOPED_TRACE(c.depth);
        BlockPlayer player(blocks);
        AviFrameRender render(player, { 8, 6, 10, c.depth, c.quality });
        const auto passes = run(render, 84);
        EXPECT_EQ(render.FramesDone(), 84);
        EXPECT_EQ(std::count(passes.begin(), passes.end(), Pass::Ended), 0);
        EXPECT_EQ(std::count(passes.begin(), passes.end(), Pass::BlockLoaded), 8);
        EXPECT_EQ(player.recordsRead, 42) << "every frame record is read";
        std::vector<int> start(1, 0);
        for (int length : blocks)
            start.push_back(start.back() + 20 * length);
        // The film's time of every render, from its block and position.
        std::vector<int32_t> times;
        for (const auto& [block, position] : player.rendered) {
            ASSERT_GE(block, 0);
            EXPECT_LT(position, 20 * blocks[size_t(block)]) << "inside its block";
            times.push_back(start[size_t(block)] + position);
        }
        // Renders lie 10 / quality units apart, counted from 0, up to the
        // last video frame's.
        ASSERT_EQ(times.size(), size_t(c.quality == 1 ? 84 : 83 * c.quality));
        for (size_t r = 0; r < times.size(); ++r)
            EXPECT_EQ(times[r], platform::Round(double(r) * 10.0 / c.quality)) << r;
    }
}
