#include "manager/wshell.h"

#include "engine/core/files/ZoFiles.h"
#include "platform/ipc/Registration.h"
#include "platform/paths/PathMapper.h"

#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace manager {

std::string MakeCommandLine(std::string_view Name, std::string_view Argument, uint32_t Number)
{
    std::string line = engine::ForceExt(engine::HomeDir() + "\\bin\\" + std::string(Name), ".exe");
    if (!Argument.empty())
        line += " \"" + std::string(Argument) + "\"";
    if (Number != 0) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(Number));
        line += " \"" + std::string(digits) + "\"";
    }
    return line;
}

QString ProgramFile(const QString& Name)
{
    const std::string stored = engine::JoinPath(engine::HomeDir() + "\\bin\\" + Name.toStdString(), {});
    return QString::fromStdString(platform::localPath(stored).string());
}

QStringList ProgramArguments(const QString& Argument, uint32_t Token)
{
    return {Argument, platform::tokenText(Token)};
}

bool StartProgram(const QString& Name, const QString& Argument, uint32_t Token, QString* Error, qint64* Pid)
{
    const QString program = ProgramFile(Name);
    const QFileInfo info(program);
    if (program.isEmpty() || !info.isFile() || !info.isExecutable()) {
        if (Error)
            *Error = QStringLiteral("Program %1 nebyl nalezen.").arg(program.isEmpty() ? Name : program);
        return false;
    }
    if (!QProcess::startDetached(program, ProgramArguments(Argument, Token), QString(), Pid)) {
        if (Error)
            *Error = QStringLiteral("Program %1 nelze spustit.").arg(program);
        return false;
    }
    return true;
}

}
