#pragma once
// The panel that frames every view and tool area of both programs: a plain
// colour with shaded bevels, an optional picture and optional scan lines.
// Main thread only.

#include "engine/core/geometry/Types.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

namespace engine {

// A stored colour ($BBGGRR) as Qt's colour.
QColor ToQColor(TColor c);
// Each of red, green and blue times f, rounded (halves to even), at most 255.
TColor ScaleColor(TColor c, double f);

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
// How the picture is placed: at the top-left corner, stretched over the
// panel, or tiled with whole tiles only.
enum TDmd { mdPaint, MdStretch, MdTile };

class TColorPanel : public QWidget {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit TColorPanel(QWidget* parent = nullptr);

    TColor Color() const { return m_color; }
    void SetColor(TColor value);
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& value);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut value);
    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut value);
    int32_t BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int32_t value);
    int32_t BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int32_t value);
    // Scan-line spacing: a line every |Tag| + 1 rows; 0 none.
    int32_t Tag() const { return m_tag; }
    void SetTag(int32_t value);
    // Strength of the bevel shading; 0 or below uses fixed factors.
    double depth() const { return m_depth; }
    void Setdepth(double value);
    // The picture painted into the panel; a null image is none.
    const QImage& Image() const { return m_image; }
    void SetImage(const QImage& value);
    TDmd DrawMode() const { return m_drawMode; }
    void SetDrawMode(TDmd value);

    // A left-button click on the panel itself.
    TNotifyEvent OnClick;

    // The panel as it paints, at its current size.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paint(QPainter& p) const;
    void drawBevel(QPainter& p, QRect r, TBevelCut kind) const;

    TColor m_color = 0xF0F0F0;
    QString m_caption;
    TAlignment m_alignment = TAlignment::taCenter;
    TBevelCut m_bevelOuter = TBevelCut::bvRaised;
    TBevelCut m_bevelInner = TBevelCut::bvNone;
    int32_t m_bevelWidth = 1;
    int32_t m_borderWidth = 0;
    int32_t m_tag = 0;
    double m_depth = 0;
    QImage m_image;
    TDmd m_drawMode = mdPaint;
    bool m_pressed = false;
};

}
