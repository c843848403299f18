// Printing: the page read back by pixel from a rasterised PDF, the preview's buttons and
// failures, and the editor's print button.
#include "EditorFixture.h"
#include "Fonts.h"
#include "FrmPreView.h"
#include "Pictures.h"
#include "PrintPage.h"
#include "Settings.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {
// Being a double, it keeps scale factors such as kRaster / PrintDpi and size / 96.0 * kRaster
// fractional.
constexpr double kRaster = 150; // dots per inch of the read-back
// This green passes MapColored, but its qGray is 100, so it also counts as Dark and Ruled. The
// areas searched for lines and text must therefore stay clear of the picture.
const QColor kMapColor(0, 200, 0);

// A null printer description, returned whatever printers the machine has, so results do not depend
// on the host.
QPrinterInfo NoPrinter() {
    return QPrinterInfo();
}

// A line one printer dot wide reads back as light grey; text as solid ink.
bool Ruled(QRgb c) {
    // Both limits work on qGray, where white is 255. A pixel of grey 230 counts as part of a line
    // but not as text, so faint rules cannot be mistaken for ink in a text cell.
    return qGray(c) < 245;
}
bool Dark(QRgb c) {
    return qGray(c) < 160;
}
// The limits leave room for small colour shifts from JPEG storage and rasterising. White fails on
// its red and blue, black and grey fail on the same test or on green.
bool MapColored(QRgb c) {
    return qGreen(c) > 150 && qRed(c) < 90 && qBlue(c) < 90;
}

// Runs pdftoppm with -singlefile, which renders one page and adds no page number to the name, so
// the result is exactly prefix.png beside the PDF. There is no time limit on the wait. A tool that
// cannot start or exits with an error gives a null image, which callers can test for.
QImage Rasterise(const QString& pdf) {
    const QString prefix = pdf + "-page";
    QProcess p;
    p.start("pdftoppm", {"-r", QString::number(kRaster), "-png", "-singlefile", pdf, prefix});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) return {};
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

// A part of the page at a finer resolution; area in pixels of that resolution.
QImage RasteriseArea(const QString& pdf, int dpi, QRect area) {
    const QString prefix = pdf + "-area";
    QProcess p;
    p.start("pdftoppm", {"-r", QString::number(dpi), "-x", QString::number(area.x()), "-y",
                         QString::number(area.y()), "-W", QString::number(area.width()), "-H",
                         QString::number(area.height()), "-png", "-singlefile", pdf, prefix});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) return {};
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

// Takes the number after the "Pages:" label of pdfinfo's output; mid(6) drops the six characters
// of that label and trimmed() the padding. The exit code is not looked at: without such a line the
// result is -1, which fails a comparison with 1.
int PageCount(const QString& pdf) {
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(-1);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

// Bounding box of the pixels that pass the test inside the area.
QRect InkBox(const QImage& img, QRect area, const std::function<bool(QRgb)>& ink) {
    // Starts as a null rectangle, and uniting that with a pixel's rectangle gives just the pixel.
    // If nothing passes the test the box stays empty, which callers use to mean "no ink".
    QRect box;
    // Clipping to the image keeps pixel() within range when a search area hangs over the page
    // edge. QRect's bottom() and right() are the last pixels inside, hence <= in both loops.
    area &= img.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (ink(img.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

// A page printed to PDF and read back, with the printable area's corner in raster pixels.
struct Sheet {
    QImage raster;
    // The render origin is the printable area's corner, not the paper's. With a 0.25 in margin the
    // corner is at 37.5 pixels, so At(0.8, y) lies at 37.5 + 120 = 157.5 across.
    QPointF corner;
    double printableWidth = 0; // inches
    QPointF At(double x, double y) const { return corner + QPointF(x, y) * kRaster; }
};

// A negative margin leaves the printer's defaults in place. The corner and width are taken from
// the same printer's layout after rendering, so the expected positions follow whatever margins
// really applied.
Sheet PrintSheet(const QString& pdf, QPageSize::PageSizeId paper, double margin,
                 const PageValues& values) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(paper));
    if (margin >= 0)
        printer.setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Inch);
    // InkOffset measures fonts at this same resolution, so changing one without the other would
    // shift the expected text boxes.
    printer.setResolution(PrintDpi);
    PrintPage_Render(printer, values);
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Inch);
    return {Rasterise(pdf), area.topLeft() * kRaster, area.width()};
}

