#pragma once
// Device-independent bitmaps as picture records carry them: a bitmap info
// block (header and colour table) and the pixel rows, each held in the record.

#include "platform/stream/ByteCursor.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

namespace platform::emf {

// A decoded bitmap: the image top row first, and whether the stored rows ran
// bottom-up (source rectangles of such bitmaps count rows from the bottom).
struct Dib {
    QImage image;
    bool bottomUp = true;
};

// Decodes uncompressed 1, 4, 8, 16, 24 and 32-bit bitmaps with an RGB colour
// table (bit fields for 16 and 32 bits). Returns a null image for any other
// kind and for info or pixel data shorter than the header declares; the
// image is never larger than the pixel data can fill.
Dib decodeDib(ByteCursor info, ByteCursor bits);

}
