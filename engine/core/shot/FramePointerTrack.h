#pragma once
// What the time line reads from the track it shows and how it moves it. Kept
// apart from the time line's widget so that the track model needs no widget
// header.

#include "engine/core/geometry/VectCnst.h"

#include <cstdint>

namespace engine {

// The parts of one frame's slide that the time line marks.
struct TFrameMarks {
    int16_t State = 0;  // bit 1 visible
    TPoint3D Position;
    uint8_t Phase = 0;
    uint8_t MotorPower = 0;
    bool HasPose = false;
    bool HasMotor = false;
};

class TFrameTrack {
public:
    virtual int32_t GetSlideCount() const = 0;
    // False when there is no slide at index.
    virtual bool GetFrameMarks(int32_t index, TFrameMarks& marks) const = 0;
    virtual void SetFrame(int32_t frame) = 0;

protected:
    ~TFrameTrack() = default;
};

}
