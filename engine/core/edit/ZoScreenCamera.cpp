#include "engine/core/edit/ZoScreenCamera.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {

int16_t word(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

int16_t cameraValue(const TCameraControlValues& positions, TCameraControlId id)
{
    return word(int64_t { kCameraControls[id].Sign } * positions[id]);
}

}

TCameraPart CameraFromControls(const TCameraControlValues& positions)
{
    TCameraPart c;
    c.Rotation = cameraValue(positions, ccRotation);
    c.Tilt = cameraValue(positions, ccTilt);
    c.CX = cameraValue(positions, ccCX);
    c.CY = cameraValue(positions, ccCY);
    c.CamDist = cameraValue(positions, ccCamDist);
    c.Zoom = cameraValue(positions, ccZoom);
    return c;
}

TCameraControlValues ControlsFromCamera(const TCameraPart& camera)
{
    TCameraControlValues values {};
    const auto set = [&](TCameraControlId id, int32_t cameraValue) {
        const TCameraControlRange& range = kCameraControls[id];
        values[id] = std::clamp(range.Sign * cameraValue, range.Min, range.Max);
    };
    set(ccRotation, camera.Rotation);
    set(ccTilt, camera.Tilt);
    set(ccCX, camera.CX);
    set(ccCY, std::min<int32_t>(camera.CY, 0));
    set(ccCamDist, camera.CamDist);
    set(ccZoom, camera.Zoom);
    return values;
}

int32_t DepthDragZ(int32_t startZ, int32_t startX, int32_t startY, int32_t x, int32_t y)
{
    const int64_t z = int64_t { startZ } + (int64_t { x } - startX) - (int64_t { y } - startY);
    return static_cast<int32_t>(std::clamp<int64_t>(z, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}
