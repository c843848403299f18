// The editor on a screen of two device pixels to a pixel (run with QT_SCALE_FACTOR=2): icons and
// stamps drawn at that density, while the canvas and the saved pictures keep their pixel sizes.
#include "EditorFixture.h"
#include "Pictures.h"

#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace {
QToolButton* Button(FrmMap& w, int index) {
    return w.findChild<QToolButton*>(QString("tbrTool_%1").arg(index));
}

int Dist(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The opaque pixels of the picture appear unchanged somewhere in the grab, near its top-left.
bool Shows(const QImage& grab, const QImage& picture, int reach) {
    for (int dy = 0; dy <= reach; ++dy) {
        for (int dx = 0; dx <= reach; ++dx) {
            bool all = true;
            for (int y = 0; all && y < picture.height(); ++y)
                for (int x = 0; all && x < picture.width(); ++x)
                    if (qAlpha(picture.pixel(x, y)) == 255)
                        all = grab.pixel(x + dx, y + dy) == picture.pixel(x, y);
            if (all) return true;
        }
    }
    return false;
}

// Premultiplied pixels within a tolerance: the pixmap keeps its pixels premultiplied, and the
// conversion's rounding of semi-transparent pixels differs between processors.
bool SameWithin(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size()) return false;
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The stored words, not pixel(), which would undo the premultiplication.
    for (int y = 0; y < pa.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(pa.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(pb.constScanLine(y));
        for (int x = 0; x < pa.width(); ++x)
            if (Dist(p[x], q[x]) > tolerance || std::abs(qAlpha(p[x]) - qAlpha(q[x])) > tolerance)
                return false;
    }
    return true;
}

QImage Grab(QWidget* w, QRect part = QRect(QPoint(0, 0), QSize(-1, -1))) {
    return w->grab(part).toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

class TstHiDpi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        QCOMPARE(w.devicePixelRatioF(), 2.0);
    }

    // Each toolbar button shows its icon drawn for this density, not the 1x icon enlarged.
    void toolbarIcons_data() {
        QTest::addColumn<int>("index");
        for (int i = 1; i <= 19; ++i)
            if (i != 5 && i != 6) QTest::addRow("%d", i) << i;
    }
    void toolbarIcons() {
        QFETCH(int, index);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        const QString name = QString(":/icons/tool%1%2.png").arg(index, 2, 10, QChar('0'));
        const QImage sharp = QImage(name.arg("@2x")).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(sharp.size(), QSize(40, 40));
        const QImage grab = Grab(Button(w, index));
        QCOMPARE(grab.size(), QSize(48, 48));
        QVERIFY(Shows(grab, sharp, 8));
        QVERIFY(SameWithin(Button(w, index)->icon().pixmap(QSize(20, 20), 2.0).toImage(), sharp, 2));
    }

    // A stamp shows its sharp drawing while its picture is untouched, placed or rebuilt; the
    // box's own picture, which the save draws into the map, stays 25 x 25.
    void stampsAreSharp() {
        TestEnv env;
        SeedDatabase(env, "00001", {{.MSeq = 1, .MPriority = 10, .L = 40, .T = 40, .picIndex = 1}});
        EditorRun run(env);
        FrmMap& w = run.Open();
        QTest::mouseClick(Button(w, 9), Qt::LeftButton);
        for (const auto& [n, id] : {std::pair{1, 1010}, std::pair{2, 1009}}) {
            ItemBox& box = (*w.Picture2)(n);
            QCOMPARE(box.size(), QSize(25, 25));
            QCOMPARE(box.Image().size(), QSize(25, 25));
            QCOMPARE(box.Image(), LoadResPicture(id));
            const QImage sharp = QImage(QString(":/stamps/%1@2x.bmp").arg(id))
                                     .convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(sharp.size(), QSize(50, 50));
            QCOMPARE(Grab(w.Picture1, box.geometry()), sharp);
        }
        // Once something is drawn into its picture, the box shows that picture.
        ItemBox& box = (*w.Picture2)(2);
        box.Draw().PSet(QPointF(3, 3), Qt::red);
        box.update();
        const QImage shown = Grab(w.Picture1, box.geometry());
        QCOMPARE(shown.pixelColor(6, 6), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(7, 7), QColor(Qt::red));
    }

    // Figures land on the canvas pixels under the pointer; the pictures are saved at 490 x 325
    // with the stamps' own 25 x 25 pictures drawn in.
    void canvasAndPicturesKeepTheirSize() {
        TestEnv env;
        EditorRun run(env);
        run.Launch("42");
        FrmMap& w = run.Open();
        QCOMPARE(w.Picture1->size(), QSize(490, 325));
        QCOMPARE(w.Picture1->Image().size(), QSize(490, 325));
        QTest::mouseClick(Button(w, 3), Qt::LeftButton);
        run.Drag(w.Picture1, {20, 30}, {120, 80});
        const QImage canvas = w.Picture1->Image();
        QCOMPARE(canvas.size(), QSize(490, 325));
        QCOMPARE(canvas.pixelColor(20, 30), QColor(Qt::black));
        QCOMPARE(canvas.pixelColor(120, 80), QColor(Qt::black));
        QCOMPARE(canvas.pixelColor(21, 31), QColor(Qt::white));
        QTest::mouseClick(Button(w, 13), Qt::LeftButton);
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        const QImage back(env.MapsDir() + "00042_Back.jpg");
        const QImage map(env.MapsDir() + "00042.jpg");
        QCOMPARE(back.size(), QSize(490, 325));
        QCOMPARE(map.size(), QSize(490, 325));
        const QImage stamp = LoadResPicture(1013);
        int worst = 0;
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x)
                worst = std::max(worst, Dist(map.pixel(245 + x, 162 + y), stamp.pixel(x, y)));
        QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
    }
};

QTEST_MAIN(TstHiDpi)
#include "tst_hidpi.moc"
