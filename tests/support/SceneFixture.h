#pragma once
// A generated scene for the display's tests and benchmarks, standing where an
// actor list stands: figures of a dozen outline shapes each (body, limbs,
// head, hands, feet, hat, belt), posed by the view's tick and drawn through
// its projection with the shape drawing primitives, farthest first; and a
// background figure of large shapes (sky bands, hills, ground, sun) drawn
// into the display's background picture.

#include "engine/core/geometry/MPoint.h"

#include <cstdint>
#include <vector>

namespace testsupport {

class GeneratedScene : public engine::tgobject {
public:
    // figures: how many actors; the background has its own eight shapes.
    explicit GeneratedScene(int figures);

    void Draw(engine::tp3d* display) override;
    void DrawBackground(engine::tp3d* display) override;

    int shapesPerFigure() const;
    int backgroundShapes() const;
    int drawCalls = 0;
    int backgroundCalls = 0;

private:
    struct Figure {
        int32_t x = 0;
        int32_t z = 0;
        uint32_t body = 0;
        uint32_t skin = 0;
        int32_t phase = 0;
    };
    void drawFigure(engine::tp3d& view, const Figure& figure);

    std::vector<Figure> m_figures;
};

}
