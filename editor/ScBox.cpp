#include "editor/ScBox.h"

#include "engine/controls/ColorPanel.h"
#include "engine/core/geometry/Mathfunc.h"
#include "platform/arith/Arith.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using engine::TColor;
using engine::TPoint;
using engine::TRect;

namespace {

constexpr TColor kBlack = 0x000000;
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kRed = 0x0000FF;
constexpr TColor kYellow = 0x00FFFF;
// The rubber band's colour, exclusive-or'ed onto what lies beneath.
constexpr TColor kRubberBand = 0x777777;
constexpr int32_t kPointSize = 8;
constexpr int32_t kControlPointSize = 6;

// A rectangle as the platform draws it: Right and Bottom are outside.
void drawRectangle(QPainter& p, const TRect& r, TColor line, TColor fill)
{
    const TRect o = engine::OrderRect(r);
    if (o.Right - o.Left < 1 || o.Bottom - o.Top < 1)
        return;
    if (o.Right - o.Left > 2 && o.Bottom - o.Top > 2)
        p.fillRect(o.Left + 1, o.Top + 1, o.Right - o.Left - 2, o.Bottom - o.Top - 2, engine::ToQColor(fill));
    p.setPen(QPen(engine::ToQColor(line), 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(o.Left, o.Top, o.Right - o.Left - 1, o.Bottom - o.Top - 1);
}

void drawFocusRectangle(QPainter& p, const TRect& r, TColor line)
{
    const TRect o = engine::OrderRect(r);
    if (o.Right - o.Left < 1 || o.Bottom - o.Top < 1)
        return;
    p.setPen(QPen(engine::ToQColor(line), 0, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(o.Left, o.Top, o.Right - o.Left - 1, o.Bottom - o.Top - 1);
}

TRect boundsOf(const QWidget* w)
{
    const QRect g = w->geometry();
    return { g.x(), g.y(), g.x() + g.width(), g.y() + g.height() };
}

// Lies over the box's parent while the box is dragged and shows the box
// being edited as an exclusive-or rubber band; mouse events pass through.
class RubberBand : public QWidget {
public:
    RubberBand(QWidget* parent, TScBox* box)
        : QWidget(parent)
        , m_box(box)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_box)
            return;
        QPainter p(this);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        m_box->DrawOn(p, kRubberBand);
    }

private:
    QPointer<TScBox> m_box;
};

}

// ---------------------------------------------------------------------------
// tScPoint

tScPoint::tScPoint(QWidget* parent)
    : QWidget(parent)
{
    setGeometry(-kPointSize / 2, -kPointSize / 2, kPointSize, kPointSize);
}

tScPoint::~tScPoint()
{
    delete m_a.data();
    delete m_b.data();
}

void tScPoint::SetColor(TColor Value)
{
    m_color = Value;
    update();
}

tScPoint* tScPoint::makeControlPoint()
{
    auto* point = new tScPoint(parentWidget());
    point->m_ownerPoint = this;
    point->resize(kControlPointSize, kControlPointSize);
    point->SetColor(kYellow);
    point->setCursor(Qt::CrossCursor);
    point->SetCenter(GetCenter());
    point->setVisible(m_active);
    return point;
}

void tScPoint::SetMode(tPtMode Value)
{
    m_mode = Value;
    if (Value == ptNormal) {
        delete m_a.data();
        delete m_b.data();
    } else if (Value >= ptBezi && Value <= ptFX) {
        if (!m_a)
            m_a = makeControlPoint();
        if (!m_b)
            m_b = makeControlPoint();
    }
}

void tScPoint::SetActive(bool Value)
{
    m_active = Value;
    SetColor(Value ? kRed : kWhite);
    for (tScPoint* point : { m_a.data(), m_b.data() }) {
        if (point)
            point->setVisible(Value);
    }
}

int32_t tScPoint::Angle() const
{
    if (!m_a)
        return 0;
    const TPoint a = m_a->GetCenter();
    const TPoint p = GetCenter();
    return platform::Round(engine::VectorAngle(double(a.X) - p.X, double(a.Y) - p.Y)) % 360;
}

void tScPoint::SetAngle(int32_t Value)
{
    if (!m_a)
        return;
    const TPoint a = m_a->GetCenter();
    const TPoint p = GetCenter();
    const double r = engine::PointDistance(p.X, p.Y, a.X, a.Y);
    const double angle = engine::DegToRad(Value);
    // (A - P) = r * (-sin a, cos a), the vector angle's convention.
    m_a->SetCenter({ p.X + platform::Round(-std::sin(angle) * r), p.Y + platform::Round(std::cos(angle) * r) });
}

TPoint tScPoint::GetCenter() const { return { m_x, m_y }; }

void tScPoint::SetCenter(const TPoint& P)
{
    m_x = P.X;
    m_y = P.Y;
    move(P.X - width() / 2, P.Y - height() / 2);
}

TWorldPoint tScPoint::GetWorldPos() const
{
    const TPoint c = GetCenter();
    if (!m_scr)
        return { double(c.X), double(c.Y) };
    return m_scr->ToWorldPoint(c);
}

void tScPoint::SetWorldPos(const TWorldPoint& P)
{
    if (!m_scr) {
        SetCenter({ platform::Round(P.X), platform::Round(P.Y) });
        return;
    }
    SetCenter(m_scr->ToScreenPoint(P));
}

void tScPoint::DrawOn(QPainter& Canvas, TColor LineColor) { drawRectangle(Canvas, boundsOf(this), LineColor, m_color); }

void tScPoint::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.translate(-x(), -y());
    if (m_drag >= 1) {
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        DrawOn(p, kRubberBand);
    } else {
        DrawOn(p, kBlack);
    }
}

void tScPoint::fireMove(int32_t Mode)
{
    if (OnMove)
        OnMove(this, m_x, m_y, Mode);
}

void tScPoint::moveBy(int32_t DX, int32_t DY)
{
    SetCenter({ m_x + DX, m_y + DY });
    for (tScPoint* point : { m_a.data(), m_b.data() }) {
        if (point)
            point->SetCenter({ point->m_x + DX, point->m_y + DY });
    }
}

void tScPoint::mirrorSibling()
{
    tScPoint* owner = m_ownerPoint;
    if (!owner || owner->m_mode != ptSmooth)
        return;
    tScPoint* other = this == owner->m_a ? owner->m_b.data() : owner->m_a.data();
    if (!other)
        return;
    const double dx = double(m_x) - owner->m_x;
    const double dy = double(m_y) - owner->m_y;
    const double length = std::hypot(dx, dy);
    if (length == 0.0)
        return;
    const double r = engine::PointDistance(owner->m_x, owner->m_y, other->m_x, other->m_y);
    other->SetCenter({ owner->m_x - platform::Round(dx * r / length), owner->m_y - platform::Round(dy * r / length) });
}

void tScPoint::mousePressEvent(QMouseEvent* event)
{
    if (!isVisible())
        return;
    const QPoint local = event->position().toPoint();
    m_pressX = local.x();
    m_pressY = local.y();
    m_drag = 1;
    update();
    fireMove(0);
}

void tScPoint::mouseMoveEvent(QMouseEvent* event)
{
    if (!isVisible() || m_drag < 1)
        return;
    const QPoint local = event->position().toPoint();
    TPoint c { x() + local.x() - m_pressX + width() / 2, y() + local.y() - m_pressY + height() / 2 };
    const TScr* scr = m_scr ? m_scr : (m_ownerPoint ? m_ownerPoint->m_scr : nullptr);
    if (scr)
        c = { scr->SnapScreenX(c.X), scr->SnapScreenY(c.Y) };
    moveBy(c.X - m_x, c.Y - m_y);
    mirrorSibling();
    update();
    fireMove(1);
}

void tScPoint::mouseReleaseEvent(QMouseEvent*)
{
    if (!isVisible())
        return;
    m_drag = 0;
    update();
    fireMove(2);
}

// ---------------------------------------------------------------------------
// TScBox

TScBox::TScBox(QWidget* parent)
    : tScPoint(parent)
{
    setMouseTracking(true);
    boundsChanged();
}

TScBox::~TScBox() { delete m_rubberBand.data(); }

void TScBox::SetPtSize(int32_t Value)
{
    m_ptSize = Value;
    m_half = Value / 2;
    boundsChanged();
    update();
}

void TScBox::Setlcontrol(QWidget* Value)
{
    if (m_lcontrol)
        m_lcontrol->setEnabled(true);
    m_lcontrol = Value;
    if (Value) {
        Value->setEnabled(false);
        AttachToControl();
    }
}

TPoint TScBox::GetCenter() const { return { m_x, m_y }; }

void TScBox::SetCenter(const TPoint& P)
{
    const TRect b = GetBoxRect();
    SetBoxRect({ P.X, P.Y, P.X + (b.Right - b.Left), P.Y + (b.Bottom - b.Top) });
}

std::array<TRect, 8> TScBox::gripsAround(const TRect& Box, int32_t Half)
{
    const int32_t midX = static_cast<int32_t>((int64_t(Box.Left) + Box.Right) / 2);
    const int32_t midY = static_cast<int32_t>((int64_t(Box.Top) + Box.Bottom) / 2);
    const TPoint centres[8] = {
        { Box.Left, Box.Top },
        { Box.Left, midY },
        { Box.Left, Box.Bottom },
        { midX, Box.Bottom },
        { Box.Right, Box.Bottom },
        { Box.Right, midY },
        { Box.Right, Box.Top },
        { midX, Box.Top },
    };
    std::array<TRect, 8> grips;
    for (size_t i = 0; i < grips.size(); ++i)
        grips[i] = { centres[i].X - Half, centres[i].Y - Half, centres[i].X + Half, centres[i].Y + Half };
    return grips;
}

void TScBox::DrawOn(QPainter& Canvas, TColor LineColor)
{
    drawFocusRectangle(Canvas, m_box, LineColor);
    for (const TRect& grip : m_grips)
        drawRectangle(Canvas, grip, LineColor, Color());
}

int32_t TScBox::HitGrip(int32_t X, int32_t Y)
{
    for (size_t i = 0; i < m_grips.size(); ++i) {
        const TRect r = engine::OrderRect(m_grips[i]);
        if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) {
            m_pressX = X - r.Left;
            m_pressY = Y - r.Top;
            return static_cast<int32_t>(i) + 1;
        }
    }
    return 0;
}

