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

QSize Least(QSize a, QSize b) {
    return a.boundedTo(b).expandedTo(QSize(0, 0));
}
} // namespace

void ItemFace::Paint(QPainter& p, QPoint at, QSize size, QColor back) const {
    if (size.isEmpty()) return;
    if (!own.isNull()) {
        p.drawImage(at, own);
        return;
    }
    const QSize shown = Least(pictureClip, size);
    const bool covered = !picture.isNull() && !picture.hasAlphaChannel() &&
                         picture.width() >= size.width() && picture.height() >= size.height() &&
                         shown == size;
    if (!covered) p.fillRect(QRect(at, size), back);
    if (!picture.isNull() && !shown.isEmpty())
        p.drawImage(at, picture, QRect(QPoint(0, 0), shown));
    if (texts.empty()) return;
    for (const Text& t : texts) {
        const QSize cut = Least(t.clip, size);
        if (cut.isEmpty() || t.text.isEmpty()) continue;
        p.setClipRect(QRect(at, cut));
        DrawText(p, QRect(at, t.clip), t.font, t.fore, t.text);
    }
    p.setClipping(false);
}

QImage ItemFace::Render(QSize size, QColor back) const {
    if (size.isEmpty()) return QImage();
    if (!own.isNull() && own.size() == size) return own;
    // A picture that covers the whole box is shown as it is: every stamp of a kind shares one.
    if (own.isNull() && texts.empty() && picture.size() == size &&
        picture.format() == QImage::Format_RGB32 && Least(pictureClip, size) == size)
        return picture;
    QImage img(size, QImage::Format_RGB32);
    img.fill(back);
    {
        QPainter p(&img);
        Paint(p, QPoint(0, 0), size, back);
    }
    return img;
}

void ItemFace::Shrink(QSize size) {
    pictureClip = Least(pictureClip, size);
    for (Text& t : texts)
        t.clip = Least(t.clip, size);
}

std::size_t ItemFace::Bytes() const {
    std::size_t bytes = std::size_t(own.sizeInBytes() + picture.sizeInBytes());
    for (const Text& t : texts)
        bytes += sizeof(Text) + std::size_t(t.text.size()) * sizeof(QChar);
    return bytes;
}

ItemBox::ItemBox(ItemBoxArray& array, int index) : m_array(array), m_index(index) {}

Surface& ItemBox::Draw() {
    if (!m_own) {
        // From here on the box keeps the pixels it shows.
        const QImage made = m_face.Render(Inner(), m_surface.BackColor);
        m_surface.Resize(QSize());
        m_surface.Resize(Inner());
        if (!made.isNull()) m_surface.Image() = made;
        m_own = true;
        m_made = false;
        m_face = ItemFace();
        m_sharp = QImage();
    } else if (std::as_const(m_surface).Image().size() != Inner()) {
        m_surface.Resize(Inner());
    }
    return m_surface;
}

const QImage& ItemBox::Image() const {
    if (m_own) {
        if (std::as_const(m_surface).Image().size() != Inner()) m_surface.Resize(Inner());
    } else if (!m_made || std::as_const(m_surface).Image().size() != Inner()) {
        m_surface.Image() = m_face.Render(Inner(), m_surface.BackColor);
        m_made = true;
    }
    return std::as_const(m_surface).Image();
}

void ItemBox::FaceChanged() {
    if (m_made) m_surface.Image() = QImage();
    m_made = false;
    update();
}

void ItemBox::SetBorderStyle(int style) {
    // The border takes pixels off the inside: what it shows is cut as by a smaller box.
    const QSize inner = Inner();
    m_border = style;
    if (Inner() != inner) {
        if (!m_own) m_face.Shrink(Inner());
        m_sharp = QImage();
    }
    FaceChanged();
}

void ItemBox::SetBackColor(QColor c) {
    m_surface.BackColor = c;
    if (m_own) {
        m_surface.Cls();
        update();
        return;
    }
    m_face = ItemFace();
    m_sharp = QImage();
    FaceChanged();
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
    if (m_own) {
        DrawText(Draw().Image(), font(), m_surface.ForeColor, s);
        update();
        return;
    }
    if (Inner().isEmpty()) return;
    m_face.texts.push_back({s, m_array.SharedFont(font()), m_surface.ForeColor, Inner()});
    m_sharp = QImage();
    FaceChanged();
}

