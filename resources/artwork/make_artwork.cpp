// Draws Plandra's landmark stamps, toolbar icons and application icon.
// Usage: plandra-artwork OUTPUT_DIR   (writes OUTPUT_DIR/stamps and OUTPUT_DIR/icons)
//
// Every picture is vector drawing in a small design grid, so one drawing
// function serves both the 25 px stamp and its 20 px toolbar twin, each also
// at twice the size ("@2x") for screens of two device pixels to a pixel.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

// Restrained palette shared by all pictures.
const QColor kInk(0x26, 0x2b, 0x35);
const QColor kWhite(0xff, 0xff, 0xff);
const QColor kGreen(0x4a, 0x9b, 0x4e);
const QColor kLeaf(0x6c, 0xbf, 0x5a);
const QColor kRed(0xd9, 0x43, 0x3b);
const QColor kBlue(0x35, 0x74, 0xc4);
const QColor kSky(0xa9, 0xd6, 0xf2);
const QColor kYellow(0xf4, 0xbb, 0x38);
const QColor kBrown(0x9a, 0x61, 0x38);
const QColor kStone(0xe4, 0xdf, 0xd2);
const QColor kGrey(0x8e, 0x96, 0xa1);
const QColor kPink(0xf0, 0x8f, 0x9c);

// Stamps are designed on a 25 x 25 grid; edges sit on half units so that
// a one pixel outline lands exactly on a pixel row at 1:1.
constexpr qreal kStampGrid = 25.0;

// Wraps the painter with helpers that fill a shape and then outline it, so
// every picture gets the same dark contour.
class Art {
public:
    Art(QPainter& painter, qreal inkPx) : p(painter) {
        // Outline width is given in device pixels so it stays crisp at any scale.
        const qreal scale = painter.worldTransform().m11();
        ink = inkPx / scale;
        // A whole multiple of the design grid keeps its edges on pixel boundaries.
        snapping = !qFuzzyCompare(scale, std::round(scale));
        evenInk = std::lround(inkPx) % 2 == 0;
    }

    // When a design is drawn at a fractional scale, move corners onto pixel
    // centres (odd outline widths) or pixel edges (even widths) so outlines stay
    // sharp instead of smearing.
    QPointF snap(QPointF point) const {
        if (!snapping) return point;
        const QTransform& t = p.worldTransform();
        const QPointF d = t.map(point);
        const QPointF s = evenInk ? QPointF(std::round(d.x()), std::round(d.y()))
                                  : QPointF(std::floor(d.x()) + 0.5, std::floor(d.y()) + 0.5);
        return t.inverted().map(s);
    }
    QRectF snap(const QRectF& r) const { return QRectF(snap(r.topLeft()), snap(r.bottomRight())); }

    void shape(const QPainterPath& path, const QColor& fill) {
        p.fillPath(path, fill);
        p.strokePath(path, inkPen());
    }
    void flat(const QPainterPath& path, const QColor& fill) { p.fillPath(path, fill); }

    void rect(const QRectF& r, const QColor& fill) {
        QPainterPath path;
        path.addRect(snap(r));
        shape(path, fill);
    }
    void round(const QRectF& r, qreal radius, const QColor& fill) {
        QPainterPath path;
        path.addRoundedRect(snap(r), radius, radius);
        shape(path, fill);
    }
    void disc(QPointF centre, qreal radius, const QColor& fill) {
        QPainterPath path;
        path.addEllipse(centre, radius, radius);
        shape(path, fill);
    }
    void poly(std::initializer_list<QPointF> points, const QColor& fill) {
        QPolygonF polygon;
        for (QPointF point : points)
            polygon << snap(point);
        QPainterPath path;
        path.addPolygon(polygon);
        path.closeSubpath();
        shape(path, fill);
    }
    void line(QPointF a, QPointF b, qreal widthPx = 1.0, const QColor& colour = kInk,
              Qt::PenCapStyle cap = Qt::FlatCap) {
        QPen pen(colour, widthPx * ink, Qt::SolidLine, cap, Qt::MiterJoin);
        p.setPen(pen);
        p.drawLine(a, b);
    }
    QPen inkPen(qreal factor = 1.0) const {
        return QPen(kInk, ink * factor, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    }

    static QPainterPath polygonPath(std::initializer_list<QPointF> points) {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points)));
        path.closeSubpath();
        return path;
    }

    QPainter& p;
    qreal ink = 1.0;
    bool snapping = false;
    bool evenInk = false;
};

using DrawFn = void (*)(Art&);

// ---------------------------------------------------------------- stamps

