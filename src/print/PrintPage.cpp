#include "PrintPage.h"

#include "PlandraError.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace {
// The number the original platform gave every failure of the printer.
constexpr long kPrinterError = 482;

PrinterSource& Source() {
    static PrinterSource source = nullptr;
    return source;
}

[[noreturn]] void RaisePrinterError(const QString& target) {
    throw PlandraError(kPrinterError,
                       QStringLiteral("약도를 인쇄하지 못했습니다. (%1)").arg(target));
}

class Page {
public:
    Page(QPainter& painter, double dpiX, double dpiY, QPointF origin)
        : m_p(painter), m_dpiX(dpiX), m_dpiY(dpiY), m_origin(origin) {}

    // Adds the origin while still in inches, then scales: with a zero origin at 300 dpi, (3.0,
    // 0.5) becomes (900, 150).
    QPointF At(double x, double y) const {
        return {(m_origin.x() + x) * m_dpiX, (m_origin.y() + y) * m_dpiY};
    }
    void SetFont(double points, bool bold) {
        // The printer's current face: "굴림", which start-up maps to an installed Korean face.
        QFont f(QStringLiteral("굴림"));
        // A point is 1/72 inch, so 20 points at 300 dpi are 83 pixels. Setting pixels makes the
        // text follow the dpi passed in, like the lines; max keeps the size at 1 or more, as Qt
        // rejects a pixel size of 0.
        f.setPixelSize(std::max(1, qRound(points * m_dpiY / 72.0)));
        f.setBold(bold);
        m_p.setFont(f);
    }
    // Printed with its top-left corner at the position, as the printer's current position is.
    void Text(double x, double y, const QString& text) {
        // drawText places the baseline, so the ascent is added to y. The metrics take the
        // painter's device, as the text is measured for it and not for the screen.
        const QFontMetricsF fm(m_p.font(), m_p.device());
        m_p.drawText(At(x, y) + QPointF(0, fm.ascent()), text);
    }
    void Line(double x1, double y1, double x2, double y2) { m_p.drawLine(At(x1, y1), At(x2, y2)); }
    void Picture(double x, double y, const QImage& picture) {
        if (picture.isNull()) return;
        // A picture 480 pixels wide is 5 inches, or 1500 dots at 300 dpi.
        const QSizeF size(picture.width() / ScreenDpi * m_dpiX,
                          picture.height() / ScreenDpi * m_dpiY);
        m_p.drawImage(QRectF(At(x, y), size), picture);
    }

private:
    QPainter& m_p;
    double m_dpiX, m_dpiY;
    QPointF m_origin;
};

void Setup(QPrinter& printer) {
    printer.setResolution(PrintDpi);
    printer.setDocName(QStringLiteral("고객 약도 정보"));
    // Qt's print engines start from margins of their own (10 pt), kept over the device's;
    // the page is laid out from the printer's real printable area: its minimum margins (the
    // queue's declared hardware margins, none for a PDF).
    const QPageLayout layout = printer.pageLayout();
    printer.setPageMargins(layout.minimumMargins(), layout.units());
}
} // namespace

void PrintPage_Draw(QPainter& painter, const PageValues& v, double dpiX, double dpiY,
                    QRectF printableInches) {
    painter.save();
    // One dot of the device, whatever its engine scales by: a plain width of 1 came out in the
    // PDF as a fraction of a dot, which viewers show light grey.
    QPen pen(Qt::black, 1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    Page page(painter, dpiX, dpiY, printableInches.topLeft());
    const double pictureX = printableInches.width() / 2 - PreViewWidthInches / 2;

    page.SetFont(20, true);
    page.Text(3.0, 0.5, QStringLiteral("[ 고객 약도 정보 ]"));
    page.SetFont(12, false);

    page.Line(0.8, 1.05, 7.2, 1.05);
    page.Line(0.8, 1.05, 0.8, 5.36);
    page.Line(7.2, 1.05, 7.2, 5.36);
    page.Line(0.8, 5.36, 7.2, 5.36);
    page.Line(2.0, 1.05, 2.0, 1.65);
    page.Text(1.1, 1.1, QStringLiteral("고 객 명  "));
    page.Line(4.0, 1.05, 4.0, 1.35);
    page.Text(2.1, 1.1, v.Cust);
    page.Line(5.4, 1.05, 5.4, 1.35);
    page.Text(4.3, 1.1, QStringLiteral("전화번호  "));
    page.Text(5.5, 1.1, v.Phone);
    page.Line(0.8, 1.35, 7.2, 1.35);
    page.Text(1.1, 1.4, QStringLiteral("주    소  "));
    page.Text(2.1, 1.4, v.Addr);
    page.Line(0.8, 1.65, 7.2, 1.65);

    page.Picture(pictureX, 1.85, v.Picture);
    painter.restore();
}

void PrintPage_Render(QPrinter& printer, const PageValues& page) {
    const QString target = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                         : printer.printerName();
    QPainter painter;
    if (!painter.begin(&printer)) RaisePrinterError(target);
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Inch);
    // The painter's origin is already the printable area's corner.
    PrintPage_Draw(painter, page, printer.resolution(), printer.resolution(),
                   QRectF(QPointF(0, 0), area.size()));
    // Ended explicitly because the painter's destructor would drop the result, and a job can still
    // fail at this point.
    if (!painter.end() || printer.printerState() == QPrinter::Error) RaisePrinterError(target);
}

std::optional<QString> PrintPage_Print(const PageValues& page, const QString& pdfPath) {
    const QPrinterInfo info = Source() ? Source()() : QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        Setup(printer);
        PrintPage_Render(printer, page);
        return pdfPath;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    Setup(printer);
    PrintPage_Render(printer, page);
    return std::nullopt;
}

void PrintPage_SetPrinterSource(PrinterSource source) {
    Source() = source;
}

QString PrintPage_PdfPathOf(const QString& mapPath) {
    // A dot before the last slash belongs to a folder: "/a.b/map" becomes "/a.b/map.pdf", while
    // "/a/map.bmp" becomes "/a/map.pdf".
    const qsizetype slash = mapPath.lastIndexOf('/');
    const qsizetype dot = mapPath.lastIndexOf('.');
    const QString stem = dot > slash ? mapPath.left(dot) : mapPath;
    return stem + QStringLiteral(".pdf");
}
