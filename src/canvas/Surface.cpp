#include "Surface.h"

#include "Images.h"
#include "JpegWriter.h"
#include "PlandraError.h"

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

int ButtonCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton) code |= 1;
    if (buttons & Qt::RightButton) code |= 2;
    if (buttons & Qt::MiddleButton) code |= 4;
    return code;
}

int ShiftCode(Qt::KeyboardModifiers m) {
    int code = 0;
    if (m & Qt::ShiftModifier) code |= 1;
    if (m & Qt::ControlModifier) code |= 2;
    if (m & Qt::AltModifier) code |= 4;
    return code;
}

int KeyCode(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Delete: return 46;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    default:
        if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------

Surface::Surface(QSize size, QColor back) : BackColor(back) {
    Resize(size);
}

void Surface::Writable() {
    if (m_image.format() == QImage::Format_Indexed8) m_image.convertTo(QImage::Format_RGB32);
}

void Surface::Resize(QSize size) {
    if (size.isEmpty()) {
        m_image = QImage();
        return;
    }
    QImage img(size, QImage::Format_RGB32);
    img.fill(BackColor);
    if (m_image.format() == QImage::Format_RGB32) {
        // The kept part row by row; a painter would cost more than the copy for a small box.
        const int w = std::min(size.width(), m_image.width());
        for (int y = 0; y < std::min(size.height(), m_image.height()); ++y)
            std::memcpy(img.scanLine(y), m_image.constScanLine(y), std::size_t(w) * 4);
    } else if (!m_image.isNull()) {
        QPainter p(&img);
        p.drawImage(0, 0, m_image);
    }
    m_image = std::move(img);
}

// Copy pen paints directly. XOR pen renders the figure into a mask first, then inverts each
// covered pixel exactly once, so overlapping strokes (box corners, line joins, a filled box's
// outline) never cancel themselves and drawing the same frame twice restores the image exactly.
// Only the figure's bounds are cleared and scanned: a rubber band redraws two figures a move.
template <class Draw>
void Surface::Render(QColor color, bool outline, bool fill, QRect bounds, Draw&& draw) {
    if (m_image.isNull()) return;
    Writable();
    bounds &= m_image.rect();
    if (bounds.isEmpty()) return;
    QPen pen = outline ? QPen(color, DrawWidth <= 1 ? 0 : DrawWidth,
                              Style == DrawStyle::Dot ? Qt::DotLine : Qt::SolidLine, Qt::RoundCap,
                              Qt::RoundJoin)
                       : QPen(Qt::NoPen);
    if (Mode == DrawMode::CopyPen) {
        QPainter p(&m_image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(pen);
        p.setBrush(fill ? QBrush(color) : QBrush(Qt::NoBrush));
        draw(p);
        return;
    }
    if (m_mask.size() != m_image.size()) m_mask = QImage(m_image.size(), QImage::Format_RGB32);
    {
        QPainter p(&m_mask);
        p.fillRect(bounds, Qt::black);
        p.setClipRect(bounds);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (outline) pen.setColor(Qt::white);
        p.setPen(pen);
        p.setBrush(fill ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        draw(p);
    }
    const QRgb x = color.rgb() & 0x00FFFFFF;
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        const auto* m = reinterpret_cast<const QRgb*>(m_mask.constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        for (int i = bounds.left(); i <= bounds.right(); ++i)
            if (m[i] & 0x00FFFFFF) d[i] = 0xFF000000 | ((d[i] ^ x) & 0x00FFFFFF);
    }
}

namespace {
QPoint Px(QPointF p) {
    return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
}

// The rectangle with these two corner pixels, both included, whichever way it was dragged
// (QRect::normalized() of an inverted inclusive rectangle drops the corners).
QRect Span(QPoint a, QPoint b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}
} // namespace

QRect Surface::Bounds(QRect figure) const {
    // A wide pen reaches half its width beyond the figure, a little more with round caps.
    const int m = std::max(1, DrawWidth) + 1;
    return figure.adjusted(-m, -m, m, m);
}

void Surface::Line(QPointF a, QPointF b, std::optional<QColor> color) {
    const QPoint pa = Px(a), pb = Px(b);
    if (Mode == DrawMode::XorPen && pa == pb) return; // a zero-size frame leaves the image alone
    Render(color.value_or(ForeColor), true, false, Bounds(Span(pa, pb)), [&](QPainter& p) {
        if (pa == pb)
            p.drawPoint(pa);
        else
            p.drawLine(pa, pb);
    });
}

namespace {
// Outline of an inclusive rectangle: a one-pixel-high or -wide box is a line.
void Outline(QPainter& p, const QRect& r) {
    if (r.width() == 1 || r.height() == 1)
        p.drawLine(r.topLeft(), r.bottomRight());
    else
        p.drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
}
} // namespace

void Surface::Box(QPointF a, QPointF b, std::optional<QColor> color) {
    const QRect r = Span(Px(a), Px(b));
    if (Mode == DrawMode::XorPen && r.width() == 1 && r.height() == 1) return;
    Render(color.value_or(ForeColor), true, false, Bounds(r), [&](QPainter& p) { Outline(p, r); });
}

void Surface::BoxFilled(QPointF a, QPointF b, QColor color) {
    const QRect r = Span(Px(a), Px(b));
    if (Mode == DrawMode::XorPen && r.width() == 1 && r.height() == 1) return;
    // Inside and corners exactly; a wide pen adds its outline around them in the same colour.
    const bool wide = DrawWidth > 1;
    Render(color, wide, true, Bounds(r), [&](QPainter& p) {
        p.fillRect(r, p.brush());
        if (!wide) return;
        p.setBrush(Qt::NoBrush);
        Outline(p, r);
    });
}

void Surface::Circle(QPointF centre, double radius, std::optional<QColor> color) {
    const QColor c = color.value_or(ForeColor);
    if (radius < 0.5) {
        if (Mode == DrawMode::XorPen) return;
        PSet(centre, c);
        return;
    }
    const QPoint o = Px(centre);
    const int r = int(std::ceil(radius));
    Render(c, true, false, Bounds(QRect(o.x() - r, o.y() - r, 2 * r + 1, 2 * r + 1)),
           [&](QPainter& p) { p.drawEllipse(QPointF(o), radius, radius); });
}

void Surface::CircleFilled(QPointF centre, double radius, QColor color) {
    if (radius < 0.5) {
        if (Mode == DrawMode::XorPen) return;
        PSet(centre, color);
        return;
    }
    const QPoint o = Px(centre);
    const int r = int(std::ceil(radius));
    Render(color, true, true, Bounds(QRect(o.x() - r, o.y() - r, 2 * r + 1, 2 * r + 1)),
           [&](QPainter& p) { p.drawEllipse(QPointF(o), radius, radius); });
}

void Surface::PSet(QPointF pt, std::optional<QColor> color) {
    const QPoint c = Px(pt);
    const int w = std::max(1, DrawWidth);
    const QRect r(c.x() - w / 2, c.y() - w / 2, w, w);
    Render(color.value_or(ForeColor), false, true, Bounds(r),
           [&](QPainter& p) { p.fillRect(r, p.brush()); });
}

void Surface::Cls() {
    if (m_image.isNull()) return;
    // Every pixel is replaced: a kept 8-bit image is not converted first, only replaced.
    if (m_image.format() == QImage::Format_Indexed8)
        m_image = QImage(m_image.size(), QImage::Format_RGB32);
    m_image.fill(BackColor);
}

void Surface::SetPicture(const QImage& picture) {
    Writable();
    // A picture that covers the whole surface is shared, not copied: every stamp of a kind
    // then holds one image until it is drawn on.
    if (!m_image.isNull() && picture.size() == m_image.size() &&
        picture.format() == m_image.format()) {
        m_image = picture;
        return;
    }
    Cls();
    if (picture.isNull() || m_image.isNull()) return;
    QPainter p(&m_image);
    p.drawImage(0, 0, picture);
}

void Surface::Blt(const QImage& source, int x, int y, int w, int h) {
    if (m_image.isNull() || w <= 0 || h <= 0) return;
    Writable();
    QPainter p(&m_image);
    p.drawImage(QPoint(x, y), source, QRect(0, 0, w, h));
}

QImage LoadPictureFile(const QString& path) {
    if (path.isEmpty()) return QImage();
    if (!QFileInfo(path).isFile()) RaiseError(ErrNo::FileNotFound, path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) RaiseError(ErrNo::InvalidPicture, path);
    const QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xFF\xD8\xFF")) {
        // Decoded once, and only when whole: a JPEG cut short would read with its missing part
        // grey, which is not the picture that was saved.
        if (std::optional<QImage> img = DecodeJpeg(bytes)) return *std::move(img);
        // A CMYK picture has no RGB decode here; Qt's reader converts it once it is whole.
        if (!JpegIsWhole(bytes)) RaiseError(ErrNo::InvalidPicture, path);
    }
    QImage img = QImage::fromData(bytes);
    if (img.isNull()) RaiseError(ErrNo::InvalidPicture, path);
    return img;
}

namespace {
// The twice-as-large drawing of a stamp, for display only; none when it is not compiled in.
QImage LoadResPicture2x(int id) {
    static std::map<int, QImage> decoded;
    if (auto it = decoded.find(id); it != decoded.end()) return it->second;
    QImage img = ReadImageAs(QString(":/stamps/%1@2x.bmp").arg(id), "bmp");
    if (!img.isNull()) {
        img.convertTo(QImage::Format_RGB32);
        img.setDevicePixelRatio(2);
    }
    decoded.emplace(id, img);
    return img;
}
} // namespace

QImage LoadResPicture(int id) {
    // Decoded once per stamp, in the surfaces' own format so that boxes can share it.
    static std::map<int, QImage> decoded;
    if (auto it = decoded.find(id); it != decoded.end()) return it->second;
    QImage img = ReadImageAs(QString(":/stamps/%1.bmp").arg(id), "bmp");
    if (img.isNull()) RaiseError(ErrNo::ResourceNotFound, QString::number(id));
    img.convertTo(QImage::Format_RGB32);
    decoded.emplace(id, img);
    return img;
}

// ---------------------------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------------------------

CanvasBox::CanvasBox(QWidget* parent, QSize size) : QWidget(parent), m_surface(size) {
    setFixedSize(size);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CanvasBox::ReplacePicture(const QImage& picture) {
    const QImage before = m_surface.Image();
    m_surface.SetPicture(picture);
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
    if (top >= 0) update(QRect(QPoint(left, top), QPoint(right, bottom)));
}

bool CanvasBox::PointerOverSelf() const {
    return underMouse() && !childAt(mapFromGlobal(QCursor::pos()));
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

void CanvasBox::AreaChanged(const QRect& dirty) {
    // A drag moves eight handles twice a move, many moves a frame, and a map shows thousands
    // of boxes at once: one rectangle around all of them keeps the dirty region a single
    // rectangle instead of thousands of small ones.
    m_shapesDirty |= dirty.adjusted(-1, -1, 1, 1);
    update(m_shapesDirty);
}

void CanvasBox::paintEvent(QPaintEvent* e) {
    m_shapesDirty = QRect();
    QPainter p(this);
    p.drawImage(e->rect(), m_surface.Image(), e->rect());
    for (const auto& s : m_shapes) {
        if (!s->Visible() || !s->Rect().intersects(e->rect())) continue;
        p.fillRect(s->Rect(), s->FillColor);
        p.setPen(s->BorderColor);
        p.drawRect(s->Rect().adjusted(0, 0, -1, -1));
    }
}

void CanvasBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) m_pressed = true;
    emit MouseDown(ButtonCode(e->button()), ShiftCode(e->modifiers()), e->position().x(),
                   e->position().y());
}

void CanvasBox::mouseMoveEvent(QMouseEvent* e) {
    emit MouseMove(ButtonCode(e->buttons()), ShiftCode(e->modifiers()), e->position().x(),
                   e->position().y());
}

void CanvasBox::mouseReleaseEvent(QMouseEvent* e) {
    emit MouseUp(ButtonCode(e->button()), ShiftCode(e->modifiers()), e->position().x(),
                 e->position().y());
    if (e->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        if (rect().contains(e->position().toPoint())) emit Click();
    }
}

void CanvasBox::enterEvent(QEnterEvent*) {
    emit PointerEnter();
}
void CanvasBox::leaveEvent(QEvent*) {
    emit PointerLeave();
}

// ---------------------------------------------------------------------------------------------

QImage CompactImage(const QImage& image) {
    if (image.format() != QImage::Format_RGB32 || image.isNull()) return QImage();
    QImage out(image.size(), QImage::Format_Indexed8);
    if (out.isNull()) return QImage();
    // Colours found so far, looked up by hash: most pixels repeat the one before, and the rest
    // are found in one or two probes.
    constexpr std::size_t kSlots = 512;
    std::array<std::int16_t, kSlots> buckets;
    buckets.fill(-1);
    std::array<QRgb, 256> colours;
    int count = 0;
    QRgb last = 0;
    int lastIndex = -1;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* line = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb c = in[x] | 0xff000000u; // opaque: the format's fourth byte is always set
            if (c != last || lastIndex < 0) {
                std::size_t h = (std::size_t(c) * 2654435761u >> 7) % kSlots;
                for (;; h = (h + 1) % kSlots) {
                    const int i = buckets[h];
                    if (i < 0) {
                        if (count == 256) return QImage();
                        buckets[h] = std::int16_t(count);
                        colours[std::size_t(count)] = c;
                        lastIndex = count++;
                        break;
                    }
                    if (colours[std::size_t(i)] == c) {
                        lastIndex = i;
                        break;
                    }
                }
                last = c;
            }
            line[x] = uchar(lastIndex);
        }
    }
    out.setColorTable(QList<QRgb>(colours.begin(), colours.begin() + count));
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    return out;
}

