#include "engine/controls/DSpin.h"

#include "engine/controls/ButtonGlyph.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {

QString FormatFloat(const QString& pattern, double value)
{
    if (pattern.isEmpty())
        return QString::number(value, 'g', 15);
    if (!std::isfinite(value))
        return QString::number(value);

    QString prefix;
    QString suffix;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool grouping = false;
    bool inNumber = false;
    bool numberDone = false;
    bool afterPoint = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        const bool placeholder = c == u'0' || c == u'#' || c == u'.' || c == u',';
        if (placeholder && !numberDone) {
            inNumber = true;
            if (c == u'.') {
                afterPoint = true;
            } else if (c == u',') {
                grouping = grouping || !afterPoint;
            } else if (afterPoint) {
                ++maxDec;
                if (c == u'0')
                    minDec = maxDec;
            } else if (c == u'0') {
                ++minInt;
            }
            continue;
        }
        if (inNumber)
            numberDone = true;
        QString literal;
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            literal = pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? pattern.size() : end;
        } else {
            literal = c;
        }
        (numberDone ? suffix : prefix) += literal;
    }

    // Extended precision, so that a double just below a half stays below it.
    maxDec = std::min(maxDec, 18);
    const long double scaled = std::roundl(std::fabs(static_cast<long double>(value)) * std::pow(10.0L, maxDec));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0Lf", scaled);
    QString digits = QString::fromLatin1(buf);
    if (digits.size() < maxDec + 1)
        digits = QString(maxDec + 1 - digits.size(), u'0') + digits;
    QString intPart = digits.left(digits.size() - maxDec);
    QString decPart = digits.right(maxDec);
    while (decPart.size() > minDec && decPart.endsWith(u'0'))
        decPart.chop(1);
    while (intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    if (intPart.size() < minInt)
        intPart = QString(minInt - intPart.size(), u'0') + intPart;
    if (grouping)
        for (qsizetype at = intPart.size() - 3; at > 0; at -= 3)
            intPart.insert(at, u',');
    const bool zero = scaled == 0;
    QString number = intPart;
    if (!decPart.isEmpty())
        number += u'.' + decPart;
    return (value < 0 && !zero ? QStringLiteral("-") : QString()) + prefix + number + suffix;
}

namespace {

QToolButton* makeButton(QWidget* parent, ButtonGlyph glyph)
{
    auto* b = new QToolButton(parent);
    b->setIcon(ButtonGlyphIcon(glyph));
    b->setIconSize(QSize(12, 12));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}

TDSpin::TDSpin(QWidget* parent)
    : QWidget(parent)
{
    ToolButton1 = makeButton(this, ButtonGlyph::SpinDoubleDown);
    ToolButton2 = makeButton(this, ButtonGlyph::SpinDown);
    disp = new TColorPanel(this);
    disp->SetAlignment(TAlignment::taRightJustify);
    disp->SetBevelOuter(TBevelCut::bvNone);
    disp->SetBevelInner(TBevelCut::bvLowered);
    disp->SetBevelWidth(2);
    disp->Setdepth(1.4);
    disp->SetColor(0x202020);
    QPalette pal = disp->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 255, 0));
    disp->setPalette(pal);
    disp->setMinimumWidth(44);
    ToolButton9 = makeButton(this, ButtonGlyph::SpinUp);
    ToolButton10 = makeButton(this, ButtonGlyph::SpinDoubleUp);
    ToolButton3 = makeButton(this, ButtonGlyph::SpinReset);
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(ToolButton1);
    row->addWidget(ToolButton2);
    row->addWidget(disp, 1);
    row->addWidget(ToolButton9);
    row->addWidget(ToolButton10);
    row->addWidget(ToolButton3);

    for (QToolButton* b : { ToolButton1, ToolButton2, ToolButton9, ToolButton10 })
        b->installEventFilter(this);
    connect(Timer1, &QTimer::timeout, this, &TDSpin::Timer1Timer);
    connect(ToolButton3, &QToolButton::clicked, this, &TDSpin::ToolButton5Click);
    disp->OnClick = [this](QObject*) { ToolButton5Click(); };
    Setvalue(0);
}

void TDSpin::Setvalue(int32_t value)
{
    int32_t v = std::max(value, m_iMin);
    v = std::min(v, m_iMax);
    m_changed = v != m_value;
    m_value = v;
    const double shown = m_divider != 0 ? static_cast<double>(v) / m_divider : v;
    disp->SetCaption(FormatFloat(m_format, shown) + u' ');
    // Shown at once, so that the number keeps up during auto-repeat.
    disp->repaint();
}

void TDSpin::stepBy(int64_t step)
{
    const int64_t target = std::clamp<int64_t>(int64_t { m_value } + step, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    Setvalue(static_cast<int32_t>(target));
}

void TDSpin::ToolButton2MouseDown(QToolButton* Sender, Qt::MouseButton Button)
{
    Timer1->start(400);
    if (Sender == ToolButton1)
        m_step = -int64_t { m_incremetD };
    else if (Sender == ToolButton2)
        m_step = -int64_t { m_incremet };
    else if (Sender == ToolButton9)
        m_step = m_incremet;
    else
        m_step = m_incremetD;
    if (Button == Qt::RightButton)
        m_step *= 10;
    stepBy(m_step);
    if (m_changed && OnChange)
        OnChange(this);
    m_ticks = 0;
}

void TDSpin::ToolButton2MouseUp()
{
    Timer1->stop();
    m_step = 0;
}

void TDSpin::Timer1Timer()
{
    stepBy(m_step);
    if (m_step == 0)
        return;
    if (m_ticks == 0)
        Timer1->setInterval(100);
    ++m_ticks;
    if (m_ticks == 20)
        m_step *= 2;
    else if (m_ticks == 50)
        m_step *= 5;
    if (m_changed && OnChange)
        OnChange(this);
}

void TDSpin::ToolButton5Click()
{
    Setvalue(m_valueDef);
    if (OnChange)
        OnChange(this);
}

bool TDSpin::eventFilter(QObject* watched, QEvent* event)
{
    // Filters see the events of disabled buttons too.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    if (!static_cast<QWidget*>(watched)->isEnabled())
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)
        return false;
    if (event->type() == QEvent::MouseButtonPress)
        ToolButton2MouseDown(static_cast<QToolButton*>(watched), mouse->button());
    else
        ToolButton2MouseUp();
    // The button itself only knows the left button; the right one stops here.
    return mouse->button() == Qt::RightButton;
}

}
