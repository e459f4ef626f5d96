#include "tests/support/TapeFixture.h"

#include "platform/stream/Stream.h"
#include "tests/support/EventFile.h"

namespace testsupport {

std::vector<uint8_t> tapeFileBytes(const TapeContent& tape)
{
    platform::ByteWriter out;
    out.u32(0x0575BEDA);
    out.u32(0x00571117);
    const int32_t count = tape.declaredTracks.value_or(static_cast<int32_t>(tape.tracks.size()));
    out.i32(count);
    if (count < 1)
        return out.data();
    for (const TapeTrack& t : tape.tracks)
        putTapeTrack(out, t.header, t.slides, t.actorRecord);
    const std::vector<uint8_t> camera = cameraFileBytes(tape.cameraCount, tape.cameraRecords);
    out.bytes(camera.data(), camera.size());
    writeEventBlock(out, tape.events);
    return out.data();
}

void writeTapeFile(const std::filesystem::path& path, const TapeContent& tape)
{
    platform::writeFileAtomically(path, tapeFileBytes(tape));
}

void writeShotFolder(const std::filesystem::path& folder, const ShotFolder& shot)
{
    std::filesystem::create_directories(folder);
    for (const ShotTrackFile& t : shot.tracks)
        writeTrackFile(folder / t.fileName, t.header, t.actorFile, t.slides);
    if (shot.camera)
        platform::writeFileAtomically(folder / "CAM.TCA", *shot.camera);
    if (shot.events)
        writeEventFile(folder / "Aux_Track.ZOB", *shot.events);
}

}
