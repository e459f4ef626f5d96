// Texts in the code page (names, titles, paths): every byte survives the way
// to Unicode and back, any text comes back as code-page bytes, and the letter
// case keeps the length.

#include "platform/codepage/Cp1250.h"
#include "platform/codepage/Cp1250Case.h"
#include "tests/fuzz/FuzzTarget.h"

ZOTA_FUZZ_TARGET(codepage)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    const QString text = platform::fromCp1250(bytes);
    fuzz::check(text.size() == static_cast<qsizetype>(bytes.size()), "one character a byte");
    fuzz::check(platform::toCp1250(text) == bytes, "every byte comes back");
    // The bytes as UTF-8 text typed in: what the code page lacks becomes '?'.
    const QString typed = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const std::string stored = platform::toCp1250(typed);
    const QString back = platform::fromCp1250(stored);
    fuzz::check(back.size() == typed.size(), "one byte a character");
    for (qsizetype i = 0; i < typed.size(); ++i)
        fuzz::check(back[i] == typed[i] || back[i] == u'?', "a character comes back or becomes '?'");
    // As a stored path: every byte comes back; a name typed or found on disk
    // comes back whole, unless a U+0081 of its own reads as an escape (the
    // listings leave such a name out).
    fuzz::check(platform::toCp1250Path(platform::fromCp1250Path(bytes)) == bytes, "every byte of a path comes back");
    fuzz::check(platform::fromCp1250Path(platform::toCp1250Path(typed)) == typed || typed.contains(QChar(0x81)),
        "a name comes back from its stored path form");
    fuzz::check(platform::lowerCp1250(bytes).size() == bytes.size() && platform::upperCp1250(bytes).size() == bytes.size(),
        "letter case keeps the length");
}
