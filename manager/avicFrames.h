#pragma once
// The two halves of an AVI export that run without a window: the temporary
// frame file that collects the video frames as BMP images for the writer,
// and the render that steps a cassette player through the film at the
// video's frame rate and mixes its renders into video frames.
//
// Main thread (the export form's).

#include "platform/stream/Stream.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>

namespace manager {

// The file that holds the rendered frames until the writer turns them into
// a video: one complete 24-bit BMP image (bottom-up rows, no colour table)
// per video frame, nothing between them. The file is private to the user
// and never reached through a link; it is left behind empty. One export at
// a time uses it: a second program exporting meanwhile is refused, so that
// neither video takes in the other's frames.
class AviFrameFile {
public:
    // The setting AviFrameFile, by default avi.tmp in the user's cache
    // folder for Corvanta.
    static std::filesystem::path SettingPath();

    // Creates the file empty (an existing one is emptied), with its folder
    // when that is missing. Throws platform::IoError, also while another
    // export holds the file.
    explicit AviFrameFile(const std::filesystem::path& path);
    // Empties the file; errors are dropped here.
    ~AviFrameFile();
    AviFrameFile(const AviFrameFile&) = delete;
    AviFrameFile& operator=(const AviFrameFile&) = delete;

    // Appends the picture (a 32-bit RGB picture) as one BMP image.
    void Append(const QImage& frame);
    // The frames written so far, for the writer.
    platform::Stream& Stream() { return *m_file; }
    // Empties and closes the file; nothing more can be appended.
    void Empty();

    // Empties the file that a killed export left full, unless an export
    // holds it now; for the program's start.
    static void EmptyAbandoned(const std::filesystem::path& path);

private:
    std::unique_ptr<platform::FileStream> m_file;  // locked while open
    std::vector<uint8_t> m_image;
};

// What a render needs of the cassette player.
class AviFramePlayer {
public:
    virtual ~AviFramePlayer() = default;
    // Brings the scene to Position (10-ms clock units from the start of the
    // clip block, 20 to a cassette frame), reading one frame record when
    // Position lies in a frame after the last one drawn. False when that
    // frame lies behind the clip's last passage and it loaded the next clip
    // block instead (Position unchanged) or found none (Position -1).
    virtual bool RenderAt(int32_t& Position) = 0;
    // Holds the player's own stepping again after a block load.
    virtual void Pause() = 0;
    // Composes the scene at Width x Height; the picture is good until the
    // next call.
    virtual const QImage& Compose(int32_t Width, int32_t Height) = 0;
};

// Steps a player through a cassette one sub-frame at a time, by the film's
// clock: each clip block takes the time of its frames, so the video holds
// every clip's frames in order and lasts as long as the film. Video frames
// lie 100 / Frmps clock units apart; with a motion-blur depth of 2 or more
// every video frame mixes about Quality renders, each weighing 100 - Depth
// percent over the renders before it.
class AviFrameRender {
public:
    struct Options {
        int32_t Width = 320;
        int32_t Height = 200;
        double Frmps = 10;
        int32_t Depth = 0;  // motion-blur depth in percent, 0..50
        int32_t Quality = 2;  // sub-frames per video frame when blurring, 1..5
    };
    enum class Pass { Rendered, FrameDone, BlockLoaded, Ended };

    // The player is not owned.
    AviFrameRender(AviFramePlayer& Player, const Options& options);

    // Fills the mixing picture with the scene as it stands.
    void Begin();
    // One pass: renders the next sub-frame and mixes it in. FrameDone: a
    // video frame is complete in Frame(). BlockLoaded: the player read the
    // next clip block, and the next pass renders the same time from it.
    // Ended: the cassette has no further block.
    //
    // When the rate is below one video frame per cassette frame, the player
    // is first brought to the start of every cassette frame passed over, so
    // that every frame record is read and the whole film is in the video.
    Pass Step();

    const QImage& Frame() const { return m_mix; }
    int32_t FramesDone() const { return m_framesDone; }
    // The film's clock at the next render; -1 once the cassette ended.
    double CurTime() const { return m_curTime; }

private:
    // The clip ended at its frame EndFrame: the next block starts there.
    Pass blockChange(int32_t position, int32_t EndFrame);
    // Brings the player to Local, visiting the start of every frame passed
    // over, so that every frame record is read. On failure Local is where
    // the clip ended, or -1.
    bool renderTo(int32_t& Local);

    AviFramePlayer& m_player;
    Options m_options;
    QImage m_mix;
    double m_step;
    int32_t m_quality;  // renders per video frame
    int32_t m_percent;
    // Times come from counts, so that no rounding piles up over a long film.
    int64_t m_renders = 0;  // sub-frames rendered
    double m_curTime = 0;  // the film's clock at the next render
    int64_t m_blockStart = 0;  // the film's clock where the current block began
    int32_t m_framesDone = 0;
    int32_t m_lastFrame = -1;  // the cassette frame drawn last in this block
};

}
