#pragma once
// The camera and atmosphere of a shot, one 24-byte record per frame, as the
// camera file CAM.TCA and a tape's camera block store them.

#include "engine/core/geometry/VectCnst.h"

#include <string>
#include <vector>

namespace engine {

// A camera followed by an atmosphere: 24 bytes stored.
struct TCamData {
    TCameraPart Camera;
    TAtmospherePart Atmosphere;
};
inline constexpr int kCamDataSize = 24;
// Largest frame count a camera file may declare.
inline constexpr int32_t kMaxCameraFrames = 3000;

void WriteCamData(platform::ByteWriter& out, const TCamData& d);
TCamData ReadCamData(platform::ByteCursor& in);

// A camera is a key when its zoom is above 0; an atmosphere when it has a
// tint or a density.
bool IsCameraKey(const TCameraPart& c);
bool IsAtmosphereKey(const TAtmospherePart& a);

class TCamTrack {
public:
    // Record i belongs to frame i; the array gets count + 1 records, new ones
    // copying the last record (zeros when there were fewer than two).
    void SetFrameCount(int32_t count);
    void SetIndex(int32_t frame);
    int32_t Index() const { return m_index; }
    int32_t High() const { return static_cast<int32_t>(m_records.size()) - 1; }
    const std::vector<TCamData>& Records() const { return m_records; }

    // The defaults while fewer than two records exist; past the end, the
    // last record's camera and the one-before-last record's atmosphere.
    void GetCamera(TCameraPart& camera) const;
    void GetAtmosphere(TAtmospherePart& atm) const;
    void SetCamera(const TCameraPart& camera);
    // Also replaces the same atmosphere on the records that follow, up to the
    // first that differs.
    void SetAtmosphere(const TAtmospherePart& atm);

    // The camera and atmosphere at a sub-step (0..19) of a frame; a negative
    // sub-step is a jump that takes the frame's keys at once.
    void Interpolate(int32_t frame, int32_t subStep, TCamData& cam);

    // A count outside 0..3000 leaves the stream after the count and only the
    // default record; a short stream is not an error.
    void LoadFromStream(platform::Stream& stream);
    void LoadFromStream(platform::ByteCursor& in);
    // fileName is a stored path (Windows form, Windows-1250), remembered
    // when not empty and cleaned; the remembered file is loaded when it
    // exists, found ignoring letter case. A missing file changes nothing.
    void LoadFromFile(const std::string& fileName);
    const std::string& FileName() const { return m_fileName; }

    TCameraPart FromCamera {};
    TCameraPart ToCamera {};
    TAtmospherePart FromAtmosphere {};
    TAtmospherePart ToAtmosphere {};

private:
    int32_t m_index = 0;
    std::vector<TCamData> m_records;
    std::string m_fileName;
};

void InterpolateCamera(const TCameraPart& from, const TCameraPart& to, int32_t step, int32_t steps, TCameraPart& out);

}
