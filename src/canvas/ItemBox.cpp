#include "ItemBox.h"

#include "CanvasBox.h"
#include "Pictures.h"
#include "PlandraError.h"
#include "TextDrawing.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Far outside the canvas every place looks the same; keeping coordinates this small keeps the
// edge arithmetic (left + width) inside an int.
int Coord(double v) {
    constexpr long kFar = 1L << 24;
    if (!std::isfinite(v)) return 0;
    return int(std::clamp(std::lround(std::clamp(v, -double(kFar), double(kFar))), -kFar, kFar));
}
} // namespace

ItemBox::ItemBox(ItemBoxArray& array, int index) : m_array(array), m_index(index) {}

void ItemBox::SetBorderStyle(int style) {
    m_border = style;
    update();
}

void ItemBox::SetBackColor(QColor c) {
    m_surface.BackColor = c;
    m_surface.Cls();
    update();
}

int ItemBox::ScaleWidth() const {
    return std::max(0, width() - 2 * m_border);
}
int ItemBox::ScaleHeight() const {
    return std::max(0, height() - 2 * m_border);
}

QFont ItemBox::font() const {
    return m_font.resolve(m_array.Canvas().font());
}

int ItemBox::TextWidth(const QString& s) const {
    return QFontMetrics(font()).horizontalAdvance(s);
}
int ItemBox::TextHeight(const QString&) const {
    return QFontMetrics(font()).height();
}

void ItemBox::Print(const QString& s) {
    DrawText(Draw().Image(), font(), m_surface.ForeColor, s);
    update();
}

void ItemBox::SetPicture(const QImage& picture) {
    Draw().SetPicture(picture);
    m_sharp = QImage();
    update();
}

void ItemBox::SetResPicture(int id) {
    SetPicture(LoadResPicture(id));
    m_sharp = LoadResPicture2x(id);
    m_sharpOf = Image().cacheKey();
}

void ItemBox::Move(double left, double top) {
    Move(left, top, width(), height());
}

void ItemBox::Move(double left, double top, double w, double h) {
    const QRect to(Coord(left), Coord(top), std::max(0, Coord(w)), std::max(0, Coord(h)));
    if (to == m_rect) return;
    update();
    m_rect = to;
    update();
}

void ItemBox::resize(int w, int h) {
    Move(x(), y(), w, h);
}

void ItemBox::CopyPropertiesFrom(const ItemBox& t) {
    m_rect.setSize(t.size());
    m_border = t.m_border;
    m_surface.BackColor = t.m_surface.BackColor;
    m_surface.ForeColor = t.m_surface.ForeColor;
    m_font = t.m_font;
    // The image follows the size when it is next drawn on or shown: a box moved to its own size
    // at once never fills one of the template's size first.
}

std::optional<ItemLook> ItemBox::Look() const {
    const QImage& image = Image();
    if (!m_sharp.isNull() && image.cacheKey() == m_sharpOf) return std::nullopt;
    return ItemLook{image, m_surface.ForeColor, m_surface.BackColor, m_border};
}

void ItemBox::SetLook(const ItemLook& look) {
    const QSize inner(std::max(0, width() - 2 * look.border),
                      std::max(0, height() - 2 * look.border));
    if (look.image.size() != inner) return;
    m_border = look.border;
    m_surface.ForeColor = look.fore;
    m_surface.BackColor = look.back;
    Draw().Image() = look.image;
    m_sharp = QImage();
    update();
}

void ItemBox::setVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    m_array.Canvas().AreaChanged(m_rect);
}

void ItemBox::BringToFront() {
    m_array.Raise(*this);
}

void ItemBox::setFocus(Qt::FocusReason reason) {
    m_array.Canvas().FocusItem(m_index, reason);
}

void ItemBox::update() const {
    if (m_visible) m_array.Canvas().AreaChanged(m_rect);
}

