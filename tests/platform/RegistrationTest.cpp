// The registration channel: a private socket, verified frames, connections
// that report their end, sockets left behind by a server that went away, and
// a server that keeps listening when its descriptors run out.

#include "platform/ipc/LocalSocket.h"
#include "platform/ipc/Registration.h"
#include "platform/stream/Endian.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;
using testsupport::processEventsUntil;

namespace {

// Points $XDG_RUNTIME_DIR at a fresh folder of the test's own for its life.
class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_old = qgetenv("XDG_RUNTIME_DIR");
        m_hadOld = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        std::filesystem::permissions(m_dir.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_dir.path().string()));
    }
    void TearDown() override
    {
        if (m_hadOld)
            qputenv("XDG_RUNTIME_DIR", m_old);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    std::filesystem::path runtime() const { return m_dir.path(); }

    struct Received {
        RegistrationServer::PeerId peer;
        uint32_t code;
        QString title;
    };

    // Runs Work on a thread of its own (a client waits for its replies, which
    // the server gives from this thread's event loop) until it returns.
    static void onClientThread(const std::function<void()>& Work)
    {
        std::atomic<bool> done = false;
        std::thread thread([&] {
            Work();
            done = true;
            // Wakes the event loop, which may be waiting for events.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        });
        const bool finished = processEventsUntil([&] { return done.load(); });
        thread.join();
        ASSERT_TRUE(finished);
    }

private:
    testsupport::TempDir m_dir;
    QByteArray m_old;
    bool m_hadOld = false;
};

mode_t modeOf(const std::filesystem::path& Path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(Path.c_str(), &st), 0) << Path;
    return st.st_mode & 0777;
}

QByteArray rawFrame(uint32_t Code, uint32_t Value, uint32_t Length, const QByteArray& Text)
{
    QByteArray frame(12, '\0');
    auto* p = reinterpret_cast<uint8_t*>(frame.data());
    putU32(p, Code);
    putU32(p + 4, Value);
    putU32(p + 8, Length);
    return frame + Text;
}

}

TEST(RegistrationToken, TextAndParse)
{
    EXPECT_EQ(tokenText(0x1A), QStringLiteral("0000001A"));
    EXPECT_EQ(tokenText(0xDEADBEEF), QStringLiteral("DEADBEEF"));
    struct Case {
        const char* text;
        bool ok;
        uint32_t token;
    };
    for (const Case& c : std::vector<Case>{{"0000001A", true, 0x1A},
                                           {"deadBEEF", true, 0xDEADBEEF},
                                           {"1A", false, 0},
                                           {"0000001A0", false, 0},
                                           {"-000001A", false, 0},
                                           {"+000001A", false, 0},
                                           {"0x00001A", false, 0},
                                           {"", false, 0}}) {
        uint32_t token = 0;
        EXPECT_EQ(parseToken(QString::fromLatin1(c.text), token), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(token, c.token) << c.text;
        }
    }
}

