#pragma once
// Windowless shapes on the canvas (the selection handles, the eraser pointer), painted by the
// canvas above its image and below its items.
#include <QColor>
#include <QRect>

#include <map>

class CanvasBox;

class CanvasShape {
public:
    CanvasShape(CanvasBox* owner, QRect rect, QColor fill, QColor border);
    int Left() const { return m_rect.left(); }
    int Top() const { return m_rect.top(); }
    int Width() const { return m_rect.width(); }
    int Height() const { return m_rect.height(); }
    QRect Rect() const { return m_rect; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    void Move(double left, double top);
    // In front of the other shapes; still below every item.
    void ZOrder();
    QColor FillColor, BorderColor;

private:
    CanvasBox* m_owner;
    QRect m_rect;
    bool m_visible = false;
};

// An array control of shapes, element 0 from the layout, the others loaded as its copies.
class ShapeArray {
public:
    ShapeArray() = default;
    void Init(CanvasBox* owner, QRect rect, QColor fill, QColor border);
    void Load(int n);
    CanvasShape& operator()(int n);
    int Count() const { return int(m_items.size()); }
    bool Exists(int n) const { return m_items.count(n) != 0; }

private:
    CanvasBox* m_owner = nullptr;
    std::map<int, CanvasShape*> m_items;
};
