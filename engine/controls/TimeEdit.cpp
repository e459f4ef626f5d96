#include "engine/controls/TimeEdit.h"

#include "platform/arith/Arith.h"

#include <cmath>

namespace engine {

TTimeEdit::TTimeEdit(QWidget* parent)
    : QLabel(parent)
{
    rebuildCaption();
}

void TTimeEdit::SetTimeValue(int32_t value)
{
    m_timeValue = value;
    rebuildCaption();
}

void TTimeEdit::SetTDivider(int32_t value)
{
    m_divider = value;
    rebuildCaption();
}

// Negative counts are formatted as their quotient and remainder fall; the
// programs only show counts of 0 and more.
void TTimeEdit::rebuildCaption()
{
    if (m_divider == 0) {
        setText(QString::number(m_timeValue));
        return;
    }
    // 64 bits, so that the lowest count over -1 cannot overflow.
    const int64_t seconds = static_cast<int64_t>(m_timeValue) / m_divider;
    const double quotient = static_cast<double>(m_timeValue) / m_divider;
    const int64_t tenths = platform::Round64((quotient - std::trunc(quotient)) * 10);
    const int64_t hours = seconds / 3600;
    const int64_t minutes = (seconds % 3600) / 60;
    const int64_t secs = seconds % 60;
    QString text;
    if (hours != 0)
        text = QString::number(hours) + QStringLiteral(": ");
    text += QString::number(minutes) + QLatin1Char(':');
    if (secs < 10)
        text += QLatin1Char('0');
    text += QString::number(secs) + QLatin1Char('.') + QString::number(tenths);
    setText(text);
}

}
