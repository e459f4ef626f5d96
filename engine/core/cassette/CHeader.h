#pragma once
// The cassette header: title, author, info and link texts, the clip count and
// the film's length, stored as the content of a cassette's first block.
//
// The four texts are kept and stored scrambled: stored character i (from 1)
// is the plain character XOR key character (i mod K) + 1, K being the key's
// length. Every save draws a new random key (platform Random, main thread).
//
// Stored form, current layout (little-endian), 368 + the text lengths bytes:
//   0 HeaderMagic, 4 HeaderTag1, 8 HeaderText (32), 40 reserved (8),
//   48 HeaderTag2, 52 reserved, 56 ClipCount, 60 reserved, 64 reserved,
//   68 TotalLength, 72 reserved, 76 reserved (8), 84 reserved,
//   88 Link, Author, Info, reserved (8), Title, reserved (8), key area (256).
// A text is its length byte, a zero byte and the scrambled characters; the
// key area is the key's length byte, its characters and zero padding.
//
// Older layout (any first uint32 other than HeaderMagic), read only:
//   0..43 ignored, 44 reserved, 48 ClipCount, 52 TotalLength, 56 reserved,
//   60 reserved, 64 Link, Author, Info, Title. It carries no key: its texts
//   are scrambled with the setting FixedHeaderKey.

#include "platform/stream/ByteCursor.h"
#include "platform/stream/Stream.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine {

inline constexpr uint32_t HeaderMagic = 0xDE30AD88;
inline constexpr uint32_t HeaderTag1 = 0xFA571117;
inline constexpr uint32_t HeaderTag2 = 0xAD0AD7FF;
inline constexpr char HeaderText[] = "ZOTA cassette - Vabo(c)2K";
inline constexpr int kHeaderTextSize = 32;
// Texts and the key hold at most this many characters.
inline constexpr size_t kMaxHeaderText = 255;

// The key of older-layout headers; the setting "FixedHeaderKey" overrides it.
std::string FixedHeaderKey();
// The link of a new header; the setting "DefaultLink" overrides it.
std::string DefaultCassetteLink();

class TCassetteHeader {
public:
    // A new key; title "Corvanta", author "1", info "2", the default link.
    TCassetteHeader();

    // Replaces the key by a random one of 65..224 characters from 37..135.
    // The texts are not scrambled anew: read them before, set them after.
    void NewKey();

    // Texts are Windows-1250 bytes; longer ones are cut to 255 characters.
    void SetTitle(const std::string& text);
    void SetAuthor(const std::string& text);
    void SetInfo(const std::string& text);
    void SetLink(const std::string& text);
    std::string GetTitle() const;
    std::string GetAuthor() const;
    std::string GetInfo() const;
    std::string GetLink() const;

    // Reads a record in either layout at the stream's position. A stream that
    // ends early raises ReadFailure and leaves the header as it was.
    void LoadFromStream(platform::Stream& stream);
    void LoadFromStream(platform::ByteCursor& in);
    // Writes the current layout under a new key; throws IoError.
    void SaveToStream(platform::Stream& stream);

    uint32_t ClipCount = 0;
    uint32_t TotalLength = 0;

private:
    // Reserved values in the order they are stored: 8, 4, 4, 4, 4, 8, 4, 8 and
    // 8 bytes. An older-layout record keeps its three in the first 12 bytes.
    static constexpr size_t kReservedSize = 52;

    std::string Title;
    std::string Author;
    std::string Info;
    std::string Link;
    std::string Key;
    std::array<uint8_t, kReservedSize> m_reserved {};
};

}
