#include "platform/ipc/EditLock.h"

#include "platform/ipc/Registration.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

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

EditLock::~EditLock() = default;

bool EditLock::isHeld() const { return m_lock && m_lock->isLocked(); }

void EditLock::release() { m_lock.reset(); }

EditLock::Outcome EditLock::tryHold()
{
    if (isHeld())
        return Outcome::Held;
    m_holder = 0;
    m_error.clear();
    const QString file = lockFileOf(m_path, &m_error);
    if (file.isEmpty())
        return Outcome::NoLock;
    auto lock = std::make_unique<QLockFile>(file);
    // An editor holds its file for hours: only a holder that has ended makes
    // the lock stale, never its age.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return Outcome::Held;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        m_error = QStringLiteral("cannot make the lock file %1").arg(file);
        return Outcome::NoLock;
    }
    qint64 pid = 0;
    QString host, program;
    if (lock->getLockInfo(&pid, &host, &program))
        m_holder = pid;
    return Outcome::HeldElsewhere;
}

}