void drawPark(Art& a) {
    a.rect({1.5, 20.5, 22, 3}, kLeaf);
    // Bench behind the tree trunk line so the tree stays the main shape.
    a.rect({13.5, 11.5, 9, 2}, kBrown);
    a.rect({13.5, 15.5, 9, 2}, kBrown);
    a.line({15, 17.5}, {15, 20.5}, 2);
    a.line({21, 17.5}, {21, 20.5}, 2);
    a.rect({6.5, 12.5, 3, 8}, kBrown);
    a.disc({8, 8.5}, 6.5, kGreen);
}

void drawPublicOffice(Art& a) {
    a.poly({{1.5, 8.5}, {12.5, 1.5}, {23.5, 8.5}}, kBlue);
    a.rect({1.5, 8.5, 22, 2}, kStone);
    for (qreal x : {2.5, 8.5, 14.5, 20.5})
        a.rect({x, 10.5, 2, 8}, kStone);
    a.rect({1.5, 18.5, 22, 2}, kStone);
    a.rect({0.5, 20.5, 24, 3}, kStone);
    a.rect({11.5, 5.5, 2, 2}, kYellow);
}

void drawBridge(Art& a) {
    // Water first; the bridge body covers it except under the arch.
    a.rect({0.5, 15.5, 24, 8}, kSky);
    a.line({3, 20.5}, {7, 20.5}, 1, kBlue);
    a.line({17, 20.5}, {21, 20.5}, 1, kBlue);
    a.line({10, 22.5}, {15, 22.5}, 1, kBlue);

    QPainterPath body;
    body.moveTo(1.5, 9.5);
    body.lineTo(23.5, 9.5);
    body.lineTo(23.5, 17.5);
    body.lineTo(20.5, 17.5);
    body.arcTo(QRectF(4.5, 9.5, 16, 16), 0, 180);
    body.lineTo(1.5, 17.5);
    body.closeSubpath();
    a.shape(body, kStone);
    // Railing posts make it read as a walkable deck.
    a.rect({0.5, 6.5, 24, 3}, kBrown);
    for (qreal x : {6.5, 12.5, 18.5})
        a.line({x, 7}, {x, 9}, 1);
}

void drawBusStop(Art& a) {
    a.line({3.5, 8}, {3.5, 23}, 2);
    a.disc({3.5, 5}, 3, kYellow);
    a.round({7.5, 2.5, 16, 18}, 3, kGreen);
    a.rect({9.5, 5.5, 12, 7}, kSky);
    a.rect({9.5, 2.5, 12, 2}, kYellow);
    a.rect({9.5, 15.5, 3, 2}, kYellow);
    a.rect({18.5, 15.5, 3, 2}, kYellow);
    a.rect({9.5, 20.5, 3, 2}, kInk);
    a.rect({18.5, 20.5, 3, 2}, kInk);
}

void drawHospital(Art& a) {
    a.rect({2.5, 4.5, 20, 18}, kWhite);
    a.rect({2.5, 2.5, 20, 2}, kGrey);
    QPainterPath cross;
    cross.setFillRule(Qt::WindingFill);
    cross.addRect(a.snap(QRectF(10.5, 6.5, 4, 14)));
    cross.addRect(a.snap(QRectF(5.5, 11.5, 14, 4)));
    a.flat(cross.simplified(), kRed);
    a.p.strokePath(cross.simplified(), a.inkPen());
}

void drawAirport(Art& a) {
    QPainterPath plane;
    plane.moveTo(12.5, 0.5);
    plane.cubicTo(14, 0.5, 14.5, 2.5, 14.5, 4.5);
    plane.lineTo(14.5, 8.5);
    plane.lineTo(24, 14);
    plane.lineTo(24, 16.5);
    plane.lineTo(14.5, 13.5);
    plane.lineTo(14.5, 19);
    plane.lineTo(18, 21.5);
    plane.lineTo(18, 23.5);
    plane.lineTo(12.5, 22);
    plane.lineTo(7, 23.5);
    plane.lineTo(7, 21.5);
    plane.lineTo(10.5, 19);
    plane.lineTo(10.5, 13.5);
    plane.lineTo(1, 16.5);
    plane.lineTo(1, 14);
    plane.lineTo(10.5, 8.5);
    plane.lineTo(10.5, 4.5);
    plane.cubicTo(10.5, 2.5, 11, 0.5, 12.5, 0.5);
    plane.closeSubpath();
    a.shape(plane, kBlue);
}

