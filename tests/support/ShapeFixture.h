#pragma once
// Writes stored shape records by hand, field by field, from the stored
// layout: a 16-bit tag, the mix/flags word, Flags2, line and fill colours and
// a width byte, then the class's tail. Vertex records are Y before X.

#include "engine/core/geometry/MPoint.h"
#include "platform/stream/Endian.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace testsupport {

struct Vtx {
    int32_t x = 0;
    int32_t y = 0;
};

class ShapeWriter {
public:
    ShapeWriter& base(int16_t tag, uint16_t mixFlags = 0, uint8_t flags2 = 0, uint32_t line = 0x000000FF, uint32_t fill = 0x0000FF00,
                      uint8_t width = 2);
    // A vertex record with the controls its flags ask for (given in order).
    ShapeWriter& vertex(Vtx p, int16_t flags = 0, int16_t bone = 0, std::initializer_list<Vtx> controls = {});
    // A centre with its two control vertices (flags 8).
    ShapeWriter& box(Vtx c, Vtx a, Vtx b);
    // A 16-bit length and the bytes.
    ShapeWriter& text(const std::string& s);
    ShapeWriter& u8(uint8_t v);
    ShapeWriter& u16(uint16_t v);
    ShapeWriter& u32(uint32_t v);
    ShapeWriter& bytes(const std::vector<uint8_t>& b);

    const std::vector<uint8_t>& data() const { return m_out.data(); }

private:
    platform::ByteWriter m_out;
};

// A JPEG picture's 64-byte header (reserved bytes filled with a pattern so
// that a writer that drops them shows) and the JPEG bytes.
std::vector<uint8_t> jpegWithHeader(const std::vector<uint8_t>& jpeg, uint32_t quality, uint32_t byteSize);

// A view that puts world points on the screen unchanged (y down) and draws
// widths at their stored size.
class PlainView : public engine::tp3d {
public:
    using engine::tp3d::tp3d;
    int32_t ScreenX(int32_t x) override { return x; }
    int32_t ScreenY(int32_t y) override { return y; }
    void ScreenPoints(std::span<engine::TPoint>) override { }
    int32_t ScaleSize(int32_t size) override { return size; }
};

}