namespace {
// The one way a box's text is drawn into its image, on the GUI thread or a worker.
void PrintText(QImage& img, const QFont& font, QColor fore, const QString& s) {
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(fore);
        p.drawText(QRect(0, 0, img.width(), img.height()),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
    }
    // An image once painted on keeps its paint engine, about 2 KB, as long as it lives; a
    // box's text is seldom drawn again, so the box keeps a copy without one, in 8 bits a pixel
    // whenever its colours fit.
    if (QImage compact = CompactImage(img); !compact.isNull())
        img = std::move(compact);
    else
        img = img.copy();
}

// A copy of the font that shares no data with it: a font fills in a cache of its engine when
// first drawn with, and a worker must not fill in one the GUI thread also reads.
QFont Unshared(const QFont& font) {
    QFont copy = font;
    copy.setResolveMask(0);
    copy.setStyleStrategy(font.styleStrategy()); // a change on an unset attribute detaches
    copy.setResolveMask(font.resolveMask());
    return copy;
}

// Beside the GUI thread, which builds the boxes: a few workers keep up with it, and each
// worker loads the font faces once more.
constexpr int kMaxPrintThreads = 3;
} // namespace

// One text to draw: the image it is drawn into travels with it and comes back to its box.
struct PrintJob {
    enum State { Queued, Drawing, Done };
    QImage image;
    QFont font;
    QColor fore;
    QString text;
    std::atomic<int> state{Queued};

