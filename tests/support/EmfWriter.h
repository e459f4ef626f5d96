#pragma once
// Builds enhanced metafile pictures record by record for tests. The recording
// device has 4 pixels per millimetre, so a frame given in pixels plays 1:1
// into a destination rectangle of the same size.

#include "platform/emf/EmfRecords.h"
#include "platform/stream/Endian.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <vector>

namespace testsupport {

// A device-independent bitmap's info block and pixel rows.
struct DibBytes {
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;
};

// Writes image as a bitmap of 1, 4, 8, 16 (5-5-5), 24 or 32 bits per pixel,
// bottom-up unless topDown. Indexed depths take their palette from the
// image's colours in order of first appearance (at most 2^bitCount of them).
DibBytes makeDib(const QImage& image, int bitCount, bool topDown = false);

class EmfWriter {
public:
    explicit EmfWriter(QRect framePixels = QRect(0, 0, 100, 100));

    // Any record: the body is everything after type and size. sizeOverride
    // replaces the size field (the bytes written stay the body's).
    void record(uint32_t type, const std::vector<uint8_t>& body, int64_t sizeOverride = -1);
    void record(uint32_t type, const platform::ByteWriter& body) { record(type, body.data()); }
    // A record whose body is a list of uint32 values (modes, handles, colours).
    void words(uint32_t type, std::initializer_list<uint32_t> values);

    // Poly records in their 32-bit or 16-bit form, as the type says.
    void poly(uint32_t type, const std::vector<QPoint>& points);
    void polyPoly(uint32_t type, const std::vector<std::vector<QPoint>>& figures);
    // Rectangle, ellipse (by type) and rounded rectangle: left, top, right, bottom.
    void box(uint32_t type, int left, int top, int right, int bottom);
    void roundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    void moveTo(int x, int y);
    void lineTo(int x, int y);

    void createPen(uint32_t handle, uint32_t style, int width, uint32_t color);
    void createBrush(uint32_t handle, uint32_t style, uint32_t color, uint32_t hatch = 0);
    void createFont(uint32_t handle, int height, const QString& face, int weight = 400, int escapement = 0,
        int width = 0);
    void select(uint32_t handle) { words(platform::emf::EMR_SELECTOBJECT, { handle }); }
    void setWorld(const QTransform& t);
    void modifyWorld(const QTransform& t, uint32_t mode);
    void pair(uint32_t type, int x, int y); // origin and extent records
    void clipRect(uint32_t type, int left, int top, int right, int bottom);

    void textOut(int x, int y, const QString& text, uint32_t options = 0, QRect box = QRect(),
        const std::vector<int32_t>& advances = {});
    void stretchDib(QRect dest, QRect source, const DibBytes& dib, uint32_t rop = 0x00CC0020);
    // BitBlt without a bitmap when dib is null.
    void bitBlt(QRect dest, QPoint source, const DibBytes* dib, uint32_t rop);
    void stretchBlt(QRect dest, QRect source, const DibBytes& dib, uint32_t rop);

    // The picture: header, the records and an end record.
    std::vector<uint8_t> finish() const;

private:
    void noteHandle(uint32_t handle);
    void blit(uint32_t type, QRect dest, QRect source, const DibBytes* dib, uint32_t rop);

    QRect m_frame;
    std::vector<uint8_t> m_records;
    uint32_t m_recordCount = 0;
    uint32_t m_handles = 1;
};

}
