#pragma once
// A persistent image with the pen state of the editor's drawing calls: the canvas draws on one,
// and every item box keeps one.
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>

#include <optional>
#include <utility>

enum class DrawMode { CopyPen, XorPen };
enum class DrawStyle { Solid, Dot };

class Surface {
public:
    explicit Surface(QSize size = {}, QColor back = Qt::white);

    // Writing through the image directly counts as a change of all of it.
    QImage& Image() {
        m_changed = m_image.rect();
        return m_image;
    }
    const QImage& Image() const { return m_image; }
    void Resize(QSize size);
    // The part of the image drawn on since the last call.
    QRect TakeChanged() { return std::exchange(m_changed, QRect()); }

    QColor BackColor = Qt::white;
    QColor ForeColor = Qt::black;
    int DrawWidth = 1;
    DrawStyle Style = DrawStyle::Solid;
    DrawMode Mode = DrawMode::CopyPen;

    // Without a colour the fore colour is used. Coordinates in pixels; corners included.
    void Line(QPointF a, QPointF b, std::optional<QColor> color = std::nullopt);
    void Box(QPointF a, QPointF b, std::optional<QColor> color = std::nullopt);
    // Inside and outline in the one colour; the pen style does not apply to the inside.
    void BoxFilled(QPointF a, QPointF b, QColor color);
    void Circle(QPointF centre, double radius, std::optional<QColor> color = std::nullopt);
    void CircleFilled(QPointF centre, double radius, QColor color);
    // A dot of the pen width.
    void PSet(QPointF p, std::optional<QColor> color = std::nullopt);
    // Fills with the back colour: no picture, no drawing.
    void Cls();
    // The picture drawn at the top-left over the back colour; becomes the persistent image.
    void SetPicture(const QImage& picture);

private:
    // Paints one figure with the pen (outline) and/or a brush of the colour (fill), in the
    // raster mode in force; bounds must contain every pixel the figure touches.
    template <class Draw>
    void Render(QColor color, bool outline, bool fill, QRect bounds, Draw&& draw);
    QRect Bounds(QRect figure) const;
    QImage m_image;
    QImage m_mask;
    QRect m_changed;
};
