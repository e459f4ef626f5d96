#pragma once
// Where a cassette player stands in a cassette: the clip block it reads, the
// cast that block moves, the camera of the passage between two frame
// records, the atmosphere last read and the last frame read. Both cassette
// players keep one; each decides by its own rules when to load a block, read
// a record or move on within a frame, and the playhead does it the same way
// for both.
//
// Composes into a composer it does not own, which must outlive it; one
// thread at a time, as its player.

#include "engine/core/cassette/ClipBlock.h"
#include "engine/core/cassette/TrackCast.h"
#include "engine/core/compose/Graph3DCompose.h"
#include "platform/stream/Stream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class TActList;

class TPlayhead {
public:
    explicit TPlayhead(TFrameComposer& Composer);
    ~TPlayhead();
    TPlayhead(const TPlayhead&) = delete;
    TPlayhead& operator=(const TPlayhead&) = delete;

    // Forgets the block, its reader and the whole cast: a new cassette.
    void Clear();
    // An empty stream for the next block's bytes; the block read so far
    // goes, and with it its reader.
    platform::MemoryStream& NewBlock();
    // Starts the clip of the block read into NewBlock's stream: its objects
    // and actors join the cast, the composer takes the start camera and
    // atmosphere and draws the new working list, the start event plays its
    // object under the switches, the tracks take their initial slides, and
    // no frame is read yet. The block is checked whole before any of it is
    // used.
    void StartClip(bool PlaySound, bool PlayMusic);
    // Lets go of the clip's reader (nothing reads on in a damaged block).
    void DropClip();

    // A clip is loaded.
    bool HasClip() const { return m_reader != nullptr; }
    // No clip, or its records are used up.
    bool AtEnd() const { return !m_reader || m_reader->AtEnd(); }
    int32_t LastFrame() const { return m_lastFrame; }
    TActList* Actors() const { return m_cast.Working(); }
    TFrameComposer& Composer() const { return m_composer; }

    // Frame becomes the last one read; the passage starts from the next
    // camera, which the composer takes.
    void BeginFrame(int32_t Frame);
    // The composer takes the atmosphere of the passage's end.
    void TakeNextAtmosphere() { m_composer.SetAtmosphere(m_nextAtmosphere); }
    // Reads one frame record, playing its object under the switches, and
    // returns its event text (empty for none).
    std::string ReadFrameRecord(bool PlaySound, bool PlayMusic);
    // Step of StepsPerFrame within the passage: the camera between the two
    // records' cameras, the actors by their slides at Time.
    void MoveWithin(int32_t Step, int32_t StepsPerFrame, int32_t Time);
    // The composer is made active (it builds its pictures).
    void Activate()
    {
        if (!m_composer.Active())
            m_composer.SetActive(true);
    }
    // The composer draws the working list and composes a frame.
    void Compose();

private:
    TFrameComposer& m_composer;
    std::unique_ptr<platform::MemoryStream> m_block;
    std::unique_ptr<TClipBlockReader> m_reader;
    TCassetteCast m_cast;
    TCameraPart m_prevCamera {};
    TCameraPart m_nextCamera {};
    TAtmospherePart m_nextAtmosphere {};
    int32_t m_lastFrame = -1;
};

}
