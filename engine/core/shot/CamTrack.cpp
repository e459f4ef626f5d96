#include "engine/core/shot/CamTrack.h"

#include "engine/core/files/ReadFailure.h"
#include "engine/core/files/ZoFiles.h"
#include "platform/paths/PathMapper.h"

#include <cstring>
#include <filesystem>

namespace engine {

namespace {

bool sameBytes(const TAtmospherePart& a, const TAtmospherePart& b)
{
    return a.AtmColor == b.AtmColor && a.AtmMode == b.AtmMode && a.AtmAmount == b.AtmAmount
        && std::memcmp(a.Reserved1, b.Reserved1, sizeof a.Reserved1) == 0 && std::memcmp(a.Reserved2, b.Reserved2, sizeof a.Reserved2) == 0;
}

TCameraPart lerpCamera(const TCameraPart& from, const TCameraPart& to, int32_t step, int32_t steps)
{
    auto word = [&](int16_t a, int16_t b) { return static_cast<int16_t>(LerpInt(a, b, step, steps)); };
    return { word(from.CX, to.CX), word(from.CY, to.CY), word(from.CamDist, to.CamDist), word(from.Zoom, to.Zoom),
        word(from.Tilt, to.Tilt), word(from.Rotation, to.Rotation) };
}

}

void WriteCamData(platform::ByteWriter& out, const TCamData& d)
{
    WriteCameraPart(out, d.Camera);
    WriteAtmospherePart(out, d.Atmosphere);
}

TCamData ReadCamData(platform::ByteCursor& in)
{
    TCamData d;
    d.Camera = ReadCameraPart(in);
    d.Atmosphere = ReadAtmospherePart(in);
    return d;
}

bool IsCameraKey(const TCameraPart& c) { return c.Zoom > 0; }

bool IsAtmosphereKey(const TAtmospherePart& a) { return a.AtmMode != 0 || a.AtmAmount != 0; }

void TCamTrack::SetFrameCount(int32_t count)
{
    if (count < 0)
        count = -1;
    TCamData fill = m_records.size() >= 2 ? m_records.back() : TCamData {};
    int32_t oldHigh = m_records.empty() ? 0 : High();
    m_records.resize(static_cast<size_t>(count + 1));
    for (int32_t i = oldHigh; i <= count; ++i)
        m_records[static_cast<size_t>(i)] = fill;
}

void TCamTrack::SetIndex(int32_t frame) { m_index = frame < 0 ? 0 : frame; }

void TCamTrack::GetCamera(TCameraPart& camera) const
{
    camera = DefaultCamera;
    if (m_index < 0 || High() < 1)
        return;
    camera = m_records[static_cast<size_t>(m_index <= High() ? m_index : High())].Camera;
    if (camera.CY > 0)
        camera.CY = 0;
}

void TCamTrack::GetAtmosphere(TAtmospherePart& atm) const
{
    atm = DefaultAtmosphere;
    if (m_index < 0 || High() < 1)
        return;
    atm = m_records[static_cast<size_t>(m_index < High() ? m_index : High() - 1)].Atmosphere;
}

void TCamTrack::SetCamera(const TCameraPart& camera)
{
    if (High() < m_index)
        SetFrameCount(m_index);
    TCameraPart c = camera;
    if (c.CY > 0)
        c.CY = 0;
    m_records[static_cast<size_t>(m_index)].Camera = c;
}

void TCamTrack::SetAtmosphere(const TAtmospherePart& atm)
{
    int32_t oldHigh = High();
    if (oldHigh < m_index)
        SetFrameCount(m_index);
    TAtmospherePart old = m_records[static_cast<size_t>(m_index)].Atmosphere;
    m_records[static_cast<size_t>(m_index)].Atmosphere = atm;
    for (int32_t j = m_index + 1; j <= oldHigh; ++j) {
        TAtmospherePart& next = m_records[static_cast<size_t>(j)].Atmosphere;
        if (!sameBytes(next, old))
            break;
        next = atm;
    }
}

void TCamTrack::Interpolate(int32_t frame, int32_t subStep, TCamData& cam)
{
    SetIndex(frame);
    TCameraPart r;
    TAtmospherePart a;
    GetCamera(r);
    GetAtmosphere(a);
    if (subStep < 0) {
        if (IsCameraKey(r))
            ToCamera = r;
        if (IsAtmosphereKey(a))
            ToAtmosphere = a;
        subStep = 0;
    }
    if (subStep == 0) {
        FromCamera = ToCamera;
        FromAtmosphere = ToAtmosphere;
        if (IsCameraKey(r))
            ToCamera = r;
        if (IsAtmosphereKey(a))
            ToAtmosphere = a;
        cam.Camera = FromCamera;
        cam.Atmosphere = FromAtmosphere;
        return;
    }
    if (!IsCameraKey(r)) {
        cam.Camera = r;
        cam.Atmosphere = a;
        return;
    }
    cam.Camera = lerpCamera(FromCamera, ToCamera, subStep, 20);
    cam.Atmosphere = a;
    cam.Atmosphere.AtmColor = LerpColor(FromAtmosphere.AtmColor, ToAtmosphere.AtmColor, subStep, 20);
    cam.Atmosphere.AtmMode = LerpByte(FromAtmosphere.AtmMode, ToAtmosphere.AtmMode, subStep, 20);
    cam.Atmosphere.AtmAmount = LerpByte(FromAtmosphere.AtmAmount, ToAtmosphere.AtmAmount, subStep, 20);
}

void TCamTrack::LoadFromStream(platform::Stream& stream)
{
    StreamCursor in(&stream, "TCamTrack");
    LoadFromStream(*in);
}

void TCamTrack::LoadFromStream(platform::ByteCursor& in)
{
    SetIndex(0);
    SetCamera(DefaultCamera);
    SetAtmosphere(DefaultAtmosphere);
    // Read as far as whole records go; a cut one is passed over.
    platform::RecordScope scope(in, "TCamTrack");
    if (!in.has(4)) {
        in.skip(in.remaining(), "Count");
        return;
    }
    int32_t n = in.i32("Count");
    if (n < 0 || n > kMaxCameraFrames)
        return;
    SetFrameCount(n);
    for (int32_t i = 0; i <= n; ++i) {
        if (!in.has(kCamDataSize)) {
            in.skip(in.remaining(), "TCamData");
            break;
        }
        platform::ByteCursor record = in.slice(kCamDataSize, "TCamData");
        m_records[static_cast<size_t>(i)] = ReadCamData(record);
    }
}

void TCamTrack::LoadFromFile(const std::string& fileName)
{
    if (!fileName.empty())
        m_fileName = fileName;
    m_fileName = JoinPath(m_fileName, {});
    if (m_fileName.empty())
        return;
    const std::filesystem::path file = platform::localPath(m_fileName);
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        return;
    const std::vector<uint8_t> bytes = platform::readWholeFile(file);
    platform::ByteCursor in = SceneCursor(bytes, "TCamTrack");
    LoadFromStream(in);
}

void InterpolateCamera(const TCameraPart& from, const TCameraPart& to, int32_t step, int32_t steps, TCameraPart& out)
{
    if (to.Zoom <= 0) {
        out = from;
        return;
    }
    out = lerpCamera(from, to, step, steps);
}

}