void ItemBox::SetPicture(const QImage& picture) {
    // The picture over the back colour: what was drawn or printed before is gone.
    m_own = false;
    m_surface.Resize(QSize());
    m_face = ItemFace();
    m_face.picture = picture;
    m_face.pictureClip = Inner();
    m_sharp = QImage();
    m_made = false;
    update();
}

void ItemBox::SetResPicture(int id) {
    SetPicture(LoadResPicture(id));
    m_sharp = LoadResPicture2x(id);
}

void ItemBox::Move(double left, double top) {
    Move(left, top, width(), height());
}

void ItemBox::Move(double left, double top, double w, double h) {
    Place(QRect(Coord(left), Coord(top), std::max(0, Coord(w)), std::max(0, Coord(h))));
}

void ItemBox::Place(const QRect& to) {
    if (to == m_rect) return;
    const QSize inner = Inner();
    update();
    m_rect = to;
    if (Inner() != inner) {
        // Made smaller, the box cuts what it shows; made larger, it shows its back colour
        // beside it. A stamp's sharper drawing stands for its picture at its size only.
        if (!m_own) m_face.Shrink(Inner());
        m_sharp = QImage();
        if (m_made) m_surface.Image() = QImage();
        m_made = false;
    }
    m_array.Index(*this);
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
    // Nothing is drawn yet: the box shows its back colour until it is given something.
}

std::optional<ItemLook> ItemBox::Look() const {
    if (!m_sharp.isNull()) return std::nullopt;
    ItemLook look{m_face, Inner(), m_surface.ForeColor, m_surface.BackColor, m_border};
    if (m_own) look.face.own = Image();
    return look;
}

void ItemBox::SetLook(const ItemLook& look) {
    const QSize inner(std::max(0, width() - 2 * look.border),
                      std::max(0, height() - 2 * look.border));
    if (look.size != inner) return;
    m_border = look.border;
    m_surface.ForeColor = look.fore;
    m_surface.BackColor = look.back;
    m_sharp = QImage();
    m_made = false;
    if (!look.face.own.isNull()) {
        m_own = true;
        m_face = ItemFace();
        m_surface.Image() = look.face.own;
    } else {
        m_own = false;
        m_face = look.face;
        m_surface.Resize(QSize());
    }
    update();
}

void ItemBox::setVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    m_array.Index(*this);
    m_array.Canvas().AreaChanged(m_rect, 0);
}

void ItemBox::BringToFront() {
    m_array.Raise(*this);
}

void ItemBox::setFocus(Qt::FocusReason reason) {
    m_array.Canvas().FocusItem(m_index, reason);
}

void ItemBox::update() const {
    if (m_visible) m_array.Canvas().AreaChanged(m_rect, 0);
}

void ItemBox::Paint(QPainter& p, qreal devicePixelRatio) const {
    const QPoint inside = m_rect.topLeft() + QPoint(m_border, m_border);
    const QSize inner = Inner();
    if (devicePixelRatio > 1 && !m_sharp.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, devicePixelRatio != 2);
        p.drawImage(QRect(inside, inner), m_sharp);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    } else if (m_own) {
        p.drawImage(inside, Image());
    } else if (devicePixelRatio != 1) {
        // On a dense screen the box shows its pixels enlarged, as drawn at one device pixel to
        // a pixel; made for this paint only, so the box keeps no image.
        p.drawImage(inside, m_face.Render(inner, m_surface.BackColor));
    } else {
        m_face.Paint(p, inside, inner, m_surface.BackColor);
    }
    if (m_border) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_rect.adjusted(0, 0, -1, -1));
    }
}

// ---------------------------------------------------------------------------------------------

