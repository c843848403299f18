#include "CanvasBox.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {
// More separate parts than this in one paint are painted as one rectangle around them.
constexpr std::size_t kMaxDirtyParts = 8;
} // namespace

CanvasBox::CanvasBox(QWidget* parent, QSize size, QSize templateSize)
    : QWidget(parent), m_surface(size), m_items(*this, size, templateSize) {
    setFixedSize(size);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CanvasBox::Refresh() {
    AreaChanged(m_surface.TakeChanged());
}

void CanvasBox::ReplacePicture(const QImage& picture) {
    const QImage before = m_surface.Image();
    m_surface.SetPicture(picture);
    m_surface.TakeChanged();
    const QImage& after = m_surface.Image();
    if (before.size() != after.size() || before.format() != after.format() ||
        before.depth() != 32) {
        update();
        return;
    }
    int left = after.width(), right = -1, top = -1, bottom = -1;
    for (int y = 0; y < after.height(); ++y) {
        const auto* a = reinterpret_cast<const quint32*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(after.constScanLine(y));
        if (a == b || std::memcmp(a, b, std::size_t(after.width()) * 4) == 0) continue;
        int x0 = 0, x1 = after.width() - 1;
        while (a[x0] == b[x0])
            ++x0;
        while (a[x1] == b[x1])
            --x1;
        left = std::min(left, x0);
        right = std::max(right, x1);
        if (top < 0) top = y;
        bottom = y;
    }
    if (top >= 0) AreaChanged(QRect(QPoint(left, top), QPoint(right, bottom)));
}

bool CanvasBox::OwnPixel(QPoint p) const {
    return rect().contains(p) && !childAt(p) && !m_items.At(p);
}

bool CanvasBox::PointerOverSelf() const {
    return underMouse() && OwnPixel(mapFromGlobal(QCursor::pos()));
}

CanvasShape* CanvasBox::AddShape(QRect rect, QColor fill, QColor border) {
    m_shapes.push_back(std::make_unique<CanvasShape>(this, rect, fill, border));
    return m_shapes.back().get();
}

void CanvasBox::RaiseShape(CanvasShape* shape) {
    auto it = std::find_if(m_shapes.begin(), m_shapes.end(),
                           [&](const auto& s) { return s.get() == shape; });
    if (it == m_shapes.end()) return;
    auto owned = std::move(*it);
    m_shapes.erase(it);
    m_shapes.push_back(std::move(owned));
    if (shape->Visible()) AreaChanged(shape->Rect());
}

void CanvasBox::AreaChanged(const QRect& dirty, int margin) {
    // A canvas not on screen is painted whole when it is shown.
    if (!isVisible()) return;
    const QRect r = dirty.adjusted(-margin, -margin, margin, margin) & rect();
    if (r.isEmpty() || m_dirtyAround.contains(r)) return;
    if (m_dirtyAround.isNull()) {
        // A part that meets one asked for already grows it: a dragged box and its handles are
        // one part where it was and one where it is.
        for (QRect& part : m_dirty) {
            if (!part.intersects(r)) continue;
            if (part.contains(r)) return;
            part |= r;
            update(part);
            return;
        }
        if (m_dirty.size() < kMaxDirtyParts) {
            m_dirty.push_back(r);
            update(r);
            return;
        }
        // Many parts at once (a map being built): Qt's dirty region stays one rectangle.
        for (const QRect& part : m_dirty)
            m_dirtyAround |= part;
        m_dirty.clear();
    }
    m_dirtyAround |= r;
    update(m_dirtyAround);
}

void CanvasBox::FocusItem(int index, Qt::FocusReason reason) {
    setFocus(reason);
    m_focusItem = index;
}

void CanvasBox::ItemUnloaded(int index) {
    if (m_focusItem == index) m_focusItem = 0;
    // The moves and the release of its press go to the canvas, as to the widget below a
    // grabbing one that is hidden.
    if (m_holder == index) m_holder = kCanvas;
}

void CanvasBox::paintEvent(QPaintEvent* e) {
    m_dirty.clear();
    m_dirtyAround = QRect();
    const QRegion& region = e->region();
    const QRect bounds = e->rect();
    const bool several = region.rectCount() > 1;
    auto painted = [&](const QRect& r) {
        return r.intersects(bounds) && (!several || region.intersects(r));
    };
    QPainter p(this);
    p.drawImage(bounds, m_surface.Image(), bounds);
    for (const auto& s : m_shapes) {
        if (!s->Visible() || !painted(s->Rect())) continue;
        p.fillRect(s->Rect(), s->FillColor);
        p.setPen(s->BorderColor);
        p.drawRect(s->Rect().adjusted(0, 0, -1, -1));
    }
    const qreal ratio = devicePixelRatioF();
    // Only the boxes near the damaged part are looked at, through the array's index; every box
    // covers its rectangle, so of a deep pile only those not hidden by the ones above it are
    // painted (looked for from the top while there are not too many to look through).
    constexpr std::size_t kMaxHidden = 4096;
    m_boxes.clear();
    m_items.ForEachShownIn(bounds, [&](const ItemBox& box) {
        if (!box.geometry().isEmpty() && painted(box.geometry())) m_boxes.push_back(&box);
    });
    m_needed.assign(m_boxes.size(), m_boxes.size() > kMaxHidden);
    if (m_boxes.size() <= kMaxHidden) {
        QRegion open = region;
        for (std::size_t i = m_boxes.size(); i-- > 0 && !open.isEmpty();) {
            if (!open.intersects(m_boxes[i]->geometry())) continue;
            m_needed[i] = true;
            open -= m_boxes[i]->OpaqueRect();
        }
    }
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        if (m_needed[i]) m_boxes[i]->Paint(p, ratio);
}

int CanvasBox::Receiver(QPoint p) const {
    const ItemBox* box = m_items.At(p);
    return box ? box->Index() : kCanvas;
}

void CanvasBox::mousePressEvent(QMouseEvent* e) {
    if (m_holder == kNobody) m_holder = Receiver(e->position().toPoint());
    if (!m_items.Find(m_holder)) m_holder = kCanvas;
    if (const ItemBox* box = m_holder != kCanvas ? m_items.Find(m_holder) : nullptr) {
        // The click gave the canvas the focus: its keys are now the item's.
        m_focusItem = m_holder;
        emit m_items.MouseDown(m_holder, ButtonCode(e->button()), ShiftCode(e->modifiers()),
                               e->position().x() - box->x(), e->position().y() - box->y());
        return;
    }
    m_focusItem = 0;
    if (e->button() == Qt::LeftButton) m_pressed = true;
    emit MouseDown(ButtonCode(e->button()), ShiftCode(e->modifiers()), e->position().x(),
                   e->position().y());
}

void CanvasBox::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second click's press is a press as any other; on an item, the double click follows.
    const int at = m_holder == kNobody ? Receiver(e->position().toPoint()) : m_holder;
    mousePressEvent(e);
    if (at != kCanvas && m_items.Find(at)) emit m_items.DblClick(at, ButtonCode(e->button()));
}

