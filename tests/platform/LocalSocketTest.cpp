// The local socket under the registration channel: writes larger than the
// socket takes at once, the end of a connection after its last bytes, and
// connections that cannot be made.

#include "platform/ipc/LocalSocket.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>

#include <sys/socket.h>

using namespace platform;
using testsupport::processEventsUntil;

namespace {

struct SocketPair {
    SocketPair()
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        a = std::make_unique<LocalSocket>(fds[0]);
        b = std::make_unique<LocalSocket>(fds[1]);
    }
    std::unique_ptr<LocalSocket> a, b;
};

}

TEST(LocalSocket, AWriteLargerThanTheSocketTakesArrivesWholeAndInOrder)
{
    SocketPair pair;
    QByteArray sent(4 << 20, '\0');
    for (qsizetype i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>(i * 7 + i / 251);
    QByteArray received;
    pair.b->OnReadyRead = [&] { received += pair.b->readAll(); };
    pair.a->write(sent.left(1000));
    pair.a->write(sent.mid(1000));
    ASSERT_TRUE(processEventsUntil([&] { return received.size() >= sent.size(); }));
    EXPECT_TRUE(received == sent);
}

TEST(LocalSocket, TheEndIsReportedOnceAfterTheLastBytesFromTheEventLoop)
{
    for (const bool peerEnds : { true, false }) {
        SCOPED_TRACE(peerEnds ? "the peer ends it" : "this end ends it");
        SocketPair pair;
        std::string events;
        LocalSocket& watched = peerEnds ? *pair.b : *pair.a;
        watched.OnReadyRead = [&] { events += "read:" + watched.readAll().toStdString() + ";"; };
        watched.OnDisconnected = [&] { events += "end;"; };
        pair.a->write("last");
        pair.a->abort();
        pair.a->abort();
        EXPECT_FALSE(pair.a->isConnected());
        EXPECT_EQ(events, "") << "nothing is reported from inside a call";
        ASSERT_TRUE(processEventsUntil([&] { return events.ends_with("end;"); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(events, peerEnds ? "read:last;end;" : "end;");
        EXPECT_FALSE(watched.isConnected());
    }
}

TEST(LocalSocket, ConnectionsThatCannotBeMadeSayWhy)
{
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        { "nobody listens", QStringLiteral("/nonexistent-folder/socket") },
        { "a path longer than a socket address holds", QStringLiteral("/tmp/") + QString(200, u'x') },
        { "an empty path", QString() },
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(LocalSocket::connectTo(c.path, 200, &error), nullptr) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}
