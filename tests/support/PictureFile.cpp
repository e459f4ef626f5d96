#include "tests/support/PictureFile.h"

#include "platform/stream/Stream.h"

#include <QBuffer>

namespace testsupport {

void writePng(const std::filesystem::path& path, const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw platform::IoError("Cannot encode picture '" + path.string() + "'");
    platform::writeFileAtomically(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}
