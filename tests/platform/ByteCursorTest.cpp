#include "platform/stream/ByteCursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

using namespace platform;

namespace {

constexpr size_t kHuge = std::numeric_limits<size_t>::max();

// Runs read on a cursor over bytes that has already passed skipped bytes;
// returns the fault, if any.
std::optional<CursorFault> attempt(const std::vector<uint8_t>& bytes, size_t skipped, const std::function<void(ByteCursor&)>& read,
    ByteCursor* after = nullptr)
{
    ByteCursor in(bytes, "rec");
    in.skip(skipped, "lead");
    std::optional<CursorFault> fault;
    try {
        read(in);
    } catch (const CursorError& e) {
        fault = e.fault();
    }
    if (after)
        *after = in;
    return fault;
}

}

TEST(ByteCursor, EveryLengthIsCheckedAgainstWhatRemains)
{
    struct Case {
        const char* name;
        size_t size;
        size_t skipped;
        std::function<void(ByteCursor&)> read;
        bool fits;
        uint64_t wanted;  // of the fault
    };
    const Case cases[] = {
        { "u32 exact fit", 4, 0, [](ByteCursor& in) { in.u32("f"); }, true, 0 },
        { "u32 one byte short", 3, 0, [](ByteCursor& in) { in.u32("f"); }, false, 4 },
        { "f64 exact fit after a lead", 10, 2, [](ByteCursor& in) { in.f64("f"); }, true, 0 },
        { "f64 one byte short after a lead", 9, 2, [](ByteCursor& in) { in.f64("f"); }, false, 8 },
        { "bytes exact fit", 6, 2, [](ByteCursor& in) { uint8_t b[4]; in.bytes(b, 4, "f"); }, true, 0 },
        { "bytes one byte short", 5, 2, [](ByteCursor& in) { uint8_t b[4]; in.bytes(b, 4, "f"); }, false, 4 },
        { "nothing at the end", 2, 2, [](ByteCursor& in) { in.skip(0, "f"); }, true, 0 },
        { "u8 at the end", 2, 2, [](ByteCursor& in) { in.u8("f"); }, false, 1 },
        // Lengths whose sum with the position would wrap to a small number.
        { "huge skip", 8, 4, [](ByteCursor& in) { in.skip(kHuge - 2, "f"); }, false, kHuge - 2 },
        { "huge view", 8, 4, [](ByteCursor& in) { in.view(kHuge, "f"); }, false, kHuge },
        { "huge text", 8, 4, [](ByteCursor& in) { in.text(kHuge - 3, "f"); }, false, kHuge - 3 },
        { "huge slice", 8, 4, [](ByteCursor& in) { in.slice(kHuge - 1, "part"); }, false, kHuge - 1 },
        { "short string exact fit", 8, 0, [](ByteCursor& in) { in.shortString(7, "f"); }, true, 0 },
        { "short string one byte short", 7, 0, [](ByteCursor& in) { in.shortString(7, "f"); }, false, 8 },
        { "short string of nothing", 0, 0, [](ByteCursor& in) { in.shortString(0, "f"); }, false, 1 },
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes(c.size, 0);
        ByteCursor after;
        const auto fault = attempt(bytes, c.skipped, c.read, &after);
        ASSERT_EQ(!fault, c.fits) << c.name;
        if (c.fits) {
            EXPECT_TRUE(after.atEnd()) << c.name;
            continue;
        }
        EXPECT_EQ(after.position(), c.skipped) << c.name << ": a failed read moves nothing";
        EXPECT_EQ(fault->kind, CursorFault::Kind::Short) << c.name;
        EXPECT_EQ(fault->offset, c.skipped) << c.name;
        EXPECT_EQ(fault->wanted, c.wanted) << c.name;
        EXPECT_EQ(fault->remaining, c.size - c.skipped) << c.name;
        EXPECT_EQ(fault->total, c.size) << c.name;
    }
}