void drawMountain(Art& a) {
    QPainterPath hills =
        Art::polygonPath({{0.5, 21.5}, {7.5, 11.5}, {10, 14.5}, {14.5, 3.5}, {24.5, 21.5}});
    a.flat(hills, kGreen);
    // Snow cap is clipped to the peak so only its ragged lower edge needs ink.
    a.p.save();
    a.p.setClipPath(hills);
    a.flat(Art::polygonPath(
               {{9, 2}, {22, 2}, {20, 12}, {16.5, 10}, {14.5, 12.5}, {12.5, 10}, {10, 12}}),
           kWhite);
    QPainterPath hem;
    hem.moveTo(10, 12);
    hem.lineTo(12.5, 10);
    hem.lineTo(14.5, 12.5);
    hem.lineTo(16.5, 10);
    hem.lineTo(20, 12);
    a.p.strokePath(hem, a.inkPen());
    a.p.restore();
    // Round joins keep the sharp summits from turning into thin spikes.
    QPen ridge = a.inkPen();
    ridge.setJoinStyle(Qt::RoundJoin);
    a.p.strokePath(hills, ridge);
    a.rect({0.5, 21.5, 24, 2}, kBrown);
}

void drawShops(Art& a) {
    a.rect({3.5, 9.5, 18, 13}, kStone);
    a.rect({5.5, 13.5, 8, 6}, kSky);
    a.rect({15.5, 13.5, 4, 9}, kBrown);
    // Striped awning with a scalloped hem, the usual shop front cue.
    // Stripe borders fall on whole pixels so the colours do not blur together.
    const qreal edges[] = {1.5, 6, 10, 15, 19, 23.5};
    QPainterPath awning;
    awning.moveTo(edges[0], 3.5);
    awning.lineTo(edges[5], 3.5);
    awning.lineTo(edges[5], 8.5);
    for (int i = 4; i >= 0; --i) {
        const qreal w = edges[i + 1] - edges[i];
        awning.arcTo(QRectF(edges[i], 8.5 - w / 2, w, w), 0, -180);
    }
    awning.closeSubpath();
    a.p.save();
    a.p.setClipPath(awning);
    for (int i = 0; i < 5; ++i)
        a.p.fillRect(QRectF(edges[i], 3, edges[i + 1] - edges[i], 9), i % 2 ? kWhite : kRed);
    a.p.restore();
    a.p.strokePath(awning, a.inkPen());
}

void drawStation(Art& a) {
    // Rails converge under the train to suggest a track.
    a.line({8, 19}, {3.5, 24.5}, 2);
    a.line({17, 19}, {21.5, 24.5}, 2);
    a.line({5, 22.5}, {20, 22.5}, 1);
    QPainterPath body;
    body.moveTo(5.5, 19.5);
    body.lineTo(5.5, 7.5);
    body.cubicTo(5.5, 3, 8, 1.5, 12.5, 1.5);
    body.cubicTo(17, 1.5, 19.5, 3, 19.5, 7.5);
    body.lineTo(19.5, 19.5);
    body.closeSubpath();
    a.shape(body, kBlue);
    a.round({7.5, 4.5, 10, 6}, 1.5, kSky);
    a.rect({5.5, 12.5, 14, 2}, kWhite);
    a.disc({9, 16.5}, 1.4, kYellow);
    a.disc({16, 16.5}, 1.4, kYellow);
}

void drawHouse(Art& a) {
    a.rect({16.5, 3.5, 3, 6}, kBrown);
    a.rect({4.5, 11.5, 16, 11}, kStone);
    a.poly({{1.5, 12.5}, {12.5, 2.5}, {23.5, 12.5}}, kRed);
    a.rect({7.5, 15.5, 4, 7}, kBrown);
    a.rect({14.5, 15.5, 4, 4}, kSky);
}

void drawSchool(Art& a) {
    a.line({12.5, 7}, {12.5, 0.5}, 1);
    a.rect({12.5, 0.5, 5, 3}, kRed);
    a.rect({1.5, 11.5, 22, 11}, kYellow);
    a.poly({{7.5, 22.5}, {7.5, 10.5}, {12.5, 5.5}, {17.5, 10.5}, {17.5, 22.5}}, kStone);
    a.disc({12.5, 11}, 2, kWhite);
    a.rect({11.5, 17.5, 2, 5}, kBrown);
    a.rect({3.5, 14.5, 2, 3}, kSky);
    a.rect({19.5, 14.5, 2, 3}, kSky);
}

struct Stamp {
    int code;
    DrawFn draw;
};

