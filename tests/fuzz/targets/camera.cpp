// A camera file (CAM.TCA, also a tape's camera block): every frame's camera
// and atmosphere, between keys as a shot plays them, on a walker.

#include "engine/core/files/ReadFailure.h"
#include "engine/core/shot/CamTrack.h"
#include "tests/fuzz/FuzzStage.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/support/ActorFixture.h"

ZOTA_FUZZ_TARGET(camera)
{
    engine::TCamTrack track;
    try {
        platform::ByteCursor in = engine::SceneCursor(data, "camera");
        track.LoadFromStream(in);
    } catch (const engine::ReadFailure& e) {
        fuzz::refused(e);
        return;
    }
    fuzz::Stage stage;
    stage.show(testsupport::makeWalker(1));
    const int32_t frames = std::min(track.High() + 2, 40);
    for (int32_t frame = 0; frame < frames; ++frame) {
        for (int32_t step : { -1, 0, 10 }) {
            engine::TCamData cam;
            track.Interpolate(frame, step, cam);
            stage.composer.SetCamera(cam.Camera);
            stage.composer.SetAtmosphere(cam.Atmosphere);
            stage.compose();
        }
    }
}