// Where a text's ink lies relative to its top-left position, in raster pixels.
QRectF InkOffset(const QString& text, double points, bool bold) {
    // A one-pixel image serves only as a paint device with the job's resolution. Dots per inch
    // become dots per metre by dividing by 0.0254, so point sizes turn into the same number of
    // dots as on the page.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(PrintDpi / 0.0254));
    device.setDotsPerMeterY(qRound(PrintDpi / 0.0254));
    QFont f("굴림");
    f.setPointSizeF(points);
    f.setBold(bold);
    const QFontMetricsF fm(f, &device);
    // tightBoundingRect is relative to the baseline, while the page positions name the top-left of
    // the text. Adding the ascent moves the box from one origin to the other.
    const QRectF tight = fm.tightBoundingRect(text).translated(0, fm.ascent());
    const double k = kRaster / PrintDpi;
    return {tight.x() * k, tight.y() * k, tight.width() * k, tight.height() * k};
}

// Installs scripted dialogs as the current service for its own lifetime. The previous service is
// read by a member initialiser, before the constructor body replaces it, and is put back in the
// destructor body, before the dialogs member is destroyed.
struct CurrentDialogs {
    ScriptedDialogs dialogs;
    DialogService* previous = DialogService::Current();
    CurrentDialogs() { DialogService::SetCurrent(&dialogs); }
    ~CurrentDialogs() { DialogService::SetCurrent(previous); }
};

void SetCustomer(const QString& cust, const QString& phone, const QString& addr) {
    SaveSetting("인쇄", "Cust", cust);
    SaveSetting("인쇄", "Phone", phone);
    SaveSetting("인쇄", "Addr", addr);
}

// Every entry of the folder, hidden ones too, with a file's bytes.
QMap<QString, QByteArray> Folder(const QString& dir) {
    QMap<QString, QByteArray> out;
    for (const QFileInfo& e : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                      QDir::Hidden | QDir::System)) {
        QFile f(e.filePath());
        out[e.fileName()] = e.isFile() && f.open(QIODevice::ReadOnly) ? f.readAll() : "<entry>";
    }
    return out;
}

// Some pixel of the area is dark enough to be a line, a letter or a stamp's drawing.
bool Marked(const QImage& img, QRect area) {
    area &= img.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) < 160) return true;
    return false;
}

// What the preview loaded over the editor while it was open.
struct Previewed {
    bool loaded = false;
    QImage picture;
    QString mapPath;
};
void WatchPreview(EditorRun& run, Previewed& seen) {
    run.dialogs.onPreview = [&run, &seen] {
        FrmPreView preview(run.w.get(), run.w->PrintSheet(), &run.w->Dialogs());
        seen.loaded = preview.Form_Load();
        seen.picture = preview.Picture();
        seen.mapPath = preview.strMapPath;
    };
}

const SeedRow kStoredStamp{
    .MSeq = 1, .MPriority = 9, .L = 10, .T = 10, .R = 35, .B = 35, .picIndex = 1};
} // namespace

class TstPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutes(); }
    // With no printer reported, the button tests expect the job to land in a PDF beside the
    // picture, where it can be read back. The page test brings its own QPrinter.
    void init() { PrintPage_SetPrinterSource(&NoPrinter); }

    void page_data();
    void page();
    void linesOneDotWide_data();
    void linesOneDotWide();
    void customerLine_data();
    void customerLine();
    void buttons_data();
    void buttons();
    void unreadablePicture_data();
    void unreadablePicture();
    void failedJobKeepsPreview();
    void editorPrintButton_data();
    void editorPrintButton();
    void previewLeavesSavedPictures_data();
    void previewLeavesSavedPictures();
    void failedPictureOpensNoPreview();
};

void TstPrint::page_data() {
    QTest::addColumn<int>("paper");
    QTest::addColumn<double>("margin"); // inches; -1 keeps the printer's default margins
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QStringList>("values");
    // For the Letter row the printable width is 8.5 - 2 * 0.25 = 8 in, so x is (8 - 7320 / 1440) /
    // 2 = 1.458. Centring the 300-pixel picture by its own 3.125 in would give 2.4375 instead,
    // which this row tells apart.
    QTest::addColumn<double>("pictureX"); // inches; -1: centred on the printable width
    const QStringList customer{"홍길동", "02-123-4567", "서울시 중구 1"};
    QTest::newRow("A4, default margins")
        << int(QPageSize::A4) << -1.0 << QSize(490, 325) << customer << -1.0;
    // The picture is centred on picPreView's width, whatever its own width.
    QTest::newRow("8 in printable, small picture")
        << int(QPageSize::Letter) << 0.25 << QSize(300, 200) << customer << 1.458;
    QTest::newRow("empty values") << int(QPageSize::A4) << -1.0 << QSize(490, 325)
                                  << QStringList{"", "", ""} << -1.0;
}

