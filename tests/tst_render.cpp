// Opening a stored map: the item boxes built from the rows, and taking them down again.
#include "EditorFixture.h"
#include "Fonts.h"
#include "GobalMod.h"
#include "Pictures.h"

#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <map>

namespace {
bool SameImage(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}
} // namespace

class TstRender : public QObject {
    Q_OBJECT
private slots:
    // A box's printed text has the pixels of the text drawn into a plain image, and the box is
    // cleared and drawn on again afterwards.
    void printedTextKeepsItsPixels() {
        QWidget window;
        window.resize(200, 100);
        CanvasBox canvas(&window, QSize(200, 100));
        ItemBoxArray& boxes = canvas.Items();
        ItemBox& box = boxes.Load(1);
        box.resize(120, 30);
        box.SetBackColor(QColor(255, 255, 204));
        box.SetForeColor(QColor(0, 0, 160));
        box.setFont(QFont(SubstituteFamily(QStringLiteral("굴림")), 14));
        box.Print(QStringLiteral("약도 Map 123"));
        const QImage printed = box.Image();
        bool ink = false;
        for (int y = 0; y < printed.height(); ++y)
            for (int x = 0; x < printed.width(); ++x)
                ink = ink || printed.pixelColor(x, y) != QColor(255, 255, 204);
        QVERIFY(ink);

        // The same text printed into a 32-bit image of its own gives the same pixels.
        QImage plain(box.ScaleWidth(), box.ScaleHeight(), QImage::Format_RGB32);
        plain.fill(QColor(255, 255, 204));
        {
            QPainter p(&plain);
            p.setFont(box.font());
            p.setPen(QColor(0, 0, 160));
            p.drawText(plain.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                       QStringLiteral("약도 Map 123"));
        }
        QCOMPARE(printed.convertToFormat(QImage::Format_RGB32), plain);

        // Cleared: the back colour everywhere.
        box.SetBackColor(QColor(200, 0, 0));
        const QImage cleared = box.Image().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < cleared.height(); ++y)
            for (int x = 0; x < cleared.width(); ++x)
                QCOMPARE(cleared.pixelColor(x, y), QColor(200, 0, 0));

