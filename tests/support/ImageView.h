#pragma once
// A view drawing on an image of its own: the camera on the axis, 100 units
// from the figures at depth 0 and `cameraY` units up, 0.6 pixels a unit.

#include "engine/core/geometry/MPoint.h"
#include "platform/canvas/Canvas.h"

#include <QColor>
#include <QImage>

namespace testsupport {

struct ImageView : engine::tp3d {
    ImageView(int width, int height, int16_t cameraY)
        : tp3d({ .Camera = { 0, cameraY, 100, 0, 0, 0 },
                 .Scale = 1,
                 .CentreX = width / 2,
                 .CentreY = height / 2,
                 .ViewWidth = width,
                 .ViewHeight = height,
                 .zoom = 60 })
        , image(width, height, QImage::Format_RGB32)
        , canvas(&image)
    {
        Canvas = &canvas;
        clear();
    }
    void clear() { image.fill(QColor(236, 232, 220)); }

    QImage image;
    platform::Canvas canvas;
};

}
