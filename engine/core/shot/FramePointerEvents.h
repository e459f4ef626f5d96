#pragma once
// The frame events of a shot: one text per frame (raw Windows-1250 bytes),
// the first character the command ("#" a title, "*" no title, "W" a wave,
// "w" stop the sound, ...); "*" and the empty text mean no event.
//
// Stored forms:
// - "Aux_Track.ZOB" in a shot folder: one event per line; CR LF, a lone CR
//   or a lone LF ends a line; a last line without an ending counts.
// - the event block of a tape: the same text preceded by its byte length
//   (uint32, little-endian).
//
// A shot owns its events; a time line shows them and follows their changes
// through the observer. One thread at a time.

#include "platform/stream/ByteCursor.h"
#include "platform/stream/Stream.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// The lines of an event text: CR LF, a lone CR or a lone LF ends a line, a
// last line without an ending counts, and every other byte is kept.
std::vector<std::string> EventLines(const uint8_t* data, size_t size);

// Told before and after each change of an event list, so that a view of the
// list can keep its rows in step.
class TFrameEventsObserver {
public:
    // The whole list is replaced (a load).
    virtual void EventsReplacing() = 0;
    virtual void EventsReplaced() = 0;
    // Texts are added at the end or removed from the end.
    virtual void EventsResizing(int32_t OldCount, int32_t NewCount) = 0;
    virtual void EventsResized(int32_t OldCount, int32_t NewCount) = 0;
    // Texts changed in place.
    virtual void EventsEdited() = 0;
    // The list is being destroyed.
    virtual void EventsGone() = 0;

protected:
    ~TFrameEventsObserver() = default;
};

class TFrameEvents {
public:
    TFrameEvents() = default;
    explicit TFrameEvents(std::vector<std::string> Texts);
    ~TFrameEvents();
    TFrameEvents(const TFrameEvents&) = delete;
    TFrameEvents& operator=(const TFrameEvents&) = delete;

    int32_t Count() const { return static_cast<int32_t>(m_texts.size()); }
    const std::vector<std::string>& Texts() const { return m_texts; }
    // Empty outside 0..Count - 1.
    std::string GetFrameEvent(int32_t Index) const;

    void Replace(std::vector<std::string> Texts);
    void Clear() { Replace({}); }
    // Adds empty texts at the end or removes texts from the end; the texts
    // that remain are kept.
    void Resize(int32_t Count);
    void SetText(int32_t Index, std::string Text);
    // Trailing blanks go; a text of one character other than "*" becomes empty.
    void CleanEvents();

    // The texts become the lines of the file; false when there is no such
    // file, and the texts stay as they are. Throws platform::IoError when the
    // file cannot be read.
    bool LoadFromFile(const std::filesystem::path& File);
    // The texts become the lines of an event block: a uint32 byte length and
    // that many bytes of text. A block longer than what remains throws
    // ReadFailure before anything is allocated, and the texts stay as they
    // are; the stream then stands at its end.
    void LoadFromStream(platform::Stream& Stream);
    void LoadFromStream(platform::ByteCursor& In);

    // One observer at a time; nullptr none.
    TFrameEventsObserver* Observer() const { return m_observer; }
    void SetObserver(TFrameEventsObserver* Observer) { m_observer = Observer; }

private:
    std::vector<std::string> m_texts;
    TFrameEventsObserver* m_observer = nullptr;
};

}
