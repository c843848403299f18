/*
 * Changes a shape's visibility, place and stacking and reports the touched rectangles to the
 * owning canvas, which does the painting. A shape array gets its shapes from that canvas too and
 * holds plain pointers to them, so Init must run before Load or element access.
 */
#include "CanvasShape.h"

#include "CanvasBox.h"
#include "PlandraError.h"

#include <cmath>

CanvasShape::CanvasShape(CanvasBox* owner, QRect rect, QColor fill, QColor border)
    : FillColor(fill), BorderColor(border), m_owner(owner), m_rect(rect) {}

void CanvasShape::SetVisible(bool visible) {
    if (m_visible == visible) return;
    m_visible = visible;
    m_owner->AreaChanged(m_rect);
}

void CanvasShape::Move(double left, double top) {
    const QRect old = m_rect;
    m_rect.moveTo(int(std::lround(left)), int(std::lround(top)));
    if (m_visible && old != m_rect) {
        // Both the old and the new rectangle are repainted, otherwise the shape would stay visible
        // at its former place.
        m_owner->AreaChanged(old);
        m_owner->AreaChanged(m_rect);
    }
}

void CanvasShape::ZOrder() {
    m_owner->RaiseShape(this);
}

void ShapeArray::Init(CanvasBox* owner, QRect rect, QColor fill, QColor border) {
    m_owner = owner;
    m_items[0] = owner->AddShape(rect, fill, border);
}

void ShapeArray::Load(int n) {
    if (Exists(n)) RaiseError(ErrNo::ElementExists);
    const CanvasShape& t = *m_items.at(0);
    m_items[n] = m_owner->AddShape(t.Rect(), t.FillColor, t.BorderColor);
}

CanvasShape& ShapeArray::operator()(int n) {
    auto it = m_items.find(n);
    if (it == m_items.end()) RaiseError(ErrNo::ElementMissing);
    return *it->second;
}
