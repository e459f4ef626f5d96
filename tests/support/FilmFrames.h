#pragma once
// A cassette played to its end, one picture per frame: what the core's
// player and the player control are compared on.

#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

namespace testsupport {

inline constexpr int kFilmFrameWidth = 392;
inline constexpr int kFilmFrameHeight = 276;

// renderAt is the player's RenderAt; picture gives the composed frame. Each
// clip starts from its first frame.
inline std::vector<QImage> playFrames(const std::function<bool(int32_t&)>& renderAt, const std::function<const QImage*()>& picture)
{
    std::vector<QImage> frames;
    for (int32_t frame = 0;; ++frame) {
        int32_t position = 20 * frame;
        if (!renderAt(position)) {
            if (position < 0)
                break;
            frame = -1;
            continue;
        }
        const QImage* image = picture();
        frames.push_back(image ? image->copy(0, 0, kFilmFrameWidth, kFilmFrameHeight) : QImage());
    }
    return frames;
}

}
