#include "engine/core/shot/FramePointerEvents.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"

#include <algorithm>
#include <span>
#include <system_error>

namespace engine {

std::vector<std::string> EventLines(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < size) {
        const uint8_t c = data[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.emplace_back(reinterpret_cast<const char*>(data) + start, i - start);
        ++i;
        if (c == '\r' && i < size && data[i] == '\n')
            ++i;
        start = i;
    }
    if (start < size)
        lines.emplace_back(reinterpret_cast<const char*>(data) + start, size - start);
    return lines;
}

TFrameEvents::TFrameEvents(std::vector<std::string> Texts)
    : m_texts(std::move(Texts))
{
}

TFrameEvents::~TFrameEvents()
{
    if (m_observer)
        m_observer->EventsGone();
}

std::string TFrameEvents::GetFrameEvent(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        return {};
    return m_texts[static_cast<size_t>(Index)];
}

void TFrameEvents::Replace(std::vector<std::string> Texts)
{
    if (m_observer)
        m_observer->EventsReplacing();
    m_texts = std::move(Texts);
    if (m_observer)
        m_observer->EventsReplaced();
}

void TFrameEvents::Resize(int32_t Count)
{
    const int32_t old = this->Count();
    const int32_t count = std::max(Count, 0);
    if (count == old)
        return;
    if (m_observer)
        m_observer->EventsResizing(old, count);
    m_texts.resize(static_cast<size_t>(count));
    if (m_observer)
        m_observer->EventsResized(old, count);
}

void TFrameEvents::SetText(int32_t Index, std::string Text)
{
    if (Index < 0 || Index >= Count())
        return;
    m_texts[static_cast<size_t>(Index)] = std::move(Text);
    if (m_observer)
        m_observer->EventsEdited();
}

void TFrameEvents::CleanEvents()
{
    for (std::string& text : m_texts) {
        if (text.empty())
            continue;
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        if (text != "*" && text.size() <= 1)
            text.clear();
    }
    if (m_observer)
        m_observer->EventsEdited();
}

bool TFrameEvents::LoadFromFile(const std::filesystem::path& File)
{
    std::error_code ec;
    if (File.empty() || !std::filesystem::is_regular_file(File, ec))
        return false;
    const std::vector<uint8_t> bytes = platform::readWholeFile(File);
    Replace(EventLines(bytes.data(), bytes.size()));
    return true;
}

void TFrameEvents::LoadFromStream(platform::Stream& Stream)
{
    StreamCursor in(&Stream, "event block");
    LoadFromStream(*in);
}

void TFrameEvents::LoadFromStream(platform::ByteCursor& In)
{
    platform::RecordScope scope(In, "event block");
    const uint32_t length = In.u32("Length");
    // The whole text is checked against what remains before anything is
    // made of it.
    const std::span<const uint8_t> text = In.view(length, "Text");
    Replace(EventLines(text.data(), text.size()));
}

}