    // Draws it unless another thread has taken it.
    void TryRun() {
        int expected = Queued;
        if (!state.compare_exchange_strong(expected, Drawing, std::memory_order_acquire)) return;
        PrintText(image, font, fore, text);
        state.store(Done, std::memory_order_release);
        state.notify_all();
    }
    // Drawn here when no worker has started it, else waited for.
    void Finish() {
        TryRun();
        for (int s = state.load(std::memory_order_acquire); s != Done;
             s = state.load(std::memory_order_acquire))
            state.wait(s, std::memory_order_acquire);
    }
};

class TextPrinter {
public:
    explicit TextPrinter(int threads) {
        for (int i = 0; i < threads; ++i) {
            m_threads.emplace_back(QThread::create([this] { Work(); }));
            m_threads.back()->start();
        }
    }
    ~TextPrinter() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (const auto& t : m_threads)
            t->wait();
    }
    TextPrinter(const TextPrinter&) = delete;
    TextPrinter& operator=(const TextPrinter&) = delete;

    std::shared_ptr<PrintJob> Queue(QImage image, const QFont& font, QColor fore,
                                    const QString& text) {
        auto job = std::make_shared<PrintJob>();
        job->image = std::move(image);
        job->font = Unshared(font);
        job->fore = fore;
        job->text = text;
        m_gathered.push_back(job);
        if (m_gathered.size() >= kBatch) Hand();
        return job;
    }
    // What is gathered goes to the workers now.
    void Hand() {
        if (m_gathered.empty()) return;
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(m_gathered));
        }
        m_gathered.clear();
        m_wake.notify_one();
    }

