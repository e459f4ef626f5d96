#include "platform/stream/ByteCursor.h"

#include <algorithm>

namespace platform {

std::string CursorFault::describe() const
{
    std::string where = std::string(*record ? record : "record") + (*field ? std::string(".") + field : std::string());
    if (kind == Kind::Invalid)
        return where + ": invalid value at offset " + std::to_string(offset) + " (size " + std::to_string(total) + ")";
    return where + ": " + std::to_string(wanted) + " bytes wanted at offset " + std::to_string(offset) + ", "
        + std::to_string(remaining) + " left (size " + std::to_string(total) + ")";
}

CursorError::CursorError(const CursorFault& fault)
    : std::out_of_range(fault.describe())
    , m_fault(fault)
{
}

void ByteCursor::fail(CursorFault::Kind kind, const char* field, uint64_t wanted) const
{
    CursorFault fault;
    fault.kind = kind;
    fault.record = m_record ? m_record : "";
    fault.field = field ? field : "";
    fault.offset = offset();
    fault.wanted = wanted;
    fault.remaining = remaining();
    fault.total = m_total;
    if (m_onFault)
        m_onFault(fault);
    // A handler that returns is a mistake of its own; the read still fails.
    throw CursorError(fault);
}

void ByteCursor::reject(const char* field) const { fail(CursorFault::Kind::Invalid, field, 0); }

std::string ByteCursor::shortString(size_t capacity, const char* field)
{
    // The whole field is checked before its length byte is trusted.
    if (remaining() == 0 || capacity > remaining() - 1)
        fail(CursorFault::Kind::Short, field, uint64_t { capacity } + 1);
    const uint8_t* p = take(1 + capacity, field);
    const size_t n = std::min<size_t>(p[0], capacity);
    return std::string(reinterpret_cast<const char*>(p + 1), n);
}

size_t ByteCursor::bytesUpTo(void* out, size_t n)
{
    const size_t got = std::min(n, remaining());
    if (got)
        std::memcpy(out, m_data + m_pos, got);
    m_pos += got;
    return got;
}

ByteCursor ByteCursor::slice(size_t n, const char* record)
{
    const uint64_t at = offset();
    ByteCursor part(take(n, record), n, record, m_onFault);
    part.setOrigin(at, m_total);
    return part;
}

ByteCursor ByteCursor::sliceAt(size_t offset, size_t n, const char* record, const char* field) const
{
    if (offset > m_size || n > m_size - offset) {
        ByteCursor at = *this;
        at.m_pos = std::min(offset, m_size);
        at.fail(CursorFault::Kind::Short, field, n);
    }
    ByteCursor part(m_data + offset, n, record, m_onFault);
    part.setOrigin(m_origin + offset, m_total);
    return part;
}

}
