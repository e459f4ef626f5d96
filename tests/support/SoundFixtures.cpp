#include "tests/support/SoundFixtures.h"

#include "platform/stream/Endian.h"

#include <QProcess>
#include <QStandardPaths>

namespace testsupport {

namespace {

void putBe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

}

std::vector<uint8_t> varLen(uint32_t value)
{
    std::vector<uint8_t> out { static_cast<uint8_t>(value & 0x7F) };
    while (value >>= 7)
        out.insert(out.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
    return out;
}

SmfTrack& SmfTrack::event(uint32_t delta, std::vector<uint8_t> bytes)
{
    raw(varLen(delta));
    return raw(bytes);
}

SmfTrack& SmfTrack::tempo(uint32_t delta, uint32_t microsPerQuarter)
{
    return meta(delta, 0x51, { static_cast<uint8_t>(microsPerQuarter >> 16), static_cast<uint8_t>(microsPerQuarter >> 8),
                               static_cast<uint8_t>(microsPerQuarter) });
}

SmfTrack& SmfTrack::meta(uint32_t delta, uint8_t type, const std::vector<uint8_t>& data)
{
    raw(varLen(delta));
    raw({ 0xFF, type });
    raw(varLen(static_cast<uint32_t>(data.size())));
    return raw(data);
}

SmfTrack& SmfTrack::sysex(uint32_t delta, uint8_t kind, const std::vector<uint8_t>& data)
{
    raw(varLen(delta));
    raw({ kind });
    raw(varLen(static_cast<uint32_t>(data.size())));
    return raw(data);
}

SmfTrack& SmfTrack::end(uint32_t delta) { return meta(delta, 0x2F, {}); }

SmfTrack& SmfTrack::raw(const std::vector<uint8_t>& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<uint8_t> smfFile(uint16_t format, uint16_t division, const std::vector<SmfTrack>& tracks)
{
    std::vector<uint8_t> out { 'M', 'T', 'h', 'd' };
    putBe32(out, 6);
    for (uint16_t v : { format, static_cast<uint16_t>(tracks.size()), division }) {
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v));
    }
    for (const SmfTrack& t : tracks) {
        out.insert(out.end(), { 'M', 'T', 'r', 'k' });
        putBe32(out, static_cast<uint32_t>(t.bytes().size()));
        out.insert(out.end(), t.bytes().begin(), t.bytes().end());
    }
    return out;
}

std::vector<uint8_t> waveFile(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& samples)
{
    platform::ByteWriter w;
    const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
    w.bytes("RIFF", 4);
    w.u32(static_cast<uint32_t>(36 + samples.size() + (samples.size() & 1)));
    w.bytes("WAVEfmt ", 8);
    w.u32(16);
    w.u16(1);
    w.u16(channels);
    w.u32(rate);
    w.u32(rate * block);
    w.u16(block);
    w.u16(bits);
    w.bytes("data", 4);
    w.u32(static_cast<uint32_t>(samples.size()));
    w.bytes(samples.data(), samples.size());
    if (samples.size() & 1)
        w.u8(0);
    return w.data();
}

std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

}
