#include "engine/controls/about.h"

#include "platform/canvas/FontMatch.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <functional>

namespace engine {

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 232;
constexpr int kTicksShown = 16;

// The background: a night-blue gradient with a film strip across it.
class AboutPicture : public QWidget {
public:
    AboutPicture(QWidget* parent, std::function<void()> onClick) : QWidget(parent), m_onClick(std::move(onClick))
    {
        setFixedSize(kWidth, kHeight);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient sky(0, 0, 0, kHeight);
        sky.setColorAt(0, QColor(0x20, 0x30, 0x70));
        sky.setColorAt(1, QColor(0xE0, 0xE8, 0xFF));
        p.fillRect(rect(), sky);
        p.fillRect(0, 70, kWidth, 72, QColor(0xF4, 0xF0, 0xE0));
        p.setBrush(QColor(0x30, 0x30, 0x30));
        p.setPen(Qt::NoPen);
        for (int x = 6; x < kWidth; x += 20) {
            p.drawRect(x, 74, 10, 6);
            p.drawRect(x, 132, 10, 6);
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

QLabel* makeLabel(QWidget* parent, int y, int height, int pixelSize, bool bold, QRgb colour)
{
    auto* label = new QLabel(parent);
    label->setGeometry(104, y, 241, height);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QFont font(platform::matchFontFamily("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(colour));
    label->setPalette(palette);
    return label;
}

}

TAboutbox::TAboutbox(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setWindowTitle("About Corvanta...");
    setFixedSize(kWidth, kHeight);
    m_image = new AboutPicture(this, [this] { Image1Click(); });
    m_program = makeLabel(this, 92, 18, 16, true, qRgb(0xFF, 0x00, 0x80));
    m_version = makeLabel(this, 110, 14, 11, false, qRgb(0x00, 0x00, 0x40));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TAboutbox::Timer1Timer);
    m_timer.start();
}

void TAboutbox::SetText(int index, const QString& text)
{
    if (index == 1)
        m_program->setText(text);
    else if (index == 2)
        m_version->setText(text);
}

QString TAboutbox::Text(int index) const
{
    return index == 1 ? m_program->text() : index == 2 ? m_version->text() : QString();
}

void TAboutbox::showEvent(QShowEvent* event)
{
    m_tickCount = 0;
    m_timer.start();
    QDialog::showEvent(event);
}

void TAboutbox::Timer1Timer()
{
    if (++m_tickCount > kTicksShown - 1) {
        m_timer.stop();
        close();
    }
}

void TAboutbox::Image1Click()
{
    m_timer.stop();
    close();
}

}
