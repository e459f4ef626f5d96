#include "platform/ipc/EditLock.h"

#include "platform/ipc/Registration.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <charconv>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The file's canonical path; for a file not made yet, its folder's
// canonical path and its name.
QString canonicalOf(const QString& LocalPath)
{
    const QFileInfo info(LocalPath);
    const QString file = info.canonicalFilePath();
    if (!file.isEmpty())
        return file;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName());
}

// The holder's process id, as its lock file names it; 0 when it names none
// (yet).
int64_t holderIn(int fd)
{
    char text[24] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    int64_t pid = 0;
    if (got <= 0 || std::from_chars(text, text + got, pid).ec != std::errc() || pid < 0)
        return 0;
    return pid;
}

// Writes this process's id into the lock file it holds. The file's content
// only names the holder; the lock is what holds.
void nameHolder(int fd)
{
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<int64_t>(::getpid())).ptr;
    const auto length = static_cast<size_t>(end - text);
    if (::ftruncate(fd, 0) != 0)
        return;
    // A part of a number would name another process.
    if (::pwrite(fd, text, length, 0) != static_cast<ssize_t>(length))
        (void)!::ftruncate(fd, 0);
}

}

QString EditLock::lockFileOf(const QString& LocalPath, QString* Error)
{
    const QString folder = registrationFolder(Error);
    if (folder.isEmpty())
        return {};
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(canonicalOf(LocalPath)), QCryptographicHash::Sha256);
    return folder + QStringLiteral("/edit-") + QString::fromLatin1(hash.toHex()) + QStringLiteral(".lock");
}

EditLock::EditLock(const QString& LocalPath)
    : m_path(LocalPath)
{
}

EditLock::~EditLock() { release(); }

bool EditLock::isHeld() const { return m_fd >= 0; }

void EditLock::release()
{
    if (m_fd < 0)
        return;
    // Removed while still locked: whoever opened it meanwhile finds, once
    // locked, that the name is no longer this file, and opens it again.
    ::unlink(m_file.constData());
    ::close(m_fd);
    m_fd = -1;
}

EditLock::Outcome EditLock::tryHold()
{
    if (isHeld())
        return Outcome::Held;
    m_holder = 0;
    m_error.clear();
    const QString file = lockFileOf(m_path, &m_error);
    if (file.isEmpty())
        return Outcome::NoLock;
    const QByteArray name = QFile::encodeName(file);
    // Each round loses only to a holder letting go at that moment.
    for (int round = 0; round < 8; ++round) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            m_error = QStringLiteral("cannot open the lock file %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno)));
            return Outcome::NoLock;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int failure = errno;
            if (failure == EWOULDBLOCK) {
                m_holder = holderIn(fd);
                ::close(fd);
                return Outcome::HeldElsewhere;
            }
            ::close(fd);
            m_error = QStringLiteral("cannot lock %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(failure)));
            return Outcome::NoLock;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) == 0 && ::lstat(name.constData(), &named) == 0 && locked.st_dev == named.st_dev
            && locked.st_ino == named.st_ino) {
            nameHolder(fd);
            m_fd = fd;
            m_file = name;
            return Outcome::Held;
        }
        ::close(fd);
    }
    m_error = QStringLiteral("the lock file %1 keeps changing").arg(file);
    return Outcome::NoLock;
}

}
