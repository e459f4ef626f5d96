#include "engine/core/media/ZotaCMDS.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/clock/Clock.h"
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/sound/SoundDevice.h"
#include "platform/stream/Endian.h"
#include "tests/support/ReadErrorOf.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

using namespace engine;
using platform::MemoryStream;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes recordOf(const std::string& text, int32_t index)
{
    platform::ByteWriter w;
    WriteFrameEvent(w, text, index);
    return w.data();
}

Bytes objectRecord(uint8_t command, int32_t index, const char (&params)[9])
{
    platform::ByteWriter w;
    w.u8(command);
    w.i32(index);
    w.bytes(params, 8);
    return w.data();
}

// A list of objects as a player reads them from its cassette.
TZoObjList objectsOf(const std::vector<std::pair<char, Bytes>>& files)
{
    MemoryStream s;
    for (const auto& [kind, data] : files)
        WriteZoObj(&s, kind, data.data(), static_cast<uint32_t>(data.size()));
    s.SetPosition(0);
    TZoObjList list;
    for (size_t i = 0; i < files.size(); ++i)
        list.push_back(std::make_unique<TZoObj>(&s, static_cast<int32_t>(i)));
    return list;
}

std::string readBack(const Bytes& record, const TZoObjList& objects, bool sound = false, bool music = false)
{
    MemoryStream s(record);
    std::string text = "unchanged";
    ReadFrameEvent(&s, objects, sound, music, text);
    EXPECT_EQ(s.Position(), s.Size()) << "the whole record is read";
    return text;
}

Bytes silentWave(double seconds)
{
    return testsupport::waveFile(1, 8000, 16, Bytes(static_cast<size_t>(seconds * 8000) * 2, 0));
}

}

TEST(FrameEvents, RecordsAreByteExactForEveryCommand)
{
    struct Case {
        std::string text;
        int32_t index;
        Bytes record;
        std::string readWithoutObjects;
        std::string readWithObjects;
    };
    const Case cases[] = {
        { "*", 7, { '*' }, "*", "*" },
        { "#Hello", 0, { '#', 5, 0, 0, 0, 'H', 'e', 'l', 'l', 'o' }, "#Hello", "#Hello" },
        { "!x", 0, { '!', 1, 0, 0, 0, 'x' }, "!x", "!x" },
        { "$a b", 0, { '$', 3, 0, 0, 0, 'a', ' ', 'b' }, "$a b", "$a b" },
        { "%\xE8", 0, { '%', 1, 0, 0, 0, 0xE8 }, "%\xE8", "%\xE8" },
        { "?q###1", 0, { '?', 5, 0, 0, 0, 'q', '#', '#', '#', '1' }, "?q###1", "?q###1" },
        { "@target|caption", 0, { '@', 14, 0, 0, 0, 't', 'a', 'r', 'g', 'e', 't', '|', 'c', 'a', 'p', 't', 'i', 'o', 'n' },
          "@target|caption", "@target|caption" },
        { "Wsound.wav###AL", 3, objectRecord('W', 3, "AL      "), "W", "" },
        { "Wsound.wav", 1, objectRecord('W', 1, "        "), "W", "" },
        { "Imovie.avi", 0, objectRecord('I', 0, "        "), "I", "" },
        { "Mmusic.mid", 2, objectRecord('M', 2, "        "), "M", "" },
        { "Mmusic.mid", -1, objectRecord('M', -1, "        "), "M", "M" },
        { "Ppicture.bmp[x]###12345678", 1, objectRecord('P', 1, "12345678"), "P", "" },
        { "Sspeech.wav###S", 4, objectRecord('S', 4, "S       "), "S", "S" },
        { "Ttext.txt", 0, objectRecord('T', 0, "        "), "T", "" },
        { "Vvideo.avi###xyz", 3, objectRecord('V', 3, "xyz     "), "V", "" },
        { "wstop", 5, { 'w' }, "w", "w" },
        { "a", 5, { 'a' }, "a", "a" },
    };
    // Objects 0-3 of kinds that play nothing, so reading plays no sound.
    const TZoObjList objects = objectsOf({ { 'X', { 1 } }, { 'X', { 2 } }, { 'X', { 3 } }, { 'X', { 4 } } });
    const TZoObjList none;
    platform::ByteWriter records;
    for (const Case& c : cases) {
        EXPECT_EQ(recordOf(c.text, c.index), c.record) << c.text;
        EXPECT_EQ(readBack(c.record, none, true, false), c.readWithoutObjects) << c.text;
        EXPECT_EQ(readBack(c.record, objects, true, false), c.readWithObjects) << c.text;
        WriteFrameEvent(records, c.text, c.index);
    }
    // Records follow one another without anything between them.
    MemoryStream all(records.data());
    for (const Case& c : cases) {
        std::string text;
        ReadFrameEvent(&all, none, false, false, text);
        EXPECT_EQ(text, c.readWithoutObjects);
    }
    EXPECT_EQ(all.Position(), all.Size());

    // Nothing for an empty event; a lone command letter of any class is just its byte.
    EXPECT_TRUE(recordOf("", 0).empty());
    EXPECT_EQ(recordOf("#", 0), Bytes { '#' });
    EXPECT_EQ(recordOf("W", 0), Bytes { 'W' });
}

