/*
 * Paints the item boxes and keeps their stacking order and the grid that finds them by place. A
 * box holds either a description of its face, a picture with texts that is rendered when needed,
 * or, once Draw() was called, a surface with pixels of its own; Paint chooses between them. A
 * change of place or visibility updates the array's grid and then asks the canvas to repaint. The
 * array owns the boxes, and its order list, grid and chunks point at the same objects, so they
 * must be changed together.
 */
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
    // The inner clamp keeps the value within a long before lround sees it: 1e300 ends as 16777216.
    // Infinities and NaN become 0.
    constexpr long kFar = 1L << 24;
    if (!std::isfinite(v)) return 0;
    return int(std::clamp(std::lround(std::clamp(v, -double(kFar), double(kFar))), -kFar, kFar));
}

// The lower bound of 0 also turns an unset QSize, which is -1 by -1, into an empty one.
QSize Least(QSize a, QSize b) {
    return a.boundedTo(b).expandedTo(QSize(0, 0));
}
} // namespace

std::size_t ItemFace::Bytes() const {
    // An image counts in full here even if it shares its pixels with another one.
    std::size_t bytes = std::size_t(own.sizeInBytes() + picture.sizeInBytes());
    for (const ItemText& t : texts)
        bytes += sizeof(ItemText) + std::size_t(t.text.size()) * sizeof(QChar);
    return bytes;
}

ItemBox::ItemBox(ItemBoxArray& array, int index) : m_array(array), m_index(index) {}
ItemBox::~ItemBox() = default;

ItemBox::Extra& ItemBox::Extras() const {
    // Made at first need, so a box with just a numbered picture or a single text does without it.
    if (!m_extra) m_extra = std::make_unique<Extra>();
    return *m_extra;
}

QImage ItemBox::Picture() const {
    // The number takes precedence over a stored picture.
    if (m_res) return LoadResPicture(m_res);
    return m_extra ? m_extra->picture : QImage();
}

// The first text lives in the box and later ones in the extras. Visiting them in this order is
// printing order, so a later text is painted over an earlier one.
template <class F> void ItemBox::ForEachText(F&& f) const {
    if (!m_hasText) return;
    f(m_text);
    if (m_extra)
        for (const ItemText& t : m_extra->more)
            f(t);
}

void ItemBox::PaintFace(QPainter& p, QPoint at, QSize size) const {
    if (size.isEmpty()) return;
    const QImage picture = Picture();
    const QSize shown = Least(m_pictureClip, size);
    // The back colour is left out only when an opaque, uncut picture hides it all: a 20 by 25
    // picture in a 25 by 25 box still needs the fill.
    const bool covered = !picture.isNull() && !picture.hasAlphaChannel() &&
                         picture.width() >= size.width() && picture.height() >= size.height() &&
                         shown == size;
    if (!covered) p.fillRect(QRect(at, size), m_back);
    if (!picture.isNull() && !shown.isEmpty()) p.drawImage(at, picture, QRect(QPoint(0, 0), shown));
    if (!m_hasText) return;
    ForEachText([&](const ItemText& t) {
        // The text is laid out in the area it was printed for, but its ink is cut at the present
        // size as well.
        const QSize cut = Least(t.clip, size);
        if (cut.isEmpty() || t.text.isEmpty()) return;
        p.setClipRect(QRect(at, cut));
        p.setPen(QColor::fromRgba(t.fore));
        DrawText(p, QRect(at, t.clip), m_array.Face(t.font), t.text);
    });
    // The painter is shared with whatever is drawn next, such as the border, so the text's clip
    // must not stay on.
    p.setClipping(false);
}

QImage ItemBox::RenderFace(QSize size) const {
    if (size.isEmpty()) return QImage();
    // A picture that covers the whole box is shown as it is: every stamp of a kind shares one.
    const QImage picture = Picture();
    if (!m_hasText && picture.size() == size && picture.format() == QImage::Format_RGB32 &&
        Least(m_pictureClip, size) == size)
        return picture;
    QImage img(size, QImage::Format_RGB32);
    img.fill(m_back);
    {
        QPainter p(&img);
        PaintFace(p, QPoint(0, 0), size);
    }
    return img;
}