void CanvasBox::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() == Qt::NoButton) m_holder = kNobody;
    const int to = m_holder == kNobody ? Receiver(e->position().toPoint()) : m_holder;
    if (const ItemBox* box = to != kCanvas ? m_items.Find(to) : nullptr) {
        emit m_items.MouseMove(to, ButtonCode(e->buttons()), ShiftCode(e->modifiers()),
                               e->position().x() - box->x(), e->position().y() - box->y());
        return;
    }
    emit MouseMove(ButtonCode(e->buttons()), ShiftCode(e->modifiers()), e->position().x(),
                   e->position().y());
}

void CanvasBox::mouseReleaseEvent(QMouseEvent* e) {
    const int to = m_holder == kNobody ? Receiver(e->position().toPoint()) : m_holder;
    if (e->buttons() == Qt::NoButton) m_holder = kNobody;
    if (const ItemBox* box = to != kCanvas ? m_items.Find(to) : nullptr) {
        emit m_items.MouseUp(to, ButtonCode(e->button()), ShiftCode(e->modifiers()),
                             e->position().x() - box->x(), e->position().y() - box->y());
        return;
    }
    emit MouseUp(ButtonCode(e->button()), ShiftCode(e->modifiers()), e->position().x(),
                 e->position().y());
    if (e->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        if (rect().contains(e->position().toPoint())) emit Click();
    }
}

void CanvasBox::keyPressEvent(QKeyEvent* e) {
    const int code = KeyCode(e->key());
    if (code && m_focusItem != 0 && m_items.Find(m_focusItem)) {
        emit m_items.KeyDown(m_focusItem, code, ShiftCode(e->modifiers()));
        return;
    }
    QWidget::keyPressEvent(e);
}

void CanvasBox::focusInEvent(QFocusEvent* e) {
    // Focus given back with the window keeps its item; any other reaches the canvas itself
    // (a click on an item names the item afterwards). The canvas draws no focus: no repaint.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        m_focusItem = 0;
}

void CanvasBox::focusOutEvent(QFocusEvent*) {}

void CanvasBox::enterEvent(QEnterEvent*) {
    emit PointerEnter();
}
void CanvasBox::leaveEvent(QEvent*) {
    emit PointerLeave();
}
