#pragma once
// Writers for the sound fixtures the tests build: Standard MIDI Files event
// by event, RIFF WAVE images, and a runner for the MIDI and WAV tools of the
// system (midicsv, abc2midi, sox) that the tests compare against.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

std::vector<uint8_t> varLen(uint32_t value);

// One MTrk chunk's events; each call appends a delta time and an event.
class SmfTrack {
public:
    SmfTrack& event(uint32_t delta, std::vector<uint8_t> bytes);  // bytes as stored (running status allowed)
    SmfTrack& tempo(uint32_t delta, uint32_t microsPerQuarter);
    SmfTrack& meta(uint32_t delta, uint8_t type, const std::vector<uint8_t>& data);
    // 0xF0 events store the message without its first 0xF0.
    SmfTrack& sysex(uint32_t delta, uint8_t kind, const std::vector<uint8_t>& data);
    SmfTrack& end(uint32_t delta = 0);
    // Bytes appended as they stand (for damaged tracks).
    SmfTrack& raw(const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

std::vector<uint8_t> smfFile(uint16_t format, uint16_t division, const std::vector<SmfTrack>& tracks);

// A canonical 44-byte-header PCM wave.
std::vector<uint8_t> waveFile(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& samples);

// Runs a tool and returns its standard output, or nothing when the tool is
// missing or fails.
std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments);

}
