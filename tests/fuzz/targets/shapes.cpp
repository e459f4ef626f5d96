// A shape record as an actor file holds it, worn by the walker figure (whose
// bones the seeds' vertices name) and drawn in a frame.

#include "engine/core/files/ReadFailure.h"
#include "engine/core/shapes/VObjects.h"
#include "tests/fuzz/FuzzStage.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/support/ActorFixture.h"

ZOTA_FUZZ_TARGET(shapes)
{
    auto actor = testsupport::makeWalker(1);
    std::unique_ptr<engine::tvobject> shape;
    try {
        platform::ByteCursor in = engine::SceneCursor(data, "shape");
        shape = engine::LoadShape(in, actor.get());
    } catch (const engine::ReadFailure& e) {
        fuzz::refused(e);
        return;
    }
    engine::tvobject* worn = shape.get();
    actor->InsertShape(std::move(shape), 0);
    fuzz::Stage stage;
    stage.show(std::move(actor));
    stage.compose();
    engine::TRect bounds;
    worn->GetBounds(&stage.composer, bounds);
}
