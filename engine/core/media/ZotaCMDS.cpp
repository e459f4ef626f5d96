#include "engine/core/media/ZotaCMDS.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/sound/SoundDevice.h"
#include "platform/stream/Endian.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace engine {

namespace {

bool isTextCommand(char c) { return std::strchr("!#$%?@", c) && c != '\0'; }
bool isObjectCommand(char c) { return std::strchr("IMPSTVW", c) && c != '\0'; }

}

TZoObj::TZoObj(Stream* stream, int32_t Number)
{
    StreamCursor in(stream, "TZoObj");
    *this = TZoObj(*in, Number);
}

// A length field that promises more than the record may or can hold is
// refused before anything is allocated.
TZoObj::TZoObj(platform::ByteCursor& in, int32_t /*Number*/)
{
    platform::RecordScope scope(in, "TZoObj");
    Kind = static_cast<char>(in.u8("Kind"));
    Size = in.u32("Size");
    if (Size > in.remaining())
        in.reject("Size");
    const std::span<const uint8_t> data = in.view(Size, "Data");
    Data.reserve(size_t(Size) + 1);
    Data.assign(data.begin(), data.end());
    Data.push_back(0);
}

void WriteZoObj(Stream* stream, char Kind, const uint8_t* data, uint32_t size)
{
    platform::ByteWriter w;
    w.u8(static_cast<uint8_t>(Kind));
    w.u32(size);
    w.bytes(data, size);
    stream->WriteBuffer(w.data().data(), static_cast<int64_t>(w.size()));
}

void SplitEventParams(std::string& Text, TEventParams& Params)
{
    Params.fill(' ');
    const size_t p = Text.find("###");
    if (p == std::string::npos || p == 0)
        return;
    const size_t n = std::min<size_t>(Params.size(), Text.size() - (p + 3));
    std::memcpy(Params.data(), Text.data() + p + 3, n);
    Text.erase(p);
}

void WriteFrameEvent(platform::ByteWriter& w, const std::string& Text, int32_t ObjectIndex)
{
    if (Text.empty())
        return;
    const char command = Text[0];
    w.u8(static_cast<uint8_t>(command));
    if (Text.size() > 1) {
        if (isTextCommand(command)) {
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(Text.size() - 1, kMaxEventText));
            w.u32(n);
            w.bytes(Text.data() + 1, n);
        } else if (isObjectCommand(command)) {
            std::string rest = Text;
            TEventParams params;
            SplitEventParams(rest, params);
            w.i32(ObjectIndex);
            w.bytes(params.data(), params.size());
        }
    }
}

void ReadFrameEvent(Stream* stream, const TZoObjList& Objects, bool PlaySound, bool PlayMusic, std::string& Text)
{
    StreamCursor in(stream, "frame event");
    ReadFrameEvent(*in, Objects, PlaySound, PlayMusic, Text);
}

void ReadFrameEvent(platform::ByteCursor& in, const TZoObjList& Objects, bool PlaySound, bool PlayMusic, std::string& Text)
{
    platform::RecordScope scope(in, "frame event");
    const uint8_t command = in.u8("Command");
    Text.assign(1, static_cast<char>(command));
    if (isTextCommand(static_cast<char>(command))) {
        const uint32_t length = in.u32("Length");
        if (length > kMaxEventText)
            in.reject("Length");
        Text += in.text(length, "Text");
    } else if (isObjectCommand(static_cast<char>(command))) {
        const int32_t index = in.i32("Object");
        TEventParams params;
        in.bytes(params.data(), params.size(), "Params");
        if (index < 0 || size_t(index) >= Objects.size() || !Objects[size_t(index)])
            return;  // the cassette lacks the object: nothing plays
        const TZoObj& object = *Objects[size_t(index)];
        Text.clear();
        if (command == 'M') {
            if (PlayMusic)
                MusicSlot().Start(object.Data.data(), object.Size);
        } else if (PlaySound) {
            PlayWaveObject(static_cast<char>(command), object.Data.data(), object.Size, params);
        }
    }
}

void PlayWaveObject(char Kind, const uint8_t* Data, uint32_t Size, const TEventParams& Params)
{
    if (Kind != 'W')
        return;
    unsigned flags = platform::SND_SYNC;
    if (Params[0] != 'S')
        flags |= platform::SND_ASYNC;
    if (Params[1] == 'L')
        flags |= platform::SND_LOOP;
    platform::sndPlaySound(Data, Size, flags);
}

void TMusicSlot::Start(const uint8_t* Data, uint32_t Size)
{
    std::lock_guard lock(m_lock);
    PlayMidi(Data, Size, 0, m_player);
    setPlayingLocked(true);
}

void TMusicSlot::SetPlaying(bool Play)
{
    std::lock_guard lock(m_lock);
    setPlayingLocked(Play);
}

void TMusicSlot::setPlayingLocked(bool Play)
{
    if (!m_player) {
        m_paused = false;
        return;
    }
    if (Play == m_paused)
        MidiPause(*m_player);
    m_paused = !Play;
}

void TMusicSlot::Stop()
{
    std::lock_guard lock(m_lock);
    setPlayingLocked(false);
    PlayMidi(nullptr, 0, 0, m_player);
    m_paused = true;
}

bool TMusicSlot::HasMusic() const
{
    std::lock_guard lock(m_lock);
    return m_player != nullptr;
}

bool TMusicSlot::Paused() const
{
    std::lock_guard lock(m_lock);
    return m_paused;
}

void TMusicSlot::WithPlayer(const std::function<void(TMidiPlayer*)>& f) const
{
    std::lock_guard lock(m_lock);
    f(m_player.get());
}

TMusicSlot& MusicSlot()
{
    static TMusicSlot slot;
    return slot;
}

void SetMusicPlaying(bool Play) { MusicSlot().SetPlaying(Play); }

void StopMusic() { MusicSlot().Stop(); }

}
