#pragma once
// The drawing surfaces: the canvas (a widget with a persistent 490 x 325 image, windowless
// shapes painted below its child widgets) and the item boxes (child widgets with their own
// persistent image, font, colours and border). These widgets know nothing of the editor: they
// report mouse and key events as signals with the toolkit-neutral codes the editor uses.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Button codes: 1 left, 2 right, 4 middle (a set in move events). Shift state: 1 shift, 2 ctrl, 4
// alt.
int ButtonCode(Qt::MouseButtons buttons);
int ShiftCode(Qt::KeyboardModifiers modifiers);
// Key codes of the original platform for the keys the editor reads (46 Delete, 13 Enter).
int KeyCode(int qtKey);

enum class DrawMode { CopyPen, XorPen };
enum class DrawStyle { Solid, Dot };

// A persistent image with the pen state the editor's drawing calls use.
class Surface {
public:
    explicit Surface(QSize size = {}, QColor back = Qt::white);

    // For drawing on: an image kept with 8 bits a pixel (see CompactImage) is made a 32-bit one
    // again first. Reading needs no such step.
    QImage& Image() {
        Writable();
        return m_image;
    }
    const QImage& Image() const { return m_image; }
    void Resize(QSize size);

    QColor BackColor = Qt::white;
    QColor ForeColor = Qt::black;
    int DrawWidth = 1;
    DrawStyle Style = DrawStyle::Solid;
    DrawMode Mode = DrawMode::CopyPen;

    // Without a colour the fore colour is used. Coordinates in pixels; corners included.
    void Line(QPointF a, QPointF b, std::optional<QColor> color = std::nullopt);
    void Box(QPointF a, QPointF b, std::optional<QColor> color = std::nullopt);
    // Inside and outline in the one colour; the pen style does not apply to the inside.
    void BoxFilled(QPointF a, QPointF b, QColor color);
    void Circle(QPointF centre, double radius, std::optional<QColor> color = std::nullopt);
    void CircleFilled(QPointF centre, double radius, QColor color);
    // A dot of the pen width.
    void PSet(QPointF p, std::optional<QColor> color = std::nullopt);
    // Fills with the back colour: no picture, no drawing.
    void Cls();
    // The picture drawn at the top-left over the back colour; becomes the persistent image.
    void SetPicture(const QImage& picture);
    // Copies the source's top-left w x h pixels to (x, y), cut at the edges.
    void Blt(const QImage& source, int x, int y, int w, int h);

private:
    // Paints one figure with the pen (outline) and/or a brush of the colour (fill), in the
    // raster mode in force; bounds must contain every pixel the figure touches.
    template <class Draw>
    void Render(QColor color, bool outline, bool fill, QRect bounds, Draw&& draw);
    QRect Bounds(QRect figure) const;
    void Writable();
    QImage m_image;
    QImage m_mask;
};

// The same pixels with 8 bits each and a table of their exact colours, or a null image when the
// 32-bit opaque picture has more than 256 colours. A box's printed text has about a hundred (the
// fore and back colours and the shades of its edges): under half the memory, the same picture.
QImage CompactImage(const QImage& image);

// Loads a picture file or a stamp resource; raises the toolkit's errors (missing file,
// not a picture, missing resource).
QImage LoadPictureFile(const QString& path);
QImage LoadResPicture(int id);

class CanvasBox;

// A windowless shape on the canvas surface (selection handle, eraser pointer).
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
    // Front of the canvas surface; still below every child widget.
    void ZOrder();
    QColor FillColor, BorderColor;

private:
    friend class CanvasBox;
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

class CanvasBox : public QWidget {
    Q_OBJECT
public:
    explicit CanvasBox(QWidget* parent, QSize size);
    Surface& Draw() { return m_surface; }
    const QImage& Image() const { return m_surface.Image(); }
    void Refresh() { update(); }
    // The picture becomes the persistent image (as Draw().SetPicture); only the pixels that
    // differ from the image before are painted again.
    void ReplacePicture(const QImage& picture);
    // The widget under the mouse is the canvas itself (not a child, not elsewhere).
    bool PointerOverSelf() const;

    CanvasShape* AddShape(QRect rect, QColor fill, QColor border);
    void RaiseShape(CanvasShape* shape);
    // Repaints this part of the canvas and the boxes on it.
    void AreaChanged(const QRect& dirty);
    int ScaleWidth() const { return width(); }
    int ScaleHeight() const { return height(); }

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
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    Surface m_surface;
    std::vector<std::unique_ptr<CanvasShape>> m_shapes; // in z-order, last on top
    QRect m_shapesDirty; // what the shapes changed since the last paint
    bool m_pressed = false;
};

class ItemBoxArray;
class TextPrinter;
struct PrintJob;