void TScBox::LayoutGrips(int32_t X, int32_t Y)
{
    TRect r = GetBoxRect();
    switch (m_activeGrip) {
    case 0:
        r = { X, Y, X + (width() - m_ptSize), Y + (height() - m_ptSize) };
        break;
    case 1:
        r.Left = X;
        r.Top = Y;
        break;
    case 2:
        r.Left = X;
        break;
    case 3:
        r.Left = X;
        r.Bottom = Y;
        break;
    case 4:
        r.Bottom = Y;
        break;
    case 5:
        r.Right = X;
        r.Bottom = Y;
        break;
    case 6:
        r.Right = X;
        break;
    case 7:
        r.Right = X;
        r.Top = Y;
        break;
    case 8:
        r.Top = Y;
        break;
    default:
        break;
    }
    if (m_step > 1) {
        for (int32_t* edge : { &r.Left, &r.Top, &r.Right, &r.Bottom })
            *edge = *edge / m_step * m_step;
    }
    m_box = r;
    m_x = r.Left;
    m_y = r.Top;
    m_grips = gripsAround(r, m_half);
}

void TScBox::SetBoxRect(const TRect& R)
{
    setGeometry(R.Left - m_half, R.Top - m_half, (R.Right - R.Left) + 2 * m_half, (R.Bottom - R.Top) + 2 * m_half);
    // A hidden control hears of its new bounds only when shown.
    boundsChanged();
}

