#include "engine/controls/Graph3D.h"

#include "engine/controls/PictureCopy.h"
#include "platform/arith/Arith.h"
#include "platform/codepage/Cp1250.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Rows of a rounded rectangle over (0, 0, w, h) whose corners are quarters
// of a cw by ch ellipse (clamped to the rectangle), merged where they agree.
QRegion roundedRegion(int w, int h, int cw, int ch)
{
    const double a = std::min(cw, w) / 2.0;
    const double b = std::min(ch, h) / 2.0;
    std::vector<QRect> rows;
    for (int y = 0; y < h; ++y) {
        int inset = 0;
        if (a > 0 && b > 0) {
            const double centre = y + 0.5;
            const double fromEdge = std::min(centre, h - centre);
            if (fromEdge < b) {
                const double t = (b - fromEdge) / b;
                inset = static_cast<int>(std::lround(a - a * std::sqrt(std::max(0.0, 1 - t * t))));
            }
        }
        if (2 * inset >= w)
            continue;
        const QRect row(inset, y, w - 2 * inset, 1);
        if (!rows.empty() && rows.back().left() == row.left() && rows.back().width() == row.width()
            && rows.back().bottom() + 1 == y)
            rows.back().setBottom(y);
        else
            rows.push_back(row);
    }
    QRegion region;
    region.setRects(rows.data(), static_cast<int>(rows.size()));
    return region;
}

QRegion shapeRegion(int32_t shape, int w, int h)
{
    const int m = std::min(w, h);
    if (shape >= 1 && shape <= 9)
        return roundedRegion(w, h, m / shape, m / shape);
    if (shape >= 11 && shape <= 19)
        return roundedRegion(w, h, w / (shape - 10), h / (shape - 10));
    if (shape >= 21 && shape <= 29)
        return roundedRegion(w, h, w, h);
    return QRegion(0, 0, w, h);
}

}

// --------------------------------------------------------------- composer

void TControlComposer::SetTitl(const std::string& Value) { m_display.SetTitl(Value); }
void TControlComposer::TitleTick() { m_display.TitleTick(); }
void TControlComposer::SetDrawMode(tdrawSet Value) { m_display.SetDrawMode(Value); }
void TControlComposer::SetColor(TColor Value) { m_display.SetColor(Value); }
void TControlComposer::RenderTo(const TRect& rect, QImage* bitmap) { m_display.RenderTo(rect, bitmap); }
void TControlComposer::Repaint() { m_display.Repaint(); }
void TControlComposer::Resize() { m_display.Resize(); }
void TControlComposer::PrepareCompose() { m_display.PrepareCompose(); }
void TControlComposer::PaintOverlay(platform::Canvas& canvas) { m_display.PaintOverlay(canvas); }
void TControlComposer::Composed() { m_display.Composed(); }
void TControlComposer::Rebuilt() { m_display.Rebuilt(); }

// ---------------------------------------------------------------- display

TDisplay::TDisplay(QWidget* parent)
    : QWidget(parent)
    , m_composer(std::make_unique<TControlComposer>(*this))
{
    // Every paint covers the whole control.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_titleTimer.setInterval(250);
    connect(&m_titleTimer, &QTimer::timeout, this, &TDisplay::TitleTick);
    m_titleTimer.start();
}

TDisplay::~TDisplay() = default;

bool TDisplay::disabled() const
{
    // The control's own switch, as forms set it; a disabled parent does not
    // stop a display that renders for someone else.
    return testAttribute(Qt::WA_ForceDisabled);
}

void TDisplay::SetShape(int32_t Value)
{
    m_shape = Value;
    if (std::min(width(), height()) <= 0)
        return;
    setMask(shapeRegion(Value, width(), height()));
}

void TDisplay::SetDrawMode(tdrawSet Value)
{
    m_composer->TFrameComposer::SetDrawMode(Value);
    update();
}

void TDisplay::SetColor(TColor Value)
{
    m_composer->TFrameComposer::SetColor(Value);
    update();
}

void TDisplay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Resize();
}

void TDisplay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Resize();
}

void TDisplay::Resize()
{
    // A hidden control keeps its old size on record, so that showing it or
    // rendering with it rebuilds for the size it has by then.
    if (isHidden() && !VirtualDisplay)
        return;
    m_composer->RecordSize(width(), height());
    m_composer->ResizePictures();
}

void TDisplay::Rebuilt()
{
    m_titleSize = 0;
    SetShape(m_shape);
    if (m_composer->Active())
        relayoutTitle();
    if (Titlbar) {
        QFont font = Titlbar->font();
        font.setPointSize(std::max(1, m_titleSize / 2));
        Titlbar->setFont(font);
    }
    if (Link) {
        QFont font = Link->font();
        font.setPointSize(std::max(1, m_titleSize));
        Link->setFont(font);
        Link->resize(Link->width(), m_titleSize + 6);
    }
}