// An item box Picture2(n): a child widget showing its own persistent image. Its mouse and key
// events are reported by the array that loaded it.
class ItemBox : public QWidget {
    Q_OBJECT
public:
    ItemBox(QWidget* parent, int index);
    int Index() const { return m_index; }

    Surface& Draw() {
        SyncSurface();
        return m_surface;
    }
    const QImage& Image() const {
        SyncSurface();
        return std::as_const(m_surface).Image();
    }
    bool AutoRedraw = true;
    // A number its owner keeps with the box (the editor: what the box was built from).
    std::size_t Tag = 0;
    // 0 none, 1 fixed single.
    int BorderStyle() const { return m_border; }
    void SetBorderStyle(int style);
    QColor BackColor() const { return m_surface.BackColor; }
    void SetBackColor(QColor c);
    QColor ForeColor() const { return m_surface.ForeColor; }
    void SetForeColor(QColor c) { m_surface.ForeColor = c; }
    // Inside the border.
    int ScaleWidth() const;
    int ScaleHeight() const;
    // Text measured and printed in the box's font. While its array prints on worker threads
    // the text is drawn there; the box's image is complete whenever anything looks at it.
    int TextWidth(const QString& s) const;
    int TextHeight(const QString& s) const;
    void Print(const QString& s);
    void SetPicture(const QImage& picture);
    // A stamp resource (LoadResPicture). On a screen of more than one device pixel to a pixel
    // its twice-as-large drawing is shown instead, as long as the image is still that picture.
    void SetResPicture(int id);
    void Move(double left, double top);
    void Move(double left, double top, double width, double height);
    void CopyPropertiesFrom(const ItemBox& other);
    // In front of the canvas's other children. A box built last is there already: asking the
    // toolkit anyway costs a search of every sibling, box by box on a large map.
    void BringToFront();

protected:
    bool event(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    // The box's place is painted again, through the canvas.
    void Repaint();
    // The persistent image follows the box's size, also when the size changed while the box
    // was not yet shown (no resize event has arrived then).
    void SyncSurface() const;
    // The text being printed on a worker thread is in the image (waits for it when needed).
    void Land() const;
    mutable std::shared_ptr<PrintJob> m_printing;
    int m_index;
    int m_border = 0;
    mutable Surface m_surface;
    friend class ItemBoxArray;
    // The array that reports its events; none for the template and once unloaded.
    ItemBoxArray* m_array = nullptr;
    QImage m_sharp;
    qint64 m_sharpOf = 0; // cache key of the image the sharp picture stands for
};

// The item-box array: element 0 is the hidden template; Load(n) copies it.
class ItemBoxArray : public QObject {
    Q_OBJECT
public:
    ItemBoxArray(CanvasBox* canvas, QSize templateSize);
    ~ItemBoxArray() override;
    // Raises "already loaded" for an existing n.
    ItemBox& Load(int n);
    // Raises "element missing" for a missing n (and for the template).
    void Unload(int n);
    ItemBox& operator()(int n) const;
    bool Exists(int n) const { return Find(n) != nullptr; }
    // The box, or null when it is not loaded.
    ItemBox* Find(int n) const;
    // Numbers of the loaded boxes, without the template.
    std::vector<int> Indexes() const;
    int Count() const { return int(m_boxes.size()); }

    // While one lives, the boxes' texts are drawn on worker threads as they are printed; when it
    // ends every box has its text. Only plain images, fonts and strings cross to the workers.
    class ThreadedPrinting {
    public:
        explicit ThreadedPrinting(ItemBoxArray& boxes);
        ~ThreadedPrinting();
        ThreadedPrinting(const ThreadedPrinting&) = delete;
        ThreadedPrinting& operator=(const ThreadedPrinting&) = delete;

    private:
        ItemBoxArray& m_boxes;
        bool m_started = false;
    };

signals:
    // Re-emitted events of every box.
    void MouseDown(int index, int button, int shift, double x, double y);
    void MouseMove(int index, int buttons, int shift, double x, double y);
    void MouseUp(int index, int button, int shift, double x, double y);
    void KeyDown(int index, int keyCode, int shift);

private:
    friend class ItemBox;
    CanvasBox* m_canvas;
    std::map<int, QPointer<ItemBox>> m_boxes;
    std::unique_ptr<TextPrinter> m_printer;
};

// Showing or hiding thousands of item boxes one by one on a visible canvas costs a dirty-region
// union each: while one of these lives the canvas is hidden, a still picture stands in its
// place, and the boxes are shown or removed without painting; the canvas comes back at the end.
class HiddenCanvas {
public:
    HiddenCanvas(QWidget* canvas, const QPixmap& still);
    ~HiddenCanvas() { Finish(); }
    HiddenCanvas(const HiddenCanvas&) = delete;
    HiddenCanvas& operator=(const HiddenCanvas&) = delete;
    void Finish();

private:
    QWidget* m_canvas;
    bool m_shown;
    std::unique_ptr<QLabel> m_still;
};
