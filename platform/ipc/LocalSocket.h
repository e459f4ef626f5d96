#pragma once
// One end of a connected local (AF_UNIX stream) socket, driven by the event
// loop of the thread that owns it. It is what the registration channel needs
// of a socket and no more; Qt's own local socket would bring Qt Network and
// its dozen libraries into every start of both programs for this one use.
//
// Reads are taken as they arrive and kept until readAll(); writes are queued
// and sent as the socket takes them. The connection ends when the peer
// closes it, a read or write fails, or abort() is called: the descriptor is
// closed at once and OnDisconnected follows, once, from the event loop (never
// from inside a call on the socket).

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <functional>
#include <memory>

#include <sys/un.h>

namespace platform {

// Fills Address for Path; false (errno ENAMETOOLONG) when the path does not
// fit a socket address.
bool localSocketAddress(const QString& Path, sockaddr_un& Address);

class LocalSocket : public QObject {
public:
    // Takes a connected socket; it is made non-blocking.
    explicit LocalSocket(int Descriptor, QObject* parent = nullptr);
    ~LocalSocket() override;

    // Connects to the socket at Path, waiting at most TimeoutMs for a server
    // whose queue is full; nullptr with Error set when it cannot.
    static std::unique_ptr<LocalSocket> connectTo(const QString& Path, int TimeoutMs, QString* Error = nullptr);

    bool isConnected() const { return m_fd >= 0; }
    // -1 once the connection has ended.
    int descriptor() const { return m_fd; }

    // What has arrived and not been taken yet.
    QByteArray readAll();
    void write(const QByteArray& Bytes);
    // Sends what the socket takes now without waiting.
    void flush();
    // Waits at most TimeoutMs for bytes to arrive (sending queued ones
    // meanwhile); true when some did (OnReadyRead has run).
    bool waitForReadyRead(int TimeoutMs);
    // Ends the connection, dropping what is queued.
    void abort();

    std::function<void()> OnReadyRead;
    std::function<void()> OnDisconnected;

private:
    // Reads until the socket has nothing more; true when bytes came.
    bool readAvailable();
    void sendQueued();
    void readyRead();
    void end();

    int m_fd = -1;
    QSocketNotifier m_readable;
    QSocketNotifier m_writable;
    QByteArray m_in;
    QByteArray m_out;
};

}
