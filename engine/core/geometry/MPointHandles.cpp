#include "engine/core/geometry/MPointHandles.h"

#include "platform/arith/Arith.h"
#include "platform/canvas/Canvas.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {

// Markers further off the view than this are neither drawn nor hit.
constexpr int32_t kFarOff = 3000;
constexpr TColor kBlack = 0x000000;
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kRed = 0x0000FF;

}

tmpoint::tmpoint(tgobject* owner, double x, double y, int16_t colour, int16_t id, uint8_t kind, tmpoints* list)
    : Display(list ? list->Display : nullptr)
    , X(x)
    , Y(y)
    , Colour(static_cast<TColor>(static_cast<int32_t>(colour)))
    , Id(id)
    , Owner(owner)
    , OwnerList(list)
    , Kind(kind)
{
    switch (kind) {
    case 1:
        HalfWidth = 4;
        HalfHeight = 8;
        Shape = 3;
        VGuide = true;
        GuideStyle = kDottedGuide;
        break;
    case 2:
        HalfWidth = 8;
        HalfHeight = 4;
        Shape = 3;
        HGuide = true;
        GuideStyle = kDottedGuide;
        break;
    case 3:
        Cross = true;
        break;
    default:
        break;
    }
}

TPoint tmpoint::screenPoint()
{
    Display->Depth = platform::Round(Z);
    ScreenPos = { Display->ScreenX(platform::Round(X)), Display->ScreenY(platform::Round(Y)) };
    return ScreenPos;
}

void tmpoint::Draw(int32_t mode)
{
    if (!Display)
        return;
    Display->FlatProjection = Flat;
    if (!Enabled)
        return;
    TPoint s = screenPoint();
    platform::Canvas* canvas = Display->Canvas;
    if (!canvas || std::abs(s.X) > kFarOff || std::abs(s.Y) > kFarOff)
        return;

    const TColor fill = OwnerList && OwnerList->ActivePoint == this ? kRed : (Colour ^ 0xFFFF);
    const bool xorMode = mode > 0;
    const TColor linkColour = xorMode ? kWhite : kBlack;
    canvas->setPen({ platform::PS_SOLID, HalfWidth >= 4 ? 2 : 1, Colour });
    canvas->setRop2(xorMode ? platform::R2_XORPEN : platform::R2_COPYPEN);
    canvas->setBrush({ xorMode, fill });
    if (!Visible)
        return;

    const int32_t w = HalfWidth, h = HalfHeight;
    if (Shape == 3) {
        const QPoint box[4] = { { s.X - w, s.Y - h }, { s.X + w, s.Y - h }, { s.X + w, s.Y + h }, { s.X - w, s.Y + h } };
        canvas->polygon(box, 4);
    } else {
        const QPoint diamond[4] = { { s.X - w, s.Y }, { s.X, s.Y - h }, { s.X + w, s.Y }, { s.X, s.Y + h } };
        canvas->polygon(diamond, 4);
    }
    if (Cross) {
        canvas->moveTo(s.X - w, s.Y - h);
        canvas->lineTo(s.X + w, s.Y + h);
        canvas->moveTo(s.X + w, s.Y - h);
        canvas->lineTo(s.X - w, s.Y + h);
    }

    canvas->setPen({ GuideStyle, canvas->pen().width, Colour });
    canvas->setBrush({ true, fill });
    canvas->moveTo(s.X, VGuide ? 0 : GuideHeight - 5);
    canvas->lineTo(s.X, GuideHeight + 5);
    canvas->moveTo(HGuide ? 0 : GuideWidth - 5, s.Y);
    canvas->lineTo(GuideWidth + 5, s.Y);

    for (tmpoint* link : Links) {
        if (!link)
            continue;
        link->Leader = this;
        if (!link->Visible)
            continue;
        canvas->setPen({ platform::PS_DOT, 1, linkColour });
        canvas->moveTo(s.X, s.Y);
        canvas->lineTo(Display->ScreenX(platform::Round(link->X)), Display->ScreenY(platform::Round(link->Y)));
    }
}

void tmpoint::Show()
{
    if (Visible || Hidden)
        return;
    Visible = true;
    Draw(0);
}

void tmpoint::Hide() { Visible = false; }

void tmpoint::ShowLinks()
{
    for (int i = 0; i < 2; ++i) {
        if (Links[i]) {
            Links[i]->Leader = this;
            Links[i]->Show();
        }
    }
}

void tmpoint::HideLinks()
{
    for (int i = 0; i < 2; ++i) {
        if (Links[i]) {
            Links[i]->Leader = this;
            Links[i]->Hide();
        }
    }
}

void tmpoint::MoveTo(bool repaint, double x, double y, double z)
{
    if (!Display)
        return;
    Display->FlatProjection = Flat;
    if (Locked)
        return;
    if (x < MinX)
        x = MinX;
    if (x > MaxX)
        x = MaxX;
    if (y < MinY)
        y = MinY;
    if (y > MaxY)
        y = MaxY;
    const double dx = x - X, dy = y - Y, dz = z - Z;

    {
        // The drag draws in XOR; the canvas copies again afterwards, also
        // when the owner's correction throws.
        platform::Canvas* canvas = Display->Canvas;
        if (canvas)
            canvas->setRop2(platform::R2_XORPEN);
        const ScopeExit copyAgain([canvas] {
            if (canvas)
                canvas->setRop2(platform::R2_COPYPEN);
        });
        if (!repaint)
            Draw(1);
        for (tmpoint* link : Links) {
            if (link)
                link->SetPosition(link->X + dx, link->Y + dy, link->Z + dz);
        }
        if (Owner) {
            double depth = Z;
            Owner->HandleMoved(Id, Display, x, y, depth);
        }
        X = x;
        Y = y;
        Z = z;
        if (!repaint)
            Draw(1);
    }
    if (repaint)
        Display->Repaint();
}

