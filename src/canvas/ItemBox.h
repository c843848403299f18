#pragma once
// The item boxes Picture2(n): records of the canvas (a rectangle, what the box shows, colours, a
// font and a border), drawn by the canvas in the order of its array, last on top. Their mouse
// and key events come from the canvas, reported by the array. A box holds no pixels of its own
// while it shows only its back colour, a shared picture and printed texts: those are drawn from
// what was given when the box is painted. Only drawing on the box itself gives it an image.
#include "Surface.h"
#include "TextDrawing.h"

#include <QFont>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QRgb>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class CanvasBox;
class ItemBoxArray;
class QPainter;

// A text printed on a box: cut at the size the box had when it was given (and at any smaller
// size it had since), in one of the array's fonts.
struct ItemText {
    QString text;
    QSize clip;
    QRgb fore = 0;
    std::uint32_t font = 0;
};

// What a box shows inside its border: its back colour, a picture at the top-left and the texts
// printed over it in turn; or, once drawn on, pixels of its own.
struct ItemFace {
    QImage picture;
    QSize pictureClip;
    // A stamp's resource number while the picture is that stamp's, as it was given.
    int res = 0;
    std::vector<ItemText> texts;
    // Not null: the box's own pixels, which are all it shows.
    QImage own;
    // The memory it holds, shared pictures included.
    std::size_t Bytes() const;
};

// What a box shows, apart from its place: its face, colours and border, at its inner size.
struct ItemLook {
    ItemFace face;
    QSize size;
    QColor fore, back;
    int border = 0;
};

// A box is a compact record: what nearly every box shows (a back colour and a stamp, or one
// text) is kept in place; pixels of its own, a made image, other pictures and further texts
// are kept apart, made only for the boxes that have them.
class ItemBox {
public:
    ItemBox(ItemBoxArray& array, int index);
    ~ItemBox();
    ItemBox(const ItemBox&) = delete;
    ItemBox& operator=(const ItemBox&) = delete;
    int Index() const { return m_index; }

    // The box's image follows its size, inside the border. Drawing on it gives the box pixels
    // of its own, which show at the next update().
    Surface& Draw();
    // What the box shows, as an image (made when asked for while the box has none of its own).
    const QImage& Image() const;
    // A number its owner keeps with the box (the editor: what the box was built from).
    std::size_t Tag = 0;
    // 0 none, 1 fixed single.
    int BorderStyle() const { return m_border; }
    void SetBorderStyle(int style);
    QColor BackColor() const;
    void SetBackColor(QColor c);
    QColor ForeColor() const;
    void SetForeColor(QColor c);
    int ScaleWidth() const;
    int ScaleHeight() const;
    // The box's own font over the canvas's: what is not set on the box follows the canvas.
    QFont font() const;
    void setFont(const QFont& font);
    int TextWidth(const QString& s) const;
    int TextHeight(const QString& s) const;
    // The text drawn over what the box shows, in the box's font and fore colour.
    void Print(const QString& s);
    void SetPicture(const QImage& picture);
    // A stamp resource (LoadResPicture). On a screen of two device pixels to a pixel its
    // twice-as-large drawing is shown instead, as long as the image is still that picture.
    void SetResPicture(int id);
    // A stored position can be any number: far outside the canvas every place looks the same.
    void Move(double left, double top);
    void Move(double left, double top, double width, double height);
    void resize(int width, int height);
    void resize(QSize size) { resize(size.width(), size.height()); }
    void CopyPropertiesFrom(const ItemBox& other);
    // Nothing while the box shows a stamp's resource picture, which is drawn alike again.
    std::optional<ItemLook> Look() const;
    // Shows that look again; a look of another size than the box's is left alone.
    void SetLook(const ItemLook& look);

    // Canvas pixels; right and bottom exclusive as for a widget's geometry.
    QRect geometry() const { return m_rect; }
    QRect rect() const { return QRect(QPoint(0, 0), m_rect.size()); }
    QPoint pos() const { return m_rect.topLeft(); }
    QSize size() const { return m_rect.size(); }
    int x() const { return m_rect.x(); }
    int y() const { return m_rect.y(); }
    int width() const { return m_rect.width(); }
    int height() const { return m_rect.height(); }
    // Shown on the canvas: drawn and hit by the mouse.
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    // In front of every other box.
    void BringToFront();
    void raise() { BringToFront(); }
    // The canvas takes the keyboard focus for this box: its keys are reported as the box's.
    void setFocus(Qt::FocusReason reason = Qt::OtherFocusReason);
    // Its place on the canvas is painted again.
    void update() const;