TEST_F(RegistrationTest, FolderAndSocketArePrivate)
{
    RegistrationServer server;
    QString error;
    ASSERT_TRUE(server.listen(0x1234ABCD, &error)) << error.toStdString();
    EXPECT_EQ(modeOf(runtime() / "zota"), 0700u);
    const auto socket = runtime() / "zota" / "corvanta-1234ABCD";
    EXPECT_EQ(registrationSocketPath(0x1234ABCD), QString::fromStdString(socket.string()));
    EXPECT_EQ(modeOf(socket), 0600u);
    server.close();
    EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST_F(RegistrationTest, FolderOthersCouldReachIsRefused)
{
    const auto folder = runtime() / "zota";
    const auto elsewhere = runtime() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    std::filesystem::permissions(elsewhere, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Case> cases{
        {"open to the group",
         [&] {
             std::filesystem::create_directory(folder);
             std::filesystem::permissions(folder, std::filesystem::perms(0750), std::filesystem::perm_options::replace);
         }},
        {"a link to a private folder", [&] { std::filesystem::create_directory_symlink(elsewhere, folder); }},
        {"a file", [&] { QFile f(QString::fromStdString(folder.string())); f.open(QIODevice::WriteOnly); }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder);
        c.make();
        RegistrationServer server;
        QString error;
        EXPECT_FALSE(server.listen(7, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        RegistrationClient client;
        EXPECT_FALSE(client.connectTo(7)) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << c.what;
    }
}

TEST_F(RegistrationTest, NotificationsReachTheServerAndAreAnswered)
{
    RegistrationServer server;
    ASSERT_TRUE(server.listen(0x1A));
    std::vector<Received> received;
    server.OnNotify = [&](RegistrationServer::PeerId peer, uint32_t code, const QString& title) {
        received.push_back({peer, code, title});
        return code == 999 ? 5u : 0u;
    };
    // Quotes, a command substitution, a leading dash and letters outside
    // ASCII arrive as they were sent; so does a long title.
    const QString odd = QStringLiteral("-x \"a b\" $(rm -rf ~) `id` ž.tape");
    const QString longTitle = QStringLiteral("/") + QString(300, u'a');
    std::vector<int64_t> replies;
    onClientThread([&] {
        RegistrationClient client;
        ASSERT_TRUE(client.connectTo(0x1A));
        replies.push_back(client.notify(mnRegister, odd));
        replies.push_back(client.notify(mnUnregister, longTitle));
        replies.push_back(client.notify(999, QString()));
    });
    EXPECT_EQ(replies, (std::vector<int64_t>{0, 0, 5}));
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].code, uint32_t(mnRegister));
    EXPECT_EQ(received[0].title, odd);
    EXPECT_EQ(received[1].title, longTitle);
    EXPECT_EQ(received[2].code, 999u);
    EXPECT_EQ(received[0].peer, received[2].peer);
}

TEST_F(RegistrationTest, ClosedConnectionIsReportedAtOnce)
{
    RegistrationServer server;
    ASSERT_TRUE(server.listen(0x42));
    std::vector<RegistrationServer::PeerId> peers, gone;
    server.OnNotify = [&](RegistrationServer::PeerId peer, uint32_t, const QString&) {
        peers.push_back(peer);
        return 0u;
    };
    server.OnDisconnected = [&](RegistrationServer::PeerId peer) { gone.push_back(peer); };
    onClientThread([&] {
        RegistrationClient first, second;
        ASSERT_TRUE(first.connectTo(0x42));
        ASSERT_TRUE(second.connectTo(0x42));
        EXPECT_EQ(first.notify(mnRegister, QStringLiteral("/a")), 0);
        EXPECT_EQ(second.notify(mnRegister, QStringLiteral("/b")), 0);
    });
    ASSERT_EQ(peers.size(), 2u);
    EXPECT_NE(peers[0], peers[1]);
    ASSERT_TRUE(processEventsUntil([&] { return gone.size() == 2; }));
    EXPECT_FALSE(server.isConnected(peers[0]));
    EXPECT_FALSE(server.send(peers[1], RegistrationFrame::Quit));
}

TEST_F(RegistrationTest, RaiseAndQuitReachTheProgram)
{
    RegistrationServer server;
    ASSERT_TRUE(server.listen(0x77));
    RegistrationServer::PeerId peer = 0;
    server.OnNotify = [&](RegistrationServer::PeerId p, uint32_t, const QString&) {
        peer = p;
        return 0u;
    };
    RegistrationClient client;
    ASSERT_TRUE(client.connectTo(0x77));
    std::vector<std::string> heard;
    client.OnRaise = [&] { heard.push_back("raise"); };
    client.OnQuit = [&] { heard.push_back("quit"); };
    // Server and client share this thread's event loop, so the client sends
    // without waiting for the reply; the server knows the peer once it reads.
    EXPECT_EQ(client.notify(mnSetHandle1, {}, 0), -1);
    ASSERT_TRUE(processEventsUntil([&] { return peer != 0; }));
    EXPECT_TRUE(server.send(peer, RegistrationFrame::Raise));
    EXPECT_TRUE(server.send(peer, RegistrationFrame::Quit));
    ASSERT_TRUE(processEventsUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"raise", "quit"}));
}

TEST_F(RegistrationTest, MalformedFramesCloseTheConnection)
{
    RegistrationServer server;
    ASSERT_TRUE(server.listen(0x99));
    int notified = 0, gone = 0;
    server.OnNotify = [&](RegistrationServer::PeerId, uint32_t, const QString&) {
        ++notified;
        return 0u;
    };
    server.OnDisconnected = [&](RegistrationServer::PeerId) { ++gone; };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const std::vector<Case> cases{
        {"a text longer than allowed", rawFrame(0x1401, mnRegister, MaxTitleBytes + 1, "x")},
        {"a length near 4 GiB", rawFrame(0x1401, mnRegister, 0xFFFFFFFF, "x")},
        {"a frame only the manager sends", rawFrame(0x12, 0, 0, {})},
    };
    for (const Case& c : cases) {
        const int goneBefore = gone;
        const std::unique_ptr<LocalSocket> socket = LocalSocket::connectTo(registrationSocketPath(0x99), 2000);
        ASSERT_TRUE(socket) << c.what;
        socket->write(c.bytes);
        EXPECT_TRUE(processEventsUntil([&] { return !socket->isConnected() && gone == goneBefore + 1; })) << c.what;
    }
    EXPECT_EQ(notified, 0);
}