void TstPrint::page() {
    QFETCH(int, paper);
    QFETCH(double, margin);
    QFETCH(QSize, picture);
    QFETCH(QStringList, values);
    QFETCH(double, pictureX);
    TestEnv env;
    QImage map(picture, QImage::Format_RGB32);
    map.fill(kMapColor);
    const QString pdf = env.Root() + "/page.pdf";
    const Sheet s = PrintSheet(pdf, QPageSize::PageSizeId(paper), margin,
                               {values[0], values[1], values[2], map});
    QVERIFY(!s.raster.isNull());
    QCOMPARE(PageCount(pdf), 1);

    struct Line {
        double x1, y1, x2, y2;
    };
    // Inches from the printable corner: a frame from 0.8 to 7.2 across and 1.05 to 5.36 down, with
    // two rows ruled at 1.35 and 1.65. The divider at 2.0 spans both rows; those at 4.0 and 5.4
    // only the first.
    const Line lines[] = {{0.8, 1.05, 7.2, 1.05}, {0.8, 1.05, 0.8, 5.36}, {7.2, 1.05, 7.2, 5.36},
                          {0.8, 5.36, 7.2, 5.36}, {2.0, 1.05, 2.0, 1.65}, {4.0, 1.05, 4.0, 1.35},
                          {5.4, 1.05, 5.4, 1.35}, {0.8, 1.35, 7.2, 1.35}, {0.8, 1.65, 7.2, 1.65}};
    for (const Line& l : lines) {
        const QPointF a = s.At(l.x1, l.y1), b = s.At(l.x2, l.y2);
        const bool across = l.y1 == l.y2;
        const QString name = QString("line %1,%2-%3,%4").arg(l.x1).arg(l.y1).arg(l.x2).arg(l.y2);
        // Across the line, away from the lines that meet it: one thin dark run at its place.
        const QPointF probe = a + (b - a) * 0.3;
        // Nine pixels across the line and one along it, centred on the expected place. The 0.3
        // point misses the crossings: the top line is probed at x = 2.72, between the dividers at
        // 2.0 and 4.0, and the 2.0 divider at y = 1.23, above the row line at 1.35.
        const QRect band = across ? QRect(int(probe.x()), int(a.y()) - 4, 1, 9)
                                  : QRect(int(a.x()) - 4, int(probe.y()), 9, 1);
        const QRect run = InkBox(s.raster, band, Ruled);
        QVERIFY2(!run.isEmpty(), qPrintable(name));
        // Pixel n covers n to n + 1, so half a pixel is added to compare its centre with a
        // real-valued position.
        const double at = across ? run.center().y() + 0.5 : run.center().x() + 0.5;
        QVERIFY2(qAbs(at - (across ? a.y() : a.x())) <= 1, qPrintable(name));
        // Along the line: it starts and ends at its points.
        const int c = across ? run.top() : run.left();
        // Starts six pixels before the first point and ends about six after the last, so a line
        // that overshoots is caught as well as one that stops short. The strip is only as thick as
        // the run just found.
        const QRect along = across ? QRect(int(a.x()) - 6, c, int(b.x() - a.x()) + 13, run.height())
                                   : QRect(c, int(a.y()) - 6, run.width(), int(b.y() - a.y()) + 13);
        const QRect extent = InkBox(s.raster, along, Ruled);
        const double from = across ? extent.left() : extent.top();
        // right() and bottom() name the last pixel inside, so one is added to get the far edge.
        const double to = across ? extent.right() + 1 : extent.bottom() + 1;
        QVERIFY2(qAbs(from - (across ? a.x() : a.y())) <= 1, qPrintable(name));
        QVERIFY2(qAbs(to - (across ? b.x() : b.y())) <= 1, qPrintable(name));
    }

    struct Text {
        QString text;
        double x, y, points;
        bool bold;
        QRectF cell; // inches: where nothing else is printed
    };
    // Each cell stops short of the ruled lines around it. The customer name's cell, for example,
    // runs from 2.03 to 3.97 across and 1.08 to 1.33 down, inside lines at 2.0, 4.0, 1.05 and
    // 1.35, so any dark pixel there belongs to the text.
    const Text texts[] = {{"[ 고객 약도 정보 ]", 3.0, 0.5, 20, true, {2.8, 0.3, 4.5, 0.7}},
                          {"고 객 명  ", 1.1, 1.1, 12, false, {0.85, 1.08, 1.12, 0.25}},
                          {values[0], 2.1, 1.1, 12, false, {2.03, 1.08, 1.94, 0.25}},
                          {"전화번호  ", 4.3, 1.1, 12, false, {4.03, 1.08, 1.34, 0.25}},
                          {values[1], 5.5, 1.1, 12, false, {5.43, 1.08, 1.74, 0.25}},
                          {"주    소  ", 1.1, 1.4, 12, false, {0.85, 1.38, 1.12, 0.25}},
                          {values[2], 2.1, 1.4, 12, false, {2.03, 1.38, 5.14, 0.25}}};
    for (const Text& t : texts) {
        const QRect cell =
            QRectF(s.At(t.cell.left(), t.cell.top()), s.At(t.cell.right(), t.cell.bottom()))
                .toRect();
        const QRect ink = InkBox(s.raster, cell, Dark);
        // There is no ink box to compare for an empty value, so the loop moves on once the cell is
        // known to be blank.
        if (t.text.isEmpty()) {
            QVERIFY2(ink.isEmpty(), "an empty value prints nothing");
            continue;
        }
        // Trailing spaces have an advance but no ink.
        const QRectF expected =
            InkOffset(t.text.trimmed(), t.points, t.bold).translated(s.At(t.x, t.y));
        QVERIFY2(qAbs(ink.left() - expected.left()) <= 1, qPrintable(t.text));
        QVERIFY2(qAbs(ink.top() - expected.top()) <= 1, qPrintable(t.text));
        // Its size and weight: the extent of the ink.
        QVERIFY2(qAbs(ink.width() - expected.width()) <= 2, qPrintable(t.text));
        QVERIFY2(qAbs(ink.height() - expected.height()) <= 2, qPrintable(t.text));
    }

    // 7320 / 1440 is 5.083 in, the fixed width that is centred. Rows with -1 derive x from the
    // printable width because default margins are not known beforehand.
    if (pictureX < 0) pictureX = (s.printableWidth - 7320.0 / 1440.0) / 2;
    const QPointF topLeft = s.At(pictureX, 1.85);
    // The picture prints at 96 pixels to the inch: 490 pixels are 5.104 in, or 765.6 raster
    // pixels.
    const QSizeF size = QSizeF(picture) / 96.0 * kRaster;
    // Searching nine pixels beyond each side lets a picture that is too large or shifted show up,
    // instead of being cut to the expected size.
    const QRect shown =
        InkBox(s.raster, QRectF(topLeft, size).toRect().adjusted(-9, -9, 9, 9), MapColored);
    QVERIFY(qAbs(shown.left() - topLeft.x()) <= 1);
    QVERIFY(qAbs(shown.top() - topLeft.y()) <= 1);
    // At its own size; the rasteriser covers every pixel the picture's edge touches.
    QVERIFY(qAbs(shown.width() - size.width()) <= 2);
    QVERIFY(qAbs(shown.height() - size.height()) <= 2);
}