// Forgets the picture and the texts but touches neither the surface nor the cached image; the
// callers deal with those.
void ItemBox::ClearFace() {
    m_res = 0;
    m_sharp = false;
    m_pictureClip = QSize();
    m_hasText = false;
    m_text = ItemText();
    if (m_extra) {
        m_extra->picture = QImage();
        m_extra->more.clear();
        m_extra->more.shrink_to_fit();
    }
}

// The clips can only get smaller. A box taken from 50 to 30 pixels wide and back to 50 still shows
// 30 pixels of its old content, with back colour beside it.
void ItemBox::Shrink() {
    const QSize inner = Inner();
    m_pictureClip = Least(m_pictureClip, inner);
    m_text.clip = Least(m_text.clip, inner);
    if (m_extra)
        for (ItemText& t : m_extra->more)
            t.clip = Least(t.clip, inner);
}

// Switches the box to pixels of its own at the first call. It asks for no repaint, so whoever
// draws on the surface must call update() afterwards, as Print does.
Surface& ItemBox::Draw() {
    if (!Own()) {
        // From here on the box keeps the pixels it shows.
        const QImage made = RenderFace(Inner());
        Extra& extra = Extras();
        if (!extra.surface) {
            extra.surface.emplace(QSize(), m_back);
            extra.surface->ForeColor = m_fore;
        }
        extra.surface->Resize(QSize());
        extra.surface->Resize(Inner());
        if (!made.isNull()) extra.surface->Image() = made;
        extra.own = true;
        extra.made = QImage();
        ClearFace();
    } else if (std::as_const(*m_extra->surface).Image().size() != Inner()) {
        m_extra->surface->Resize(Inner());
    }
    return *m_extra->surface;
}

const QImage& ItemBox::Image() const {
    if (Own()) {
        Surface& own = *m_extra->surface;
        // Place leaves the surface at its old size; it is brought to the new one here, when the
        // pixels are next wanted.
        if (std::as_const(own).Image().size() != Inner()) own.Resize(Inner());
        return std::as_const(own).Image();
    }
    Extra& extra = Extras();
    // The rendered image is kept until the face or the inner size changes, so code that alters the
    // face must reset it.
    if (extra.made.isNull() || extra.made.size() != Inner()) extra.made = RenderFace(Inner());
    return extra.made;
}

void ItemBox::FaceChanged() {
    if (m_extra) m_extra->made = QImage();
    update();
}

void ItemBox::SetBorderStyle(int style) {
    // The border takes pixels off the inside: what it shows is cut as by a smaller box.
    const QSize inner = Inner();
    m_border = style;
    if (Inner() != inner) {
        // A box with its own surface has no clips to cut; the surface is resized at its next use.
        if (!Own()) Shrink();
        m_sharp = false;
    }
    FaceChanged();
}

QColor ItemBox::BackColor() const {
    // The surface's colours win where there is one, since code that draws through Draw() can
    // change them there.
    const Surface* pen = Pen();
    return pen ? pen->BackColor : m_back;
}

QColor ItemBox::ForeColor() const {
    const Surface* pen = Pen();
    return pen ? pen->ForeColor : m_fore;
}

// Texts already printed keep the colour they were recorded with.
void ItemBox::SetForeColor(QColor c) {
    m_fore = c;
    if (Surface* pen = Pen()) pen->ForeColor = c;
}

// Changing the back colour wipes the box in both modes, so it belongs before anything is printed
// or drawn.
void ItemBox::SetBackColor(QColor c) {
    m_back = c;
    if (Surface* pen = Pen()) pen->BackColor = c;
    if (Own()) {
        m_extra->surface->Cls();
        update();
        return;
    }
    ClearFace();
    FaceChanged();
}

int ItemBox::ScaleWidth() const {
    // The border counts on both sides: a width of 25 with a border of 1 leaves 23. A border wider
    // than the box gives 0.
    return std::max(0, width() - 2 * m_border);
}
int ItemBox::ScaleHeight() const {
    return std::max(0, height() - 2 * m_border);
}

QFont ItemBox::font() const {
    // Attributes the stored font does not set itself come from the canvas's font.
    return m_array.Font(m_font).resolve(m_array.Canvas().font());
}

