#pragma once
// Texts stay raw Central European (Windows-1250) bytes in the model and in
// stored forms; these convert at the user-interface and file-name boundary.

#include <QString>
#include <string>
#include <string_view>

namespace platform {

QString fromCp1250(std::string_view bytes);
// Characters the code page cannot hold become '?'.
std::string toCp1250(const QString& text);

// Paths and file names. A name on disk may hold characters the code page
// lacks ("日本.tape"); its stored form keeps each of them as the byte 0x81
// (which the code page leaves unassigned), the code point in upper-case
// hexadecimal without leading zeros, and ";", so that the name can be found
// again. Everything else is as toCp1250 gives it, and every byte string
// comes back from fromCp1250Path unchanged.
std::string toCp1250Path(const QString& text);
// fromCp1250 with those escapes read back; any other 0x81 stays U+0081.
QString fromCp1250Path(std::string_view bytes);
// Whether the code page holds text: its bytes, read back as a path, give
// text again. A name the user types must pass.
bool cp1250Holds(const QString& text);

}