const Stamp kStamps[] = {
    {1009, drawPark},     {1010, drawPublicOffice}, {1011, drawBridge},   {1012, drawBusStop},
    {1013, drawHospital}, {1014, drawAirport},      {1015, drawMountain}, {1016, drawShops},
    {1017, drawStation},  {1018, drawHouse},        {1019, drawSchool},
};

// ---------------------------------------------------------------- tools
// Tool icons are designed on a 20 x 20 grid with two pixel strokes.

void drawToolLine(Art& a) {
    a.line({3, 17}, {17, 3}, 2, kInk, Qt::RoundCap);
}

void drawToolDotted(Art& a) {
    for (int i = 0; i < 5; ++i) {
        const qreal t = 3.5 + i * 3.25;
        a.p.setPen(Qt::NoPen);
        a.p.setBrush(kInk);
        a.p.drawEllipse(QPointF(t, 20 - t), 1.25, 1.25);
    }
}

void drawToolRect(Art& a) {
    a.p.setPen(a.inkPen(2));
    a.p.setBrush(Qt::NoBrush);
    a.p.drawRect(QRectF(3, 4, 14, 12));
}

void drawToolCircle(Art& a) {
    a.p.setPen(a.inkPen(2));
    a.p.setBrush(Qt::NoBrush);
    a.p.drawEllipse(QPointF(10, 10), 7, 7);
}

// The filled shapes come in two layers: the outline, as the empty shape's, and
// the inside alone, which the editor paints in the colour the tool fills with.
void drawToolFilledRect(Art& a) {
    a.p.setPen(Qt::NoPen);
    a.p.setBrush(kWhite);
    a.p.drawRect(QRectF(3, 4, 14, 12));
}

void drawToolFilledCircle(Art& a) {
    a.p.setPen(Qt::NoPen);
    a.p.setBrush(kWhite);
    a.p.drawEllipse(QPointF(10, 10), 7, 7);
}

void drawToolText(Art& a) {
    // The syllable is built from strokes so no installed font is needed.
    QPainterPath giyeok;
    giyeok.moveTo(2.5, 5);
    giyeok.lineTo(9, 5);
    giyeok.cubicTo(9, 10, 7, 14, 3, 16.5);
    QPainterPath a_vowel;
    a_vowel.moveTo(12, 2.5);
    a_vowel.lineTo(12, 17.5);
    a_vowel.moveTo(12, 9.5);
    a_vowel.lineTo(15, 9.5);
    QPen pen(kInk, 2.2 * a.ink, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    a.p.strokePath(giyeok, pen);
    a.p.strokePath(a_vowel, pen);
    // Text cursor beside the letter.
    a.line({17.5, 3.5}, {17.5, 16.5}, 1, kBlue);
    a.line({16, 3}, {19, 3}, 1, kBlue);
    a.line({16, 17}, {19, 17}, 1, kBlue);
}

void drawToolEraser(Art& a) {
    a.line({8, 17.5}, {18, 17.5}, 1);
    a.p.save();
    a.p.translate(10, 10.5);
    a.p.rotate(-45);
    a.rect({-1, -3.5, 8, 7}, kBlue);
    a.rect({-7, -3.5, 6, 7}, kPink);
    a.p.restore();
}

const DrawFn kTools[] = {drawToolLine, drawToolDotted, drawToolRect, drawToolCircle,
                         drawToolRect, drawToolCircle, drawToolText, drawToolEraser};

struct FillLayer {
    int tool;
    DrawFn draw;
};
const FillLayer kFills[] = {{5, drawToolFilledRect}, {6, drawToolFilledCircle}};

// ---------------------------------------------------------------- app icon
// Designed on a 48 x 48 grid.

void drawAppIcon(Art& a) {
    // Folded sheet: four panels with alternating shade along a zigzag.
    const qreal xs[] = {3, 17, 31, 45};
    const qreal top[] = {12, 8, 12, 8};
    const qreal bottom[] = {44, 40, 44, 40};
    const QColor panels[] = {QColor(0xdd, 0xef, 0xc9), QColor(0xc3, 0xe0, 0xa9),
                             QColor(0xdd, 0xef, 0xc9)};
    QPainterPath sheet;
    sheet.moveTo(xs[0], top[0]);
    for (int i = 1; i < 4; ++i)
        sheet.lineTo(xs[i], top[i]);
    for (int i = 3; i >= 0; --i)
        sheet.lineTo(xs[i], bottom[i]);
    sheet.closeSubpath();
    for (int i = 0; i < 3; ++i) {
        a.flat(Art::polygonPath({{xs[i], top[i]},
                                 {xs[i + 1], top[i + 1]},
                                 {xs[i + 1], bottom[i + 1]},
                                 {xs[i], bottom[i]}}),
               panels[i]);
    }
    // Map features clipped to the sheet: a river and a road.
    a.p.save();
    a.p.setClipPath(sheet);
    QPainterPath river;
    river.moveTo(1, 35);
    river.cubicTo(12, 30, 20, 42, 30, 36);
    river.cubicTo(36, 32, 40, 35, 47, 31);
    a.p.strokePath(river, QPen(kBlue, 3.0, Qt::SolidLine, Qt::FlatCap));
    QPainterPath road;
    road.moveTo(8, 5);
    road.lineTo(13, 47);
    a.p.strokePath(road, QPen(kYellow, 3.0, Qt::SolidLine, Qt::FlatCap));
    QPainterPath road2;
    road2.moveTo(1, 22);
    road2.lineTo(47, 19);
    a.p.strokePath(road2, QPen(kWhite, 2.4, Qt::SolidLine, Qt::FlatCap));
    a.p.restore();
    for (int i = 1; i < 3; ++i)
        a.line({xs[i], top[i]}, {xs[i], bottom[i]}, 0.8);
    a.p.strokePath(sheet, a.inkPen());

    // Location pin: teardrop with a white hole.
    QPainterPath pin;
    const QPointF tip(30, 35);
    pin.moveTo(tip);
    pin.cubicTo(27, 28, 21, 24, 21, 17);
    pin.arcTo(QRectF(21, 8, 18, 18), 180, -180);
    pin.cubicTo(39, 24, 33, 28, tip.x(), tip.y());
    pin.closeSubpath();
    a.shape(pin, kRed);
    a.disc({30, 17}, 3.6, kWhite);
}

// ---------------------------------------------------------------- output

QImage render(DrawFn draw, int size, qreal grid, qreal inkPx, const QColor& background) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / grid, size / grid);
    Art art(painter, inkPx);
    draw(art);
    painter.end();
    return image;
}

