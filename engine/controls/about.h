#pragma once
// The small window that names the program and its version over a picture.
// It closes itself after 16 ticks of its one-second timer, or at a click on
// the picture.

#include <QDialog>
#include <QTimer>

class QLabel;

namespace engine {

class TAboutbox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutbox(QWidget* owner);

    // 1: the program's name, 2: the version text; other indexes do nothing.
    void SetText(int index, const QString& text);
    QString Text(int index) const;

    void Timer1Timer();
    void Image1Click();
    int TickCount() const { return m_tickCount; }
    QTimer& Timer1() { return m_timer; }
    QWidget* Image1() const { return m_image; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_image;
    QLabel* m_program;
    QLabel* m_version;
    QTimer m_timer;
    int m_tickCount = 0;
};

}
