#include "engine/core/cassette/CHeader.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/codepage/Cp1250.h"
#include "platform/random/Random.h"
#include "platform/settings/Settings.h"
#include "platform/stream/Endian.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

constexpr const char* kDefaultFixedKey = "Qm4#vT8!pL2&xR6@dW9$kZ3%hB7*nF5^";
constexpr const char* kDefaultLink = "http://www.example.com/";

std::string settingText(const char* key, const char* fallback)
{
    std::string text = platform::toCp1250(platform::Settings::value(key, QString::fromLatin1(fallback)).toString());
    text.resize(std::min(text.size(), kMaxHeaderText));
    return text;
}

// Symmetric: scrambles a plain text and unscrambles a stored one. Character i
// (from 0) meets key character (i + 1) mod K. An empty key, found only in a
// damaged file, leaves the text as stored.
std::string scramble(const std::string& text, const std::string& key)
{
    if (key.empty())
        return text;
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(out[i] ^ key[(i + 1) % key.size()]);
    return out;
}

std::string cut(const std::string& text) { return text.substr(0, kMaxHeaderText); }

// A stored text: length byte, a zero byte, the characters.
std::string readText(platform::ByteCursor& in, const char* field)
{
    const uint8_t n = in.u8(field);
    in.skip(1, field);
    return in.text(n, field);
}

void writeText(platform::ByteWriter& out, const std::string& stored)
{
    out.u8(static_cast<uint8_t>(stored.size()));
    out.u8(0);
    out.bytes(stored.data(), stored.size());
}

}

std::string FixedHeaderKey() { return settingText("FixedHeaderKey", kDefaultFixedKey); }

std::string DefaultCassetteLink() { return settingText("DefaultLink", kDefaultLink); }

TCassetteHeader::TCassetteHeader()
{
    NewKey();
    SetTitle("Corvanta");
    SetLink(DefaultCassetteLink());
    SetAuthor("1");
    SetInfo("2");
}

void TCassetteHeader::NewKey()
{
    const int32_t length = 65 + platform::Random(160);
    Key.resize(static_cast<size_t>(length));
    for (char& c : Key)
        c = static_cast<char>(37 + platform::Random(99));
}

void TCassetteHeader::SetTitle(const std::string& text) { Title = scramble(cut(text), Key); }
void TCassetteHeader::SetAuthor(const std::string& text) { Author = scramble(cut(text), Key); }
void TCassetteHeader::SetInfo(const std::string& text) { Info = scramble(cut(text), Key); }
void TCassetteHeader::SetLink(const std::string& text) { Link = scramble(cut(text), Key); }
std::string TCassetteHeader::GetTitle() const { return scramble(Title, Key); }
std::string TCassetteHeader::GetAuthor() const { return scramble(Author, Key); }
std::string TCassetteHeader::GetInfo() const { return scramble(Info, Key); }
std::string TCassetteHeader::GetLink() const { return scramble(Link, Key); }

void TCassetteHeader::LoadFromStream(platform::Stream& stream)
{
    StreamCursor in(&stream, "TCassetteHeader");
    LoadFromStream(*in);
}

void TCassetteHeader::LoadFromStream(platform::ByteCursor& in)
{
    platform::RecordScope scope(in, "TCassetteHeader");
    std::array<uint8_t, kReservedSize> reserved {};
    uint32_t clipCount = 0;
    uint32_t totalLength = 0;
    std::string link, author, info, title, key;

    if (in.u32("Magic") == HeaderMagic) {
        in.skip(4 + kHeaderTextSize, "HeaderText");
        in.bytes(&reserved[0], 8, "Reserved");
        in.skip(4, "Tag2");
        in.bytes(&reserved[8], 4, "Reserved");
        clipCount = in.u32("ClipCount");
        in.bytes(&reserved[12], 8, "Reserved");
        totalLength = in.u32("TotalLength");
        in.bytes(&reserved[20], 16, "Reserved");
        link = readText(in, "Link");
        author = readText(in, "Author");
        info = readText(in, "Info");
        in.bytes(&reserved[36], 8, "Reserved");
        title = readText(in, "Title");
        in.bytes(&reserved[44], 8, "Reserved");
        // The whole 256-byte area is stored, whatever the key's length.
        key = in.shortString(255, "Key");
    } else {
        in.skip(4 + kHeaderTextSize + 4, "HeaderText");
        in.bytes(&reserved[0], 4, "Reserved");
        clipCount = in.u32("ClipCount");
        totalLength = in.u32("TotalLength");
        in.bytes(&reserved[4], 8, "Reserved");
        link = readText(in, "Link");
        author = readText(in, "Author");
        info = readText(in, "Info");
        title = readText(in, "Title");
        key = FixedHeaderKey();
    }

    m_reserved = reserved;
    ClipCount = clipCount;
    TotalLength = totalLength;
    Link = std::move(link);
    Author = std::move(author);
    Info = std::move(info);
    Title = std::move(title);
    Key = std::move(key);
}

void TCassetteHeader::SaveToStream(platform::Stream& stream)
{
    const std::string title = GetTitle(), author = GetAuthor(), info = GetInfo(), link = GetLink();
    NewKey();
    SetTitle(title);
    SetAuthor(author);
    SetInfo(info);
    SetLink(link);

    platform::ByteWriter out;
    out.u32(HeaderMagic);
    out.u32(HeaderTag1);
    out.bytes(HeaderText, std::strlen(HeaderText));
    out.zeros(kHeaderTextSize - std::strlen(HeaderText));
    out.bytes(&m_reserved[0], 8);
    out.u32(HeaderTag2);
    out.bytes(&m_reserved[8], 4);
    out.u32(ClipCount);
    out.bytes(&m_reserved[12], 8);
    out.u32(TotalLength);
    out.bytes(&m_reserved[20], 16);
    writeText(out, Link);
    writeText(out, Author);
    writeText(out, Info);
    out.bytes(&m_reserved[36], 8);
    writeText(out, Title);
    out.bytes(&m_reserved[44], 8);
    out.shortString(Key, kMaxHeaderText);
    stream.WriteBuffer(out.data().data(), static_cast<int64_t>(out.size()));
}

}
