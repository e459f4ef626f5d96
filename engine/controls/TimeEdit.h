#pragma once
// A static text that shows a count of frames as a time ("m:ss.t", with hours
// in front when there are any) or, with a divider of 0, as a plain number.
// Main thread only.

#include <QLabel>

#include <cstdint>

namespace engine {

class TTimeEdit : public QLabel {
    Q_OBJECT

public:
    explicit TTimeEdit(QWidget* parent = nullptr);

    int32_t TimeValue() const { return m_timeValue; }
    void SetTimeValue(int32_t value);
    // Counts per second; 0 shows the plain number.
    int32_t TDivider() const { return m_divider; }
    void SetTDivider(int32_t value);

private:
    void rebuildCaption();

    int32_t m_timeValue = 0;
    int32_t m_divider = 0;
};

}
