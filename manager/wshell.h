#pragma once
// Starting the programs of the installation: the command line as the manager
// names it, and the start itself, which passes the program its arguments as
// a list (no shell ever sees a path).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>

namespace manager {

// The home folder's bin\Name with ".exe" (cleaned, one backslash per run),
// then " \"Argument\"" unless Argument is empty, then " \"XXXXXXXX\"" (Number
// in eight upper-case hexadecimal digits) unless Number is 0. A text to show
// and log; StartProgram starts from an argument list instead.
std::string MakeCommandLine(std::string_view Name, std::string_view Argument, uint32_t Number);

// The local file of the program Name in the home folder's bin/.
QString ProgramFile(const QString& Name);
// What StartProgram passes: Argument, then the token's eight digits.
QStringList ProgramArguments(const QString& Argument, uint32_t Token);

// Starts bin/Name detached with ProgramArguments; false with Error set (a
// Czech text for the user) when the file is missing or does not start.
bool StartProgram(const QString& Name, const QString& Argument, uint32_t Token, QString* Error = nullptr,
                  qint64* Pid = nullptr);

}
