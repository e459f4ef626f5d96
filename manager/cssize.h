#pragma once
// The frame-size dialog: a width and a height for the video that none of the
// listed sizes gives. Main thread.

#include <QDialog>

#include <cstdint>

class QSpinBox;

namespace manager {

class TCSize : public QDialog {
    Q_OBJECT

public:
    // Width within 64..1024 and height within 48..800, as the spin boxes hold them.
    static constexpr int32_t kMinWidth = 64;
    static constexpr int32_t kMaxWidth = 1024;
    static constexpr int32_t kMinHeight = 48;
    static constexpr int32_t kMaxHeight = 800;

    explicit TCSize(QWidget* parent = nullptr);

    int32_t FrameWidth() const;
    int32_t FrameHeight() const;
    // A value outside the spin box's limits is held to them.
    void SetFrameWidth(int32_t Value);
    void SetFrameHeight(int32_t Value);

    QSpinBox* seWidth;
    QSpinBox* seHeight;
};

}
