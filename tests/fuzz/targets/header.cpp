// The cassette header (the content of a cassette's first block), in either
// layout; written again, it reads back the same.

#include "engine/core/cassette/CHeader.h"
#include "engine/core/files/ReadFailure.h"
#include "engine/core/geometry/VectCnst.h"
#include "tests/fuzz/FuzzTarget.h"

ZOTA_FUZZ_TARGET(header)
{
    engine::TCassetteHeader header;
    try {
        platform::ByteCursor in = engine::SceneCursor(data, "header");
        header.LoadFromStream(in);
    } catch (const engine::ReadFailure& e) {
        fuzz::refused(e);
        return;
    }
    platform::MemoryStream stored;
    header.SaveToStream(stored);
    stored.SetPosition(0);
    engine::TCassetteHeader again;
    again.LoadFromStream(stored);
    fuzz::check(again.GetTitle() == header.GetTitle() && again.GetAuthor() == header.GetAuthor() && again.GetInfo() == header.GetInfo()
            && again.GetLink() == header.GetLink(),
        "a header written again reads back its texts");
    fuzz::check(again.ClipCount == header.ClipCount && again.TotalLength == header.TotalLength, "a header written again reads back its figures");
}
