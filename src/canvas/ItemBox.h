#pragma once
// The item boxes Picture2(n): records of the canvas (a rectangle, a persistent image, colours, a
// font and a border), drawn by the canvas in the order of its array, last on top. Their mouse
// and key events come from the canvas, reported by the array.
#include "Surface.h"

#include <QFont>
#include <QImage>
#include <QObject>
#include <QRect>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CanvasBox;
class ItemBoxArray;
class QPainter;

// What a box shows, apart from its place: its image, colours and border.
struct ItemLook {
    QImage image;
    QColor fore, back;
    int border = 0;
};

class ItemBox {
public:
    ItemBox(ItemBoxArray& array, int index);
    ItemBox(const ItemBox&) = delete;
    ItemBox& operator=(const ItemBox&) = delete;
    int Index() const { return m_index; }

    // The persistent image follows the box's size, inside the border. Drawing on it shows at
    // the next update().
    Surface& Draw() {
        SyncSurface();
        return m_surface;
    }
    const QImage& Image() const {
        SyncSurface();
        return std::as_const(m_surface).Image();
    }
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
    // The text drawn into the image in the box's font and fore colour.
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

    // Draws the box at its place on the canvas painter.
    void Paint(QPainter& p, qreal devicePixelRatio) const;

private:
    friend class ItemBoxArray;
    void SyncSurface() const;
    ItemBoxArray& m_array;
    int m_index;
    QRect m_rect;
    int m_border = 0;
    bool m_visible = false;
    // Its place in the array's drawing order.
    std::size_t m_z = 0;
    QFont m_font;
    mutable Surface m_surface;
    QImage m_sharp;
    qint64 m_sharpOf = 0; // cache key of the image the sharp picture stands for
};

// The item-box array: element 0 is the hidden template; Load(n) copies it. The loaded boxes are
// drawn in the order they were loaded or brought to the front.
class ItemBoxArray : public QObject {
    Q_OBJECT
public:
    ItemBoxArray(CanvasBox& canvas, QSize templateSize);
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
    // Stacks these boxes in this order, in front of the others, unless they are in it already.
    void Restack(const std::vector<ItemBox*>& order);
    CanvasBox& Canvas() const { return m_canvas; }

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
    CanvasBox& m_canvas;
    std::unique_ptr<ItemBox> m_template;
    std::map<int, std::unique_ptr<ItemBox>> m_boxes;
    // Back to front; null where a box was unloaded or brought to the front, until compacted.
    std::vector<ItemBox*> m_order;
    std::size_t m_holes = 0;
};