    // The part of the canvas its paint covers whole: all of it, but for a border wider than
    // the one line drawn.
    QRect OpaqueRect() const {
        return m_border <= 1 ? m_rect : m_rect.adjusted(m_border, m_border, -m_border, -m_border);
    }
    // Draws the box at its place on the canvas painter.
    void Paint(QPainter& p, qreal devicePixelRatio) const;

private:
    friend class ItemBoxArray;
    // The parts few boxes have.
    struct Extra {
        // A picture that is not a stamp's resource.
        QImage picture;
        // The texts printed after the first.
        std::vector<ItemText> more;
        // Made at the first drawing and kept with its pen from then on; while there, its
        // colours are the box's.
        std::optional<Surface> surface;
        // The surface's image is the box's own (drawn on), which is all it shows.
        bool own = false;
        // The face made into an image, while it stands for it.
        QImage made;
    };
    QSize Inner() const { return QSize(ScaleWidth(), ScaleHeight()); }
    Extra& Extras() const;
    bool Own() const { return m_extra && m_extra->own; }
    Surface* Pen() const { return m_extra && m_extra->surface ? &*m_extra->surface : nullptr; }
    QImage Picture() const;
    template <class F> void ForEachText(F&& f) const;
    // The face (not the box's own pixels) at `at`, `size` pixels large.
    void PaintFace(QPainter& p, QPoint at, QSize size) const;
    QImage RenderFace(QSize size) const;
    // Forgets what the box shows: its back colour only.
    void ClearFace();
    // Cuts every part at the inner size, as a box made smaller cuts what it shows.
    void Shrink();
    // The box's place or size changes to `to`.
    void Place(const QRect& to);
    // The face changed: a made image no longer stands for it.
    void FaceChanged();
    ItemBoxArray& m_array;
    int m_index;
    // Its place in the array's drawing order.
    std::uint32_t m_z = 0;
    // The box's font in the array's table.
    std::uint32_t m_font = 0;
    QRect m_rect;
    // The cells of the array's index it is listed in (empty: none).
    QRect m_cells;
    QColor m_fore = Qt::black, m_back = Qt::white;
    QSize m_pictureClip;
    // A stamp's resource number while its picture is shown (0: none, or the extra picture).
    int m_res = 0;
    int m_border = 0;
    bool m_visible = false;
    // The stamp's twice-as-large drawing stands for the picture.
    bool m_sharp = false;
    bool m_hasText = false;
    ItemText m_text;
    mutable std::unique_ptr<Extra> m_extra;
};

// The item-box array: element 0 is the hidden template; Load(n) copies it. The loaded boxes are
// drawn in the order they were loaded or brought to the front.
class ItemBoxArray : public QObject {
    Q_OBJECT
public:
    // `area`: the canvas's size, which the index covers.
    ItemBoxArray(CanvasBox& canvas, QSize area, QSize templateSize);
    ~ItemBoxArray() override;
    // Raises "already loaded" for an existing n.
    ItemBox& Load(int n);
    // Raises "element missing" for a missing n (and for the template). The box is gone at once.
    void Unload(int n);
    ItemBox& operator()(int n) const;
    bool Exists(int n) const { return Find(n) != nullptr; }
    // The box, or null when it is not loaded.
    ItemBox* Find(int n) const;
    // Numbers of the loaded boxes, without the template.
    std::vector<int> Indexes() const;
    int Count() const { return m_loaded + 1; }
    // The front-most shown box at this canvas pixel, or null.
    ItemBox* At(QPoint p) const;
    // Calls draw(box) for every shown box, back to front.
    template <class Draw>
    void ForEachShown(Draw&& draw) const {
        for (const ItemBox* box : m_order)
            if (box && box->m_visible) draw(*box);
    }
    // Calls draw(box) for every shown box that meets the rectangle, back to front.
    template <class Draw> void ForEachShownIn(const QRect& area, Draw&& draw) const {
        for (const ItemBox* box : ShownIn(area))
            draw(*box);
    }
    // Puts the box just behind `above` in the drawing order (in front of all when null).
    void StackBehind(ItemBox& box, const ItemBox* above);
    // Stacks these boxes in this order, in front of the others, unless they are in it already.
    void Restack(const std::vector<ItemBox*>& order);
    CanvasBox& Canvas() const { return m_canvas; }
    // The one font kept for all the boxes and texts in fonts alike (resolve mask included): a
    // box holds its number, not a font of its own.
    std::uint32_t FontIndex(const QFont& font);
    const QFont& Font(std::uint32_t index) const { return m_fontList[index].Shaped(); }
    // The font as its texts are drawn, looked up once for all the texts in it.
    // Measured: looked up again for every text painted, the complete map takes 1.02 / 1.05 /
    // 1.08 x as long at 1,000 / 10,000 / 30,000 items (interleaved A/B, 20 runs a side).
    const TextFace& Face(std::uint32_t index) const { return m_fontList[index]; }

signals:
    // The events of the boxes, in box pixels.
    void MouseDown(int index, int button, int shift, double x, double y);
    void MouseMove(int index, int buttons, int shift, double x, double y);
    void MouseUp(int index, int button, int shift, double x, double y);
    void KeyDown(int index, int keyCode, int shift);
    // Box n is about to go; it still exists.
    void Unloading(int index);
    // After the press of a double click's second click.
    void DblClick(int index, int button);

private:
    friend class ItemBox;
    void Raise(ItemBox& box);
    void Compact();
    // The shown boxes that meet the area, back to front.
    const std::vector<const ItemBox*>& ShownIn(const QRect& area) const;
    // Lists the box in the cells of the index its place meets, while it is shown.
    void Index(ItemBox& box);
    QRect CellsOf(const QRect& r) const;
    std::vector<ItemBox*>& Cell(int col, int row) {
        return m_cells[std::size_t(row * m_cols + col)];
    }
    CanvasBox& m_canvas;
    // A grid over the canvas: each cell lists the shown boxes that meet it, so a repaint or a
    // hit looks only at the boxes near it.
    static constexpr int kCell = 64;
    int m_cols = 0, m_rows = 0;
    std::vector<std::vector<ItemBox*>> m_cells;
    mutable std::vector<const ItemBox*> m_found;
    std::unique_ptr<ItemBox> m_template;
    // The boxes in blocks of numbers n / kChunk, each box in its slot n % kChunk: a box stays
    // where it was loaded, as its references do.
    static constexpr int kChunk = 128;
    struct Chunk {
        std::array<std::optional<ItemBox>, kChunk> boxes;
        int count = 0;
    };
    std::map<int, std::unique_ptr<Chunk>> m_chunks;
    int m_loaded = 0;
    // Back to front; null where a box was unloaded or brought to the front, until compacted.
    std::vector<ItemBox*> m_order;
    std::size_t m_holes = 0;
    std::vector<TextFace> m_fontList;
    std::unordered_map<std::size_t, std::vector<std::uint32_t>> m_fonts;
};