void tmpoint::SetPosition(double x, double y, double z)
{
    const ScopedValue noOwner(Owner, nullptr);
    const ScopedValue unlocked(Locked, false);
    MoveTo(false, x, y, z);
}

void tmpoint::MoveBy(double dx, double dy, double dz)
{
    MinX += dx;
    MaxX += dx;
    MinY += dy;
    MaxY += dy;
    MoveTo(false, X + dx, Y + dy, Z + dz);
}

void tmpoint::SetLimits(double minX, double maxX, double minY, double maxY)
{
    MinX = minX;
    MaxX = maxX;
    MinY = minY;
    MaxY = maxY;
    SetPosition(X, Y, Z);
}

void tmpoint::Resize(int16_t halfWidth, int16_t halfHeight)
{
    Draw(0);
    HalfWidth = halfWidth;
    HalfHeight = halfHeight;
    Draw(0);
}

bool tmpoint::HitTest(int32_t x, int32_t y)
{
    if (!Visible || !Enabled || !Display)
        return false;
    Display->FlatProjection = Flat;
    TPoint s = screenPoint();
    const int64_t sx = s.X, sy = s.Y;
    return x >= sx - HalfWidth && x < sx + HalfWidth && y >= sy - HalfHeight && y < sy + HalfHeight;
}

void ReleaseHandle(tmpoint*& handle)
{
    tmpoint* h = handle;
    handle = nullptr;
    if (h && h->Display)
        h->Display->Handles().DeletePoint(h);
}

tmpoints::tmpoints(tp3d* display)
    : Display(display)
{
}

tmpoints::~tmpoints()
{
    // The handles go together: no handle deletes its links on the way out.
    for (auto& p : m_items)
        p->Links = {};
}

tmpoint* tmpoints::Items(int32_t index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

int32_t tmpoints::IndexOf(const tmpoint* p) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == p)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void tmpoints::SetDisplay(tp3d* view)
{
    if (view)
        Display = view;
}

tmpoint* tmpoints::AddOnce(std::unique_ptr<tmpoint> p)
{
    if (!p)
        return nullptr;
    m_items.push_back(std::move(p));
    return m_items.back().get();
}

tmpoint* tmpoints::NewPoint(tgobject* owner, TColor colour, double x, double y, int16_t id, uint8_t kind)
{
    auto p = std::make_unique<tmpoint>(owner, x, y, static_cast<int16_t>(colour), id, kind, this);
    p->Display = Display;
    return AddOnce(std::move(p));
}

void tmpoints::forget(const tmpoint* p)
{
    for (tmpoint** ref : { &HitPoint, &ShapeHandleA, &ShapeHandleB, &ActivePoint }) {
        if (*ref == p)
            *ref = nullptr;
    }
    for (auto& other : m_items) {
        if (other->Leader == p)
            other->Leader = nullptr;
        for (tmpoint*& link : other->Links) {
            if (link == p)
                link = nullptr;
        }
    }
}

void tmpoints::DeletePoint(tmpoint* p)
{
    if (!p)
        return;
    const int32_t index = IndexOf(p);
    LastIndex = static_cast<int16_t>(index);
    if (index < 0)
        return;
    std::unique_ptr<tmpoint> owned = std::move(m_items[static_cast<size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    forget(p);
    for (tmpoint* link : owned->Links) {
        if (!link)
            continue;
        if (owned->Display)
            owned->Display->Handles().DeletePoint(link);
        else
            DeletePoint(link);
    }
}

void tmpoints::BringToFront(tmpoint* p)
{
    const int32_t index = IndexOf(p);
    if (index < 0)
        return;
    auto it = m_items.begin() + index;
    std::rotate(it, it + 1, m_items.end());
}

void tmpoints::DrawAll(tp3d* view)
{
    if (!view)
        return;
    SetDisplay(view);
    for (auto& p : m_items) {
        p->Display = Display;
        p->Draw(0);
    }
}

int16_t tmpoints::HitTest(int32_t x, int32_t y)
{
    LastIndex = -1;
    for (int32_t i = Count() - 1; i >= 0; --i) {
        tmpoint* p = m_items[static_cast<size_t>(i)].get();
        if (p->HitTest(x, y)) {
            HitPoint = p;
            LastIndex = static_cast<int16_t>(i);
            return p->Id;
        }
    }
    return -1;
}

int16_t tmpoints::MouseDown(tp3d* view, int32_t x, int32_t y, int32_t button)
{
    SetDisplay(view);
    HitPoint = nullptr;
    HitTest(x, y);
    if (!HitPoint)
        return -1;
    if (Display)
        Display->Depth = platform::Round(HitPoint->Z);
    if (ActivePoint && ActivePoint != HitPoint->Leader)
        ActivePoint->HideLinks();
    ActivePoint = HitPoint->Leader ? HitPoint->Leader : HitPoint;
    ActivePoint->ShowLinks();
    if (button == 0)
        PressedIndex = LastIndex;
    return HitPoint->Id;
}

int16_t tmpoints::MouseMove(tp3d* view, int32_t x, int32_t y, uint32_t shift)
{
    SetDisplay(view);
    if ((shift & kShiftLeftButton) && HitPoint) {
        if (Display)
            Display->Depth = platform::Round(HitPoint->Z);
        HitPoint->MoveTo(true, x, y, HitPoint->Z);
    }
    return HitPoint ? HitPoint->Id : -1;
}

int16_t tmpoints::MouseUp(tp3d* view)
{
    SetDisplay(view);
    PressedIndex = -1;
    return HitPoint ? HitPoint->Id : -1;
}

}