// Applies to later prints only, as each recorded text carries its own font number.
void ItemBox::setFont(const QFont& font) {
    m_font = m_array.FontIndex(font);
}

int ItemBox::TextWidth(const QString& s) const {
    return QFontMetrics(font()).horizontalAdvance(s);
}
int ItemBox::TextHeight(const QString&) const {
    return QFontMetrics(font()).height();
}

void ItemBox::Print(const QString& s) {
    if (Own()) {
        DrawText(Draw().Image(), font(), ForeColor(), s);
        update();
        return;
    }
    if (Inner().isEmpty()) return;
    // Area, colour and font are fixed at this moment; a later setFont or SetForeColor leaves this
    // text as it is.
    ItemText t{s, Inner(), ForeColor().rgba(), m_array.FontIndex(font())};
    if (!m_hasText) {
        m_text = std::move(t);
        m_hasText = true;
    } else {
        Extras().more.push_back(std::move(t));
    }
    // The sharper picture is painted alone, without texts, so it can no longer stand for this box.
    m_sharp = false;
    FaceChanged();
}

void ItemBox::SetPicture(const QImage& picture) {
    // The picture over the back colour: what was drawn or printed before is gone.
    if (m_extra) {
        m_extra->own = false;
        // The surface is emptied but not destroyed; a later Draw() uses it again.
        if (m_extra->surface) m_extra->surface->Resize(QSize());
        m_extra->made = QImage();
    }
    ClearFace();
    // A null picture needs no extras: the box then shows its back colour.
    if (!picture.isNull()) Extras().picture = picture;
    m_pictureClip = Inner();
    update();
}

void ItemBox::SetResPicture(int id) {
    // Loaded before anything changes, so that if this raises an error the box keeps what it shows.
    LoadResPicture(id);
    // This resets the picture number, which is why m_res is set after it.
    SetPicture(QImage());
    // The stamp's picture is found again by its number: the box keeps no copy of it.
    m_res = id;
    m_sharp = !LoadResPicture2x(id).isNull();
    update();
}

void ItemBox::Move(double left, double top) {
    Move(left, top, width(), height());
}

void ItemBox::Move(double left, double top, double w, double h) {
    Place(QRect(Coord(left), Coord(top), std::max(0, Coord(w)), std::max(0, Coord(h))));
}

void ItemBox::Place(const QRect& to) {
    // An unchanged rectangle costs neither a repaint nor an index update.
    if (to == m_rect) return;
    const QSize inner = Inner();
    // Called before and after the move, so the place left behind is repainted as well as the new
    // one.
    update();
    m_rect = to;
    if (Inner() != inner) {
        // Made smaller, the box cuts what it shows; made larger, it shows its back colour
        // beside it. A stamp's sharper drawing stands for its picture at its size only.
        if (!Own()) Shrink();
        m_sharp = false;
        if (m_extra) m_extra->made = QImage();
    }
    // The grid has to know the new rectangle before the next paint searches it.
    m_array.Index(*this);
    update();
}

void ItemBox::resize(int w, int h) {
    Move(x(), y(), w, h);
}

// Takes over size, border, colours and font, but not position, visibility or content. The font
// number can be copied because both boxes belong to the same array.
void ItemBox::CopyPropertiesFrom(const ItemBox& t) {
    m_rect.setSize(t.size());
    m_border = t.m_border;
    m_back = t.BackColor();
    m_fore = t.ForeColor();
    m_font = t.m_font;
    // Nothing is drawn yet: the box shows its back colour until it is given something.
}

std::optional<ItemLook> ItemBox::Look() const {
    // SetLook cannot bring the sharper picture back, so a box that has one yields no look, and
    // callers must expect an empty result.
    if (m_sharp) return std::nullopt;
    ItemLook look{{}, Inner(), ForeColor(), BackColor(), m_border};
    if (Own()) {
        look.face.own = Image();
        return look;
    }
    look.face.picture = Picture();
    look.face.pictureClip = m_pictureClip;
    look.face.res = m_res;
    ForEachText([&](const ItemText& t) { look.face.texts.push_back(t); });
    return look;
}