TEST_F(RegistrationTest, SocketLeftBehindIsReplacedButALiveOneIsNot)
{
    RegistrationServer live;
    ASSERT_TRUE(live.listen(0x55));
    RegistrationServer second;
    QString error;
    EXPECT_FALSE(second.listen(0x55, &error));
    EXPECT_TRUE(live.isListening());

    // A bound socket whose process went away: the file stays, nobody answers.
    const QByteArray path = registrationSocketPath(0x66).toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(path.toStdString()));

    RegistrationServer replacing;
    ASSERT_TRUE(replacing.listen(0x66, &error)) << error.toStdString();
    int notified = 0;
    replacing.OnNotify = [&](RegistrationServer::PeerId, uint32_t, const QString&) {
        ++notified;
        return 0u;
    };
    onClientThread([] {
        RegistrationClient client;
        ASSERT_TRUE(client.connectTo(0x66));
        EXPECT_EQ(client.notify(mnRegister, QStringLiteral("/x")), 0);
    });
    EXPECT_EQ(notified, 1);
}

TEST_F(RegistrationTest, NoManagerMeansNoConnection)
{
    RegistrationClient client;
    QString error;
    EXPECT_FALSE(client.connectTo(0x31337, &error, 200));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(client.notify(mnRegister, QStringLiteral("/x"), 100), -1);
}

namespace {

constexpr const char* kChildToken = "ZOTA_REGISTRATION_CHILD_TOKEN";
constexpr rlim_t kChildDescriptors = 200;

// The number of descriptors a process has open.
int openDescriptors(qint64 Pid)
{
    std::error_code ec;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

}

// The server side of ListensOnAfterDescriptorsRunOut, in a process of its
// own so that its descriptor limit reaches no other test; skipped otherwise.
TEST(RegistrationChildProcess, ServerWithFewDescriptors)
{
    uint32_t token = 0;
    if (!parseToken(qEnvironmentVariable(kChildToken), token))
        GTEST_SKIP() << "the server of another test";
    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = kChildDescriptors;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    RegistrationServer server;
    QString error;
    ASSERT_TRUE(server.listen(token, &error)) << error.toStdString();
    server.OnNotify = [](RegistrationServer::PeerId, uint32_t, const QString&) { return 7u; };
    std::fputs("listening\n", stdout);
    std::fflush(stdout);
    // Until the test that started it ends it.
    processEventsUntil([] { return false; }, 120000);
}

TEST_F(RegistrationTest, ListensOnAfterDescriptorsRunOut)
{
    const uint32_t token = 0x0D15C0;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildToken, tokenText(token));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RegistrationChildProcess.ServerWithFewDescriptors")});
    ASSERT_TRUE(child.waitForStarted(10000));
    // Its test framework speaks on the same channel.
    QByteArray said;
    ASSERT_TRUE(processEventsUntil([&] {
        said += child.readAllStandardOutput();
        return said.contains("\nlistening\n") || child.state() != QProcess::Running;
    }, 60000));
    ASSERT_TRUE(said.contains("\nlistening\n")) << said.toStdString();

    // One program comes and goes first, as in any session. In the sanitizer
    // build this also lets the server's type checks settle while it has
    // descriptors to spare: a check done for the first time needs a pipe,
    // and with none left it reports a valid object as broken.
    const int idle = openDescriptors(child.processId());
    {
        RegistrationClient first;
        QString error;
        ASSERT_TRUE(first.connectTo(token, &error, 10000)) << error.toStdString();
        ASSERT_EQ(first.notify(mnRegister, QStringLiteral("/first"), 10000), 7);
    }
    ASSERT_TRUE(processEventsUntil([&] { return openDescriptors(child.processId()) <= idle; }, 60000));

    // A burst of connections, twice what the server may have open at once.
    // Nothing here makes events while the other process works: a timer
    // wakes the loop to look.
    QTimer poll;
    poll.start(10);
    const QByteArray path = QFile::encodeName(registrationSocketPath(token));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    // A full queue is waited out; a refusal means nobody listens any more.
    // The limits leave room for a sanitizer build on busy cores, where the
    // server takes each connection slowly.
    std::vector<int> burst;
    const QDeadlineTimer deadline(120000);
    while (burst.size() < 2 * kChildDescriptors && !deadline.hasExpired()) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            burst.push_back(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (error != EAGAIN)
            break;
        ::usleep(1000);
    }
    // The server took what it could, up to its limit.
    const bool exhausted = processEventsUntil(
        [&] { return openDescriptors(child.processId()) >= int(kChildDescriptors) - 5; }, 60000);
    const size_t connected = burst.size();
    for (int fd : burst)
        ::close(fd);
    EXPECT_TRUE(exhausted) << openDescriptors(child.processId()) << " descriptors open";
    EXPECT_GT(connected, kChildDescriptors);

    // Once the burst has gone, registration answers again.
    int64_t reply = -1;
    QString error;
    processEventsUntil([&] {
        RegistrationClient client;
        reply = client.connectTo(token, &error, 1000) ? client.notify(mnRegister, QStringLiteral("/x"), 5000) : -1;
        return reply != -1;
    }, 60000);
    EXPECT_EQ(reply, 7) << error.toStdString();
    child.kill();
    child.waitForFinished(10000);
}
