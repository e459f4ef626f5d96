#pragma once
// Qt fonts as the canvas takes them.

#include "platform/canvas/Canvas.h"

#include <QFont>

#include <cstdint>

namespace engine {

// A font at the given size in points (96 pixels to the inch).
platform::LogFont LogFontOf(const QFont& font, int32_t points);
// The size in points of a font (pixel-sized fonts converted).
int32_t PointsOf(const QFont& font);

}
