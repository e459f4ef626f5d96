#pragma once
// Whether a process the tests started is still running. A detached program
// is nobody's child here, so one that ended may linger as a zombie where
// nothing reaps it: that counts as gone.

#include <QFile>
#include <QString>

namespace testsupport {

inline bool processAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The state follows the parenthesised program name.
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.size() > close + 2 && text[close + 2] != 'Z';
}

}
