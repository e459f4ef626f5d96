#pragma once
// Helpers shared by the files of the shape unit; not for other units.

#include "engine/core/shapes/VObjects.h"

namespace engine {

// The absolute world position of a vertex, kept within the shape range.
TPoint WorldPos(tvPoint* v);
// The vertex's absolute world position, unclamped: what ScreenPoints takes.
TPoint VertexPos(tvPoint* v);
// World points replaced by their points on the display's surface, each as
// ScreenPoint gives it, in one pass.
void ScreenPoints(std::span<TPoint> points, tp3d* display);
// Gives the vertex and its controls the bone map[old index].
void RemapVertexBones(tvPoint* v, std::span<const int16_t> map);
// A one-pixel frame inside r in the canvas's brush colour (nothing with a
// hollow brush).
void FrameRect(platform::Canvas& canvas, const TRect& r);
// The edit points of the vertex and of its controls set to their mirror
// images through the axis (x' = 2 axis - x when horizontal, else y), then
// moved once more where they stand so that the vertices follow: every point
// when moveAll, else only the vertex's own. Nothing without edit points.
void MirrorVertexHandles(tvPoint* v, int32_t axis, bool horizontal, bool moveAll);

}