ItemBoxArray::ItemBoxArray(CanvasBox& canvas, QSize area, QSize templateSize)
    : m_canvas(canvas), m_template(std::make_unique<ItemBox>(*this, 0)) {
    m_template->m_rect.setSize(templateSize);
    m_cols = std::max(1, (area.width() + kCell - 1) / kCell);
    m_rows = std::max(1, (area.height() + kCell - 1) / kCell);
    m_cells.resize(std::size_t(m_cols * m_rows));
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

QRect ItemBoxArray::CellsOf(const QRect& r) const {
    const QRect grid(0, 0, m_cols * kCell, m_rows * kCell);
    const QRect on = r & grid;
    if (on.isEmpty()) return QRect();
    return QRect(QPoint(on.left() / kCell, on.top() / kCell),
                 QPoint(on.right() / kCell, on.bottom() / kCell));
}

void ItemBoxArray::Index(ItemBox& box) {
    if (&box == m_template.get()) return;
    const QRect cells = box.m_visible && !box.m_rect.isEmpty() ? CellsOf(box.m_rect) : QRect();
    if (cells == box.m_cells) return;
    for (int row = box.m_cells.top(); row <= box.m_cells.bottom(); ++row)
        for (int col = box.m_cells.left(); col <= box.m_cells.right(); ++col) {
            if (cells.contains(col, row)) continue;
            std::vector<ItemBox*>& cell = Cell(col, row);
            auto it = std::find(cell.begin(), cell.end(), &box);
            if (it == cell.end()) continue;
            *it = cell.back();
            cell.pop_back();
        }
    for (int row = cells.top(); row <= cells.bottom(); ++row)
        for (int col = cells.left(); col <= cells.right(); ++col)
            if (!box.m_cells.contains(col, row)) Cell(col, row).push_back(&box);
    box.m_cells = cells;
}

const std::vector<const ItemBox*>& ItemBoxArray::ShownIn(const QRect& area) const {
    m_found.clear();
    const QRect cells = CellsOf(area);
    const QRect grid(0, 0, m_cols * kCell, m_rows * kCell);
    if (!grid.contains(area) || cells.width() * cells.height() * 2 > m_cols * m_rows) {
        // Most of the canvas, or beyond the index: every box is looked at, in order.
        for (const ItemBox* box : m_order)
            if (box && box->m_visible && box->m_rect.intersects(area)) m_found.push_back(box);
        return m_found;
    }
    for (int row = cells.top(); row <= cells.bottom(); ++row)
        for (int col = cells.left(); col <= cells.right(); ++col)
            for (const ItemBox* box : m_cells[std::size_t(row * m_cols + col)])
                if (box->m_rect.intersects(area)) m_found.push_back(box);
    std::sort(m_found.begin(), m_found.end(), [](const ItemBox* a, const ItemBox* b) {
        return a->m_z < b->m_z;
    });
    m_found.erase(std::unique(m_found.begin(), m_found.end()), m_found.end());
    return m_found;
}

ItemBox* ItemBoxArray::At(QPoint p) const {
    const QRect grid(0, 0, m_cols * kCell, m_rows * kCell);
    if (!grid.contains(p)) {
        for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
            if (*it && (*it)->m_visible && (*it)->m_rect.contains(p)) return *it;
        return nullptr;
    }
    ItemBox* front = nullptr;
    for (ItemBox* box : m_cells[std::size_t((p.y() / kCell) * m_cols + p.x() / kCell)])
        if (box->m_rect.contains(p) && (!front || box->m_z > front->m_z)) front = box;
    return front;
}

const QFont& ItemBoxArray::SharedFont(const QFont& font) {
    std::vector<QFont>& alike = m_fonts[qHash(font) ^ font.resolveMask()];
    for (const QFont& f : alike)
        if (f == font && f.resolveMask() == font.resolveMask()) return f;
    return alike.emplace_back(font);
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

void ItemBoxArray::StackBehind(ItemBox& box, const ItemBox* above) {
    if (&box == m_template.get() || above == &box) return;
    if (!above || above == m_template.get()) {
        Raise(box);
        return;
    }
    if (box.m_z + 1 == above->m_z) return;
    // Taken out and put back in front of `above`'s place; the boxes between move up by one.
    m_order.erase(m_order.begin() + std::ptrdiff_t(box.m_z));
    const std::size_t at = above->m_z > box.m_z ? above->m_z - 1 : above->m_z;
    m_order.insert(m_order.begin() + std::ptrdiff_t(at), &box);
    for (std::size_t i = 0; i < m_order.size(); ++i)
        if (m_order[i]) m_order[i]->m_z = i;
    box.update();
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
    // Measured: compacting at every removal makes taking 30,000 boxes down 19x as long
    // (BM_Boxes_UnloadAll, interleaved A/B, 20 rounds); open, drag and undo show no difference.
    if (m_holes < 64 || m_holes * 2 < m_order.size()) return;
    std::erase(m_order, nullptr);
    for (std::size_t i = 0; i < m_order.size(); ++i)
        m_order[i]->m_z = i;
    m_holes = 0;
}
