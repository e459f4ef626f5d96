#pragma once
// An enhanced metafile picture held in memory and played onto a QPainter.
//
// The picture keeps its bytes as given, so that writing it again gives the
// same file. Construction checks the header and the framing of every record
// (each record's size against the bytes that remain) and throws EmfError for
// a picture that fails; the contents of each record are checked while it is
// played, and a record that does not hold what it declares is skipped.
//
// Playing maps the header's frame onto the destination rectangle, as the
// system's metafile playback does, with antialiasing off and the binary and
// ternary raster operations that the records ask for. Raster operations need
// a painter over a 32-bit QImage. Main thread or one worker at a time per
// painter; the picture itself is immutable and may be shared.

#include <QRect>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

class QPainter;

namespace platform {

class EmfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EmfPicture {
public:
    // The whole picture's size in bytes as the header at data declares it;
    // reads at most the header. Throws EmfError when data does not begin with
    // an enhanced metafile header.
    static uint32_t declaredSize(const uint8_t* data, size_t size);

    // Takes the picture's bytes; anything past the size the header declares
    // is dropped. Throws EmfError for a malformed picture.
    explicit EmfPicture(std::vector<uint8_t> bytes);

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    // The header's bounds in pixels of the recording device, right and bottom
    // inclusive as stored.
    QRect bounds() const { return m_bounds; }
    // The header's frame in hundredths of a millimetre, right and bottom
    // inclusive as stored.
    QRect frame() const { return m_frame; }
    // The frame in pixels of the recording device.
    QSize frameSize() const;

    // Plays the picture so that its frame fills dest (right and bottom
    // exclusive); the painter's own transform and clip still apply, and its
    // state is left as it was found.
    void play(QPainter& painter, const QRect& dest) const;

private:
    friend class EmfPlayer;

    std::vector<uint8_t> m_bytes;
    uint32_t m_headerSize = 0;
    QRect m_bounds;
    QRect m_frame;
    QSize m_devicePixels;
    QSize m_deviceMillimetres;
    uint16_t m_handleCount = 0;
};

}