void TDisplay::relayoutTitle()
{
    if (Titlbar) {
        m_titleSize = std::max(15, height() / 10);
        if (!Titlbar->isHidden())
            placeTitlbar();
    } else if (Link) {
        m_titleSize = std::max(14, width() / 16);
    }
}

void TDisplay::placeTitlbar()
{
    QWidget* parent = Titlbar->parentWidget();
    if (parent)
        Titlbar->setGeometry(0, parent->height() - m_titleSize, parent->width(), m_titleSize);
    else
        Titlbar->resize(Titlbar->width(), m_titleSize);
}

void TDisplay::PrepareCompose()
{
    // Qt tells a hidden widget of a new size only when it is shown; a display
    // that renders while hidden takes the size here.
    Resize();
    m_composer->Enabled = !disabled();
    m_composer->TitleFont = font();
    m_composer->TitleColor = platform::fromQColor(palette().color(QPalette::WindowText));
    m_composer->TitleInPicture = !Titlbar;
}

void TDisplay::PaintOverlay(platform::Canvas& canvas)
{
    if (!Link)
        return;
    const QRect bounds = Link->geometry();
    Link->PaintTo(canvas, { bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height() });
}

void TDisplay::Composed()
{
    if (!Onpaint)
        return;
    const QRect g = geometry();
    TRect r { g.left(), g.top(), g.left() + g.width(), g.top() + g.height() };
    Onpaint(this, r, m_composer->OutBitmap());
}

void TDisplay::SetTitl(const std::string& Value)
{
    if (!Value.empty() && Value[0] == '@') {
        if (!Link)
            return;
        const std::string text = Value.substr(1);
        m_titleSize = std::max(14, width() / 16);
        QFont font = Link->font();
        font.setPointSize(std::max(8, platform::Round(m_titleSize * 2 / 4.0)));
        Link->setFont(font);
        Link->resize(Link->width(), m_titleSize);
        std::string caption = text;
        std::string target = text;
        const size_t bar = text.find('|');
        if (bar != std::string::npos && bar + 1 > 2) {
            caption = text.substr(bar + 1);
            target = text.substr(0, bar);
        }
        Link->SetCaption(caption);
        Link->SetLink(target);
        const char first = target.empty() ? '\0' : target[0];
        Link->SetImageIndex(first == 'H' || first == 'W' ? 0 : first == 'M' ? 1 : -1);
        Link->setVisible(caption.size() > 4);
        return;
    }

    m_composer->TFrameComposer::SetTitl(Value);
    if (Titlbar) {
        const std::string text = Value.empty() ? std::string() : Value.substr(1);
        if (text.empty()) {
            Titlbar->hide();
        } else {
            m_composer->KeepWholeTitle(text);
            Titlbar->setText(platform::fromCp1250(text));
            m_titleSize = std::max(15, height() / 10);
            placeTitlbar();
            Titlbar->show();
        }
    }
}

void TDisplay::TitleTick()
{
    const bool shown = m_composer->TitleTicks() > 0;
    m_composer->TFrameComposer::TitleTick();
    if (shown && m_composer->TitleTicks() == 0 && Titlbar)
        Titlbar->hide();
}

void TDisplay::Repaint()
{
    repaint();
}

void TDisplay::ShowFrame()
{
    const ScopedValue composed(m_frameComposed, true);
    repaint();
}

void TDisplay::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    Paint(painter, event->region());
}

void TDisplay::Paint(QPainter& painter, const QRegion& area)
{
    if (isHidden() || disabled()) {
        painter.fillRect(rect(), platform::toQColor(m_composer->Color()));
        return;
    }
    if (!m_frameComposed)
        m_composer->ComposeFrame();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (m_composer->OutBitmap())
        CopyPicture(painter, area, *m_composer->OutBitmap(), rect());
    else if (!m_composer->Active())
        CopyPicture(painter, area, *m_composer->ViewCanvas().image(), m_composer->ViewCanvas().image()->rect());
    else
        painter.fillRect(rect(), platform::toQColor(m_composer->Color()));
}

void TDisplay::RenderTo(const TRect& rect, QImage* bitmap)
{
    // The window keeps its own size, also when the drawing throws.
    const ScopeExit ownSize([this, bounds = geometry()] {
        setGeometry(bounds);
        Resize();
    });
    VirtualDisplay = true;
    resize(rect.Right - rect.Left, rect.Bottom - rect.Top);
    Resize();
    m_composer->ComposeFrame();
    if (bitmap && m_composer->OutBitmap() && !bitmap->isNull())
        m_composer->CopyOutTo(*bitmap, QPoint(rect.Left, rect.Top));
}

void TDisplay::DrawCtrl()
{
    if (!OnDrawCtrl)
        return;
    TRect r { 0, 0, width(), height() };
    OnDrawCtrl(this, m_composer->ViewCanvas(), r);
}

}