        // Drawn on after a print: the line lands on the text's pixels, nothing else changes.
        box.Print(QStringLiteral("AB"));
        const QImage before = box.Image().convertToFormat(QImage::Format_RGB32);
        box.Draw().Line(QPointF(0, 25), QPointF(119, 25), QColor(0, 200, 0));
        const QImage after = box.Image().convertToFormat(QImage::Format_RGB32);
        for (int x = 0; x < after.width(); ++x)
            QCOMPARE(after.pixelColor(x, 25), QColor(0, 200, 0));
        QCOMPARE(after.copy(0, 0, after.width(), 25), before.copy(0, 0, before.width(), 25));
    }

    void boxesForLiveTextsAndStamps() {
        TestEnv env;
        SeedDatabase(
            env, "00042",
            {{.MSeq = 1, .MPriority = 0, .L = 5, .T = 5, .R = 9, .B = 9, .picIndex = 9},
             {.MSeq = 2, .MPriority = 3, .picIndex = 8},
             {.MSeq = 3,
              .MPriority = 7,
              .L = 10,
              .T = 20,
              .R = 70,
              .B = 36,
              .MString = "가나다",
              .picIndex = 1,
              .FontWidth = 12,
              .FontType = "굵게",
              .FontKind = "NanumGothic"},
             {.MSeq = 5, .MPriority = 9, .L = 100, .T = 40, .R = 125, .B = 65, .picIndex = 2},
             {.MSeq = 6,
              .MPriority = 19,
              .L = 300,
              .T = 200,
              .R = 1,
              .B = 1,
              .picIndex = 3,
              .IsDelete = true},
             {.MSeq = 8,
              .MPriority = 7,
              .L = 50,
              .T = 100,
              .R = 90,
              .B = 115,
              .MString = "abc",
              .picIndex = 4,
              .FontWidth = 20,
              .FontType = "기울임꼴",
              .FontKind = "DejaVu Sans"}});
        EditorRun run(env);
        run.Launch("42");
        FrmMap& w = run.Open();
        QVERIFY(run.dialogs.shown.empty());
        QCOMPARE(w.Picture2->Indexes(), (std::vector<int>{1, 2, 4}));

        ItemBox& text = (*w.Picture2)(1);
        QVERIFY(text.isVisible());
        QCOMPARE(text.geometry(), QRect(10, 20, 60, 16));
        QCOMPARE(text.font().family(), QString("NanumGothic"));
        QVERIFY(text.font().bold());
        QVERIFY(!text.font().italic());
        QCOMPARE(text.font().pointSize(), 12);
        // The text is printed from the top-left corner in the template's fore colour.
        bool dark = false;
        for (int x = 0; x < 30 && !dark; ++x)
            for (int y = 0; y < 16 && !dark; ++y)
                dark = qGray(text.Image().pixel(x, y)) < 100;
        QVERIFY(dark);
        // ... across the whole box, even though the box got its size before it was shown.
        bool inkAtEnd = false;
        for (int x = 35; x < 60 && !inkAtEnd; ++x)
            for (int y = 0; y < 16 && !inkAtEnd; ++y)
                inkAtEnd = qGray(text.Image().pixel(x, y)) < 100;
        QVERIFY(inkAtEnd);

        ItemBox& stamp = (*w.Picture2)(2);
        QCOMPARE(stamp.geometry(), QRect(100, 40, 25, 25));
        QVERIFY(SameImage(stamp.Image(), LoadResPicture(1009)));

        ItemBox& italic = (*w.Picture2)(4);
        QVERIFY(italic.font().italic());
        QCOMPARE(italic.font().pointSize(), 20);

        // The highest box number of the live rows, the plain record's included.
        QCOMPARE(w.Document().CurPicIndex, std::int16_t(9));
        QCOMPARE(w.Document().CurSeq, std::int16_t(8));
    }

    void everyStampHasItsPicture() {
        TestEnv env;
        std::vector<SeedRow> rows;
        for (int k = 9; k <= 19; ++k)
            rows.push_back({.MSeq = std::int16_t(k),
                            .MPriority = std::int16_t(k),
                            .L = k * 30,
                            .T = 10,
                            .picIndex = std::int16_t(k)});
        SeedDatabase(env, "00001", rows);
        EditorRun run(env);
        FrmMap& w = run.Open();
        for (int k = 9; k <= 19; ++k) {
            QVERIFY(SameImage((*w.Picture2)(k).Image(), LoadResPicture(1000 + k)));
            QCOMPARE((*w.Picture2)(k).pos(), QPoint(k * 30, 10));
        }
    }

    // A failing step of a row is skipped; the rest of the row and the other rows still build.
    void failingStepsAreSkipped() {
        TestEnv env;
        SeedDatabase(env, "00001",
                     {{.MSeq = 1,
                       .MPriority = 7,
                       .L = 10,
                       .T = 10,
                       .R = 60,
                       .B = 30,
                       .MString = "x",
                       .picIndex = 1,
                       .FontWidth = 14,
                       .FontType = "굵게"},
                      // the same box number again: applied to the existing box
                      {.MSeq = 2, .MPriority = 9, .L = 200, .T = 100, .picIndex = 1},
                      // no picture for this kind: the box is still shown and placed
                      {.MSeq = 3, .MPriority = 25, .L = 300, .T = 50, .picIndex = 2},
                      // inverted rectangle: the box keeps the template's size
                      {.MSeq = 4,
                       .MPriority = 7,
                       .L = 80,
                       .T = 80,
                       .R = 20,
                       .B = 90,
                       .MString = "y",
                       .picIndex = 3,
                       .FontWidth = 9,
                       .FontType = "없음"}});
        EditorRun run(env);
        FrmMap& w = run.Open();
        QVERIFY(run.dialogs.shown.empty());
        ItemBox& first = (*w.Picture2)(1);
        QCOMPARE(first.pos(), QPoint(200, 100));
        QCOMPARE(first.size(), QSize(50, 20));
        QVERIFY(
            SameImage(first.Image().copy(0, 0, 25, 20), LoadResPicture(1009).copy(0, 0, 25, 20)));
        ItemBox& missing = (*w.Picture2)(2);
        QVERIFY(missing.isVisible());
        QCOMPARE(missing.geometry(), QRect(300, 50, 25, 25));
        ItemBox& inverted = (*w.Picture2)(3);
        QCOMPARE(inverted.size(), QSize(25, 25));
        // An unknown style leaves bold and italic as the template has them.
        QVERIFY(!inverted.font().bold());
        QVERIFY(!inverted.font().italic());
        QCOMPARE(w.Document().CurSeq, std::int16_t(4));
    }

    // On a map of many rows the texts are drawn on worker threads while the boxes are built: the
    // boxes come out as on a small map, drawn in place, the failing and repeated rows included.
    void textsDrawnBesideTheBuildMatchThoseDrawnInPlace() {
        const auto text = [](std::int16_t seq, std::int32_t L, std::int32_t R, QString s,
                             std::int16_t n, std::int16_t size, QString type, QString face) {
            return SeedRow{.MSeq = seq,
                           .MPriority = 7,
                           .L = L,
                           .T = 10 + 20 * seq,
                           .R = R,
                           .B = 26 + 20 * seq,
                           .MString = std::move(s),
                           .picIndex = n,
                           .FontWidth = size,
                           .FontType = std::move(type),
                           .FontKind = std::move(face)};
        };
        const std::vector<SeedRow> rows{
            text(1, 10, 80, "가나다 123", 1, 9, "보통", "NanumGothic"),
            text(2, 10, 200, "굵게 기울임 abc", 2, 14, "굵게 기울임꼴", "NanumGothic"),
            text(3, 10, 40, "a box too small for its text", 3, 12, "기울임꼴", "DejaVu Sans"),
            text(4, 10, 90, "tab\there\nnew line", 4, 9, "굵게", "굴림체"),
            text(5, 10, 90, "", 5, 9, "보통", "NanumGothic"),
            // drawn over the first row's text in the same box
            text(6, 30, 120, "덧씀", 1, 11, "굵게", "NanumGothic"),
            // inverted: the template's size
            text(7, 90, 10, "뒤집힘", 6, 9, "보통", "NanumGothic"),
            // no size: the template's font size
            text(8, 10, 90, "크기 없음", 7, 0, "보통", "DejaVu Sans"),
            // a stamp over a text box
            {.MSeq = 9, .MPriority = 12, .L = 5, .T = 5, .picIndex = 2},
            text(10, 10, 100, "끝", 8, 16, "없음", "없는 글꼴"),
        };
        std::vector<std::map<int, QImage>> seen;
        for (int fillers : {0, 2000}) {
            TestEnv env;
            std::vector<SeedRow> map = rows;
            for (int i = 0; i < fillers; ++i)
                map.push_back({.MSeq = std::int16_t(100 + i),
                               .MPriority = std::int16_t(9 + i % 11),
                               .L = 300 + i % 7 * 25,
                               .T = i % 9 * 30,
                               .picIndex = std::int16_t(100 + i)});
            SeedDatabase(env, "00001", map);
            EditorRun run(env);
            FrmMap& w = run.Open();
            QVERIFY(run.dialogs.shown.empty());
            QCOMPARE(w.Picture2->Count(), 9 + fillers);
            std::map<int, QImage>& images = seen.emplace_back();
            for (int n = 1; n <= 8; ++n) {
                const ItemBox& box = (*w.Picture2)(n);
                images[n] = box.Image();
                // the place and size go into the comparison too
                images[n].setText("geometry", QString("%1 %2 %3 %4")
                                                  .arg(box.x())
                                                  .arg(box.y())
                                                  .arg(box.width())
                                                  .arg(box.height()));
            }
        }
        for (int n = 1; n <= 8; ++n) {
            QCOMPARE(seen[1][n].text("geometry"), seen[0][n].text("geometry"));
            QVERIFY2(seen[1][n] == seen[0][n], qPrintable(QString("box %1").arg(n)));
        }
        // The texts are there, not blank boxes.
        QImage blank = seen[1][2].copy();
        blank.fill(blank.pixel(blank.width() - 1, blank.height() - 1));
        QVERIFY(seen[1][2] != blank);
    }

    // A map of many Korean labels, cut short and overlapping, and stamps: the canvas shows, by
    // pixel, what boxes with images of their own showed (each text printed into a plain image
    // of its box, each stamp's picture, drawn in order), after the start-up's paint and after
    // the repaints of a drag across it.
    void manyLabelsShowAsPrintedIntoImages() {
        TestEnv env;
        std::vector<SeedRow> rows;
        const QStringList faces{"NanumGothic", "굴림체", "DejaVu Sans"};
        const QStringList styles{"보통", "굵게", "기울임꼴", "굵게 기울임꼴"};
        for (int i = 1; i <= 600; ++i) {
            const int x = (i * 37) % 430, y = (i * 53) % 300;
            if (i % 2) {
                QString label;
                for (int k = 0; k < 10 + i % 21; ++k)
                    label += QChar(0xAC00 + (i * 131 + k * 977) % 11172);
                if (i % 5 == 0 && label.size() <= 25) label += QStringLiteral(" 12-3");
                const int w = 40 + (i * 29) % 260, h = 12 + i % 10;
                rows.push_back({.MSeq = std::int16_t(i),
                                .MPriority = 7,
                                .L = x,
                                .T = y,
                                .R = x + w,
                                .B = y + h,
                                .MString = label,
                                .picIndex = std::int16_t(i),
                                .FontWidth = std::int16_t(8 + i % 7),
                                .FontType = styles[i % 4],
                                .FontKind = faces[i % 3]});
            } else {
                rows.push_back({.MSeq = std::int16_t(i),
                                .MPriority = std::int16_t(9 + i % 11),
                                .L = x,
                                .T = y,
                                .picIndex = std::int16_t(i)});
            }
        }
        SeedDatabase(env, "00001", rows);
        EditorRun run(env);
        FrmMap& w = run.Open();
        QVERIFY(run.dialogs.shown.empty());
        QCOMPARE(w.Picture2->Count(), 601);
        QTRY_VERIFY(w.Document().MapShown());
        QApplication::processEvents();

        std::map<int, const SeedRow*> byBox;
        for (const SeedRow& r : rows)
            byBox[r.picIndex] = &r;
        const auto expected = [&] {
            QImage canvas = w.Picture1->Image().convertToFormat(QImage::Format_RGB32);
            QPainter p(&canvas);
            w.Picture2->ForEachShown([&](const ItemBox& box) {
                const SeedRow& r = *byBox.at(box.Index());
                QImage own;
                if (r.MPriority == 7) {
                    own = QImage(box.ScaleWidth(), box.ScaleHeight(), QImage::Format_RGB32);
                    own.fill(box.BackColor());
                    QPainter t(&own);
                    t.setFont(box.font());
                    t.setPen(box.ForeColor());
                    t.drawText(own.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                               r.MString);
                } else {
                    own = LoadResPicture(r.MPriority + 1000);
                }
                p.drawImage(box.pos(), own);
            });
            return canvas;
        };
        // What is on the screen, as the repaints left it.
        const auto onScreen = [&] {
            const QPoint at = w.Picture1->mapTo(&w, QPoint(0, 0));
            return w.screen()
                ->grabWindow(w.winId(), at.x(), at.y(), w.Picture1->width(), w.Picture1->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        const QImage before = expected();
        QCOMPARE(w.Picture1->grab().toImage().convertToFormat(QImage::Format_RGB32), before);
        QCOMPARE(onScreen(), before);

        // A label dragged over the others and back: only the parts it left and reached are
        // painted again, and they come out as a whole repaint would.
        ItemBox& held = (*w.Picture2)(301);
        const QPoint from = held.pos() + QPoint(3, 3);
        run.Drag(w.Picture1, from, QPoint(200, 150), 6);
        QApplication::processEvents();
        QCOMPARE(onScreen(), expected());
        QVERIFY(onScreen() != before);
        w.mnuUndo_Click();
        QApplication::processEvents();
        QCOMPARE(held.pos(), from - QPoint(3, 3));
        QCOMPARE(onScreen(), before);
        QVERIFY(run.dialogs.shown.empty());
    }

    void nullFontValues() {
        TestEnv env;
        SeedDatabase(env, "00001",
                     {{.MSeq = 1,
                       .MPriority = 7,
                       .L = 1,
                       .T = 1,
                       .R = 40,
                       .B = 20,
                       .MString = "x",
                       .picIndex = 1,
                       .FontType = "굵게"}});
        // FontKind is stored null by the fixture for text rows without a face; make the size null
        // too.
        {
            auto db = Workspace::Default().OpenDatabase(DbPathOf(env.DbDir(), "00001"));
            db->Execute("UPDATE MapInfo SET FontWidth = NULL");
        }
        EditorRun run(env);
        FrmMap& w = run.Open();
        QVERIFY(run.dialogs.shown.empty());
        ItemBox& box = (*w.Picture2)(1);
        // 굴림체, by the installed face that stands in for it.
        QCOMPARE(box.font().family(), SubstituteFamily("굴림체"));
        QVERIFY(box.font().bold());
        QCOMPARE(box.font().pointSize(), (*w.Picture2)(0).font().pointSize());
    }

    // Rows of the same font fields share the font made for the first of them: every box still
    // gets the font, and shows the text, it gets on a map of its own rows alone, whatever the
    // fields hold (faces, styles and sizes of other types, null, out of range) and whatever
    // font its box had before (a second row of the same box number).
    void rowsOfLikeFontFieldsGetTheFontsOfTheirRowsAlone() {
        // Per case its rows: the face, style and size as SQL values, and the box number.
        struct Row {
            const char *face, *style, *size;
            std::int16_t n;
        };
        const std::vector<std::vector<Row>> cases{
            {{"'NanumGothic'", "'보통'", "9", 1}},
            {{"'NanumGothic'", "'굵게'", "9", 2}},
            {{"'NanumGothic'", "'굵게 기울임꼴'", "14", 3}},
            {{"NULL", "'보통'", "12", 4}},
            {{"'NanumGothic'", "NULL", "12", 5}},
            {{"'NanumGothic'", "'보통'", "NULL", 6}},
            {{"'NanumGothic'", "'보통'", "0", 7}},
            {{"'NanumGothic'", "'보통'", "9.6", 8}},
            {{"'NanumGothic'", "'보통'", "'9x'", 9}},
            {{"X'4142'", "'보통'", "9", 10}},
            {{"12", "12", "9", 11}},
            {{"'NanumGothic'", "'없음'", "2000", 12}},
            {{"NULL", "NULL", "NULL", 15}},
            // The second row of the box: made from the font the first gave it, not from the
            // template's as the row above.
            {{"'NanumGothic'", "'굵게'", "20", 13}, {"NULL", "NULL", "NULL", 13}},
            {{"'NanumGothic'", "'굵게'", "20", 14}, {"'NanumGothic'", "'보통'", "9", 14}},
        };
        // Writes the rows, from key `seq` on, as text rows of their box numbers.
        const auto seed = [](const TestEnv& env, const std::vector<Row>& rows, int seq) {
            std::vector<SeedRow> seeds;
            for (const Row& r : rows) {
                const int at = (r.n % 100) * 37 % 500;
                seeds.push_back({.MSeq = std::int16_t(seq++),
                                 .MPriority = 7,
                                 .L = at,
                                 .T = at / 2,
                                 .R = at + 60,
                                 .B = at / 2 + 20,
                                 .MString = QStringLiteral("가나%1").arg(r.n % 100),
                                 .picIndex = r.n,
                                 .FontWidth = 9});
            }
            SeedDatabase(env, "00001", seeds);
            auto db = Workspace::Default().OpenDatabase(DbPathOf(env.DbDir(), "00001"));
            seq -= int(rows.size());
            for (const Row& r : rows)
                db->Execute(QStringLiteral("UPDATE MapInfo SET FontKind = %1, FontType = %2, "
                                           "FontWidth = %3 WHERE MSeq = %4")
                                .arg(r.face, r.style, r.size)
                                .arg(seq++));
        };
        // What each case's first box shows on a map of the case's rows alone.
        struct Shown {
            QFont font;
            QSize size;
            QImage image;
        };
        std::vector<Shown> expected;
        for (const std::vector<Row>& rows : cases) {
            TestEnv alone;
            seed(alone, rows, 1);
            EditorRun one(alone);
            const ItemBox& box = (*one.Open().Picture2)(rows.front().n);
            expected.push_back({box.font(), box.size(), box.Image()});
        }
        TestEnv all;
        // Every case twice: the second time its fonts are made already.
        int seq = 1;
        for (int pass = 0; pass < 2; ++pass)
            for (std::vector<Row> rows : cases) {
                for (Row& r : rows)
                    r.n = std::int16_t(r.n + pass * 100);
                seed(all, rows, seq);
                seq += int(rows.size());
            }
        EditorRun run(all);
        FrmMap& w = run.Open();
        QVERIFY(run.dialogs.shown.empty());
        for (std::size_t i = 0; i < cases.size(); ++i)
            for (int pass = 0; pass < 2; ++pass) {
                const ItemBox& box = (*w.Picture2)(cases[i].front().n + pass * 100);
                QCOMPARE(box.font(), expected[i].font);
                QCOMPARE(box.font().resolveMask(), expected[i].font.resolveMask());
                QCOMPARE(box.size(), expected[i].size);
                QVERIFY(SameImage(box.Image(), expected[i].image));
            }
    }

    void screenClearTakesTheBoxesDown() {
        TestEnv env;
        MakePicture(env.MapsDir() + "00001_Back.jpg", QSize(490, 325), Qt::red);
        SeedDatabase(env, "00001",
                     {{.MSeq = 1, .MPriority = 9, .L = 10, .T = 10, .picIndex = 1},
                      {.MSeq = 2, .MPriority = 0, .picIndex = 1},
                      {.MSeq = 3, .MPriority = 10, .L = 50, .T = 10, .picIndex = 2}});
        EditorRun run(env);
        run.Launch("1", env.MapsDir() + "00001.jpg");
        FrmMap& w = run.Open();
        QCOMPARE(w.Picture2->Count(), 3);
        w.Screen_Clear();
        QCOMPARE(w.Picture2->Count(), 1);
        QCOMPARE(w.Document().CurSeq, std::int16_t(0));
        QCOMPARE(w.Picture1->Image().pixelColor(100, 100), QColor(Qt::white));
        // With CurSeq 0 nothing is found, and nothing changes.
        w.Map_Redraw();
        w.Document().CurSeq = 0;
        w.Screen_Clear();
        QCOMPARE(w.Picture2->Count(), 3);
        QVERIFY(w.Picture1->Image().pixelColor(100, 100).red() > 240);
        QCOMPARE(ReadRows(env, "00001").size(), std::size_t(3));
    }

    void mapWithoutItemsLoadsOnlyTheBackground() {
        TestEnv env;
        MakePicture(env.MapsDir() + "00001_Back.jpg", QSize(100, 50), Qt::green);
        SeedDatabase(env, "00001", {{.MSeq = 1, .MPriority = 9, .picIndex = 1, .IsDelete = true}});
        EditorRun run(env);
        run.Launch("1", env.MapsDir() + "00001.jpg");
        FrmMap& w = run.Open();
        QCOMPARE(w.Picture2->Count(), 1);
        QCOMPARE(w.Document().CurPicIndex, std::int16_t(0));
        // The next item's key lies above the marked row's, which is stored until the purge.
        QCOMPARE(w.Document().CurSeq, std::int16_t(1));
        QVERIFY(w.Picture1->Image().pixelColor(10, 10).green() > 200);
        // The picture is drawn at its own size over the canvas colour.
        QCOMPARE(w.Picture1->Image().pixelColor(200, 200), QColor(Qt::white));
        QCOMPARE(w.Picture1->Image().size(), QSize(490, 325));
    }

    void backgroundThatIsNotAPicture() {
        TestEnv env;
        QDir().mkpath(env.MapsDir());
        QFile f(env.MapsDir() + "00001_Back.jpg");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a jpeg at all");
        f.close();
        EditorRun run(env);
        run.Launch("1", env.MapsDir() + "00001.jpg");
        FrmMap& w = run.Open();
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        QVERIFY(run.dialogs.LastText().startsWith("오류 번호 : 481\n\r"));
        QVERIFY(w.isVisible());
    }
};

QTEST_MAIN(TstRender)
#include "tst_render.moc"