TRect TScBox::GetBoxRect() const
{
    const TRect b = boundsOf(this);
    return { b.Left + m_half, b.Top + m_half, b.Right - m_half, b.Bottom - m_half };
}

void TScBox::AttachToControl()
{
    if (!m_lcontrol)
        return;
    raise();
    show();
    const TRect c = boundsOf(m_lcontrol);
    SetBoxRect(c);
    if (OnMove)
        OnMove(this, c.Left, c.Top, 1);
}

void TScBox::ApplyToControl()
{
    if (!m_lcontrol)
        return;
    const TRect b = GetBoxRect();
    m_lcontrol->setGeometry(b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
}

void TScBox::boundsChanged()
{
    m_box = GetBoxRect();
    LayoutGrips(m_box.Left, m_box.Top);
}

void TScBox::paintRubberBand()
{
    if (m_drag < 1) {
        delete m_rubberBand.data();
        return;
    }
    if (!m_rubberBand && parentWidget()) {
        m_rubberBand = new RubberBand(parentWidget(), this);
        m_rubberBand->show();
        m_rubberBand->raise();
    }
    if (m_rubberBand)
        m_rubberBand->update();
}

void TScBox::paintEvent(QPaintEvent*)
{
    // The box where its control is; the box being dragged is the rubber
    // band's.
    QPainter p(this);
    p.translate(-x(), -y());
    const TRect box = GetBoxRect();
    drawFocusRectangle(p, box, kBlack);
    for (const TRect& grip : gripsAround(box, m_half))
        drawRectangle(p, grip, kBlack, Color());
}

void TScBox::mousePressEvent(QMouseEvent* event)
{
    if (!isVisible())
        return;
    const QPoint local = event->position().toPoint();
    const QPoint inParent = mapToParent(local);
    AttachToControl();
    m_activeGrip = HitGrip(inParent.x(), inParent.y());
    if (m_activeGrip == 0) {
        m_pressX = local.x();
        m_pressY = local.y();
    }
    m_box = GetBoxRect();
    m_drag = 1;
    paintRubberBand();
    fireMove(0);
}

void TScBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!isVisible())
        return;
    const QPoint local = event->position().toPoint();
    if (m_activeGrip >= 0 && m_drag >= 1) {
        // The control stays where it is until the release, so the box's
        // own edges are the fixed reference of the drag.
        const TRect b = GetBoxRect();
        LayoutGrips(local.x() + b.Left - m_pressX, local.y() + b.Top - m_pressY);
        paintRubberBand();
        fireMove(1);
        return;
    }
    const QPoint inParent = mapToParent(local);
    switch (HitGrip(inParent.x(), inParent.y())) {
    case 1:
    case 5:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case 3:
    case 7:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case 2:
    case 6:
        setCursor(Qt::SizeHorCursor);
        break;
    case 4:
    case 8:
        setCursor(Qt::SizeVerCursor);
        break;
    default:
        setCursor(Qt::SizeAllCursor);
        break;
    }
}

void TScBox::mouseReleaseEvent(QMouseEvent*)
{
    if (!isVisible())
        return;
    m_activeGrip = -1;
    m_drag = 0;
    paintRubberBand();
    SetBoxRect(m_box);
    ApplyToControl();
    update();
    fireMove(2);
}

void TScBox::resizeEvent(QResizeEvent* event)
{
    boundsChanged();
    tScPoint::resizeEvent(event);
}

void TScBox::moveEvent(QMoveEvent* event)
{
    boundsChanged();
    tScPoint::moveEvent(event);
}