// Every ruled line is one dot of the 300 dpi page wide and solid black, as a viewer or a
// printer of finer resolution shows it: two dark pixels across at 600 dpi.
void TstPrint::linesOneDotWide_data() {
    QTest::addColumn<QPointF>("at"); // inches, on the line, away from the others and the text
    QTest::addColumn<bool>("across");
    QTest::newRow("top of the frame") << QPointF(3.5, 1.05) << true;
    QTest::newRow("under the second row") << QPointF(6.0, 1.65) << true;
    QTest::newRow("left side") << QPointF(0.8, 3.0) << false;
    QTest::newRow("right of the name") << QPointF(4.0, 1.2) << false;
}

void TstPrint::linesOneDotWide() {
    QFETCH(QPointF, at);
    QFETCH(bool, across);
    TestEnv env;
    const QString pdf = env.Root() + "/lines.pdf";
    QImage map(490, 325, QImage::Format_RGB32);
    map.fill(Qt::white);
    const Sheet s = PrintSheet(pdf, QPageSize::A4, -1, {"홍길동", "02-123-4567", "서울", map});
    constexpr int kFine = 600;
    const QPoint centre = (s.At(at.x(), at.y()) * (kFine / kRaster)).toPoint();
    const QRect area = across ? QRect(centre.x(), centre.y() - 12, 1, 25)
                              : QRect(centre.x() - 12, centre.y(), 25, 1);
    const QImage fine = RasteriseArea(pdf, kFine, area);
    QVERIFY(!fine.isNull());
    int dark = 0, darkest = 255;
    for (int y = 0; y < fine.height(); ++y)
        for (int x = 0; x < fine.width(); ++x) {
            const int g = qGray(fine.pixel(x, y));
            dark += g < 128;
            darkest = std::min(darkest, g);
        }
    QVERIFY2(darkest < 64, qPrintable(QString::number(darkest)));
    QVERIFY2(dark >= 2 && dark <= 3, qPrintable(QString::number(dark)));
}

