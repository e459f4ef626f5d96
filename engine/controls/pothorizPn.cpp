#include "engine/controls/pothorizPn.h"

#include "engine/controls/ColorPanel.h"
#include "platform/arith/Arith.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

// Lighter or darker by a fixed amount per channel: 32 x f for f >= 1,
// -32 / f below.
TColor shade(TColor c, double f)
{
    if (f == 0)
        return c;
    const int32_t d = f >= 1 ? platform::Round(32 * f) : -platform::Round(32 / f);
    TColor out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t v = std::clamp(static_cast<int32_t>((c >> shift) & 0xFF) + d, 0, 255);
        out |= static_cast<TColor>(v) << shift;
    }
    return out;
}

// A filled box with n shaded rings, the outermost on the rectangle's edge.
void drawBox(QPainter& p, const QRect& r, TColor color, int32_t rings, bool sunken)
{
    p.fillRect(r, ToQColor(color));
    const double light = 2 * 0.8;
    const double dark = 1 / (2.0 * 3);
    const double k1 = sunken ? dark : light;
    const double k2 = sunken ? light : dark;
    for (int32_t i = 1; i <= rings; ++i) {
        const double t = static_cast<double>(i) / (rings + 1);
        const QColor topLeft = ToQColor(shade(color, t + (1 - t) * k1));
        const QColor bottomRight = ToQColor(shade(color, t + (1 - t) * k2));
        const int l = r.left() + i - 1;
        const int tp = r.top() + i - 1;
        const int rt = r.left() + r.width() - i;
        const int bt = r.top() + r.height() - i;
        if (rt < l || bt < tp)
            break;
        p.fillRect(QRect(QPoint(l, tp), QPoint(rt, tp)), topLeft);
        p.fillRect(QRect(QPoint(l, tp), QPoint(l, bt)), topLeft);
        p.fillRect(QRect(QPoint(l, bt), QPoint(rt, bt)), bottomRight);
        p.fillRect(QRect(QPoint(rt, tp), QPoint(rt, bt)), bottomRight);
    }
}

// Rectangle by its edges, right and bottom exclusive.
QRect edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

int32_t clampToInt(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}

TPotenciometr::TPotenciometr(QWidget* parent)
    : QWidget(parent)
    , m_repeat(new QTimer(this))
{
    m_repeat->setInterval(100);
    connect(m_repeat, &QTimer::timeout, this, &TPotenciometr::RepeatTimer);
    resize(width(), 19);
}

TPotenciometr::~TPotenciometr() = default;

void TPotenciometr::SetTrack(const TImageList* value)
{
    m_track = value;
    update();
}

void TPotenciometr::SetPosition(int32_t value)
{
    if (value == m_position)
        return;
    int32_t v = std::max(value, m_min);
    v = std::min(v, m_max);
    const int32_t old = m_position;
    m_position = v;
    if (isVisible())
        repaint();
    if (v != old && OnChange)
        OnChange(this);
}

void TPotenciometr::SetMin(int32_t value)
{
    m_min = value;
    update();
}

void TPotenciometr::SetMax(int32_t value)
{
    m_max = value;
    update();
}

void TPotenciometr::SetTextWidth(int32_t value)
{
    m_textWidth = value;
    update();
}

void TPotenciometr::SetTrackImage(int32_t value)
{
    m_trackImage = value;
    update();
}

void TPotenciometr::SetUnitText(const QString& value)
{
    m_unitText = value;
    update();
}

void TPotenciometr::SetCaption(const QString& value)
{
    m_caption = value;
    update();
}

void TPotenciometr::SetCaptAlign(TCAlign value)
{
    m_captAlign = value;
    update();
}

void TPotenciometr::SetFont(const QFont& value)
{
    setFont(value);
    update();
}

void TPotenciometr::SetTicks(int32_t value)
{
    m_ticks = value;
    update();
}

void TPotenciometr::Setdefvalue(int32_t value)
{
    m_defvalue = value;
    update();
    SetPosition(value);
}

void TPotenciometr::SetBorderWidth(int32_t value)
{
    m_borderWidth = value;
    update();
}

void TPotenciometr::SetBevelWidth(int32_t value)
{
    m_bevelWidth = value;
    update();
}

void TPotenciometr::SetDispalyWidth(int32_t value)
{
    m_displayWidth = value;
    update();
}

void TPotenciometr::SetImage(const QImage& value)
{
    m_image = value;
    update();
}

void TPotenciometr::SetColor(TColor value)
{
    m_color = value;
    update();
}

