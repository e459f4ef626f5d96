#pragma once
// The link label: an empty control that takes clicks over a display and
// paints its caption (darkened band, centred text, optional icon) into the
// display's picture when asked; it draws nothing on the window by itself.
// Main thread only.

#include "engine/core/geometry/Types.h"
#include "platform/canvas/Canvas.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class tEmptyFrame : public QWidget {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    using TMouseEvent = std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;

    explicit tEmptyFrame(QWidget* parent = nullptr);

    // Windows-1250 bytes.
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& Value) { m_caption = Value; }
    // The link target.
    const std::string& Link() const { return m_link; }
    void SetLink(const std::string& Value) { m_link = Value; }
    // Kept for the forms; the drawing uses neither.
    platform::Canvas* Cnvs() const { return m_cnvs; }
    void SetCnvs(platform::Canvas* Value) { m_cnvs = Value; }
    TColor ActiveColor() const { return m_activeColor; }
    void SetActiveColor(TColor Value) { m_activeColor = Value; }
    // Icons; not owned; nullptr none.
    const std::vector<QImage>* Images() const { return m_images; }
    void SetImages(const std::vector<QImage>* Value) { m_images = Value; }
    int32_t ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int32_t Value) { m_imageIndex = Value; }
    // The colour of the caption: the font colour at creation and at every paint.
    TColor TextColor() const { return m_textColor; }

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

    // Paints the label into canvas over rect (only while the label is not
    // hidden): the area under it darkened, the caption centred a sixth of
    // the label's height lower, the icon at the canvas's top-left corner.
    void PaintTo(platform::Canvas& canvas, const TRect& rect);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TColor fontColor() const;

    std::string m_caption;
    std::string m_link;
    platform::Canvas* m_cnvs = nullptr;
    TColor m_activeColor = 0;
    const std::vector<QImage>* m_images = nullptr;
    int32_t m_imageIndex = 0;
    TColor m_textColor = 0;
    bool m_pressed = false;
};

}
