#include "manager/zocaption.h"

#include "engine/controls/ColorPanel.h"
#include "manager/Colors.h"
#include "platform/canvas/FontMatch.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace manager {

namespace {

enum class Glyph { Min, Max, Close };

QIcon captionGlyph(Glyph glyph)
{
    QPixmap pm(11, 9);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::white, 1));
    switch (glyph) {
    case Glyph::Min:
        p.drawLine(1, 7, 8, 7);
        p.drawLine(1, 8, 8, 8);
        break;
    case Glyph::Max:
        p.drawRect(1, 0, 8, 8);
        p.drawLine(1, 1, 9, 1);
        break;
    case Glyph::Close:
        p.drawLine(1, 0, 9, 8);
        p.drawLine(2, 0, 10, 8);
        p.drawLine(9, 0, 1, 8);
        p.drawLine(10, 0, 2, 8);
        break;
    }
    return QIcon(pm);
}

// Wayland and similar platforms do not let a program place its own window:
// there the window system moves it.
bool programPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}

TZOTACaption::TZOTACaption(QWidget* parent)
    : QWidget(parent)
{
    QFont f(platform::matchFontFamily("Arial"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    setFixedHeight(19);
    auto makeButton = [this](Glyph glyph, void (TZOTACaption::*handler)()) {
        auto* b = new QToolButton(this);
        b->setAutoRaise(true);
        b->setFixedSize(21, 17);
        b->setIcon(captionGlyph(glyph));
        b->setIconSize(QSize(11, 9));
        b->setFocusPolicy(Qt::NoFocus);
        b->move(0, 0);
        connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    BtMin = makeButton(Glyph::Min, &TZOTACaption::BtMinClick);
    BtMax = makeButton(Glyph::Max, &TZOTACaption::BtMaxClick);
    BtClose = makeButton(Glyph::Close, &TZOTACaption::BtCloseClick);
    FrameResize();
}

void TZOTACaption::SetForm(QWidget* Value)
{
    m_form = Value;
    update();
}

void TZOTACaption::SetColor(engine::TColor Value)
{
    m_color = Value;
    repaint();
}

void TZOTACaption::SetColor1(engine::TColor Value)
{
    m_color1 = Value;
    repaint();
}

void TZOTACaption::SetIndexedValue(int32_t Index, int32_t Value)
{
    switch (Index) {
    case 1: m_color1 = static_cast<engine::TColor>(Value); break;
    case 2: m_fillMode = Value; break;
    case 3: m_groov = Value; break;
    default: break;
    }
    repaint();
}

void TZOTACaption::BtMinClick()
{
    if (!m_form)
        return;
    // Posted, as the window system's commands are: done when the window next
    // handles its events.
    QPointer<QWidget> form = m_form;
    QTimer::singleShot(0, form, [form] {
        if (form->isMinimized())
            form->showNormal();
        else
            form->showMinimized();
    });
}

void TZOTACaption::BtMaxClick()
{
    if (!m_form)
        return;
    if (!m_maximised) {
        m_savedBounds = m_form->geometry();
        QScreen* screen = m_form->screen() ? m_form->screen() : QGuiApplication::primaryScreen();
        if (screen)
            m_form->setGeometry(screen->availableGeometry());
        m_maximised = true;
    } else {
        m_maximised = false;
        m_form->setGeometry(m_savedBounds);
    }
}

void TZOTACaption::BtCloseClick()
{
    if (!m_form)
        return;
    QPointer<QWidget> form = m_form;
    QTimer::singleShot(0, form, [form] { form->close(); });
}

void TZOTACaption::FrameResize()
{
    BtClose->move(width() - BtClose->width() - 1, 0);
    BtMax->move(BtClose->x() - BtMax->width() - 1, 0);
    BtMin->move(BtMax->x() - BtMin->width() - 1, 0);
}

QImage TZOTACaption::Render() const
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(engine::ToQColor(SysColorToRGB(m_color)));
    if (m_fillMode == 2)
        PaintDiagonalGradient(image, width(), height(), m_color, m_color1, m_groov);
    if (m_form) {
        QPainter p(&image);
        p.setFont(font());
        p.setPen(Qt::white);
        const QFontMetrics fm(font());
        p.drawText(10, 2 + fm.ascent(), m_form->windowTitle());
    }
    return image;
}

void TZOTACaption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

void TZOTACaption::resizeEvent(QResizeEvent*)
{
    FrameResize();
}

void TZOTACaption::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_dragX = pos.x() + x();
    m_dragY = pos.y() + y();
    if (m_form && !m_maximised && !m_form->isMaximized() && event->button() == Qt::LeftButton
        && !programPlacesWindows()) {
        if (QWindow* window = m_form->window()->windowHandle())
            window->startSystemMove();
    }
}

void TZOTACaption::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_form || m_dragX < 0 || m_dragY < 0 || m_maximised || m_form->isMaximized()
        || !(event->buttons() & Qt::LeftButton) || !programPlacesWindows())
        return;
    const QPoint pos = event->position().toPoint();
    // The bar's corner on the screen; the pressed point stays under the
    // pointer.
    const QPoint corner = m_form->mapToGlobal(QPoint(x(), y()));
    const QPoint clientToFrame = m_form->pos() - m_form->mapToGlobal(QPoint());
    m_form->move(corner + QPoint(pos.x() - m_dragX, pos.y() - m_dragY) + clientToFrame);
}

void TZOTACaption::mouseReleaseEvent(QMouseEvent*)
{
    m_dragX = -1;
    m_dragY = -1;
}

}
