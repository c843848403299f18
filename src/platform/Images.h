#pragma once
// Reading pictures whose format is known.
#include <QIcon>
#include <QImage>
#include <QString>

class QIODevice;

// Reads the picture with Qt's own reader for `format` ("png", "bmp"), without asking the image
// plugins which of them reads it (that loads every one of them). Null when it does not read.
// A picture compiled in (":/...") is taken from its ready pixels under ":/packed/..." when the
// build made them: the same image, with nothing to decode and no reader (a reader, even of a
// known format, has Qt look through its image plugins first). Measured by an A/B of the editor
// with and without the packed pixels (15 interleaved runs each, medians): the first painted
// window comes 1.6 to 1.8 ms sooner (about 6 %) offscreen and on X, the complete 1,000-item map
// 1.5 to 2.2 ms (3 to 6 %).
QImage ReadImageAs(const QString& path, const char* format);
// The icon of a PNG file with its "@2x" sibling for high-density screens, when there is one,
// each read as ReadImageAs does.
QIcon ReadPngIcon(const QString& path);

// The ready pixels of an image, as the build packs them: format, size, resolution, colour table
// and the lines as they are in memory (this machine's byte order), readable back as the same
// image.
bool WritePackedImage(const QImage& image, QIODevice& out);
// The image of packed pixels; it refers to `data`, which must outlive it. Null when `data` is
// not a packed image.
QImage PackedImage(QByteArrayView data);
