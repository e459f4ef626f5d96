#include "manager/avicFrames.h"

#include "manager/blendbm.h"
#include "platform/arith/Arith.h"
#include "platform/settings/Settings.h"
#include "platform/stream/Endian.h"

#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace manager {

namespace {

constexpr int kBmpHeaderSize = 14 + 40;
constexpr int32_t kClockUnitsPerFrame = 20;

// Makes the missing folders of path, each private to the user.
void makeFolders(const std::filesystem::path& folder)
{
    if (folder.empty() || std::filesystem::is_directory(folder))
        return;
    makeFolders(folder.parent_path());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw platform::IoError("Cannot create folder '" + folder.string() + "': " + std::strerror(errno));
}

}

std::filesystem::path AviFrameFile::SettingPath()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString path = platform::Settings::value("AviFrameFile", cache + "/corvanta/avi.tmp").toString();
    return std::filesystem::path(path.toStdString());
}

AviFrameFile::AviFrameFile(const std::filesystem::path& path)
{
    makeFolders(path.parent_path());
    // Locked before it is emptied, so that another export's frames stay whole.
    m_file = std::make_unique<platform::FileStream>(path, platform::FileMode::CreatePrivate);
}

AviFrameFile::~AviFrameFile()
{
    try {
        Empty();
    } catch (const platform::IoError&) {
    }
}

void AviFrameFile::EmptyAbandoned(const std::filesystem::path& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return;
    try {
        platform::FileStream emptied(path, platform::FileMode::CreatePrivate);
    } catch (const platform::IoError&) {
        // A running export's, or not this user's: left as it is.
    }
}

void AviFrameFile::Append(const QImage& frame)
{
    if (!m_file)
        throw platform::IoError("The frame file is closed");
    const int32_t w = frame.width(), h = frame.height();
    const int32_t row = (w * 24 + 31) / 32 * 4;
    const uint32_t pixels = static_cast<uint32_t>(row) * static_cast<uint32_t>(h);
    m_image.assign(kBmpHeaderSize + static_cast<size_t>(pixels), 0);
    uint8_t* p = m_image.data();
    p[0] = 'B';
    p[1] = 'M';
    platform::putU32(p + 2, kBmpHeaderSize + pixels);
    platform::putU32(p + 10, kBmpHeaderSize);
    platform::putU32(p + 14, 40);
    platform::putI32(p + 18, w);
    platform::putI32(p + 22, h);
    platform::putU16(p + 26, 1);
    platform::putU16(p + 28, 24);
    platform::putU32(p + 34, pixels);
    const QImage picture = frame.format() == QImage::Format_RGB32 ? frame : frame.convertToFormat(QImage::Format_RGB32);
    for (int32_t y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        uint8_t* dst = p + kBmpHeaderSize + static_cast<size_t>(row) * static_cast<size_t>(h - 1 - y);
        for (int32_t x = 0; x < w; ++x) {
            dst[3 * x] = static_cast<uint8_t>(qBlue(src[x]));
            dst[3 * x + 1] = static_cast<uint8_t>(qGreen(src[x]));
            dst[3 * x + 2] = static_cast<uint8_t>(qRed(src[x]));
        }
    }
    m_file->Seek(0, platform::SeekOrigin::End);
    m_file->WriteBuffer(m_image.data(), static_cast<int64_t>(m_image.size()));
}

void AviFrameFile::Empty()
{
    if (!m_file)
        return;
    // Emptied while still locked; closing lets the next export have it.
    std::unique_ptr<platform::FileStream> file = std::move(m_file);
    m_image = {};
    file->SetSize(0);
}

AviFrameRender::AviFrameRender(AviFramePlayer& Player, const Options& options)
    : m_player(Player)
    , m_options(options)
    , m_mix(options.Width, options.Height, QImage::Format_RGB32)
{
    m_step = 100.0 / options.Frmps;
    m_quality = options.Depth < 2 ? 1 : std::max(1, options.Quality);
    m_percent = 100 - options.Depth;
    m_mix.fill(Qt::black);
}

void AviFrameRender::Begin()
{
    BlendBitmap(0, 0, m_mix, m_player.Compose(m_options.Width, m_options.Height), 100, false);
}

bool AviFrameRender::renderTo(int32_t& Local)
{
    const int32_t frame = Local / kClockUnitsPerFrame;
    for (int32_t f = m_lastFrame + 1; f < frame; ++f) {
        int32_t frameStart = f * kClockUnitsPerFrame;
        if (!m_player.RenderAt(frameStart)) {
            Local = frameStart < 0 ? -1 : frameStart;
            return false;
        }
        m_lastFrame = f;
    }
    if (!m_player.RenderAt(Local))
        return false;
    m_lastFrame = frame;
    return true;
}

AviFrameRender::Pass AviFrameRender::Step()
{
    const int64_t local = static_cast<int64_t>(platform::Round(m_curTime)) - m_blockStart;
    int32_t position = static_cast<int32_t>(std::clamp<int64_t>(local, 0, INT32_MAX));
    if (!renderTo(position))
        return blockChange(position, position < 0 ? 0 : position / kClockUnitsPerFrame);
    ++m_renders;
    m_curTime = static_cast<double>(m_renders) * m_step / m_quality;
    BlendBitmap(0, 0, m_mix, m_player.Compose(m_options.Width, m_options.Height), m_percent, false);
    // Video frame n is done once the clock has reached n video frames.
    if (int64_t { m_framesDone } * m_quality > m_renders)
        return Pass::Rendered;
    ++m_framesDone;
    return Pass::FrameDone;
}

AviFrameRender::Pass AviFrameRender::blockChange(int32_t position, int32_t EndFrame)
{
    // The next pass renders the same time from the new block; the player
    // keeps stepping by itself after a load until it is held again.
    m_lastFrame = -1;
    m_player.Pause();
    if (position < 0) {
        m_curTime = -1;
        return Pass::Ended;
    }
    m_blockStart += int64_t { EndFrame } * kClockUnitsPerFrame;
    return Pass::BlockLoaded;
}

}
