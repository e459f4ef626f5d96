#include "engine/core/cassette/CHeader.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/codepage/Cp1250.h"
#include "platform/random/Random.h"
#include "platform/settings/Settings.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;
using platform::MemoryStream;

namespace {

using Bytes = std::vector<uint8_t>;

// The parts of a current-layout record, texts as stored.
struct Stored {
    size_t linkAt = 0, authorAt = 0, infoAt = 0, titleAt = 0, keyAt = 0;
    std::string link, author, info, title, key;
};

Stored parse(const Bytes& b)
{
    Stored s;
    platform::ByteCursor in(b, "TCassetteHeader");
    in.skip(88, "Fixed");
    auto text = [&](size_t& at, std::string& out) {
        at = in.position();
        uint8_t n = in.u8("Length");
        EXPECT_EQ(in.u8("Zero"), 0);
        out.resize(n);
        in.bytes(out.data(), n, "Text");
    };
    text(s.linkAt, s.link);
    text(s.authorAt, s.author);
    text(s.infoAt, s.info);
    in.skip(8, "Gap");
    text(s.titleAt, s.title);
    in.skip(8, "Gap");
    s.keyAt = in.position();
    s.key = in.shortString(255, "Key");
    EXPECT_EQ(in.remaining(), 0u);
    return s;
}

Bytes save(TCassetteHeader& h)
{
    MemoryStream s;
    h.SaveToStream(s);
    return s.bytes();
}

TCassetteHeader load(const Bytes& b)
{
    TCassetteHeader h;
    MemoryStream s(b);
    h.LoadFromStream(s);
    return h;
}

// The key a save draws when the generator stands at seed.
std::string keyDrawnFrom(uint32_t seed)
{
    TCassetteHeader probe;
    platform::SetRandSeed(seed);
    return parse(save(probe)).key;
}

std::string czech(const char* utf8) { return platform::toCp1250(QString::fromUtf8(utf8)); }

// Settings live in a folder of the test's own.
class CassetteHeader : public testing::Test {
protected:
    void SetUp() override
    {
        m_oldConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", m_dir.path().c_str(), 1);
    }
    void TearDown() override
    {
        setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
    }
    testsupport::TempDir m_dir;
    std::string m_oldConfig;
};

}

TEST_F(CassetteHeader, NewHeaderIsStoredAtItsOffsetsAndReadsBack)
{
    platform::Settings::setValue("DefaultLink", "https://films.example.net/");
    TCassetteHeader h;
    h.ClipCount = 3;
    h.TotalLength = 250;
    const Bytes b = save(h);

    ASSERT_EQ(b.size(), 368u + 26 + 1 + 1 + 8);
    EXPECT_EQ(platform::getU32(&b[0]), 0xDE30AD88u);
    EXPECT_EQ(platform::getU32(&b[4]), 0xFA571117u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 40), std::string("ZOTA cassette - Vabo(c)2K") + std::string(7, '\0'));
    EXPECT_EQ(platform::getU32(&b[48]), 0xAD0AD7FFu);
    EXPECT_EQ(platform::getU32(&b[56]), 3u);
    EXPECT_EQ(platform::getU32(&b[68]), 250u);
    for (size_t at : { 40, 44, 52, 60, 64, 72, 76, 80, 84 })
        EXPECT_EQ(platform::getU32(&b[at]), 0u) << at;
    const Stored s = parse(b);
    EXPECT_EQ(s.linkAt, 88u);
    EXPECT_EQ(Bytes(b.begin() + static_cast<long>(s.titleAt) - 8, b.begin() + static_cast<long>(s.titleAt)), Bytes(8, 0));
    EXPECT_GE(s.key.size(), 65u);
    EXPECT_LE(s.key.size(), 224u);
    for (unsigned char c : s.key) {
        EXPECT_GE(c, 37);
        EXPECT_LE(c, 135);
    }
    EXPECT_EQ(Bytes(b.begin() + static_cast<long>(s.keyAt + 1 + s.key.size()), b.end()), Bytes(255 - s.key.size(), 0));
    EXPECT_NE(s.title, "Corvanta");

    const TCassetteHeader back = load(b);
    EXPECT_EQ(back.GetTitle(), "Corvanta");
    EXPECT_EQ(back.GetAuthor(), "1");
    EXPECT_EQ(back.GetInfo(), "2");
    EXPECT_EQ(back.GetLink(), "https://films.example.net/");
    EXPECT_EQ(back.ClipCount, 3u);
    EXPECT_EQ(back.TotalLength, 250u);
}

