#pragma once
// Letter case of Windows-1250 bytes: ASCII and the Central European letters
// of the code page. Other bytes are left as they are.

#include <string>
#include <string_view>

namespace platform {

char lowerCp1250(char c);
char upperCp1250(char c);
std::string lowerCp1250(std::string_view text);
std::string upperCp1250(std::string_view text);

}