void ItemBox::Paint(QPainter& p, qreal devicePixelRatio) const {
    const QImage& image = Image();
    const QPoint inside = m_rect.topLeft() + QPoint(m_border, m_border);
    // Anything drawn into the image since (or a new size) gives it another cache key.
    if (devicePixelRatio > 1 && !m_sharp.isNull() && image.cacheKey() == m_sharpOf) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, devicePixelRatio != 2);
        p.drawImage(QRect(inside, image.size()), m_sharp);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    } else {
        p.drawImage(inside, image);
    }
    if (m_border) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_rect.adjusted(0, 0, -1, -1));
    }
}

void ItemBox::SyncSurface() const {
    const QSize inner(ScaleWidth(), ScaleHeight());
    if (std::as_const(m_surface).Image().size() != inner) m_surface.Resize(inner);
}

// ---------------------------------------------------------------------------------------------

ItemBoxArray::ItemBoxArray(CanvasBox& canvas, QSize templateSize)
    : m_canvas(canvas), m_template(std::make_unique<ItemBox>(*this, 0)) {
    m_template->m_rect.setSize(templateSize);
}

ItemBoxArray::~ItemBoxArray() = default;

ItemBox& ItemBoxArray::Load(int n) {
    if (Exists(n)) RaiseError(ErrNo::ElementExists);
    if (n < 0) RaiseError(ErrNo::ElementMissing);
    auto box = std::make_unique<ItemBox>(*this, n);
    box->CopyPropertiesFrom(*m_template);
    box->m_z = m_order.size();
    m_order.push_back(box.get());
    return *m_boxes.emplace(n, std::move(box)).first->second;
}

void ItemBoxArray::Unload(int n) {
    auto it = m_boxes.find(n);
    if (n == 0 || it == m_boxes.end()) RaiseError(ErrNo::ElementMissing);
    emit Unloading(n);
    ItemBox& box = *it->second;
    box.hide();
    m_order[box.m_z] = nullptr;
    ++m_holes;
    m_canvas.ItemUnloaded(n);
    m_boxes.erase(it);
    Compact();
}

ItemBox& ItemBoxArray::operator()(int n) const {
    ItemBox* box = Find(n);
    if (!box) RaiseError(ErrNo::ElementMissing);
    return *box;
}

ItemBox* ItemBoxArray::Find(int n) const {
    if (n == 0) return m_template.get();
    auto it = m_boxes.find(n);
    return it == m_boxes.end() ? nullptr : it->second.get();
}

std::vector<int> ItemBoxArray::Indexes() const {
    std::vector<int> out;
    out.reserve(m_boxes.size());
    for (const auto& [n, box] : m_boxes)
        out.push_back(n);
    return out;
}

ItemBox* ItemBoxArray::At(QPoint p) const {
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
        if (*it && (*it)->m_visible && (*it)->m_rect.contains(p)) return *it;
    return nullptr;
}

void ItemBoxArray::Raise(ItemBox& box) {
    if (&box == m_template.get() || box.m_z + 1 == m_order.size()) return;
    m_order[box.m_z] = nullptr;
    ++m_holes;
    box.m_z = m_order.size();
    m_order.push_back(&box);
    box.update();
    Compact();
}

void ItemBoxArray::Restack(const std::vector<ItemBox*>& order) {
    // Already in that order, as they nearly always are: nothing to move.
    const bool inOrder = std::is_sorted(order.begin(), order.end(), [](auto* a, auto* b) {
        return a->m_z < b->m_z;
    });
    if (inOrder) return;
    for (ItemBox* box : order)
        Raise(*box);
}

void ItemBoxArray::Compact() {
    // The holes are dropped once they are half the order: a removal or a raise stays O(1).
    if (m_holes < 64 || m_holes * 2 < m_order.size()) return;
    std::erase(m_order, nullptr);
    for (std::size_t i = 0; i < m_order.size(); ++i)
        m_order[i]->m_z = i;
    m_holes = 0;
}
