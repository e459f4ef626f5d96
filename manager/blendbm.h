#pragma once
// Mixing one picture into another, for motion blur: every render of a
// sub-frame is laid over the frame built so far with a fixed weight, so the
// older renders fade out step by step.

#include <QImage>

#include <cstdint>

namespace manager {

// Mixes Src into Dest with the top-left corner of Src at (X, Y); both are
// 32-bit RGB pictures (QImage::Format_RGB32). Per channel the result is
// D * (255 - a) / 255 + S * a / 255 with a = Percent * 255 / 100, each
// product divided and truncated by itself so that the sum stays within a
// byte. With Grey the mixed pixel turns grey: (2 red + 6 green + blue) / 9.
// Percent 0 leaves Dest as it is; 100 copies Src. Only the part of Src that
// falls inside Dest is mixed.
void BlendBitmap(int32_t X, int32_t Y, QImage& Dest, const QImage& Src, int32_t Percent, bool Grey);

}
