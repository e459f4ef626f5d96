#include "platform/stream/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

[[noreturn]] void throwOsError(const std::string& what, const std::filesystem::path& path, int error)
{
    throw IoError(what + " '" + path.string() + "': " + std::strerror(error));
}

constexpr size_t kTagLength = 12;

// Twelve letters and digits from the kernel's random source: nobody can
// place a file or a link at the name before it is made.
std::string randomTag()
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char raw[kTagLength];
    size_t got = 0;
    while (got < sizeof raw) {
        ssize_t n = ::getrandom(raw + got, sizeof raw - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throwOsError("Cannot make a temporary name for", "random source", errno ? errno : EIO);
        got += static_cast<size_t>(n);
    }
    std::string tag;
    for (unsigned char c : raw)
        tag += kAlphabet[c % (sizeof kAlphabet - 1)];
    return tag;
}

// The process's umask, read without changing it (umask() would change it
// for every thread for a moment).
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
    }
    return 022;
}

// The permission bits the committed file gets: those of the regular file
// it replaces, else what a newly created file would get.
mode_t permissionsFor(const std::filesystem::path& target)
{
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    return 0666 & ~currentUmask();
}

// Puts temp at target without replacing anything there.
int renameNoReplace(const std::filesystem::path& temp, const std::filesystem::path& target)
{
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link fails on an existing name.
    if (::link(temp.c_str(), target.c_str()) != 0)
        return errno;
    ::unlink(temp.c_str());
    return 0;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the descriptor's file is still the one at path.
bool stillAt(int fd, const std::filesystem::path& path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && sameFile(open, named);
}

// Locks a new temporary file for as long as it is written, so that it never
// passes for a killed writer's leftover. False when a clean-up took it
// before the lock held.
bool lockInPlace(int fd, const std::filesystem::path& path)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;  // no locks on this file system: nobody cleans up either
    return stillAt(fd, path);
}

void syncFolder(const std::filesystem::path& folder)
{
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}

std::string atomicTemporaryPrefix(const std::filesystem::path& target)
{
    return "." + target.filename().string() + ".";
}

AtomicFile::AtomicFile(std::filesystem::path target, ReplaceTarget replace)
    : m_target(std::move(target))
    , m_replace(replace)
{
    const std::filesystem::path folder = m_target.parent_path();
    for (int attempt = 0;; ++attempt) {
        m_temp = folder / (atomicTemporaryPrefix(m_target) + randomTag() + "~");
        try {
            m_stream = std::make_unique<FileStream>(m_temp, FileMode::CreateNew);
        } catch (const IoError&) {
            // Another file under this name (chance, or planted): a new name.
            struct stat st {};
            if (attempt >= 8 || ::lstat(m_temp.c_str(), &st) != 0)
                throw;
            continue;
        }
        if (lockInPlace(m_stream->descriptor(), m_temp))
            return;
        // Taken for a killed writer's leftover before the lock held: a new name.
        m_stream.reset();
        if (attempt >= 8)
            throw IoError("Cannot create file '" + m_temp.string() + "': removed while it was made");
    }
}

AtomicFile::~AtomicFile()
{
    Discard();
}

void AtomicFile::Discard()
{
    if (!m_stream)
        return;
    // Unlinked while still locked: nobody removes a file of another name.
    ::unlink(m_temp.c_str());
    m_stream.reset();
}

void AtomicFile::Commit()
{
    if (!m_stream)
        throw IoError("Cannot replace file '" + m_target.string() + "': already written");
    const int fd = m_stream->descriptor();
    int error = 0;
    if (::fchmod(fd, permissionsFor(m_target)) != 0 || ::fsync(fd) != 0)
        error = errno;
    // Renamed while still open and locked, so that no clean-up takes it.
    if (error == 0) {
        if (m_replace == ReplaceTarget::Never)
            error = renameNoReplace(m_temp, m_target);
        else if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
            error = errno;
    }
    if (error != 0)
        ::unlink(m_temp.c_str());
    m_stream.reset();
    if (error != 0)
        throwOsError(m_replace == ReplaceTarget::Never ? "Cannot create file" : "Cannot replace file", m_target, error);
    syncFolder(m_target.parent_path());
}

int removeAbandonedTemporaries(const std::filesystem::path& target)
{
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const std::string prefix = atomicTemporaryPrefix(target);
    const size_t length = prefix.size() + kTagLength + 1;
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != length || name.rfind(prefix, 0) != 0 || name.back() != '~')
            continue;
        const std::filesystem::path path = folder / name;
        // Never through a link, never a FIFO's wait, never another user's file.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillAt(fd, path) && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

}
