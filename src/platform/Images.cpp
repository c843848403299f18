/*
 * Reads pictures of a stated format, builds icons from them, and converts images to and from a
 * packed form of raw pixels. ReadImageAs tries the packed resource first and falls back to a
 * decoder when that yields a null image. WritePackedImage and PackedImage are two halves of one
 * layout: header, colour table, then pixel lines, so a change to either must be matched in the
 * other.
 */
#include "Images.h"

#include <QIODevice>
#include <QImageReader>
#include <QPixmap>
#include <QResource>

#include <cstdint>
#include <cstring>

namespace {
// Written and read back as raw bytes, so a changed field order or type makes pixels packed earlier
// unreadable.
struct PackedHeader {
    char magic[4];
    std::uint32_t format;
    std::int32_t width, height, bytesPerLine;
    std::int32_t dotsPerMeterX, dotsPerMeterY;
    std::uint32_t colors;
    double devicePixelRatio; // the reader takes it from an "@2x" in the file's name
};
constexpr char kMagic[4] = {'P', 'L', 'P', '1'};

// Compiled-in ready pixels, kept uncompressed by the build so that they are read in place.
QImage ReadPacked(const QString& path) {
    if (!path.startsWith(QStringLiteral(":/"))) return QImage();
    // Dropping the leading ":/" maps ":/icons/a.png" to ":/packed/icons/a.png".
    const QResource packed(QStringLiteral(":/packed/") + path.mid(2));
    // Compressed resource data is not the packed layout itself, so such an entry is left to the
    // decoder.
    if (!packed.isValid() || packed.compressionAlgorithm() != QResource::NoCompression)
        return QImage();
    return PackedImage(QByteArrayView(packed.data(), packed.size()));
}
} // namespace

QImage ReadImageAs(const QString& path, const char* format) {
    if (QImage packed = ReadPacked(path); !packed.isNull()) return packed;
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QIcon ReadPngIcon(const QString& path) {
    QIcon icon;
    for (const int scale : {1, 2}) {
        const QString file = scale == 1 ? path : QString(path).replace(".png", "@2x.png");
        QImage image = ReadImageAs(file, "png");
        if (image.isNull()) continue;
        // With a ratio of 2, a picture 48 pixels wide counts as 24 logical pixels, so both sizes
        // describe the same icon.
        image.setDevicePixelRatio(scale);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// The first short write makes the result false and skips what follows, but bytes already written
// stay in the device.
bool WritePackedImage(const QImage& image, QIODevice& out) {
    if (image.isNull()) return false;
    PackedHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.format = std::uint32_t(image.format());
    h.width = image.width();
    h.height = image.height();
    h.bytesPerLine = std::int32_t(image.bytesPerLine());
    h.dotsPerMeterX = image.dotsPerMeterX();
    h.dotsPerMeterY = image.dotsPerMeterY();
    const QList<QRgb> table = image.colorTable();
    h.colors = std::uint32_t(table.size());
    h.devicePixelRatio = image.devicePixelRatio();
    bool ok = out.write(reinterpret_cast<const char*>(&h), sizeof h) == sizeof h;
    const qint64 tableBytes = qint64(table.size() * sizeof(QRgb));
    ok =
        ok && out.write(reinterpret_cast<const char*>(table.constData()), tableBytes) == tableBytes;
    return ok && out.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()) ==
                     image.sizeInBytes();
}

QImage PackedImage(QByteArrayView data) {
    PackedHeader h;
    if (data.size() < qsizetype(sizeof h)) return QImage();
    std::memcpy(&h, data.data(), sizeof h);
    const auto format = QImage::Format(h.format);
    // Checked before the format and sizes are used below; the negated comparison also rejects a
    // NaN ratio.
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.format == 0 ||
        h.format >= QImage::NImageFormats || h.width <= 0 || h.height <= 0 || h.colors > 256 ||
        !(h.devicePixelRatio > 0))
        return QImage();
    const qsizetype tableAt = sizeof h;
    const qsizetype bitsAt = tableAt + qsizetype(h.colors * sizeof(QRgb));
    const qsizetype bytes = qsizetype(h.bytesPerLine) * h.height;
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // A line must hold its pixels rounded up to whole bytes, and the total must match exactly,
    // with no trailing data. An 8-bit image of 3 by 2 with 4-byte lines and 256 colours needs 40 +
    // 1024 + 8 = 1072 bytes.
    if (h.bytesPerLine < (qint64(h.width) * depth + 7) / 8 || data.size() != bitsAt + bytes)
        return QImage();
    const auto* bits = reinterpret_cast<const uchar*>(data.data() + bitsAt);
    QImage image;
    // QImage needs 32-bit alignment for the buffer and for each line it wraps; other data is
    // copied line by line.
    if (reinterpret_cast<std::uintptr_t>(bits) % alignof(std::uint32_t) == 0 &&
        h.bytesPerLine % 4 == 0) {
        // Read-only: a painter or a conversion gets its own copy first.
        image = QImage(bits, h.width, h.height, h.bytesPerLine, format);
    } else {
        image = QImage(h.width, h.height, format);
        if (image.isNull()) return QImage();
        const qsizetype line = std::min<qsizetype>(image.bytesPerLine(), h.bytesPerLine);
        for (int y = 0; y < h.height; ++y)
            std::memcpy(image.scanLine(y), bits + qsizetype(y) * h.bytesPerLine, size_t(line));
    }
    if (h.colors > 0) {
        QList<QRgb> table(h.colors);
        std::memcpy(table.data(), data.data() + tableAt, h.colors * sizeof(QRgb));
        image.setColorTable(table);
    }
    image.setDotsPerMeterX(h.dotsPerMeterX);
    image.setDotsPerMeterY(h.dotsPerMeterY);
    image.setDevicePixelRatio(h.devicePixelRatio);
    return image;
}