void ItemBox::SetLook(const ItemLook& look) {
    const QSize inner(std::max(0, width() - 2 * look.border),
                      std::max(0, height() - 2 * look.border));
    // A look fits only the inner size it was taken at and is otherwise ignored: one of 23 by 23
    // with a border of 1 needs a box of 25 by 25.
    if (look.size != inner) return;
    m_border = look.border;
    m_fore = look.fore;
    m_back = look.back;
    if (Surface* pen = Pen()) {
        pen->ForeColor = m_fore;
        pen->BackColor = m_back;
    }
    if (m_extra) m_extra->made = QImage();
    ClearFace();
    if (!look.face.own.isNull()) {
        Extra& extra = Extras();
        if (!extra.surface) extra.surface.emplace(QSize(), m_back);
        extra.surface->ForeColor = m_fore;
        extra.own = true;
        extra.surface->Image() = look.face.own;
    } else {
        if (m_extra) {
            m_extra->own = false;
            if (m_extra->surface) m_extra->surface->Resize(QSize());
        }
        m_res = look.face.res;
        // Look() fills in both the number and the picture. With a number the picture is not
        // stored, as it is found again by that number.
        if (!m_res && !look.face.picture.isNull()) Extras().picture = look.face.picture;
        m_pictureClip = look.face.pictureClip;
        for (const ItemText& t : look.face.texts) {
            if (!m_hasText) {
                m_text = t;
                m_hasText = true;
            } else {
                Extras().more.push_back(t);
            }
        }
    }
    update();
}

void ItemBox::setVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    m_array.Index(*this);
    // Asked of the canvas directly, because update() does nothing for a hidden box and a box just
    // hidden would stay on the screen.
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
    if (devicePixelRatio > 1 && m_sharp) {
        // At a ratio of exactly 2 the picture is drawn without smoothing; at 1.5, say, it has to
        // be scaled to fit and is smoothed.
        p.setRenderHint(QPainter::SmoothPixmapTransform, devicePixelRatio != 2);
        p.drawImage(QRect(inside, inner), LoadResPicture2x(m_res));
        // Turned off again for the boxes painted after this one with the same painter.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    } else if (Own()) {
        p.drawImage(inside, Image());
    } else if (devicePixelRatio != 1) {
        // On a dense screen the box shows its pixels enlarged, as drawn at one device pixel to
        // a pixel; made for this paint only, so the box keeps no image.
        p.drawImage(inside, RenderFace(inner));
    } else {
        PaintFace(p, inside, inner);
    }
    if (m_border) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        // drawRect puts its right and bottom lines one pixel beyond the rectangle's size, so a box
        // 25 wide needs 24 here to keep the line in its last column.
        p.drawRect(m_rect.adjusted(0, 0, -1, -1));
    }
}

// ---------------------------------------------------------------------------------------------

ItemBoxArray::ItemBoxArray(CanvasBox& canvas, QSize area, QSize templateSize)
    : m_canvas(canvas), m_template(std::make_unique<ItemBox>(*this, 0)) {
    // Font number 0 is a plain QFont: it sets nothing itself, so a box using it looks like the
    // canvas's font.
    m_fontList.emplace_back(QFont());
    m_fonts[qHash(Font(0)) ^ Font(0).resolveMask()].push_back(0);
    m_template->m_rect.setSize(templateSize);
    // Rounded up, so an area one pixel wider than a whole number of cells gets a further column,
    // and there is at least one cell.
    m_cols = std::max(1, (area.width() + kCell - 1) / kCell);
    m_rows = std::max(1, (area.height() + kCell - 1) / kCell);
    m_cells.resize(std::size_t(m_cols * m_rows));
}

ItemBoxArray::~ItemBoxArray() = default;

ItemBox& ItemBoxArray::Load(int n) {
    if (Exists(n)) RaiseError(ErrNo::ElementExists);
    if (n < 0) RaiseError(ErrNo::ElementMissing);
    std::unique_ptr<Chunk>& chunk = m_chunks[n / kChunk];
    if (!chunk) chunk = std::make_unique<Chunk>();
    ItemBox& box = chunk->boxes[std::size_t(n % kChunk)].emplace(*this, n);
    ++chunk->count;
    ++m_loaded;
    box.CopyPropertiesFrom(*m_template);
    // A box's m_z is its position in m_order. Unload, Raise and StackBehind write to that position
    // directly, so the two must agree at all times.
    box.m_z = std::uint32_t(m_order.size());
    m_order.push_back(&box);
    return box;
}

