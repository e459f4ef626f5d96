#include "tests/support/CameraFixture.h"

namespace testsupport {

namespace {

void put(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}

std::vector<uint8_t> cameraFileBytes(int32_t declaredCount, const std::vector<CameraRecord>& records)
{
    std::vector<uint8_t> out;
    put(out, static_cast<uint32_t>(declaredCount), 4);
    for (const auto& r : records) {
        for (int16_t w : r.camera)
            put(out, static_cast<uint16_t>(w), 2);
        put(out, r.fogColor, 4);
        put(out, 0, 4);
        out.push_back(r.tint);
        out.push_back(r.density);
        put(out, 0, 2);
    }
    return out;
}

}
