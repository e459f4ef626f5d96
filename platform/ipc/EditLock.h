#pragma once
// An editor's hold on the file it may write. A second editor of the same
// file finds it held and opens it read-only; the manager leaves a held file
// where it is. The hold is a lock file in the user's private runtime folder
// (the registration folder), named by a hash of the file's canonical path, so
// copying a project folder never carries a hold along, and two spellings of
// one file meet at one lock.
//
// A hold outlives no process: it is the system's lock on the open lock file,
// which goes with the process however it ends. The file names its holder's
// process id, for the message of one that finds it held.
//
// Any thread; one object is used by one thread at a time.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace platform {

class EditLock {
public:
    enum class Outcome {
        Held,         // this object holds the file now
        HeldElsewhere,// a running process holds it (holder() says which)
        NoLock,       // no lock file can be made (error() says why)
    };

    // LocalPath: the file as the local file system names it.
    explicit EditLock(const QString& LocalPath);
    ~EditLock();
    EditLock(const EditLock&) = delete;
    EditLock& operator=(const EditLock&) = delete;

    // Takes the hold without waiting.
    Outcome tryHold();
    bool isHeld() const;
    void release();

    // After HeldElsewhere: the holding process's id (0 when unknown).
    int64_t holder() const { return m_holder; }
    // After NoLock: what failed.
    const QString& error() const { return m_error; }

    // The lock file that stands for LocalPath; empty with Error set when the
    // private folder is not usable.
    static QString lockFileOf(const QString& LocalPath, QString* Error = nullptr);

private:
    QString m_path;
    // The lock file, open and locked while held; -1 otherwise.
    int m_fd = -1;
    QByteArray m_file;
    int64_t m_holder = 0;
    QString m_error;
};

}