void TstPrint::customerLine_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("line");
    QTest::newRow("values")
        << QStringList{"홍길동", "02-123-4567", "서울시 중구 1"}
        << "고객명 : 홍길동    전화번호 : 02-123-4567    주  소 : 서울시 중구 1";
    // The labels and their spacing must remain when the values are empty.
    QTest::newRow("empty values") << QStringList{"", "", ""}
                                  << "고객명 :     전화번호 :     주  소 : ";
}

void TstPrint::customerLine() {
    QFETCH(QStringList, values);
    QFETCH(QString, line);
    TestEnv env;
    CurrentDialogs current;
    const QString map = env.MapsDir() + "00042.jpg";
    MakePicture(map, {490, 325}, kMapColor);
    SetCustomer(values[0], values[1], values[2]);
    SaveSetting("인쇄", "MapPath", map);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor); // as the editor leaves it
    FrmPreView preview(nullptr);
    QVERIFY(preview.Form_Load());
    QVERIFY(current.dialogs.shown.empty());
    QCOMPARE(preview.lblStatus->text(), line);
    // The override cursor is application-wide, so loading the preview has to remove the one set
    // above or the wait cursor would stay.
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(preview.windowTitle(), QString("인쇄 미리보기"));
    // The picture from its top-left corner, as read from the file.
    QCOMPARE(preview.picPreView->pixmap().size(), QSize(490, 325));
    QCOMPARE(preview.picPreView->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QVERIFY(MapColored(preview.Picture().pixel(10, 10)));
}

void TstPrint::buttons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("printed");
    QTest::newRow("print, No") << "btnPrint" << int(MsgResult::No) << false;
    QTest::newRow("print, Yes") << "btnPrint" << int(MsgResult::Yes) << true;
    // findChild looks for this exact object name, so the spelling must match the widget's.
    QTest::newRow("close") << "bntExit" << int(MsgResult::Yes) << false;
}

