#include "Surface.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

Surface::Surface(QSize size, QColor back) : BackColor(back) {
    Resize(size);
}

void Surface::Resize(QSize size) {
    if (size.isEmpty()) {
        m_image = QImage();
        return;
    }
    QImage img(size, QImage::Format_RGB32);
    img.fill(BackColor);
    if (m_image.format() == QImage::Format_RGB32) {
        // The kept part row by row; a painter would cost more than the copy for a small box.
        const int w = std::min(size.width(), m_image.width());
        for (int y = 0; y < std::min(size.height(), m_image.height()); ++y)
            std::memcpy(img.scanLine(y), m_image.constScanLine(y), std::size_t(w) * 4);
    } else if (!m_image.isNull()) {
        QPainter p(&img);
        p.drawImage(0, 0, m_image);
    }
    m_image = std::move(img);
    m_changed = m_image.rect();
}

// Copy pen paints directly. XOR pen renders the figure into a mask first, then inverts each
// covered pixel exactly once, so overlapping strokes (box corners, line joins, a filled box's
// outline) never cancel themselves and drawing the same frame twice restores the image exactly.
// Only the figure's bounds are cleared and scanned: a rubber band redraws two figures a move.
template <class Draw>
void Surface::Render(QColor color, bool outline, bool fill, QRect bounds, Draw&& draw) {
    if (m_image.isNull()) return;
    bounds &= m_image.rect();
    if (bounds.isEmpty()) return;
    m_changed |= bounds;
    QPen pen = outline ? QPen(color, DrawWidth <= 1 ? 0 : DrawWidth,
                              Style == DrawStyle::Dot ? Qt::DotLine : Qt::SolidLine, Qt::RoundCap,
                              Qt::RoundJoin)
                       : QPen(Qt::NoPen);
    if (Mode == DrawMode::CopyPen) {
        QPainter p(&m_image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(pen);
        p.setBrush(fill ? QBrush(color) : QBrush(Qt::NoBrush));
        draw(p);
        return;
    }
    if (m_mask.size() != m_image.size()) m_mask = QImage(m_image.size(), QImage::Format_RGB32);
    {
        QPainter p(&m_mask);
        p.fillRect(bounds, Qt::black);
        p.setClipRect(bounds);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (outline) pen.setColor(Qt::white);
        p.setPen(pen);
        p.setBrush(fill ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        draw(p);
    }
    const QRgb x = color.rgb() & 0x00FFFFFF;
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        const auto* m = reinterpret_cast<const QRgb*>(m_mask.constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        for (int i = bounds.left(); i <= bounds.right(); ++i)
            if (m[i] & 0x00FFFFFF) d[i] = 0xFF000000 | ((d[i] ^ x) & 0x00FFFFFF);
    }
}

namespace {
QPoint Px(QPointF p) {
    return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
}

// The rectangle with these two corner pixels, both included, whichever way it was dragged
// (QRect::normalized() of an inverted inclusive rectangle drops the corners).
QRect Span(QPoint a, QPoint b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}
} // namespace

QRect Surface::Bounds(QRect figure) const {
    // A wide pen reaches half its width beyond the figure, a little more with round caps.
    const int m = std::max(1, DrawWidth) + 1;
    return figure.adjusted(-m, -m, m, m);
}

void Surface::Line(QPointF a, QPointF b, std::optional<QColor> color) {
    const QPoint pa = Px(a), pb = Px(b);
    if (Mode == DrawMode::XorPen && pa == pb) return; // a zero-size frame leaves the image alone
    Render(color.value_or(ForeColor), true, false, Bounds(Span(pa, pb)), [&](QPainter& p) {
        if (pa == pb)
            p.drawPoint(pa);
        else
            p.drawLine(pa, pb);
    });
}

namespace {
// Outline of an inclusive rectangle: a one-pixel-high or -wide box is a line.
void Outline(QPainter& p, const QRect& r) {
    if (r.width() == 1 || r.height() == 1)
        p.drawLine(r.topLeft(), r.bottomRight());
    else
        p.drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
}
} // namespace

void Surface::Box(QPointF a, QPointF b, std::optional<QColor> color) {
    const QRect r = Span(Px(a), Px(b));
    if (Mode == DrawMode::XorPen && r.width() == 1 && r.height() == 1) return;
    Render(color.value_or(ForeColor), true, false, Bounds(r), [&](QPainter& p) { Outline(p, r); });
}

void Surface::BoxFilled(QPointF a, QPointF b, QColor color) {
    const QRect r = Span(Px(a), Px(b));
    if (Mode == DrawMode::XorPen && r.width() == 1 && r.height() == 1) return;
    // Inside and corners exactly; a wide pen adds its outline around them in the same colour.
    const bool wide = DrawWidth > 1;
    Render(color, wide, true, Bounds(r), [&](QPainter& p) {
        p.fillRect(r, p.brush());
        if (!wide) return;
        p.setBrush(Qt::NoBrush);
        Outline(p, r);
    });
}

void Surface::Circle(QPointF centre, double radius, std::optional<QColor> color) {
    const QColor c = color.value_or(ForeColor);
    if (radius < 0.5) {
        if (Mode == DrawMode::XorPen) return;
        PSet(centre, c);
        return;
    }
    const QPoint o = Px(centre);
    const int r = int(std::ceil(radius));
    Render(c, true, false, Bounds(QRect(o.x() - r, o.y() - r, 2 * r + 1, 2 * r + 1)),
           [&](QPainter& p) { p.drawEllipse(QPointF(o), radius, radius); });
}

void Surface::CircleFilled(QPointF centre, double radius, QColor color) {
    if (radius < 0.5) {
        if (Mode == DrawMode::XorPen) return;
        PSet(centre, color);
        return;
    }
    const QPoint o = Px(centre);
    const int r = int(std::ceil(radius));
    Render(color, true, true, Bounds(QRect(o.x() - r, o.y() - r, 2 * r + 1, 2 * r + 1)),
           [&](QPainter& p) { p.drawEllipse(QPointF(o), radius, radius); });
}

void Surface::PSet(QPointF pt, std::optional<QColor> color) {
    const QPoint c = Px(pt);
    const int w = std::max(1, DrawWidth);
    const QRect r(c.x() - w / 2, c.y() - w / 2, w, w);
    Render(color.value_or(ForeColor), false, true, Bounds(r),
           [&](QPainter& p) { p.fillRect(r, p.brush()); });
}

void Surface::Cls() {
    if (m_image.isNull()) return;
    m_image.fill(BackColor);
    m_changed = m_image.rect();
}

void Surface::SetPicture(const QImage& picture) {
    // A picture that covers the whole surface is shared, not copied: every stamp of a kind
    // then holds one image until it is drawn on.
    if (!m_image.isNull() && picture.size() == m_image.size() &&
        picture.format() == m_image.format()) {
        m_image = picture;
        m_changed = m_image.rect();
        return;
    }
    Cls();
    if (picture.isNull() || m_image.isNull()) return;
    QPainter p(&m_image);
    p.drawImage(0, 0, picture);
}
