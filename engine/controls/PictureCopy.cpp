#include "engine/controls/PictureCopy.h"

namespace engine {

void CopyPicture(QPainter& painter, const QRegion& area, const QImage& picture, const QRect& source)
{
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (area.rectCount() <= 1 || painter.hasClipping()) {
        painter.drawImage(source.topLeft(), picture, source);
        return;
    }
    painter.save();
    for (const QRect& rect : area) {
        const QRect part = rect & source;
        if (part.isEmpty())
            continue;
        painter.setClipRect(part);
        painter.drawImage(part.topLeft(), picture, part);
    }
    painter.restore();
}

}
