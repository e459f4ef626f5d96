#include "platform/midi/RecordingMidiOutput.h"

namespace platform {

void RecordingMidiOutput::sendShort(const MidiTime& when, const uint8_t* bytes, size_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back({ when, std::vector<uint8_t>(bytes, bytes + size), false });
}

void RecordingMidiOutput::sendLong(const MidiTime& when, const uint8_t* bytes, size_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back({ when, std::vector<uint8_t>(bytes, bytes + size), true });
}

void RecordingMidiOutput::silence()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_silences;
}

void RecordingMidiOutput::setVolume(uint32_t volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_volume = volume;
}

uint32_t RecordingMidiOutput::volume() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_volume;
}

std::vector<RecordingMidiOutput::Event> RecordingMidiOutput::events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

int RecordingMidiOutput::silenceCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_silences;
}

void RecordingMidiOutput::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.clear();
    m_silences = 0;
}

}
