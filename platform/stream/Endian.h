#pragma once
// Little-endian words for stored records, which are always written field by
// field (never by copying a packed struct); stored bytes are read through
// ByteCursor. The raw accessors serve bytes whose size is already known.

#include "platform/stream/ByteCursor.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

inline uint16_t getU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t getI16(const uint8_t* p) { return static_cast<int16_t>(getU16(p)); }
inline uint32_t getU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t getI32(const uint8_t* p) { return static_cast<int32_t>(getU32(p)); }
inline uint64_t getU64(const uint8_t* p) { return getU32(p) | (static_cast<uint64_t>(getU32(p + 4)) << 32); }
inline double getF64(const uint8_t* p)
{
    uint64_t bits = getU64(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
inline float getF32(const uint8_t* p)
{
    uint32_t bits = getU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline void putU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void putI16(uint8_t* p, int16_t v) { putU16(p, static_cast<uint16_t>(v)); }
inline void putU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void putI32(uint8_t* p, int32_t v) { putU32(p, static_cast<uint32_t>(v)); }
inline void putU64(uint8_t* p, uint64_t v)
{
    putU32(p, static_cast<uint32_t>(v));
    putU32(p + 4, static_cast<uint32_t>(v >> 32));
}
inline void putF64(uint8_t* p, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof d);
    putU64(p, bits);
}
inline void putF32(uint8_t* p, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof f);
    putU32(p, bits);
}

// Builds a record in memory, little-endian, in field order.
class ByteWriter {
public:
    void u8(uint8_t v) { m_bytes.push_back(v); }
    void i8(int8_t v) { u8(static_cast<uint8_t>(v)); }
    void u16(uint16_t v) { putU16(grow(2), v); }
    void i16(int16_t v) { putI16(grow(2), v); }
    void u32(uint32_t v) { putU32(grow(4), v); }
    void i32(int32_t v) { putI32(grow(4), v); }
    void f64(double v) { putF64(grow(8), v); }
    void f32(float v) { putF32(grow(4), v); }
    void bytes(const void* data, size_t n)
    {
        if (n)
            std::memcpy(grow(n), data, n);
    }
    void zeros(size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
    // A fixed field of 1 + capacity bytes: a length byte, the characters and
    // zero padding; longer texts are cut to the capacity.
    void shortString(const std::string& s, size_t capacity)
    {
        size_t n = std::min(s.size(), capacity);
        u8(static_cast<uint8_t>(n));
        bytes(s.data(), n);
        zeros(capacity - n);
    }

    const std::vector<uint8_t>& data() const { return m_bytes; }
    size_t size() const { return m_bytes.size(); }
    // Empties the record and keeps its room, for a writer reused record
    // after record.
    void clear() { m_bytes.clear(); }

private:
    uint8_t* grow(size_t n)
    {
        m_bytes.resize(m_bytes.size() + n);
        return m_bytes.data() + m_bytes.size() - n;
    }
    std::vector<uint8_t> m_bytes;
};

}
