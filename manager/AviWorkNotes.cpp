#include "manager/AviWorkNotes.h"

#include "platform/stream/AtomicFile.h"

#include <QStandardPaths>
#include <QUuid>

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace manager {

namespace {

constexpr const char* kNoteExtension = ".note";

// A note is this user's regular file, opened without following a link or
// waiting on a FIFO; -1 when it is anything else.
int openNote(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}

std::filesystem::path TAviWorkNote::Folder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return std::filesystem::path((cache + QStringLiteral("/corvanta/exports")).toStdString());
}

TAviWorkNote::TAviWorkNote(const std::filesystem::path& Video)
{
    std::error_code ec;
    std::filesystem::create_directories(Folder(), ec);
    const std::string video = std::filesystem::absolute(Video, ec).string();
    const std::filesystem::path note = Folder() / (QUuid::createUuid().toString(QUuid::Id128).toStdString() + kNoteExtension);
    try {
        platform::AtomicFile file(note, platform::ReplaceTarget::Never);
        file.stream().WriteBuffer(video.data(), static_cast<int64_t>(video.size()));
        file.Commit();
    } catch (const platform::IoError&) {
        return;
    }
    m_lock = openNote(note);
    if (m_lock >= 0 && ::flock(m_lock, LOCK_EX | LOCK_NB) == 0) {
        m_note = note;
        return;
    }
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
    ::unlink(note.c_str());
}

TAviWorkNote::~TAviWorkNote()
{
    if (m_lock < 0)
        return;
    ::unlink(m_note.c_str());
    ::close(m_lock);
}

int TAviWorkNote::SweepAbandoned()
{
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(Folder(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path path = it->path();
        if (path.extension() != kNoteExtension)
            continue;
        const int fd = openNote(path);
        if (fd < 0)
            continue;
        // Held: its export is running.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::vector<char> video(4096);
            const ssize_t n = ::read(fd, video.data(), video.size());
            if (n > 0)
                removed += platform::removeAbandonedTemporaries(std::string(video.data(), static_cast<size_t>(n)));
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
    return removed;
}

}
