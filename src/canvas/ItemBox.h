#pragma once
// The item boxes Picture2(n): records of the canvas (a rectangle, what the box shows, colours, a
// font and a border), drawn by the canvas in the order of its array, last on top. Their mouse
// and key events come from the canvas, reported by the array. A box holds no pixels of its own
// while it shows only its back colour, a shared picture and printed texts: those are drawn from
// what was given when the box is painted. Only drawing on the box itself gives it an image.
#include "Surface.h"

#include <QFont>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class CanvasBox;
class ItemBoxArray;
class QPainter;

// What a box shows inside its border: its back colour, a picture at the top-left and the texts
// printed over it in turn, each cut at the size the box had when it was given (and at any
// smaller size it had since); or, once drawn on, pixels of its own.
struct ItemFace {
    struct Text {
        QString text;
        QFont font;
        QColor fore;
        QSize clip;
    };
    QImage picture;
    QSize pictureClip;
    std::vector<Text> texts;
    // Not null: the box's own pixels, which are all it shows.
    QImage own;
    // Draws the face at `at`, `size` pixels large, over `back`.
    void Paint(QPainter& p, QPoint at, QSize size, QColor back) const;
    // The face as an image of that size.
    QImage Render(QSize size, QColor back) const;
    // Cuts every part at that size, as a box made smaller cuts what it shows.
    void Shrink(QSize size);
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

class ItemBox {
public:
    ItemBox(ItemBoxArray& array, int index);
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
    QColor BackColor() const { return m_surface.BackColor; }
    void SetBackColor(QColor c);
    QColor ForeColor() const { return m_surface.ForeColor; }
    void SetForeColor(QColor c) { m_surface.ForeColor = c; }
    int ScaleWidth() const;
    int ScaleHeight() const;
    // The box's own font over the canvas's: what is not set on the box follows the canvas.
    QFont font() const;
    void setFont(const QFont& font) { m_font = font; }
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
    QSize Inner() const { return QSize(ScaleWidth(), ScaleHeight()); }
    // The box's place or size changes to `to`.
    void Place(const QRect& to);
    // The face changed: a made image no longer stands for it.
    void FaceChanged();
    ItemBoxArray& m_array;
    int m_index;
    QRect m_rect;
    int m_border = 0;
    bool m_visible = false;
    // The image in m_surface is the box's own (drawn on), not one made from the face.
    bool m_own = false;
    // Its place in the array's drawing order.
    std::size_t m_z = 0;
    // The cells of the array's index it is listed in (empty: none).
    QRect m_cells;
    QFont m_font;
    // The colours and the pen; its image is the box's own, or the face made into one.
    mutable Surface m_surface;
    mutable bool m_made = false;
    ItemFace m_face;
    // A stamp's twice-as-large drawing, while the box shows that stamp as it was given.
    QImage m_sharp;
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
    int Count() const { return int(m_boxes.size()) + 1; }
    // The front-most shown box at this canvas pixel, or null.
    ItemBox* At(QPoint p) const;
    // Calls draw(box) for every shown box, back to front.
    template <class Draw>
    void ForEachShown(Draw&& draw) const {
        for (const ItemBox* box : m_order)
            if (box && box->m_visible) draw(*box);
    }
    // Calls draw(box) for every shown box that meets the rectangle, back to front.
    template <class Draw>
    void ForEachShownIn(const QRect& area, Draw&& draw) const {
        for (const ItemBox* box : ShownIn(area))
            draw(*box);
    }
    // Puts the box just behind `above` in the drawing order (in front of all when null).
    void StackBehind(ItemBox& box, const ItemBox* above);
    // Stacks these boxes in this order, in front of the others, unless they are in it already.
    void Restack(const std::vector<ItemBox*>& order);
    CanvasBox& Canvas() const { return m_canvas; }
    // The one font kept for all the texts printed in fonts alike (resolve mask included): a
    // text holds a copy of it, not a font of its own.
    const QFont& SharedFont(const QFont& font);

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
    std::vector<ItemBox*>& Cell(int col, int row) { return m_cells[std::size_t(row * m_cols + col)]; }
    CanvasBox& m_canvas;
    // A grid over the canvas: each cell lists the shown boxes that meet it, so a repaint or a
    // hit looks only at the boxes near it.
    static constexpr int kCell = 64;
    int m_cols = 0, m_rows = 0;
    std::vector<std::vector<ItemBox*>> m_cells;
    mutable std::vector<const ItemBox*> m_found;
    std::unique_ptr<ItemBox> m_template;
    std::map<int, std::unique_ptr<ItemBox>> m_boxes;
    // Back to front; null where a box was unloaded or brought to the front, until compacted.
    std::vector<ItemBox*> m_order;
    std::size_t m_holes = 0;
    std::unordered_map<std::size_t, std::vector<QFont>> m_fonts;
};
