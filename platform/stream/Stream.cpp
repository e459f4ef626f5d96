#include "platform/stream/Stream.h"

#include "platform/stream/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

[[noreturn]] void throwOsError(const std::string& what, const std::filesystem::path& path)
{
    throw IoError(what + " '" + path.string() + "': " + std::strerror(errno));
}

// Moves up to count bytes through transfer (a read or a write of the
// descriptor), going on after interrupted calls; stops at end of file or an
// error. Returns the bytes moved.
template <typename Byte, typename Transfer>
int64_t transferAll(Byte* data, int64_t count, Transfer transfer)
{
    int64_t total = 0;
    while (total < count) {
        ssize_t n = transfer(data + total, static_cast<size_t>(count - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += n;
    }
    return total;
}

}

void Stream::WriteBuffer(const void* buffer, int64_t count)
{
    if (Write(buffer, count) != count)
        throw IoError("Stream write error");
}

int64_t Stream::CopyFrom(Stream& source, int64_t count)
{
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    uint8_t chunk[65536];
    int64_t copied = 0;
    while (copied < count) {
        int64_t want = std::min<int64_t>(sizeof chunk, count - copied);
        int64_t got = source.Read(chunk, want);
        if (got <= 0)
            break;
        WriteBuffer(chunk, got);
        copied += got;
    }
    return copied;
}

int64_t MemoryStream::Read(void* buffer, int64_t count)
{
    if (count <= 0 || m_position >= Size())
        return 0;
    int64_t n = std::min(count, Size() - m_position);
    std::memcpy(buffer, m_bytes.data() + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

int64_t MemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    if (m_position + count > Size())
        m_bytes.resize(static_cast<size_t>(m_position + count));
    std::memcpy(m_bytes.data() + m_position, buffer, static_cast<size_t>(count));
    m_position += count;
    return count;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin)
{
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? m_position : Size();
    m_position = std::max<int64_t>(0, base + offset);
    return m_position;
}

void MemoryStream::SetSize(int64_t size)
{
    m_bytes.resize(static_cast<size_t>(std::max<int64_t>(0, size)));
    m_position = std::min(m_position, Size());
}

void MemoryStream::Clear()
{
    m_bytes.clear();
    m_position = 0;
}

void MemoryStream::LoadFromFile(const std::filesystem::path& path)
{
    m_bytes = readWholeFile(path);
    m_position = 0;
}

void MemoryStream::SaveToFile(const std::filesystem::path& path) const
{
    writeFileAtomically(path, m_bytes);
}

FileStream::FileStream(const std::filesystem::path& path, FileMode mode)
    : m_path(path)
{
    int flags = O_RDWR | O_CREAT | O_TRUNC;
    mode_t permissions = 0644;
    // A FIFO or a device named where a file is expected (a received project
    // can hold one) must not hold the open: files are opened without
    // waiting and anything but a regular file is refused below.
    if (mode == FileMode::OpenRead)
        flags = O_RDONLY | O_NONBLOCK;
    else if (mode == FileMode::OpenReadWrite)
        flags = O_RDWR | O_NONBLOCK;
    else if (mode == FileMode::CreateNew) {
        flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        permissions = 0600;
    } else if (mode == FileMode::CreatePrivate) {
        // Emptied only after the checks and under the lock, so that nobody
        // else's file is cut; a FIFO in its place does not hold the open.
        flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK;
        permissions = 0600;
    }
    m_fd = ::open(path.c_str(), flags | O_CLOEXEC, permissions);
    if (m_fd < 0)
        throwOsError(mode == FileMode::OpenRead || mode == FileMode::OpenReadWrite ? "Cannot open file" : "Cannot create file", path);
    struct stat st {};
    if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(m_fd);
        errno = EISDIR;
        throwOsError("Cannot open file", path);
    }
    if (mode == FileMode::OpenRead || mode == FileMode::OpenReadWrite) {
        if (!S_ISREG(st.st_mode)) {
            ::close(m_fd);
            m_fd = -1;
            throw IoError("Cannot open file '" + path.string() + "': not a regular file");
        }
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    }
    if (mode == FileMode::CreatePrivate) {
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            ::close(m_fd);
            m_fd = -1;
            throw IoError("Cannot create file '" + path.string() + "': not a regular file of this user");
        }
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
            throw IoError("Cannot create file '" + path.string() + "': it is in use by another program");
        }
        if (((st.st_mode & 077) != 0 && ::fchmod(m_fd, 0600) != 0) || ::ftruncate(m_fd, 0) != 0) {
            int error = errno;
            ::close(m_fd);
            m_fd = -1;
            errno = error;
            throwOsError("Cannot create file", path);
        }
    }
}

FileStream::~FileStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int64_t FileStream::Read(void* buffer, int64_t count)
{
    return transferAll(static_cast<uint8_t*>(buffer), count, [this](uint8_t* at, size_t n) { return ::read(m_fd, at, n); });
}

int64_t FileStream::Write(const void* buffer, int64_t count)
{
    return transferAll(static_cast<const uint8_t*>(buffer), count, [this](const uint8_t* at, size_t n) { return ::write(m_fd, at, n); });
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin)
{
    int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(m_fd, offset, whence);
    if (r < 0)
        throwOsError("Cannot seek in file", m_path);
    return r;
}

int64_t FileStream::Size() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return 0;
    return st.st_size;
}

void FileStream::SetSize(int64_t size)
{
    if (::ftruncate(m_fd, size) != 0)
        throwOsError("Cannot resize file", m_path);
}

std::vector<uint8_t> readWholeFile(const std::filesystem::path& path)
{
    FileStream file(path, FileMode::OpenRead);
    std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
    int64_t got = file.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
    bytes.resize(static_cast<size_t>(got));
    return bytes;
}

void writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    AtomicFile file(path);
    if (file.stream().Write(bytes.data(), static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()))
        throwOsError("Cannot write file", path);
    file.Commit();
}

}