// The template, number 0, cannot be unloaded. The signal goes out while the box still exists; the
// box is then hidden, which takes its pointer out of the grid, and destroyed only after the order
// list and the canvas have let go of it.
void ItemBoxArray::Unload(int n) {
    ItemBox* found = n > 0 ? Find(n) : nullptr;
    if (!found) RaiseError(ErrNo::ElementMissing);
    emit Unloading(n);
    ItemBox& box = *found;
    box.hide();
    // The place is left empty rather than erased, so the positions of the boxes above stay valid.
    // Code that walks m_order must therefore expect nulls.
    m_order[box.m_z] = nullptr;
    ++m_holes;
    m_canvas.ItemUnloaded(n);
    auto it = m_chunks.find(n / kChunk);
    it->second->boxes[std::size_t(n % kChunk)].reset();
    --m_loaded;
    // The chunk goes with its last box.
    if (--it->second->count == 0) m_chunks.erase(it);
    Compact();
}

ItemBox& ItemBoxArray::operator()(int n) const {
    ItemBox* box = Find(n);
    if (!box) RaiseError(ErrNo::ElementMissing);
    return *box;
}

ItemBox* ItemBoxArray::Find(int n) const {
    if (n == 0) return m_template.get();
    // Integer division rounds toward zero, so without this -1 would land in chunk 0 with a
    // negative slot.
    if (n < 0) return nullptr;
    auto it = m_chunks.find(n / kChunk);
    if (it == m_chunks.end()) return nullptr;
    std::optional<ItemBox>& slot = it->second->boxes[std::size_t(n % kChunk)];
    return slot ? &*slot : nullptr;
}

std::vector<int> ItemBoxArray::Indexes() const {
    std::vector<int> out;
    out.reserve(std::size_t(m_loaded));
    for (const auto& [block, chunk] : m_chunks)
        for (const std::optional<ItemBox>& slot : chunk->boxes)
            if (slot) out.push_back(slot->m_index);
    return out;
}

// Gives the cells a rectangle touches as inclusive column and row ranges. Outside the grid the
// result is an empty QRect, whose right is less than its left, so loops over it do not run.
QRect ItemBoxArray::CellsOf(const QRect& r) const {
    const QRect grid(0, 0, m_cols * kCell, m_rows * kCell);
    const QRect on = r & grid;
    if (on.isEmpty()) return QRect();
    return QRect(QPoint(on.left() / kCell, on.top() / kCell),
                 QPoint(on.right() / kCell, on.bottom() / kCell));
}

// Brings the grid in line with the box's place and visibility. Only the difference is touched: a
// box going from columns 1-2 to 2-3 leaves column 1 and enters column 3. A hidden or empty box is
// in no cell.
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
            // The last entry has taken the freed place. Order within a cell has no meaning, as the
            // searches go by m_z.
            cell.pop_back();
        }
    for (int row = cells.top(); row <= cells.bottom(); ++row)
        for (int col = cells.left(); col <= cells.right(); ++col)
            if (!box.m_cells.contains(col, row)) Cell(col, row).push_back(&box);
    box.m_cells = cells;
}

// The boxes come back from bottom to top. The result is a buffer reused by the next call, so it
// must not be kept across one.
const std::vector<const ItemBox*>& ItemBoxArray::ShownIn(const QRect& area) const {
    m_found.clear();
    const QRect cells = CellsOf(area);
    const QRect grid(0, 0, m_cols * kCell, m_rows * kCell);
    // With a grid of 80 cells, an area over 40 of them is still searched by cell, while 41 means
    // the whole order is walked.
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
    // A box spanning several cells was found once for each. Sorting by m_z, which differs between
    // boxes, puts these repeats side by side for unique to remove.
    std::sort(m_found.begin(), m_found.end(),
              [](const ItemBox* a, const ItemBox* b) { return a->m_z < b->m_z; });
    m_found.erase(std::unique(m_found.begin(), m_found.end()), m_found.end());
    return m_found;
}