TEST_F(CassetteHeader, EverySaveDrawsANewKeyAndTheTextsSurvive)
{
    TCassetteHeader h;
    h.SetTitle(czech("Žluťoučký kůň"));
    h.SetAuthor("");
    const Bytes first = save(h);
    const Bytes second = save(h);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(first, second);
    EXPECT_NE(parse(first).key, parse(second).key);
    for (const Bytes* b : { &first, &second }) {
        const TCassetteHeader back = load(*b);
        EXPECT_EQ(back.GetTitle(), czech("Žluťoučký kůň"));
        EXPECT_EQ(back.GetAuthor(), "");
        EXPECT_EQ(back.GetInfo(), "2");
    }
    // An empty text is its length byte and the zero byte, nothing more.
    const Stored s = parse(first);
    EXPECT_EQ(s.infoAt, s.authorAt + 2);
}

TEST_F(CassetteHeader, LoadAndSaveUnderTheSameKeyGiveTheSameBytes)
{
    TCassetteHeader h;
    h.SetInfo(czech("Příliš žluťoučký kůň úpěl ďábelské ódy"));
    platform::SetRandSeed(4242);
    Bytes b = save(h);
    // Reserved values are kept as read; the fixed tags and text are ignored
    // and written anew.
    const Stored s = parse(b);
    for (size_t at : { 40, 47, 52, 60, 67, 72, 76, 83, 84, 87 })
        b[at] = static_cast<uint8_t>(at);
    b[s.titleAt - 8] = 0xA1;
    b[s.keyAt - 1] = 0xA2;
    Bytes expected = b;
    b[4] = b[9] = b[50] = 0xEE;

    TCassetteHeader back = load(b);
    platform::SetRandSeed(4242);
    EXPECT_EQ(save(back), expected);
}

TEST_F(CassetteHeader, TextsMeetTheKeyCyclicallyFromItsSecondCharacter)
{
    uint32_t seed = 0;
    for (;; ++seed) {
        platform::SetRandSeed(seed);
        if (platform::Random(160) == 0)
            break;
    }
    const std::string key = keyDrawnFrom(seed);
    ASSERT_EQ(key.size(), 65u);

    std::string plain;
    while (plain.size() < 200)
        plain += czech("Příliš žluťoučký kůň úpěl ďábelské ódy. ");
    plain.resize(200);
    TCassetteHeader h;
    h.SetTitle(plain);
    platform::SetRandSeed(seed);
    const Bytes b = save(h);
    const Stored s = parse(b);
    ASSERT_EQ(s.key, key);
    ASSERT_EQ(s.title.size(), 200u);
    // Characters and key characters counted from 1.
    auto storedAt = [&](size_t i) { return static_cast<uint8_t>(s.title[i - 1]); };
    auto expect = [&](size_t i, size_t k) { return static_cast<uint8_t>(plain[i - 1] ^ key[k - 1]); };
    EXPECT_EQ(storedAt(1), expect(1, 2));
    EXPECT_EQ(storedAt(64), expect(64, 65));
    EXPECT_EQ(storedAt(65), expect(65, 1));
    EXPECT_EQ(storedAt(66), expect(66, 2));
    EXPECT_EQ(storedAt(130), expect(130, 1));
    EXPECT_EQ(storedAt(200), expect(200, 200 % 65 + 1));
    EXPECT_EQ(load(b).GetTitle(), plain);
}

TEST_F(CassetteHeader, PlainCharacterEqualToItsKeyCharacterIsStoredAsZero)
{
    const std::string key = keyDrawnFrom(77);
    const std::string plain { key[1], 'x', key[3], czech("á")[0] };
    TCassetteHeader h;
    h.SetLink(plain);
    platform::SetRandSeed(77);
    const Bytes b = save(h);
    const Stored s = parse(b);
    EXPECT_EQ(s.link[0], '\0');
    EXPECT_NE(s.link[1], '\0');
    EXPECT_EQ(s.link[2], '\0');
    EXPECT_EQ(load(b).GetLink(), plain);
}

