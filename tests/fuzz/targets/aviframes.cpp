// The AVI export's frame file (BMP images one after another) written into a
// video, as the export's writer does.

#include "manager/AviWriter.h"
#include "tests/fuzz/FuzzTarget.h"

#include <stdexcept>

ZOTA_FUZZ_TARGET(aviframes)
{
    platform::MemoryStream frames(std::vector<uint8_t>(data.begin(), data.end()));
    manager::TAviWriter writer;
    writer.SetWidth(16);
    writer.SetHeight(12);
    writer.SetFileName(QString::fromStdString((fuzz::scratchFolder() / "fuzz.avi").string()));
    writer.FrameSource = &frames;
    try {
        writer.SaveAvi();
    } catch (const std::runtime_error& e) {
        fuzz::refused(e);
    }
}
