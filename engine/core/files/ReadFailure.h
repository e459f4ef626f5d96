#pragma once
// The one error of the scene readers and the cursors they read through.
//
// Every reader of stored scene bytes (shapes, bones, actors, slides, tracks,
// camera tracks, tapes, clip projects, cassette headers and blocks) raises
// ReadFailure where the fault is found; nothing reports a failed read through
// a return value or a variable. A load catches it once, where the load ends,
// and keeps its ReadError number as part of what the load leaves
// (TShot::ReadError).

#include "platform/stream/ByteCursor.h"
#include "platform/stream/Stream.h"

#include <cstdint>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// The numbers a load's ReadError takes.
inline constexpr int32_t kReadOk = 0;
inline constexpr int32_t kReadNoStream = -1;  // a read from a missing stream
inline constexpr int32_t kReadDamaged = -2;   // a short read, or a record that cannot be right

inline constexpr const char* kReadFailedText = "Chyba při načítání souboru.";

// A failed read of a scene file. what() is the user's text (UTF-8);
// ReadError() its number; record(), field() and detail() say for logs and
// tests which record and field failed (empty for a missing stream).
class ReadFailure : public std::runtime_error {
public:
    explicit ReadFailure(int32_t readError, const std::string& text, std::string record = {}, std::string field = {},
                         std::string detail = {})
        : std::runtime_error(text)
        , m_readError(readError)
        , m_record(std::move(record))
        , m_field(std::move(field))
        , m_detail(std::move(detail))
    {
    }
    int32_t ReadError() const noexcept { return m_readError; }
    const std::string& record() const noexcept { return m_record; }
    const std::string& field() const noexcept { return m_field; }
    // English: the record and field, the offset and the bytes wanted and left.
    const std::string& detail() const noexcept { return m_detail; }

private:
    int32_t m_readError;
    std::string m_record;
    std::string m_field;
    std::string m_detail;
};

// The ReadError a load that ended with error keeps: the failure's number, 0
// for anything that is not a failed read (a file that cannot be opened).
int32_t ReadErrorOf(const std::exception& error);

// The fault handler of the scene readers' cursors: ReadFailure (kReadDamaged)
// with the user's text, "[P:%d S:%d]" filled with the position a stream would
// stand at (its end after a short read, the reader's position for a value
// that cannot be right) and the size, the record and field as detail.
[[noreturn]] void RaiseReadFault(const platform::CursorFault& fault);
// ReadFailure (kReadNoStream) with the plain user's text.
[[noreturn]] void RaiseMissingStream(const char* record);

// A cursor over stored scene bytes whose faults raise ReadFailure.
inline platform::ByteCursor SceneCursor(std::span<const uint8_t> bytes, const char* record)
{
    return platform::ByteCursor(bytes, record, &RaiseReadFault);
}

// The scene readers that take a stream read it through one cursor over its
// bytes from its position on: a memory stream's own bytes, or at most limit
// bytes of any other stream read into memory. The stream is left after what
// the cursor consumed; after a failure it stands at its end, as a short read
// leaves it. A missing stream raises the missing-stream failure.
class StreamCursor {
public:
    StreamCursor(platform::Stream* stream, const char* record, int64_t limit = INT64_MAX);
    ~StreamCursor();
    StreamCursor(const StreamCursor&) = delete;
    StreamCursor& operator=(const StreamCursor&) = delete;

    platform::ByteCursor& operator*() { return m_in; }
    platform::ByteCursor* operator->() { return &m_in; }

private:
    platform::Stream* m_stream;
    int64_t m_start = 0;
    std::vector<uint8_t> m_copy;
    platform::ByteCursor m_in;
    int m_unwinding;
};

// n bytes into out as a stream read fills them: a cut record fills what
// remains before it raises the short read.
inline void ReadFilling(platform::ByteCursor& in, void* out, size_t n, const char* field)
{
    const size_t got = in.bytesUpTo(out, n);
    if (got < n)
        in.skip(n - got, field);
}

}
