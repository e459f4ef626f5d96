#include "engine/core/files/ReadFailure.h"

#include <algorithm>
#include <cstdio>

namespace engine {

int32_t ReadErrorOf(const std::exception& error)
{
    const auto* failure = dynamic_cast<const ReadFailure*>(&error);
    return failure ? failure->ReadError() : kReadOk;
}

void RaiseReadFault(const platform::CursorFault& fault)
{
    const uint64_t at = fault.kind == platform::CursorFault::Kind::Short ? fault.total : fault.offset;
    char where[64];
    std::snprintf(where, sizeof where, "[P:%lld S:%lld]", static_cast<long long>(at), static_cast<long long>(fault.total));
    throw ReadFailure(kReadDamaged, std::string(kReadFailedText) + "\n\rSoubor je poškozen nebo má neplatný formát\r" + where,
        fault.record, fault.field, fault.describe());
}

void RaiseMissingStream(const char* record)
{
    throw ReadFailure(kReadNoStream, kReadFailedText, record, {}, std::string(record) + ": no stream");
}

StreamCursor::StreamCursor(platform::Stream* stream, const char* record, int64_t limit)
    : m_stream(stream)
    , m_unwinding(std::uncaught_exceptions())
{
    if (!stream)
        RaiseMissingStream(record);
    m_start = stream->Position();
    const int64_t size = stream->Size();
    const int64_t available = std::max<int64_t>(size - m_start, 0);
    if (auto* memory = dynamic_cast<platform::MemoryStream*>(stream)) {
        m_in = SceneCursor({ memory->Memory() + (available ? m_start : 0), static_cast<size_t>(available) }, record);
    } else {
        m_copy.resize(static_cast<size_t>(std::min(available, std::max<int64_t>(limit, 0))));
        const int64_t got = stream->Read(m_copy.data(), static_cast<int64_t>(m_copy.size()));
        m_copy.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
        m_in = SceneCursor(m_copy, record);
    }
    m_in.setOrigin(static_cast<uint64_t>(m_start), static_cast<uint64_t>(std::max<int64_t>(size, 0)));
}

StreamCursor::~StreamCursor()
{
    if (std::uncaught_exceptions() > m_unwinding)
        m_stream->Seek(0, platform::SeekOrigin::End);
    else
        m_stream->SetPosition(m_start + static_cast<int64_t>(m_in.position()));
}

}
