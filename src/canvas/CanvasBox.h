#pragma once
// The canvas Picture1: one widget with a persistent image, the windowless shapes above it and
// the item boxes above those, all painted by the canvas itself. It knows nothing of the editor:
// its own and its items' mouse and key events are reported as signals with the editor's codes.
#include "CanvasShape.h"
#include "EventCodes.h"
#include "ItemBox.h"
#include "Surface.h"

#include <QWidget>

#include <memory>
#include <vector>

class CanvasBox : public QWidget {
    Q_OBJECT
public:
    // The item boxes' template gets templateSize.
    CanvasBox(QWidget* parent, QSize size, QSize templateSize = QSize(25, 25));
    Surface& Draw() { return m_surface; }
    const QImage& Image() const { return m_surface.Image(); }
    // Paints what was drawn on the image since the last time.
    void Refresh();
    // The picture becomes the persistent image (as Draw().SetPicture); only the pixels that
    // differ from the image before are painted again.
    void ReplacePicture(const QImage& picture);
    ItemBoxArray& Items() { return m_items; }

    // Inside the canvas, and neither a child widget nor a shown item at this pixel.
    bool OwnPixel(QPoint p) const;
    // The mouse pointer is on one of the canvas's own pixels.
    bool PointerOverSelf() const;

    CanvasShape* AddShape(QRect rect, QColor fill, QColor border);
    void RaiseShape(CanvasShape* shape);
    // Repaints this part of the canvas, with its shapes and items; `margin` pixels around it
    // take in a shape's outline (an item draws nothing outside its rectangle).
    void AreaChanged(const QRect& dirty, int margin = 1);
    int ScaleWidth() const { return width(); }
    int ScaleHeight() const { return height(); }

    // The item whose keys the canvas reports while it has the focus (0: none).
    int FocusedItem() const { return m_focusItem; }
    void FocusItem(int index, Qt::FocusReason reason);
    // Called by the array before a box goes.
    void ItemUnloaded(int index);

signals:
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int buttons, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void Click();
    void PointerEnter();
    void PointerLeave();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    // Who gets the mouse's events from a press until every button is up, as a widget's
    // implicit grab: nobody yet, the canvas itself, or an item (by number).
    static constexpr int kNobody = -1, kCanvas = 0;
    int Receiver(QPoint p) const;

    Surface m_surface;
    ItemBoxArray m_items;
    std::vector<std::unique_ptr<CanvasShape>> m_shapes; // in z-order, last on top
    // The parts asked to be painted since the last paint: a few rectangles, or one around them
    // all once there are more.
    std::vector<QRect> m_dirty;
    // The boxes of a paint, and which of them show (kept to spare the allocations).
    std::vector<const ItemBox*> m_boxes;
    std::vector<bool> m_needed;
    QRect m_dirtyAround;
    int m_holder = kNobody;
    int m_focusItem = 0;
    bool m_pressed = false;
};