int32_t TPotenciometr::leftMargin() const
{
    int32_t l = 0;
    if (!m_caption.isEmpty())
        l = fontMetrics().horizontalAdvance(m_caption) + 8;
    if (!m_image.isNull())
        l = m_image.width() + 4;
    return l + m_borderWidth;
}

int32_t TPotenciometr::rightEdge() const { return width() - m_borderWidth - m_displayWidth; }
int32_t TPotenciometr::thumbWidth() const { return m_track ? m_track->Width : width(); }
int32_t TPotenciometr::trackHeight() const { return m_track ? m_track->Height : height() - 1; }

int32_t TPotenciometr::ValueToX(int32_t value) const
{
    if (!m_track)
        return value;
    if (m_min >= m_max)
        return 0;
    const int32_t l = leftMargin();
    const double span = rightEdge() - l - 4 - 2 * (thumbWidth() / 2);
    return clampToInt(int64_t { l } + 2 + platform::Round((static_cast<double>(value) - m_min) / (static_cast<double>(m_max) - m_min) * span));
}

int32_t TPotenciometr::XToValue(int32_t x) const
{
    if (m_min >= m_max)
        return 0;
    const int32_t l = leftMargin();
    const double span = rightEdge() - l - 4 - 2 * (thumbWidth() / 2);
    const int32_t v = platform::Round((static_cast<double>(x) - l - 2) / span * (static_cast<double>(m_max) - m_min) + m_min);
    return std::clamp(v, m_min, m_max);
}

QString TPotenciometr::ValueText() const
{
    const int decimals = std::max(m_decPT, 0);
    long double v = m_position;
    if (m_decPT >= 1 && m_decPT <= 4)
        v /= std::pow(10.0L, m_decPT);
    if (m_divider > 0)
        v /= m_divider;
    // Halves away from zero, as the class library prints numbers.
    const long double scale = std::pow(10.0L, std::min(decimals, 18));
    v = std::roundl(v * scale) / scale;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%15.*Lf", std::min(decimals, 18), v);
    return QString::fromLatin1(buf).trimmed() + m_unitText;
}