private:
    // Texts go to the workers in batches: waking a thread for each one would cost more than
    // drawing it.
    static constexpr std::size_t kBatch = 16;
    using Batch = std::vector<std::shared_ptr<PrintJob>>;

    void Work() {
        for (;;) {
            Batch batch;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
                if (m_stop) return;
                batch = std::move(m_queue.front());
                m_queue.pop_front();
            }
            for (const auto& job : batch)
                job->TryRun();
        }
    }
    Batch m_gathered; // the GUI thread's own, not yet handed over
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Batch> m_queue;
    bool m_stop = false;
    std::vector<std::unique_ptr<QThread>> m_threads;
};

// ---------------------------------------------------------------------------------------------

ItemBox::ItemBox(QWidget* parent, int index) : QWidget(parent), m_index(index), m_surface(QSize()) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Not marked opaque although it paints every pixel: Qt then subtracts each overlapping
    // box from the region of the boxes below, a region per box that cost tens of megabytes
    // and most of the first paint on a map of 1,000 items.
    hide();
}

void ItemBox::SetBorderStyle(int style) {
    m_border = style;
    Repaint();
}

void ItemBox::SetBackColor(QColor c) {
    Land();
    m_surface.BackColor = c;
    m_surface.Cls();
    Repaint();
}

int ItemBox::ScaleWidth() const {
    return std::max(0, width() - 2 * m_border);
}
int ItemBox::ScaleHeight() const {
    return std::max(0, height() - 2 * m_border);
}

