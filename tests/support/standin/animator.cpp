// A stand-in for the external animation program, for tests: started as
// "animator PATH TOKEN", it announces itself to the manager under PATH, and
// writes one line per event to the file named by $ANIMATOR_LOG:
//   <pid> start <PATH>
//   <pid> registered <result>
//   <pid> raise
//   <pid> quit
// It quits when the manager asks it to (unregistering first) or when the
// manager goes away.

#include "platform/ipc/Registration.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

void logLine(const QString& Text)
{
    const QString name = qEnvironmentVariable("ANIMATOR_LOG");
    if (name.isEmpty()) {
        std::fprintf(stderr, "%s\n", Text.toUtf8().constData());
        return;
    }
    QFile log(name);
    if (log.open(QIODevice::Append))
        log.write(QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationPid()).arg(Text).toUtf8());
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString path = arguments.value(1);
    logLine(QStringLiteral("start ") + path);
    uint32_t token = 0;
    if (!platform::parseToken(arguments.value(2), token)) {
        logLine(QStringLiteral("no token"));
        return 2;
    }
    platform::RegistrationClient client;
    QString error;
    if (!client.connectTo(token, &error)) {
        logLine(QStringLiteral("no manager: ") + error);
        return 3;
    }
    client.OnRaise = [] { logLine(QStringLiteral("raise")); };
    client.OnQuit = [&client, path] {
        logLine(QStringLiteral("quit"));
        client.notify(platform::mnUnregister, path, 500);
        QCoreApplication::quit();
    };
    client.OnDisconnected = [] { QCoreApplication::quit(); };
    logLine(QStringLiteral("registered %1").arg(client.notify(platform::mnRegister, path)));
    return QCoreApplication::exec();
}
