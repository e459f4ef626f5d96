#pragma once
// A numeric spinner: large and small steps down and up around a number
// display, a reset button, and auto-repeat that speeds up while a step button
// is held (the right button steps ten times as far). Main thread only.

#include "engine/controls/ColorPanel.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QTimer;
class QToolButton;

namespace engine {

// value in the number pattern of the class library, as far as the programs
// use it: '0' a digit always shown, '#' a digit shown when it counts, one
// '.', ',' anywhere in the integer part groups thousands, quoted text and
// other characters stand as they are. Rounds halves away from zero. An empty
// pattern gives the general form (up to 15 significant digits).
QString FormatFloat(const QString& pattern, double value);

class TDSpin : public QWidget {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit TDSpin(QWidget* parent = nullptr);

    int32_t Incremet() const { return m_incremet; }
    void SetIncremet(int32_t value) { m_incremet = value; }
    int32_t IncremetD() const { return m_incremetD; }
    void SetIncremetD(int32_t value) { m_incremetD = value; }
    int32_t value() const { return m_value; }
    // Clamps to IMin, then to IMax (so IMax wins when the bounds cross) and
    // shows the number at once; fires nothing.
    void Setvalue(int32_t value);
    int32_t valueDef() const { return m_valueDef; }
    void SetvalueDef(int32_t value) { m_valueDef = value; }
    int32_t IMin() const { return m_iMin; }
    void SetIMin(int32_t value) { m_iMin = value; }
    int32_t IMax() const { return m_iMax; }
    void SetIMax(int32_t value) { m_iMax = value; }
    // The number shown is value / Divider; 0 shows value itself.
    int32_t Divider() const { return m_divider; }
    void SetDivider(int32_t value) { m_divider = value; }
    const QString& IFormat() const { return m_format; }
    void SetIFormat(const QString& value) { m_format = value; }

    TNotifyEvent OnChange;

    QToolButton* ToolButton1 = nullptr;  // large step down
    QToolButton* ToolButton2 = nullptr;  // small step down
    TColorPanel* disp = nullptr;         // the number; a click resets
    QToolButton* ToolButton9 = nullptr;  // small step up
    QToolButton* ToolButton10 = nullptr; // large step up
    QToolButton* ToolButton3 = nullptr;  // reset
    QTimer* Timer1 = nullptr;            // auto-repeat

    // Handlers of the step buttons, the repeat timer and the reset.
    void ToolButton2MouseDown(QToolButton* Sender, Qt::MouseButton Button);
    void ToolButton2MouseUp();
    void Timer1Timer();
    void ToolButton5Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stepBy(int64_t step);

    int32_t m_incremet = 1;
    int32_t m_incremetD = 10;
    int32_t m_value = 0;
    int32_t m_valueDef = 0;
    int32_t m_iMin = 0;
    int32_t m_iMax = 100;
    int32_t m_divider = 0;
    QString m_format = QStringLiteral("0");
    int64_t m_step = 0;
    int32_t m_ticks = 0;
    bool m_changed = false;
};

}