ItemBox* ItemBoxArray::At(QPoint p) const {
    const QRect grid(0, 0, m_cols * kCell, m_rows * kCell);
    // The grid knows nothing about points outside it, so the order is walked from the top and the
    // first visible hit is the front one.
    if (!grid.contains(p)) {
        for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
            if (*it && (*it)->m_visible && (*it)->m_rect.contains(p)) return *it;
        return nullptr;
    }
    // Cells are unsorted, so the hit with the highest m_z is kept. Only visible boxes are in them,
    // so visibility needs no test.
    ItemBox* front = nullptr;
    for (ItemBox* box : m_cells[std::size_t((p.y() / kCell) * m_cols + p.x() / kCell)])
        if (box->m_rect.contains(p) && (!front || box->m_z > front->m_z)) front = box;
    return front;
}

// Equal fonts share one number, and a number stays valid as fonts are only added here.
std::uint32_t ItemBoxArray::FontIndex(const QFont& font) {
    std::vector<std::uint32_t>& alike = m_fonts[qHash(font) ^ font.resolveMask()];
    for (std::uint32_t i : alike) {
        const QFont& f = Font(i);
        // QFont's comparison does not cover which attributes were set explicitly. The masks are
        // compared too, since they decide what is taken from the canvas's font.
        if (f == font && f.resolveMask() == font.resolveMask()) return i;
    }
    m_fontList.emplace_back(font);
    alike.push_back(std::uint32_t(m_fontList.size() - 1));
    return alike.back();
}

void ItemBoxArray::Raise(ItemBox& box) {
    // The template has no place in the order, and a box already on top stays where it is.
    if (&box == m_template.get() || box.m_z + 1 == m_order.size()) return;
    // The old place becomes a hole and the box is appended, so no other box needs a new number.
    m_order[box.m_z] = nullptr;
    ++m_holes;
    box.m_z = std::uint32_t(m_order.size());
    m_order.push_back(&box);
    box.update();
    Compact();
}

void ItemBoxArray::StackBehind(ItemBox& box, const ItemBox* above) {
    if (&box == m_template.get() || above == &box) return;
    // With nothing to go behind, the box goes to the very top.
    if (!above || above == m_template.get()) {
        Raise(box);
        return;
    }
    if (box.m_z + 1 == above->m_z) return;
    // Taken out and put back in front of `above`'s place; the boxes between move up by one.
    m_order.erase(m_order.begin() + std::ptrdiff_t(box.m_z));
    // Erasing shifts what lay above the box down by one. In A B C D, putting A behind D erases A,
    // so D is at 2 and the result is B C A D; putting D behind B inserts at 1 and gives A D B C.
    const std::size_t at = above->m_z > box.m_z ? above->m_z - 1 : above->m_z;
    m_order.insert(m_order.begin() + std::ptrdiff_t(at), &box);
    // Holes keep their places and their count; only the boxes get new numbers.
    for (std::size_t i = 0; i < m_order.size(); ++i)
        if (m_order[i]) m_order[i]->m_z = std::uint32_t(i);
    box.update();
}

void ItemBoxArray::Restack(const std::vector<ItemBox*>& order) {
    // Already in that order, as they nearly always are: nothing to move.
    const bool inOrder = std::is_sorted(order.begin(), order.end(), [](auto* a, auto* b) {
        return a->m_z < b->m_z;
    });
    if (inOrder) return;
    // Raising them in turn leaves the listed boxes in the given order, above the boxes not listed.
    for (ItemBox* box : order)
        Raise(*box);
}

void ItemBoxArray::Compact() {
    // The holes are dropped once they are half the order: a removal or a raise stays O(1).
    // Measured: compacting at every removal makes taking 30,000 boxes down 19x as long
    // (BM_Boxes_UnloadAll, interleaved A/B, 20 rounds); open, drag and undo show no difference.
    if (m_holes < 64 || m_holes * 2 < m_order.size()) return;
    // Reached with 64 holes among 128 entries, but not with 64 among 200. Removing them shifts the
    // boxes, so each one's m_z is written again.
    std::erase(m_order, nullptr);
    for (std::size_t i = 0; i < m_order.size(); ++i)
        m_order[i]->m_z = std::uint32_t(i);
    m_holes = 0;
}
