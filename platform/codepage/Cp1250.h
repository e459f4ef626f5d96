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

}
