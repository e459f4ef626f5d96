#pragma once
// The one checked reader of stored bytes: a cursor over a span held in
// memory. Every read compares its length with the bytes that remain, written
// as a subtraction so that no length taken from a file can wrap a sum; a read
// that would pass the end fails before anything is copied or allocated, and
// the fault names the record and field being read. Fields are little-endian
// unless their name says otherwise (the MIDI reader's big-endian ones).
//
// The cursor borrows the bytes; they must outlive it and stay unchanged while
// it reads. Copies are cheap and independent (a look ahead reads a copy).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>

namespace platform {

// Where a read failed. Offsets count from the start of the outermost span
// (a stream's or file's offset, also inside a slice).
struct CursorFault {
    enum class Kind {
        Short,    // the field needs more bytes than remain
        Invalid,  // the bytes are there but their value cannot be right
    };
    Kind kind = Kind::Short;
    const char* record = "";
    const char* field = "";
    uint64_t offset = 0;     // where the field starts
    uint64_t wanted = 0;     // bytes the field needed (a short read)
    uint64_t remaining = 0;  // bytes that were left in the cursor's span
    uint64_t total = 0;      // size of the outermost span

    // English, for logs: "tSlide.Pose: 6 bytes wanted at offset 30, 2 left (size 32)".
    std::string describe() const;
};

// What a cursor without a handler of its own throws.
class CursorError : public std::out_of_range {
public:
    explicit CursorError(const CursorFault& fault);
    const CursorFault& fault() const noexcept { return m_fault; }

private:
    CursorFault m_fault;
};

class ByteCursor {
public:
    // Called with every fault; it must throw (a reader turns the fault into
    // its own error). Without one the cursor throws CursorError.
    using FaultHandler = void (*)(const CursorFault&);

    ByteCursor() = default;
    // record names what the cursor reads, for faults; a string literal.
    ByteCursor(const uint8_t* data, size_t size, const char* record = "", FaultHandler onFault = nullptr)
        : m_data(data)
        , m_size(data ? size : 0)
        , m_total(m_size)
        , m_record(record)
        , m_onFault(onFault)
    {
    }
    ByteCursor(std::span<const uint8_t> bytes, const char* record = "", FaultHandler onFault = nullptr)
        : ByteCursor(bytes.data(), bytes.size(), record, onFault)
    {
    }

    // Places the span at origin of a whole of total bytes (a stream read from
    // its position on), so that faults give offsets of the whole.
    void setOrigin(uint64_t origin, uint64_t total)
    {
        m_origin = origin;
        m_total = total;
    }

    uint8_t u8(const char* field) { return *take(1, field); }
    int8_t i8(const char* field) { return static_cast<int8_t>(u8(field)); }
    uint16_t u16(const char* field)
    {
        const uint8_t* p = take(2, field);
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    int16_t i16(const char* field) { return static_cast<int16_t>(u16(field)); }
    uint32_t u32(const char* field) { return le32(take(4, field)); }
    int32_t i32(const char* field) { return static_cast<int32_t>(u32(field)); }
    float f32(const char* field)
    {
        const uint32_t bits = u32(field);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    double f64(const char* field)
    {
        const uint8_t* p = take(8, field);
        const uint64_t bits = le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    uint16_t u16be(const char* field)
    {
        const uint8_t* p = take(2, field);
        return static_cast<uint16_t>(p[0] << 8 | p[1]);
    }
    uint32_t u24be(const char* field)
    {
        const uint8_t* p = take(3, field);
        return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    uint32_t u32be(const char* field)
    {
        const uint8_t* p = take(4, field);
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
    }

    void bytes(void* out, size_t n, const char* field)
    {
        const uint8_t* p = take(n, field);
        if (n)
            std::memcpy(out, p, n);
    }
    // The next n bytes, without copying; they live as long as the span.
    std::span<const uint8_t> view(size_t n, const char* field) { return { take(n, field), n }; }
    // n bytes as they stand (raw Windows-1250 text).
    std::string text(size_t n, const char* field)
    {
        const uint8_t* p = take(n, field);
        return std::string(reinterpret_cast<const char*>(p), n);
    }
    void skip(size_t n, const char* field) { take(n, field); }
    // A fixed field of 1 + capacity bytes: a length byte, the characters and
    // padding; a length byte above the capacity is cut to it.
    std::string shortString(size_t capacity, const char* field);
    // Copies as many of the next n bytes as remain; returns how many. For the
    // few records that are taken as far as the bytes go.
    size_t bytesUpTo(void* out, size_t n);

    // The next n bytes as a cursor of their own reading record, and moves past
    // them; offsets in its faults stay those of the whole.
    ByteCursor slice(size_t n, const char* record);
    // n bytes at offset of this span (where a record's offset field points),
    // without moving.
    ByteCursor sliceAt(size_t offset, size_t n, const char* record, const char* field) const;

    // Raises the fault of a value that cannot be right, at the position.
    [[noreturn]] void reject(const char* field) const;

    bool has(size_t n) const { return n <= m_size - m_pos; }
    size_t remaining() const { return m_size - m_pos; }
    size_t position() const { return m_pos; }
    size_t size() const { return m_size; }
    bool atEnd() const { return m_pos == m_size; }
    // The position as an offset of the whole.
    uint64_t offset() const { return m_origin + m_pos; }
    uint64_t total() const { return m_total; }

    const char* record() const { return m_record; }
    void setRecord(const char* record) { m_record = record; }
    FaultHandler faultHandler() const { return m_onFault; }

private:
    static uint32_t le32(const uint8_t* p)
    {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
            | (static_cast<uint32_t>(p[3]) << 24);
    }
    const uint8_t* take(size_t n, const char* field)
    {
        if (n > m_size - m_pos)
            fail(CursorFault::Kind::Short, field, n);
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    [[noreturn]] void fail(CursorFault::Kind kind, const char* field, uint64_t wanted) const;

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    uint64_t m_origin = 0;
    uint64_t m_total = 0;
    const char* m_record = "";
    FaultHandler m_onFault = nullptr;
};

// Names the record a cursor reads until the scope ends: a record nested in
// another (a bone in a skeleton, a vertex in a shape).
class RecordScope {
public:
    RecordScope(ByteCursor& cursor, const char* record)
        : m_cursor(cursor)
        , m_outer(cursor.record())
    {
        cursor.setRecord(record);
    }
    ~RecordScope() { m_cursor.setRecord(m_outer); }
    RecordScope(const RecordScope&) = delete;
    RecordScope& operator=(const RecordScope&) = delete;

private:
    ByteCursor& m_cursor;
    const char* m_outer;
};

}
