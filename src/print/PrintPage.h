#pragma once
// The printed page: title, the framed customer details and the map picture, laid out in inches
// from the top-left corner of the printable area. One drawing function serves the printer and
// the tests alike.
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class QPrinter;
class QPrinterInfo;

struct PageValues {
    QString Cust, Phone, Addr;
    // The picture shown in picPreView.
    QImage Picture;
};

// Width of picPreView once it measures in inches: the picture is centred on it, not on itself.
inline constexpr double PreViewWidthInches = 7320.0 / 1440.0;
// The map picture is printed at its size on the reference screen.
inline constexpr double ScreenDpi = 96.0;
// Print quality asked of the printer.
inline constexpr int PrintDpi = 300;

// Draws the page with the painter's origin at the printable area's corner; printableInches is
// that area in inches in the painter's coordinates, dpiX and dpiY the device's dots per inch.
void PrintPage_Draw(QPainter& painter, const PageValues& page, double dpiX, double dpiY,
                    QRectF printableInches);

// Draws exactly one page onto a printer that is set up, and ends the job; raises a printer
// error when the job cannot start or fails.
void PrintPage_Render(QPrinter& printer, const PageValues& page);

// Prints one page on the system's default printer. Without a printer the page is written as
// the PDF file pdfPath instead, and its path is returned.
std::optional<QString> PrintPage_Print(const PageValues& page, const QString& pdfPath);

// Where the default printer comes from; tests install one that reports none, so that nothing
// reaches a real device. nullptr restores the system's.
using PrinterSource = QPrinterInfo (*)();
void PrintPage_SetPrinterSource(PrinterSource source);

// The map picture's path with ".pdf" in place of its extension.
QString PrintPage_PdfPathOf(const QString& mapPath);