void TstPrint::buttons() {
    QFETCH(QString, button);
    QFETCH(int, answer);
    QFETCH(bool, printed);
    TestEnv env;
    CurrentDialogs current;
    const QString map = env.MapsDir() + "00042.jpg";
    const QString pdf = env.MapsDir() + "00042.pdf";
    MakePicture(map, {490, 325}, kMapColor);
    SetCustomer("홍길동", "02-123-4567", "서울시 중구 1");
    SaveSetting("인쇄", "MapPath", map);
    FrmPreView preview(nullptr);
    QVERIFY(preview.Form_Load());
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    const QString line = preview.lblStatus->text();
    current.dialogs.answers = {MsgResult(answer)};

    QTest::mouseClick(preview.findChild<QPushButton*>(button), Qt::LeftButton);

    const auto& shown = current.dialogs.shown;
    if (button == "btnPrint") {
        QVERIFY(!shown.empty());
        const MsgBoxRequest& ask = shown[0].request;
        QCOMPARE(ask.text, QString("약도 정보를 출력하시겠습니까?"));
        QCOMPARE(ask.title, QString("약도 출력"));
        QCOMPARE(ask.buttons, MsgButtons::YesNo);
        QCOMPARE(ask.icon, MsgIcon::Question);
    }
    QCOMPARE(QFileInfo::exists(pdf), printed);
    QCOMPARE(preview.isVisible(), button == "btnPrint" && !printed);
    QVERIFY(!QGuiApplication::overrideCursor());
    if (!printed) {
        QCOMPARE(shown.size(), std::size_t(button == "btnPrint" ? 1 : 0));
        QCOMPARE(preview.lblStatus->text(), line);
        return;
    }
    // No printer here: the page went to a PDF beside the picture, and the user is told where.
    QCOMPARE(shown.size(), std::size_t(2));
    QCOMPARE(shown[1].request.text, "프린터가 없어 약도를 PDF 파일로 저장했습니다:\n" + pdf);
    QCOMPARE(shown[1].request.title, QString("Plandra"));
    QCOMPARE(shown[1].request.buttons, MsgButtons::OkOnly);
    QCOMPARE(preview.result(), int(QDialog::Accepted));
    QCOMPARE(preview.lblStatus->text(), QString());
    QCOMPARE(PageCount(pdf), 1);
    // The previewed picture is on the page.
    const QImage page = Rasterise(pdf);
    QVERIFY(MapColored(page.pixel(page.width() / 2, int(3.5 * kRaster))));
    // A PDF has no hardware margins: the page is laid out from its corner. The frame's left
    // side lies 0.8 in from the left edge, its top 1.05 in from the top edge.
    const QRect left =
        InkBox(page, QRect(int(0.5 * kRaster), int(3.0 * kRaster), int(0.6 * kRaster), 1), Ruled);
    const QRect top =
        InkBox(page, QRect(int(3.5 * kRaster), int(0.85 * kRaster), 1, int(0.45 * kRaster)), Ruled);
    QVERIFY(!left.isEmpty() && !top.isEmpty());
    QVERIFY2(qAbs(left.center().x() + 0.5 - 0.8 * kRaster) <= 1.5,
             qPrintable(QString::number(left.center().x())));
    QVERIFY2(qAbs(top.center().y() + 0.5 - 1.05 * kRaster) <= 1.5,
             qPrintable(QString::number(top.center().y())));
    QCOMPARE(GetSetting("환경설정", "OccurErr"), QString());
}

// An empty file name leaves the path empty, and empty content means no file is created. Both cases
// expect the same error number, while a file that exists but cannot be decoded expects another.
void TstPrint::unreadablePicture_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("no path") << "" << QByteArray() << "오류 번호 : 53\n\r";
    QTest::newRow("missing") << "00042.jpg" << QByteArray() << "오류 번호 : 53\n\r";
    QTest::newRow("not a picture")
        << "00042.jpg" << QByteArray("not a jpeg") << "오류 번호 : 481\n\r";
}

// The preview does not open without its picture; the editor goes on.
void TstPrint::unreadablePicture() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    TestEnv env;
    CurrentDialogs current;
    const QString path = file.isEmpty() ? QString() : env.MapsDir() + file;
    if (!content.isEmpty()) {
        QDir().mkpath(env.MapsDir());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    SaveSetting("인쇄", "MapPath", path);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool opened = false;
    // A zero timer fires only if an event loop runs. Should FrmPreView_Show open a modal window
    // after all, this closes it, so the test fails instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    guard.start(0);
    FrmPreView_Show(nullptr);
    QVERIFY(!opened);
    QCOMPARE(current.dialogs.shown.size(), std::size_t(1));
    QVERIFY2(current.dialogs.LastText().startsWith(message),
             qPrintable(current.dialogs.LastText()));
    QCOMPARE(GetSetting("환경설정", "OccurErr"), QString("1"));
    QVERIFY(!QGuiApplication::overrideCursor());
}

// A job that cannot start is reported; the preview stays for another try.
void TstPrint::failedJobKeepsPreview() {
    TestEnv env;
    CurrentDialogs current;
    const QString map = env.MapsDir() + "00042.jpg";
    MakePicture(map, {490, 325}, kMapColor);
    // A directory already holding the PDF's name blocks the file whatever rights the user running
    // the test has.
    QVERIFY(QDir().mkpath(env.MapsDir() + "00042.pdf")); // the PDF cannot be written
    SaveSetting("인쇄", "MapPath", map);
    FrmPreView preview(nullptr);
    QVERIFY(preview.Form_Load());
    preview.show();
    const QString line = preview.lblStatus->text();
    current.dialogs.answers = {MsgResult::Yes};
    // Must precede the click, and the text must match exactly: Qt Test also fails the test if an
    // announced message does not arrive.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QTest::mouseClick(preview.btnPrint, Qt::LeftButton);
    QCOMPARE(current.dialogs.shown.size(), std::size_t(2));
    QVERIFY(current.dialogs.LastText().startsWith("오류 번호 : 482\n\r"));
    QVERIFY(current.dialogs.LastText().contains(env.MapsDir() + "00042.pdf"));
    QCOMPARE(GetSetting("환경설정", "OccurErr"), QString("1"));
    QVERIFY(preview.isVisible());
    QCOMPARE(preview.lblStatus->text(), line);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TstPrint::editorPrintButton_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("stored");
    QTest::newRow("untitled map") << "" << false;
    QTest::newRow("stored map, nothing changed") << "42" << true;
}

