// An enhanced metafile as a metafile shape holds it, played into a picture.

#include "platform/emf/EmfPicture.h"
#include "tests/fuzz/FuzzTarget.h"

#include <QImage>
#include <QPainter>

ZOTA_FUZZ_TARGET(metafile)
{
    std::unique_ptr<platform::EmfPicture> picture;
    try {
        picture = std::make_unique<platform::EmfPicture>(std::vector<uint8_t>(data.begin(), data.end()));
    } catch (const platform::EmfError& e) {
        fuzz::refused(e);
        return;
    }
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    picture->play(painter, QRect(0, 0, 64, 48));
}