QImage TPotenciometr::Render()
{
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setFont(font());

    if (m_ticks < 1)
        m_ticks = 1;
    if (m_ticksD < 1)
        m_ticksD = m_max - m_min >= 1 ? m_max - m_min : 1000;

    const int32_t bw = m_borderWidth;
    const int32_t l = leftMargin();
    const int32_t r = rightEdge();
    const int32_t th = trackHeight();
    const int32_t tw = thumbWidth();

    drawBox(p, QRect(0, 0, w, h), m_color, std::abs(m_bevelWidth), m_bevelWidth < 0);
    m_trackRect = edges(l, h - bw - th, r, h - bw);
    drawBox(p, m_trackRect, m_color, 2, true);
    if (m_trackRect.width() > 10) {
        const QRect groove = m_trackRect.adjusted(tw / 2, th / 2 - 2, -(tw / 2), -(th / 2 - 2));
        drawBox(p, groove, shade(m_color, 0.7), 2, true);
        const int from = ValueToX(m_min) + tw / 2;
        const int to = ValueToX(m_defvalue) + tw / 2;
        if (to > from)
            p.fillRect(edges(from, groove.top() + 1, to, groove.top() + groove.height() - 1), ToQColor(0xFFFF00));
        const int32_t thumb = m_trackImage / 2;
        if (m_track && thumb >= 0 && static_cast<size_t>(thumb) < m_track->Images.size())
            p.drawImage(ValueToX(m_position), h - bw - th, m_track->Images[static_cast<size_t>(thumb)]);
    }
    if (!m_image.isNull())
        p.drawImage(bw, h - bw - m_image.height(), m_image);

    if (m_captAlign != CANone) {
        if (m_track) {
            const QRect v = edges(r, h - bw - th, w - bw, h - bw);
            drawBox(p, v, m_color, 1, true);
            m_valueArea = edges(v.left(), v.top(), v.left() + v.width() - 15, v.top() + v.height());
            m_plusButton = edges(w - 19, v.top(), v.left() + v.width(), h - bw - th / 2);
            m_minusButton = edges(w - 19, h - bw - th / 2, v.left() + v.width(), v.top() + v.height());
            drawBox(p, m_plusButton, m_color, 1, m_pressed == 2);
            drawBox(p, m_minusButton, m_color, 1, m_pressed == 1);
            const int32_t buttons = m_trackImage / 2 + 1;
            if (buttons >= 0 && static_cast<size_t>(buttons) < m_track->Images.size())
                p.drawImage(w - 19, v.top(), m_track->Images[static_cast<size_t>(buttons)]);
        }
        const QFontMetrics fm(font());
        int32_t captionX = -1;
        if (m_captAlign == CACenter)
            captionX = (w - fm.horizontalAdvance(m_caption) - l - 4) / 2 + l - bw;
        else if (m_captAlign == CARight)
            captionX = bw;
        int rgb[3];
        for (int i = 0; i < 3; ++i) {
            const int c = static_cast<int>((m_color >> (8 * i)) & 0xFF);
            int t = c + 168;
            if (t > 255)
                t = c - 128;
            if (t < 0)
                t += 255;
            rgb[i] = t;
        }
        p.setPen(QColor(rgb[0], rgb[1], rgb[2]));
        const QString text = ValueText();
        const int textX = r + m_displayWidth - fm.horizontalAdvance(text) - 21;
        const int textY = h - bw - fm.height() - 2;
        p.drawText(QRect(textX, textY, fm.horizontalAdvance(text) + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, text);
        if (captionX >= 0 && !m_caption.isEmpty())
            p.drawText(QRect(captionX, 0, fm.horizontalAdvance(m_caption) + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, m_caption);
    }
    return image;
}

void TPotenciometr::paintEvent(QPaintEvent*)
{
    const QImage image = Render();
    QPainter p(this);
    p.drawImage(0, 0, image);
}

void TPotenciometr::startRepeat(int64_t step)
{
    stopRepeat();
    m_repeatStep = step;
    m_repeat->start(100);
    m_repeatCount = -4;
    SetPosition(clampToInt(int64_t { m_position } + step));
}

void TPotenciometr::stopRepeat() { m_repeat->stop(); }

void TPotenciometr::RepeatTimer()
{
    if (m_repeatCount > 0)
        SetPosition(clampToInt(int64_t { m_position } + m_repeatStep));
    ++m_repeatCount;
    if (m_repeatCount == 10 || m_repeatCount == 20)
        m_repeatStep *= 2;
    if (OnClick)
        OnClick(this);
}

void TPotenciometr::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int x = pos.x();
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), x, pos.y());
    const int32_t thumbX = ValueToX(m_position);
    m_grab = x - thumbX;
    m_incremenPG = std::max(m_incremenPG, 1);
    m_increment = std::max(m_increment, 1);
    m_dragging = thumbX <= x && x <= thumbX + thumbWidth();
    if (m_dragging)
        return;
    if (m_plusButton.contains(pos)) {
        m_pressed = 2;
        startRepeat(m_increment);
    } else if (m_minusButton.contains(pos)) {
        m_pressed = 1;
        startRepeat(-int64_t { m_increment });
    } else if (m_valueArea.contains(pos)) {
        SetPosition(m_defvalue);
        return;
    } else if (m_trackRect.contains(pos)) {
        const int64_t page = int64_t { m_increment } * m_incremenPG;
        startRepeat(x < thumbX ? -page : page);
    } else {
        return;
    }
    if (event->button() == Qt::RightButton)
        m_repeatStep *= 10;
    update();
}

void TPotenciometr::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        SetPosition(XToValue(event->position().toPoint().x() - m_grab));
}

void TPotenciometr::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    if (OnClick)
        OnClick(this);
    m_pressed = 0;
    stopRepeat();
    if (isVisible())
        repaint();
    const QPoint pos = event->position().toPoint();
    if (onMouseUp)
        onMouseUp(this, event->button(), event->modifiers(), pos.x(), pos.y());
}

TImageList ThumbImages(const QColor& thumbColor, const QColor& grip)
{
    TImageList list;
    list.Width = 9;
    list.Height = 13;
    QImage thumb(list.Width, list.Height, QImage::Format_ARGB32);
    thumb.fill(Qt::transparent);
    {
        QPainter p(&thumb);
        p.setPen(QColor(40, 40, 40));
        p.setBrush(thumbColor);
        p.drawRect(0, 0, list.Width - 1, list.Height - 1);
        if (grip.isValid()) {
            p.setPen(grip);
            p.drawLine(4, 2, 4, list.Height - 3);
        }
    }
    QImage buttons(list.Width, list.Height, QImage::Format_ARGB32);
    buttons.fill(Qt::transparent);
    {
        QPainter p(&buttons);
        p.setPen(QColor(230, 230, 230));
        p.drawLine(2, 4, 4, 2);
        p.drawLine(4, 2, 6, 4);
        p.drawLine(2, 8, 4, 10);
        p.drawLine(4, 10, 6, 8);
    }
    list.Images = { thumb, buttons };
    return list;
}

}