// The print button writes no picture; the preview prints the map as a save would write it, and
// the editor stays open with its map.
void TstPrint::editorPrintButton() {
    QFETCH(QString, code);
    QFETCH(bool, stored);
    TestEnv env;
    const QString custCode = code.isEmpty() ? "00001" : "000" + code;
    const QString map = env.MapsDir() + custCode + ".jpg";
    const QString back = env.MapsDir() + custCode + "_Back.jpg";
    if (stored) {
        SeedDatabase(env, custCode, {kStoredStamp});
        for (const QString& picture : {map, back})
            MakePicture(picture, {490, 325}, kMapColor);
    }
    SetCustomer("홍길동", "02-123-4567", "서울시 중구 1");
    EditorRun run(env);
    run.Launch(code, stored ? map : QString());
    FrmMap& w = run.Open();
    QVERIFY(run.dialogs.shown.empty());
    const bool wasNew = IsNewMap;
    const QString mapFile = w.Document().MapFile;
    const auto before = Folder(env.MapsDir());
    const std::vector<int> boxes = w.Picture2->Indexes();

    // Another customer's launcher writes its details and its editor prints meanwhile: this
    // editor still prints its own customer and its own map.
    QImage shown;
    run.dialogs.onPreview = [&] {
        QCOMPARE(GetSetting("인쇄", "MapPath"), mapFile);
        SetCustomer("김영희", "031-999-0000", "수원시 팔달구");
        const QString other = env.MapsDir() + "00007.jpg";
        MakePicture(other, {490, 325}, Qt::green);
        SaveSetting("인쇄", "MapPath", other);

        FrmPreView preview(&w, w.PrintSheet(), &w.Dialogs());
        QVERIFY(preview.Form_Load());
        preview.show();
        QCOMPARE(preview.lblStatus->text(),
                 QString("고객명 : 홍길동    전화번호 : 02-123-4567    주  소 : 서울시 중구 1"));
        QCOMPARE(preview.strMapPath, map);
        QCOMPARE(preview.Picture().size(), QSize(490, 325));
        shown = preview.Picture();
        run.dialogs.answers = {MsgResult::Yes};
        QTest::mouseClick(preview.btnPrint, Qt::LeftButton);
        QVERIFY(!preview.isVisible());
        QFile::remove(other);
    };
    QTest::mouseClick(w.btnPrint, Qt::LeftButton);

    QCOMPARE(run.dialogs.previews, 1);
    QVERIFY(!shown.isNull());
    // The PDF goes beside the map's own picture, also for the untitled map.
    const QString pdf = env.MapsDir() + custCode + ".pdf";
    QCOMPARE(run.dialogs.shown.size(), std::size_t(2));
    QCOMPARE(run.dialogs.LastText(), "프린터가 없어 약도를 PDF 파일로 저장했습니다:\n" + pdf);
    // Nothing but the PDF was written: the pictures are as they were, the map keeps its name.
    auto after = Folder(env.MapsDir());
    QCOMPARE(after.remove(custCode + ".pdf"), 1);
    QCOMPARE(after, before);
    QCOMPARE(PageCount(pdf), 1);
    if (stored) {
        const QImage page = Rasterise(pdf);
        QVERIFY(MapColored(page.pixel(page.width() / 2, int(3.5 * kRaster))));
    }
    QCOMPARE(w.Document().MapFile, mapFile);
    QCOMPARE(w.windowTitle(), "Plandra - " + mapFile);
    // A print is not a save for the launcher.
    QCOMPARE(IsNewMap, wasNew);
    QVERIFY(!w.Document().IsSaved());
    QCOMPARE(GetSetting("환경설정", "MapChange"), QString("0"));
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(w.isVisible());
    QVERIFY(!w.ShutDownDone());
    QCOMPARE(w.Picture2->Indexes(), boxes);
    QVERIFY(!w.PrintSheet());

    // The preview showed and printed the very pixels that a save then writes.
    run.dialogs.shown.clear();
    QTest::mouseClick(w.btnSave, Qt::LeftButton);
    QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
    QCOMPARE(LoadPictureFile(map), shown);
}

