// A bitmap shape's picture: the first byte is the shape's Flags2 (JPEG,
// transparent), the rest the picture as the shape stores it (a PNG file, or
// the JPEG header and data). Decoded and drawn, plain and transparent.

#include "engine/core/files/ReadFailure.h"
#include "engine/core/shapes/VObjects.h"
#include "tests/fuzz/FuzzStage.h"
#include "tests/fuzz/FuzzTarget.h"

ZOTA_FUZZ_TARGET(pictures)
{
    if (data.empty())
        return;
    // The shape's fields and its box: a centre with a control vertex 200
    // units to the right and one 150 up (vertices store Y before X).
    platform::ByteWriter record;
    record.i16(engine::kTagBitmap);
    record.u16(0);
    record.u8(data[0]);
    record.u32(0x000000FF);
    record.u32(0x0000FF00);
    record.u8(1);
    record.i32(0);
    record.i32(0);
    record.i16(engine::kVertexTwoControls);
    record.i16(0);
    for (int32_t v : { 0, 200, 150, 0 })
        record.i32(v);
    record.bytes(data.data() + 1, data.size() - 1);

    auto actor = std::make_unique<engine::tactor>("picture");
    std::unique_ptr<engine::tvobject> shape;
    try {
        platform::ByteCursor in = engine::SceneCursor(record.data(), "picture");
        shape = engine::LoadShape(in, actor.get());
    } catch (const engine::ReadFailure& e) {
        fuzz::refused(e);
        return;
    }
    engine::tvobject* picture = shape.get();
    actor->InsertShape(std::move(shape), 0);
    fuzz::Stage stage;
    stage.show(std::move(actor));
    stage.compose();
    picture->SetTransparent(!(data[0] & engine::kPictureTransparent));
    stage.compose();
}