TEST(FrameEvents, SplitEventParams)
{
    struct Case {
        std::string text;
        std::string rest;
        std::string params;
    };
    const Case cases[] = {
        { "Wsound.wav###AL", "Wsound.wav", "AL      " },
        { "W###S", "W", "S       " },
        { "###abc", "###abc", "        " },
        { "Wf###123456789xyz", "Wf", "12345678" },
        { "Wf###", "Wf", "        " },
        { "Wa###b###c", "Wa", "b###c   " },
        { "Wnothing", "Wnothing", "        " },
        { "", "", "        " },
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        TEventParams params;
        params.fill('?');
        SplitEventParams(text, params);
        EXPECT_EQ(text, c.rest) << c.text;
        EXPECT_EQ(std::string(params.begin(), params.end()), c.params) << c.text;
    }
}

TEST(FrameEvents, LongTextsAreCutAndDamagedRecordsRefused)
{
    const std::string longText = "#" + std::string(5000, 'x');
    const Bytes written = recordOf(longText, 0);
    EXPECT_EQ(platform::getU32(written.data() + 1), kMaxEventText);
    EXPECT_EQ(written.size(), 5u + kMaxEventText);
    EXPECT_EQ(readBack(written, {}), longText.substr(0, 1 + kMaxEventText));

    struct Case {
        const char* name;
        Bytes record;
    };
    const Case cases[] = {
        { "text length above 4096", { '#', 0x01, 0x10, 0, 0 } },
        { "text length of 4 GiB", { '!', 0xFF, 0xFF, 0xFF, 0xFF, 'a' } },
        { "text cut short", { '#', 5, 0, 0, 0, 'a', 'b' } },
        { "text length cut short", { '#', 5, 0 } },
        { "object record cut short", { 'W', 0, 0, 0, 0, ' ', ' ' } },
        { "nothing at all", {} },
    };
    for (const Case& c : cases) {
        MemoryStream s(c.record);
        std::string text;
        EXPECT_EQ(testsupport::readErrorOf([&] { ReadFrameEvent(&s, {}, false, false, text); }), -2) << c.name;
    }
}

TEST(MediaObjects, ReadTheirStoredFormAndRefuseSizesPastTheEnd)
{
    const TZoObjList list = objectsOf({ { 'W', { 'R', 'I', 'F', 'F' } }, { 'M', {} } });
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Kind, 'W');
    EXPECT_EQ(list[0]->Size, 4u);
    EXPECT_EQ(list[0]->Data, (Bytes { 'R', 'I', 'F', 'F', 0 }));
    EXPECT_EQ(list[1]->Size, 0u);
    EXPECT_EQ(list[1]->Data, Bytes { 0 });

    struct Case {
        const char* name;
        Bytes record;
    };
    const Case cases[] = {
        { "size of 4 GiB", { 'W', 0xF0, 0xFF, 0xFF, 0xFF, 1, 2, 3 } },
        { "size one past the end", { 'W', 4, 0, 0, 0, 1, 2, 3 } },
        { "size cut short", { 'W', 4, 0 } },
    };
    for (const Case& c : cases) {
        MemoryStream s(c.record);
        EXPECT_EQ(testsupport::readErrorOf([&] { TZoObj(&s, 0); }), -2) << c.name;
    }
    EXPECT_THROW(TZoObj(nullptr, 0), ReadFailure);
}

TEST(FrameEvents, WaveObjectsPlayByTheirParameters)
{
    platform::SoundDevice& device = platform::sharedSoundDevice();
    ASSERT_TRUE(device.isOpen()) << device.error();
    const TZoObjList objects = objectsOf({ { 'W', silentWave(10) }, { 'W', silentWave(0.05) } });

    EXPECT_EQ(readBack(recordOf("Wlong.wav###AL", 0), objects, false), "");
    EXPECT_FALSE(device.isPlaying()) << "sound off";

    EXPECT_EQ(readBack(recordOf("Wlong.wav###AL", 0), objects, true), "");
    EXPECT_TRUE(device.isPlaying());
    EXPECT_EQ(readBack(recordOf("Wlong.wav", 0), objects, true), "");
    EXPECT_TRUE(device.isPlaying()) << "asynchronous without parameters";
    platform::sndPlaySound(nullptr, 0, 0);

    // "S": the read returns when the sound has ended; with "L" as well it
    // plays once instead of never returning.
    EXPECT_EQ(readBack(recordOf("Wshort.wav###S", 1), objects, true), "");
    EXPECT_FALSE(device.isPlaying());
    EXPECT_EQ(readBack(recordOf("Wshort.wav###SL", 1), objects, true), "");
    EXPECT_FALSE(device.isPlaying());

    // The other object commands play nothing, even a wave object.
    for (const char* event : { "Ia", "Pa", "Sa", "Ta", "Va" }) {
        EXPECT_EQ(readBack(recordOf(event, 0), objects, true, true), "") << event;
        EXPECT_FALSE(device.isPlaying()) << event;
    }
    // An index the list lacks plays nothing.
    EXPECT_EQ(readBack(recordOf("Wlong.wav", 2), objects, true), "W");
    EXPECT_EQ(readBack(recordOf("Wlong.wav", -1), objects, true), "W");
    EXPECT_FALSE(device.isPlaying());
}