bool save(const QImage& image, const QString& path, const char* format) {
    if (!image.save(path, format)) {
        std::fprintf(stderr, "plandra-artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Drawing needs no display; default to offscreen so it runs headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    if (argc != 2) {
        std::fprintf(stderr, "usage: plandra-artwork OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath("stamps") || !out.mkpath("icons")) {
        std::fprintf(stderr, "plandra-artwork: cannot create folders in %s\n", argv[1]);
        return 1;
    }

    bool ok = true;
    // 1: the pictures the map uses; 2: the same drawings for a screen of twice the density.
    for (int scale : {1, 2}) {
        const QString suffix = scale == 1 ? QString() : QStringLiteral("@2x");
        for (const Stamp& stamp : kStamps) {
            // The map format expects 24-bit BMP on an opaque white ground.
            const QImage image = render(stamp.draw, 25 * scale, kStampGrid, scale, kWhite)
                                     .convertToFormat(QImage::Format_RGB888);
            ok &= save(image, out.filePath(QString("stamps/%1%2.bmp").arg(stamp.code).arg(suffix)),
                       "BMP");
        }

        auto icon = [&](int number, const QString& layer) {
            return out.filePath(
                QString("icons/tool%1%2%3.png").arg(number, 2, 10, QChar('0')).arg(layer, suffix));
        };
        int number = 1;
        for (DrawFn draw : kTools)
            ok &= save(render(draw, 20 * scale, 20.0, scale, Qt::transparent), icon(number++, {}),
                       "PNG");
        for (const Stamp& stamp : kStamps)
            ok &= save(render(stamp.draw, 20 * scale, kStampGrid, scale, Qt::transparent),
                       icon(number++, {}), "PNG");
        for (const FillLayer& fill : kFills)
            ok &= save(render(fill.draw, 20 * scale, 20.0, scale, Qt::transparent),
                       icon(fill.tool, QStringLiteral("_fill")), "PNG");
    }

    // The desktop's icon theme sizes, each also for a screen of twice the density.
    for (int size : {48, 256}) {
        for (int scale : {1, 2}) {
            const int px = size * scale;
            // Outline thickens with size so the large icon keeps the same look.
            const QImage image = render(drawAppIcon, px, 48.0, 1.5 * px / 48.0, Qt::transparent);
            const QString name = QString("icons/plandra-%1%2.png")
                                     .arg(size)
                                     .arg(scale == 1 ? QString() : QStringLiteral("@2x"));
            ok &= save(image, out.filePath(name), "PNG");
        }
    }
    return ok ? 0 : 1;
}