TEST(ByteCursor, SlicesAreRecordsOfTheirOwnAtTheWholesOffsets)
{
    const std::vector<uint8_t> bytes { 0, 1, 2, 3, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 9, 9, 9, 9 };
    ByteCursor in(bytes, "outer");
    in.skip(4, "lead");
    ByteCursor part = in.slice(6, "inner");
    EXPECT_EQ(in.position(), 10u);
    EXPECT_EQ(part.size(), 6u);
    EXPECT_EQ(part.u32("first"), 0x40302010u);
    try {
        part.u32("second");
        FAIL() << "read past the slice";
    } catch (const CursorError& e) {
        // The slice ends at its declared length, not at the end of the whole.
        EXPECT_STREQ(e.fault().record, "inner");
        EXPECT_STREQ(e.fault().field, "second");
        EXPECT_EQ(e.fault().offset, 8u);
        EXPECT_EQ(e.fault().remaining, 2u);
        EXPECT_EQ(e.fault().total, 16u);
        EXPECT_STREQ(e.what(), "inner.second: 4 bytes wanted at offset 8, 2 left (size 16)");
    }

    // Ranges a record's offset fields name: checked by subtraction too.
    struct At {
        size_t offset, size;
        bool fits;
    };
    for (const At a : { At { 12, 4, true }, At { 16, 0, true }, At { 12, 5, false }, At { 17, 0, false },
             At { kHuge, 1, false }, At { 4, kHuge - 3, false } }) {
        bool fits = true;
        try {
            const ByteCursor piece = in.sliceAt(a.offset, a.size, "piece", "Offset");
            EXPECT_EQ(piece.offset(), a.offset);
            EXPECT_EQ(piece.size(), a.size);
        } catch (const CursorError&) {
            fits = false;
        }
        EXPECT_EQ(fits, a.fits) << a.offset << " + " << a.size;
    }
    EXPECT_EQ(in.position(), 10u) << "sliceAt does not move";
}

TEST(ByteCursor, ValuesAreLittleEndianUnlessNamedBigEndian)
{
    const std::vector<uint8_t> bytes { 0xFE, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0xC0, 0x3F };
    ByteCursor in(bytes, "rec");
    EXPECT_EQ(in.i16("a"), -2);
    EXPECT_EQ(in.u32("b"), 0x04030201u);
    EXPECT_EQ(in.f32("c"), 1.5f);
    ByteCursor be(bytes, "rec");
    be.skip(2, "lead");
    EXPECT_EQ(be.u16be("a"), 0x0102u);
    EXPECT_EQ(be.u24be("b"), 0x030400u);
    ByteCursor be32(bytes, "rec");
    be32.skip(2, "lead");
    EXPECT_EQ(be32.u32be("a"), 0x01020304u);

    // A length byte above the field's capacity is cut to it.
    const std::vector<uint8_t> name { 9, 'a', 'b', 'c', 'x' };
    ByteCursor text(name, "rec");
    EXPECT_EQ(text.shortString(3, "Name"), "abc");
    EXPECT_EQ(text.remaining(), 1u);

    // Taken as far as the bytes go.
    uint8_t out[4] = { 7, 7, 7, 7 };
    EXPECT_EQ(text.bytesUpTo(out, 4), 1u);
    EXPECT_EQ(out[0], 'x');
    EXPECT_EQ(out[1], 7);
    EXPECT_TRUE(text.atEnd());
}

namespace {

struct Caught {
    CursorFault fault;
};

[[noreturn]] void toCaught(const CursorFault& fault) { throw Caught { fault }; }

}

TEST(ByteCursor, FaultsNameTheNestedRecordAndGoToTheReadersHandler)
{
    const std::vector<uint8_t> bytes { 1, 2, 3 };
    ByteCursor in(bytes, "figure", &toCaught);
    {
        RecordScope bone(in, "bone");
        in.u16("Id");
        try {
            in.u16("Flags");
            FAIL() << "no fault";
        } catch (const Caught& c) {
            EXPECT_EQ(c.fault.kind, CursorFault::Kind::Short);
            EXPECT_STREQ(c.fault.record, "bone");
            EXPECT_STREQ(c.fault.field, "Flags");
        }
    }
    EXPECT_STREQ(in.record(), "figure");
    // The handler goes with the slices.
    ByteCursor part = in.slice(1, "tail");
    try {
        part.reject("Count");
        FAIL() << "no fault";
    } catch (const Caught& c) {
        EXPECT_EQ(c.fault.kind, CursorFault::Kind::Invalid);
        EXPECT_STREQ(c.fault.record, "tail");
        EXPECT_EQ(c.fault.offset, 2u);
        EXPECT_EQ(c.fault.describe(), "tail.Count: invalid value at offset 2 (size 3)");
    }
}
