#pragma once
// Byte streams with the Read/Write/Position/Size meaning that the stored
// forms are written against: Read and Write return how many bytes moved,
// a short read is not an error here (the checked reads decide that).

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// An operating-system failure (open, read, write, rename); carries the OS text.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class SeekOrigin { Begin, Current, End };

class Stream {
public:
    virtual ~Stream() = default;

    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual int64_t Size() const = 0;
    virtual void SetSize(int64_t size) = 0;

    int64_t Position() { return Seek(0, SeekOrigin::Current); }
    void SetPosition(int64_t position) { Seek(position, SeekOrigin::Begin); }
    int64_t Remaining() { return Size() - Position(); }

    // Writes all bytes or throws IoError.
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies count bytes (all that remain when count is 0) from source; returns
    // how many were copied.
    int64_t CopyFrom(Stream& source, int64_t count);
};

class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) { }

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Size() const override { return static_cast<int64_t>(m_bytes.size()); }
    void SetSize(int64_t size) override;

    void Clear();
    uint8_t* Memory() { return m_bytes.data(); }
    const uint8_t* Memory() const { return m_bytes.data(); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    void LoadFromFile(const std::filesystem::path& path);
    void SaveToFile(const std::filesystem::path& path) const;

private:
    std::vector<uint8_t> m_bytes;
    int64_t m_position = 0;
};

// CreateNew makes a file private to the user and fails when the name exists
// (also as a link), for temporary files in shared folders. CreatePrivate
// makes the file or empties the user's own regular file of that name, never
// through a link, and leaves it private to the user; the stream holds it
// locked (flock) while open, and a file that another stream holds is left as
// it is (IoError), so that two programs never share it.
enum class FileMode { OpenRead, OpenReadWrite, Create, CreateNew, CreatePrivate };

class FileStream : public Stream {
public:
    FileStream(const std::filesystem::path& path, FileMode mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Size() const override;
    void SetSize(int64_t size) override;

    const std::filesystem::path& path() const { return m_path; }
    int descriptor() const { return m_fd; }

private:
    std::filesystem::path m_path;
    int m_fd = -1;
};

// Reads a whole file; throws IoError.
std::vector<uint8_t> readWholeFile(const std::filesystem::path& path);
// Writes a whole file through AtomicFile (AtomicFile.h): a failure leaves the
// old file whole; throws IoError.
void writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}