int ItemBox::TextWidth(const QString& s) const {
    return fontMetrics().horizontalAdvance(s);
}
int ItemBox::TextHeight(const QString&) const {
    return fontMetrics().height();
}

void ItemBox::Print(const QString& s) {
    QImage& img = Draw().Image();
    if (img.isNull()) return;
    if (m_array && m_array->m_printer)
        m_printing =
            m_array->m_printer->Queue(std::exchange(img, QImage()), font(), m_surface.ForeColor, s);
    else
        PrintText(img, font(), m_surface.ForeColor, s);
    Repaint();
}

void ItemBox::SetPicture(const QImage& picture) {
    Draw().SetPicture(picture);
    m_sharp = QImage();
    Repaint();
}

void ItemBox::SetResPicture(int id) {
    SetPicture(LoadResPicture(id));
    m_sharp = LoadResPicture2x(id);
    m_sharpOf = Image().cacheKey();
}

namespace {
// A stored position can be any number; far outside the canvas every place looks the same, and
// keeping it small keeps the toolkit's edge arithmetic (left + width) inside an int.
int Coord(double v) {
    constexpr long kFar = 1L << 24;
    if (!std::isfinite(v)) return 0;
    return int(std::clamp(std::lround(std::clamp(v, -double(kFar), double(kFar))), -kFar, kFar));
}
} // namespace

void ItemBox::Move(double left, double top) {
    move(Coord(left), Coord(top));
}

void ItemBox::Move(double left, double top, double w, double h) {
    setGeometry(Coord(left), Coord(top), std::max(0, Coord(w)), std::max(0, Coord(h)));
}

void ItemBox::BringToFront() {
    const QWidget* parent = parentWidget();
    if (parent && !parent->children().isEmpty() && parent->children().constLast() == this) return;
    raise();
}

void ItemBox::CopyPropertiesFrom(const ItemBox& t) {
    resize(t.size());
    m_border = t.m_border;
    AutoRedraw = t.AutoRedraw;
    m_surface.BackColor = t.m_surface.BackColor;
    m_surface.ForeColor = t.m_surface.ForeColor;
    setFont(t.font());
    // The image follows the size when it is next drawn on or shown: a box moved to its own size
    // at once never fills one of the template's size first.
}

void ItemBox::Repaint() {
    if (auto* canvas = qobject_cast<CanvasBox*>(parentWidget()))
        canvas->AreaChanged(geometry());
    else
        update();
}

bool ItemBox::event(QEvent* e) {
    // Qt asks every box it shows for a repaint of its own: each box dirty on its own costs
    // Qt a walk over all its siblings at the next paint, which grows with the square of the
    // boxes on a large map. The canvas repaints the box's place with it instead.
    if (e->type() == QEvent::UpdateLater) {
        Repaint();
        return true;
    }
    return QWidget::event(e);
}

void ItemBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage& image = Image();
    // Anything drawn into the image since (or a new size) gives it another cache key.
    if (devicePixelRatioF() > 1 && !m_sharp.isNull() && image.cacheKey() == m_sharpOf) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, devicePixelRatioF() != 2);
        p.drawImage(QRect(QPoint(m_border, m_border), image.size()), m_sharp);
    } else {
        p.drawImage(m_border, m_border, image);
    }
    if (m_border) {
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ItemBox::Land() const {
    if (!m_printing) return;
    const std::shared_ptr<PrintJob> job = std::move(m_printing);
    job->Finish();
    m_surface.Image() = std::move(job->image);
}

void ItemBox::SyncSurface() const {
    Land();
    const QSize inner(ScaleWidth(), ScaleHeight());
    if (std::as_const(m_surface).Image().size() != inner) m_surface.Resize(inner);
}

void ItemBox::resizeEvent(QResizeEvent*) {
    SyncSurface();
}

void ItemBox::mousePressEvent(QMouseEvent* e) {
    if (m_array)
        emit m_array->MouseDown(m_index, ButtonCode(e->button()), ShiftCode(e->modifiers()),
                                e->position().x(), e->position().y());
}

void ItemBox::mouseMoveEvent(QMouseEvent* e) {
    if (m_array)
        emit m_array->MouseMove(m_index, ButtonCode(e->buttons()), ShiftCode(e->modifiers()),
                                e->position().x(), e->position().y());
}

void ItemBox::mouseReleaseEvent(QMouseEvent* e) {
    if (m_array)
        emit m_array->MouseUp(m_index, ButtonCode(e->button()), ShiftCode(e->modifiers()),
                              e->position().x(), e->position().y());
}

void ItemBox::keyPressEvent(QKeyEvent* e) {
    const int code = KeyCode(e->key());
    if (!code) {
        QWidget::keyPressEvent(e);
        return;
    }
    if (m_array) emit m_array->KeyDown(m_index, code, ShiftCode(e->modifiers()));
}

// ---------------------------------------------------------------------------------------------

ItemBoxArray::ItemBoxArray(CanvasBox* canvas, QSize templateSize)
    : QObject(canvas), m_canvas(canvas) {
    auto* t = new ItemBox(canvas, 0);
    t->resize(templateSize);
    m_boxes[0] = t;
}

ItemBoxArray::~ItemBoxArray() = default;

ItemBoxArray::ThreadedPrinting::ThreadedPrinting(ItemBoxArray& boxes) : m_boxes(boxes) {
    const int threads = std::min(QThread::idealThreadCount() - 1, kMaxPrintThreads);
    if (threads < 1 || boxes.m_printer) return; // one core, or printing so already
    boxes.m_printer = std::make_unique<TextPrinter>(threads);
    m_started = true;
}

ItemBoxArray::ThreadedPrinting::~ThreadedPrinting() {
    if (!m_started) return;
    m_boxes.m_printer->Hand();
    for (const auto& [n, box] : m_boxes.m_boxes)
        if (box) box->Land();
    m_boxes.m_printer.reset();
}

ItemBox& ItemBoxArray::Load(int n) {
    if (Exists(n)) RaiseError(ErrNo::ElementExists);
    if (n < 0) RaiseError(ErrNo::ElementMissing);
    auto* box = new ItemBox(m_canvas, n);
    box->CopyPropertiesFrom(*m_boxes.at(0));
    // Reported through the array directly: four connections a box cost more than the box.
    box->m_array = this;
    m_boxes[n] = box;
    return *box;
}

void ItemBoxArray::Unload(int n) {
    auto it = m_boxes.find(n);
    if (n == 0 || it == m_boxes.end() || !it->second) RaiseError(ErrNo::ElementMissing);
    ItemBox* box = it->second;
    m_boxes.erase(it);
    box->hide();
    box->m_array = nullptr;
    // The box may be the sender of the event being handled: delete it once that returns.
    box->deleteLater();
}

ItemBox& ItemBoxArray::operator()(int n) const {
    ItemBox* box = Find(n);
    if (!box) RaiseError(ErrNo::ElementMissing);
    return *box;
}

ItemBox* ItemBoxArray::Find(int n) const {
    auto it = m_boxes.find(n);
    return it == m_boxes.end() ? nullptr : it->second.data();
}

std::vector<int> ItemBoxArray::Indexes() const {
    std::vector<int> out;
    for (const auto& [n, box] : m_boxes)
        if (n != 0 && box) out.push_back(n);
    return out;
}

// ---------------------------------------------------------------------------------------------

HiddenCanvas::HiddenCanvas(QWidget* canvas, const QPixmap& still)
    : m_canvas(canvas), m_shown(canvas->isVisible()) {
    if (!m_shown) return;
    m_still = std::make_unique<QLabel>(canvas->parentWidget());
    m_still->setGeometry(canvas->geometry());
    m_still->setPixmap(still);
    m_still->show();
    m_canvas->hide();
}

void HiddenCanvas::Finish() {
    if (!m_shown) return;
    m_shown = false;
    m_canvas->show();
    m_still.reset();
}
