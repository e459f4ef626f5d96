#pragma once
// The camera controls of the editing screen: six controls, each with its
// range and starting value, and how their positions make a camera. Two of
// them run against the camera value (turning right and tilting up move the
// control down), and the distance control counts towards the scene.

#include "engine/core/geometry/VectCnst.h"

#include <array>
#include <cstdint>

namespace engine {

enum TCameraControlId { ccRotation, ccTilt, ccCX, ccCY, ccCamDist, ccZoom, kCameraControlCount };

struct TCameraControlRange {
    int32_t Min = 0;
    int32_t Max = 0;
    int32_t Start = 0;
    // The camera value is Sign x the position.
    int32_t Sign = 1;
};

inline constexpr std::array<TCameraControlRange, kCameraControlCount> kCameraControls { {
    { -1000, 1000, 0, -1 },     // rotation slider
    { -100, 100, 0, -1 },       // tilt scroll bar
    { -10000, 10000, 0, 1 },    // horizontal pan slider
    { -30000, 0, -1000, 1 },    // vertical pan scroll bar
    { -5000, 5000, -500, -1 },  // distance slider
    { 10, 1000, 200, 1 },       // zoom slider
} };

using TCameraControlValues = std::array<int32_t, kCameraControlCount>;

// The camera the control positions make.
TCameraPart CameraFromControls(const TCameraControlValues& positions);
// The positions that show a camera: a positive CY reads as 0, and each value
// stops at its control's range as the control would stop it.
TCameraControlValues ControlsFromCamera(const TCameraPart& camera);
// The depth of a depth drag: the start depth plus the way right minus the
// way down from the drag's start.
int32_t DepthDragZ(int32_t startZ, int32_t startX, int32_t startY, int32_t x, int32_t y);

}