TEST_F(CassetteHeader, OverlongTextIsCutTo255Characters)
{
    const std::string longText = czech("ř") + std::string(299, 'q');
    TCassetteHeader h;
    h.SetTitle(longText);
    EXPECT_EQ(h.GetTitle(), longText.substr(0, 255));
    const TCassetteHeader back = load(save(h));
    EXPECT_EQ(back.GetTitle(), longText.substr(0, 255));
    EXPECT_EQ(back.GetInfo(), "2");
}

TEST_F(CassetteHeader, DamagedEmptyKeyGivesTheTextsAsStored)
{
    TCassetteHeader h;
    Bytes b = save(h);
    const Stored s = parse(b);
    b[s.keyAt] = 0;
    const TCassetteHeader back = load(b);
    EXPECT_EQ(back.GetTitle(), s.title);
    EXPECT_EQ(back.GetLink(), s.link);
    EXPECT_EQ(back.GetAuthor(), s.author);
}

TEST_F(CassetteHeader, OlderLayoutReadsAtItsOffsetsUnderTheFixedKey)
{
    const std::string fixedKey = "AbCdEfGhIjKlMnOpQrStUvWxYz012345";
    platform::Settings::setValue("FixedHeaderKey", QString::fromStdString(fixedKey));
    ASSERT_EQ(FixedHeaderKey(), fixedKey);

    // Texts shorter than the key: character i meets key character i + 1.
    auto stored = [&](const std::string& plain) {
        std::string out = plain;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<char>(out[i] ^ fixedKey[i + 1]);
        return out;
    };
    auto text = [&](platform::ByteWriter& w, const std::string& plain) {
        w.u8(static_cast<uint8_t>(plain.size()));
        w.u8(0x55);  // ignored
        const std::string s = stored(plain);
        w.bytes(s.data(), s.size());
    };
    platform::ByteWriter w;
    w.u32(0x01020304);
    w.u32(0xFFFFFFFF);
    w.zeros(32);
    w.u32(0xFFFFFFFF);
    w.u32(0x11111111);
    w.u32(7);
    w.u32(1234);
    w.u32(0x22222222);
    w.u32(0x33333333);
    ASSERT_EQ(w.size(), 64u);
    const std::string link = "http://old.example/", author = czech("Šťastný"), info = "", title = czech("Stará kazeta");
    text(w, link);
    text(w, author);
    text(w, info);
    text(w, title);

    const TCassetteHeader old = load(w.data());
    EXPECT_EQ(old.ClipCount, 7u);
    EXPECT_EQ(old.TotalLength, 1234u);
    EXPECT_EQ(old.GetLink(), link);
    EXPECT_EQ(old.GetAuthor(), author);
    EXPECT_EQ(old.GetInfo(), info);
    EXPECT_EQ(old.GetTitle(), title);

    // Saved again, it takes the current layout under a key of its own.
    TCassetteHeader again = old;
    const Bytes b = save(again);
    EXPECT_EQ(platform::getU32(&b[0]), HeaderMagic);
    const TCassetteHeader back = load(b);
    EXPECT_EQ(back.GetTitle(), title);
    EXPECT_EQ(back.GetAuthor(), author);
    EXPECT_EQ(back.ClipCount, 7u);
}

TEST_F(CassetteHeader, RecordThatEndsEarlyRaisesAndLeavesTheHeaderAsItWas)
{
    TCassetteHeader source;
    source.SetTitle("Whole");
    source.ClipCount = 9;
    const Bytes whole = save(source);
    for (size_t cut : { size_t { 0 }, size_t { 3 }, size_t { 60 }, size_t { 89 }, whole.size() - 1 }) {
        SCOPED_TRACE(cut);
        TCassetteHeader h;
        h.SetTitle("Before");
        MemoryStream s(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
        EXPECT_THROW(h.LoadFromStream(s), ReadFailure);
        EXPECT_EQ(h.GetTitle(), "Before");
        EXPECT_EQ(h.ClipCount, 0u);
    }
}