void TstPrint::previewLeavesSavedPictures_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QRect>("area"); // where the edit shows
    const QRect line(100, 248, 150, 5), stamp(245, 162, 25, 25), text(40, 50, 160, 20);
    QTest::newRow("stroke on a saved map") << "stroke" << true << line;
    QTest::newRow("stamp on a saved map") << "stamp" << true << stamp;
    QTest::newRow("text on a saved map") << "text" << true << text;
    QTest::newRow("stroke on a never-saved map") << "stroke" << false << line;
    QTest::newRow("stamp on a never-saved map") << "stamp" << false << stamp;
}

// An edit previewed and then discarded with 아니요 never reaches the saved pictures: the preview
// shows it from the editor's own picture.
void TstPrint::previewLeavesSavedPictures() {
    QFETCH(QString, edit);
    QFETCH(bool, stored);
    QFETCH(QRect, area);
    TestEnv env;
    const QString map = env.MapsDir() + "00042.jpg";
    if (stored) {
        SeedDatabase(env, "00042", {kStoredStamp});
        MakePicture(map, {490, 325}, Qt::white);
        MakePicture(env.MapsDir() + "00042_Back.jpg", {490, 325}, Qt::white);
    }
    EditorRun run(env);
    run.Launch("42", stored ? map : QString());
    FrmMap& w = run.Open();
    const auto before = Folder(env.MapsDir());
    const std::size_t rowsBefore = ReadRows(env, "00042").size();

    if (edit == "stroke") {
        w.tbrButton[1]->trigger();
        run.Drag(w.Picture1, QPoint(50, 250), QPoint(300, 250));
    } else if (edit == "stamp") {
        w.tbrButton[9]->trigger(); // at the canvas centre
    } else {
        w.tbrTool_ButtonClick(7);
        run.Drag(w.Picture1, area.topLeft(), area.bottomRight());
        QTest::keyClicks(w.Text1, "WWW");
        // The print button's press commits the text first.
    }
    QVERIFY(run.dialogs.shown.empty());
    Previewed seen;
    WatchPreview(run, seen);
    QTest::mouseClick(w.btnPrint, Qt::LeftButton);

    QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
    QCOMPARE(run.dialogs.previews, 1);
    QVERIFY(seen.loaded);
    QCOMPARE(seen.mapPath, map);
    QVERIFY2(Marked(seen.picture, area), "the preview shows the edit");
    // Only the edit: elsewhere the picture is the white map, the stored stamp at its place.
    QVERIFY(!Marked(seen.picture, QRect(40, 100, 150, 100)));
    QCOMPARE(Marked(seen.picture, QRect(10, 10, 25, 25)), stored);
    QCOMPARE(Folder(env.MapsDir()), before);
    QVERIFY(w.Document().IsChanged());

    run.dialogs.answers = {MsgResult::No};
    run.Close();
    QCOMPARE(run.dialogs.LastText(),
             QString(stored ? "00042.jpg" : "Utitle.jpg") + "를 저장하시겠습니까?");
    QCOMPARE(Folder(env.MapsDir()), before);
    QCOMPARE(ReadRows(env, "00042").size(), rowsBefore);
    QCOMPARE(GetSetting("환경설정", "MapChange"), QString("0"));
    QCOMPARE(GetSetting("환경설정", "OccurErr"), QString());
}

// A picture that cannot be made is reported and opens no preview; nothing is written.
void TstPrint::failedPictureOpensNoPreview() {
    TestEnv env;
    SeedDatabase(env, "00042", {kStoredStamp});
    EditorRun run(env);
    run.Launch("42");
    FrmMap& w = run.Open();
    const auto before = Folder(env.MapsDir());
    w.Picture2->Unload(1);
    run.dialogs.shown.clear();
    QTest::mouseClick(w.btnPrint, Qt::LeftButton);
    QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
    QVERIFY2(run.dialogs.LastText().startsWith("오류 번호 : 340\n\r"),
             qPrintable(run.dialogs.LastText()));
    QCOMPARE(run.dialogs.previews, 0);
    QCOMPARE(GetSetting("인쇄", "MapPath"), QString());
    QCOMPARE(GetSetting("환경설정", "OccurErr"), QString("1"));
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(w.isVisible());
    QCOMPARE(Folder(env.MapsDir()), before);
}

QTEST_MAIN(TstPrint)
#include "tst_print.moc"
