// The designer record (a skinned button's filters, places, colours and
// pictures) loaded as the editor loads it; what it took saves to a record
// that loads and saves again to the same bytes.

#include "editor/QjControl.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/stream/Stream.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

std::vector<uint8_t> saved(const TQjDesigner& designer)
{
    platform::MemoryStream out;
    designer.SaveToStream(&out);
    return out.bytes();
}

}

ZOTA_FUZZ_TARGET(designer)
{
    platform::MemoryStream in(std::vector<uint8_t>(data.begin(), data.end()));
    TQjButtonDesigner designer(nullptr);
    try {
        designer.LoadFromStream(&in);
    } catch (const engine::ReadFailure& e) {
        fuzz::refused(e);
        return;
    }
    const std::vector<uint8_t> once = saved(designer);
    platform::MemoryStream again(once);
    TQjButtonDesigner copy(nullptr);
    copy.LoadFromStream(&again);
    fuzz::check(again.Position() == again.Size(), "a saved record loads whole");
    fuzz::check(saved(copy) == once, "a saved record saves again to the same bytes");
}
