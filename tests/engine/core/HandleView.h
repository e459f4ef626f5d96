#pragma once
// A stand-in for the editing view: a projection view whose edit-handle hooks
// work on a handle list, with a plain mapping: screen = (x + 200, 200 - y)
// for handles at depth 0.

#include "engine/core/geometry/MPointHandles.h"

namespace enginetest {

class HandleView : public engine::tp3d, public engine::THandleHooks {
public:
    HandleView()
        : engine::tp3d({ .Camera = { 0, 0, 100, 0, 0, 0 }, .Scale = 1, .Depth = 0, .CentreX = 200, .CentreY = 200, .zoom = 100 })
    {
        Hooks = this;
        Points = &list;
        list.SetDisplay(this);
    }

    engine::tmpoint* NewPoint(engine::tgobject* owner, engine::TColor colour, double x, double y, int16_t id, uint8_t kind) override
    {
        return list.NewPoint(owner, colour, x, y, id, kind);
    }
    engine::tmpoint* DeletePoint(engine::tmpoint* p) override
    {
        list.DeletePoint(p);
        return nullptr;
    }
    void MovePoint(engine::tmpoint* p, int32_t mode, double x, double y, double z, bool repaint) override
    {
        if (!p)
            return;
        if (mode == 0)
            p->MoveTo(repaint, x, y, z);
        else
            p->SetPosition(x, y, z);
    }
    void BringPointToFront(engine::tmpoint* p) { list.BringToFront(p); }
    void Repaint() override { ++repaints; }

    engine::tmpoints list;
    int repaints = 0;
};

}