namespace {

// The process's music slot on a recording output and a clock the test moves.
class MusicRig : public testing::Test {
protected:
    void SetUp() override
    {
        platform::setClock(&clock);
        platform::setDefaultMidiOutput(output);
        SetMusicPlaying(false);  // with no music left, the hold is forgotten
    }
    void TearDown() override
    {
        StopMusic();
        SetMusicPlaying(false);
        platform::setDefaultMidiOutput(nullptr);
        platform::setClock(nullptr);
    }
    void advanceMs(int64_t ms)
    {
        clock.advanceMs(ms);
        MusicSlot().WithPlayer([](TMidiPlayer* player) {
            if (player && player->Stream)
                player->Stream->waitIdle();
        });
    }
    uint32_t flags()
    {
        uint32_t flags = 0;
        MusicSlot().WithPlayer([&](TMidiPlayer* player) {
            std::lock_guard<std::mutex> lock(player->Lock);
            flags = player->PlayerFlags;
        });
        return flags;
    }
    static Bytes song(uint8_t key)
    {
        testsupport::SmfTrack t;
        for (int i = 0; i < 8; ++i)
            t.event(i == 0 ? 0 : 96, { 0x90, static_cast<uint8_t>(key + i), 1 });
        t.end();
        return testsupport::smfFile(0, 96, { t });
    }

    platform::ManualClock clock;
    std::shared_ptr<platform::RecordingMidiOutput> output = std::make_shared<platform::RecordingMidiOutput>();
};

}

TEST_F(MusicRig, MusicEventsStartPlayHoldAndStopTheMusic)
{
    const TZoObjList objects = objectsOf({ { 'M', song(40) }, { 'M', song(70) } });

    EXPECT_EQ(readBack(recordOf("Mone.mid", 0), objects, true, false), "");
    EXPECT_FALSE(MusicSlot().HasMusic()) << "music off";

    EXPECT_EQ(readBack(recordOf("Mone.mid", 0), objects, false, true), "");
    ASSERT_TRUE(MusicSlot().HasMusic());
    EXPECT_EQ(flags() & (MPF_PLAYING | MPF_PAUSED), MPF_PLAYING);
    EXPECT_FALSE(MusicSlot().Paused());
    advanceMs(1200);
    ASSERT_EQ(output->events().size(), 3u);
    EXPECT_EQ(output->events()[0].bytes, (Bytes { 0x90, 40, 1 }));

    // With music off an event changes nothing; the music goes on.
    const auto current = [] {
        TMidiPlayer* player = nullptr;
        MusicSlot().WithPlayer([&](TMidiPlayer* p) { player = p; });
        return player;
    };
    TMidiPlayer* playing = current();
    EXPECT_EQ(readBack(recordOf("Mtwo.mid", 1), objects, false, false), "");
    EXPECT_EQ(current(), playing);
    advanceMs(500);
    EXPECT_EQ(output->events().size(), 4u);

    // Holding and letting go; a second "play" toggles nothing.
    SetMusicPlaying(false);
    EXPECT_TRUE(MusicSlot().Paused());
    EXPECT_TRUE(flags() & MPF_PAUSED);
    SetMusicPlaying(true);
    EXPECT_FALSE(flags() & MPF_PAUSED);
    SetMusicPlaying(true);
    EXPECT_FALSE(flags() & MPF_PAUSED);
    EXPECT_FALSE(MusicSlot().Paused());

    // New music replaces the old.
    output->clear();
    EXPECT_EQ(readBack(recordOf("Mtwo.mid", 1), objects, false, true), "");
    advanceMs(100);
    ASSERT_EQ(output->events().size(), 1u);
    EXPECT_EQ(output->events()[0].bytes, (Bytes { 0x90, 70, 1 }));

    StopMusic();
    EXPECT_FALSE(MusicSlot().HasMusic());
    EXPECT_TRUE(MusicSlot().Paused());
    SetMusicPlaying(true);
    EXPECT_FALSE(MusicSlot().Paused()) << "without a player nothing is held";

    // A music object that is no MIDI file leaves no music playing.
    const TZoObjList broken = objectsOf({ { 'M', { 'R', 'I', 'F', 'F' } } });
    EXPECT_EQ(readBack(recordOf("Mbad.mid", 0), broken, false, true), "");
    advanceMs(1000);
    EXPECT_TRUE(output->events().size() == 1u);
}
