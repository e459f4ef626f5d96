#pragma once
// Copies a composed picture into a control as its paint event asks.

#include <QImage>
#include <QPainter>
#include <QRegion>

namespace engine {

// Copies source of picture 1:1 to the same place in the painter's control
// (the Source composition), over area, the paint event's region. Rectangle by
// rectangle: over a region that opaque children cut into, the raster engine
// blends a picture span by span on a pool of threads, which it starts at the
// first such paint (milliseconds); clipped to one rectangle it copies rows.
void CopyPicture(QPainter& painter, const QRegion& area, const QImage& picture, const QRect& source);

}
