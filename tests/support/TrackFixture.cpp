#include "tests/support/TrackFixture.h"

#include "platform/stream/Stream.h"

#include <algorithm>

namespace testsupport {

namespace {

// A fixed 256-byte string field.
void putName(std::vector<uint8_t>& bytes, size_t offset, const std::string& text)
{
    const size_t n = std::min<size_t>(text.size(), 255);
    bytes[offset] = static_cast<uint8_t>(n);
    std::copy_n(text.begin(), n, bytes.begin() + static_cast<std::ptrdiff_t>(offset) + 1);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset + 1 + n), 255 - n, 0);
}

}

void putSlide(platform::ByteWriter& out, const SlideRecord& s)
{
    out.i16(s.state);
    out.i32(s.x);
    out.i32(s.y);
    out.i32(s.z);
    out.u8(s.phase);
    out.u8(s.size);
    out.u8(s.motorSpeed);
    out.u8(s.motorPower);
    out.i32(s.poseRef);
    out.i32(s.motorRef);
    out.i16(static_cast<int16_t>(s.pose.size()));
    out.bytes(s.pose.data(), s.pose.size());
    out.i16(static_cast<int16_t>(s.motor.size()));
    out.bytes(s.motor.data(), s.motor.size());
}

void putSlideList(platform::ByteWriter& out, const std::vector<SlideRecord>& slides)
{
    out.i32(static_cast<int32_t>(slides.size()));
    for (const SlideRecord& s : slides)
        putSlide(out, s);
}

std::vector<uint8_t> trackHeaderBytes(const TrackHeader& h)
{
    std::vector<uint8_t> bytes(kTrackHeaderBytes, h.filler);
    platform::putU32(&bytes[0], h.magic);
    platform::putU32(&bytes[4], 0xBEDA01AD);
    putName(bytes, 8, h.name);
    putName(bytes, 264, h.actorFile);
    putName(bytes, 776, h.trackPath);
    platform::putI16(&bytes[1036], h.kind);
    platform::putU32(&bytes[1360], 0xA6E1ADEB);
    platform::putU32(&bytes[1364], 0x83071827);
    return bytes;
}

std::vector<uint8_t> trackFileBytes(const TrackHeader& header, const std::string& actorFile,
                                    const std::vector<SlideRecord>& slides)
{
    std::vector<uint8_t> bytes = trackHeaderBytes(header);
    bytes.resize(kTrackHeaderBytes + 256);
    putName(bytes, kTrackHeaderBytes, actorFile);
    platform::ByteWriter list;
    putSlideList(list, slides);
    bytes.insert(bytes.end(), list.data().begin(), list.data().end());
    return bytes;
}

void writeTrackFile(const std::filesystem::path& path, const TrackHeader& header, const std::string& actorFile,
                    const std::vector<SlideRecord>& slides)
{
    platform::writeFileAtomically(path, trackFileBytes(header, actorFile, slides));
}

void putTapeTrack(platform::ByteWriter& out, const TrackHeader& header, const std::vector<SlideRecord>& slides,
                  const std::vector<uint8_t>& actorRecord, std::optional<uint32_t> bodySize)
{
    const std::vector<uint8_t> head = trackHeaderBytes(header);
    out.bytes(head.data(), head.size());
    platform::ByteWriter body;
    putSlideList(body, slides);
    body.bytes(actorRecord.data(), actorRecord.size());
    out.u32(bodySize.value_or(static_cast<uint32_t>(body.size())));
    out.bytes(body.data().data(), body.size());
}

std::vector<uint8_t> bareActorRecord(const std::string& name)
{
    platform::ByteWriter out;
    out.i16(5);
    out.zeros(4);
    const size_t n = std::min<size_t>(name.size(), 7);
    out.u8(static_cast<uint8_t>(n));
    out.bytes(name.data(), n);
    out.zeros(7 - n);
    out.i16(0);  // id
    out.i16(1);  // flags: visible
    out.u8(1);   // phases
    out.i16(0);  // bones
    out.i16(0);  // shapes of phase 0
    out.i16(0);  // links
    return out.data();
}

std::vector<uint8_t> actorFileFromRecord(const std::vector<uint8_t>& record)
{
    platform::ByteWriter out;
    out.u32(0);
    out.u32(0x00AC7084);
    out.bytes(record.data(), record.size());
    return out.data();
}

}
