#include "tests/support/ShapeFixture.h"

namespace testsupport {

ShapeWriter& ShapeWriter::base(int16_t tag, uint16_t mixFlags, uint8_t flags2, uint32_t line, uint32_t fill, uint8_t width)
{
    m_out.i16(tag);
    m_out.u16(mixFlags);
    m_out.u8(flags2);
    m_out.u32(line);
    m_out.u32(fill);
    m_out.u8(width);
    return *this;
}

ShapeWriter& ShapeWriter::vertex(Vtx p, int16_t flags, int16_t bone, std::initializer_list<Vtx> controls)
{
    m_out.i32(p.y);
    m_out.i32(p.x);
    m_out.i16(flags);
    m_out.i16(bone);
    for (const Vtx& c : controls) {
        m_out.i32(c.y);
        m_out.i32(c.x);
    }
    return *this;
}

ShapeWriter& ShapeWriter::box(Vtx c, Vtx a, Vtx b)
{
    return vertex(c, 8, 0, { a, b });
}

ShapeWriter& ShapeWriter::text(const std::string& s)
{
    m_out.u16(static_cast<uint16_t>(s.size()));
    m_out.bytes(s.data(), s.size());
    return *this;
}

ShapeWriter& ShapeWriter::u8(uint8_t v)
{
    m_out.u8(v);
    return *this;
}

ShapeWriter& ShapeWriter::u16(uint16_t v)
{
    m_out.u16(v);
    return *this;
}

ShapeWriter& ShapeWriter::u32(uint32_t v)
{
    m_out.u32(v);
    return *this;
}

ShapeWriter& ShapeWriter::bytes(const std::vector<uint8_t>& b)
{
    m_out.bytes(b.data(), b.size());
    return *this;
}

std::vector<uint8_t> jpegWithHeader(const std::vector<uint8_t>& jpeg, uint32_t quality, uint32_t byteSize)
{
    platform::ByteWriter out;
    out.u32(0xA5A5A5A5);
    out.u32(byteSize);
    out.u32(quality);
    for (int i = 0; i < 52; ++i)
        out.u8(static_cast<uint8_t>(i * 7 + 1));
    out.bytes(jpeg.data(), jpeg.size());
    return out.data();
}

}
