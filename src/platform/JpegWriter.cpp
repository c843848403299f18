#include "JpegWriter.h"

#include "FileSystem.h"
#include "PlandraError.h"

#include <QImageReader>
#include <QSysInfo>

#include <turbojpeg.h>

#include <memory>
#include <vector>

namespace {
struct TjDeleter {
    void operator()(void* h) const { tjDestroy(h); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

struct TjBuffer {
    unsigned char* data = nullptr;
    ~TjBuffer() { tjFree(data); }
};

[[noreturn]] void RaiseTj(void* handle, const QString& what) {
    RaiseError(ErrNo::JpegWrite, what + ": " + QString::fromLocal8Bit(tjGetErrorStr2(handle)));
}

QByteArray Compress(const unsigned char* pixels, int width, int pitch, int height, int format,
                    int quality, const QString& what) {
    TjHandle tj(tjInitCompress());
    if (!tj) RaiseError(ErrNo::JpegWrite, what);
    TjBuffer out;
    unsigned long size = 0;
    if (tjCompress2(tj.get(), pixels, width, pitch, height, format, &out.data, &size, TJSAMP_444,
                    quality, TJFLAG_ACCURATEDCT) != 0)
        RaiseTj(tj.get(), what);
    return QByteArray(reinterpret_cast<const char*>(out.data), qsizetype(size));
}

bool PictureSizeAllowed(int width, int height) {
    // The decoded image's bytes at 32 bits a pixel, against the toolkit's own allocation limit
    // (megabytes; 0 turns it off), so that nothing is allocated for an absurd size.
    if (width <= 0 || height <= 0) return false;
    const qint64 limitMb = QImageReader::allocationLimit();
    return limitMb == 0 || qint64(width) * qint64(height) * 4 <= limitMb * 1024 * 1024;
}
} // namespace

QByteArray Jpeg32::Encode(const QImage& image) const {
    // The canvas's own 32-bit pixels go to the encoder as they are, without a converted copy.
    const QImage rgb =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
            ? image
            : image.convertToFormat(QImage::Format_RGB32);
    const int format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;
    return Compress(rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(), format,
                    Quality, QStringLiteral("image"));
}

void Jpeg32::Convert(const QImage& image, const QString& jpgPath) const {
    if (image.isNull()) RaiseError(ErrNo::InvalidPicture, jpgPath);
    WriteFileAtomic(jpgPath, Encode(image));
}

bool JpegIsWhole(const QByteArray& bytes) {
    TjHandle tj(tjInitDecompress());
    if (!tj || bytes.isEmpty()) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.get(), data, size, &width, &height, &subsampling, &colorspace) != 0)
        return false;
    if (!PictureSizeAllowed(width, height)) return false;
    // A CMYK picture (as print shops send them) decodes only to CMYK, which Qt reads too.
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    const int format = cmyk ? TJPF_CMYK : TJPF_RGB;
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) *
                                      std::size_t(tjPixelSize[format]));
    return tjDecompress2(tj.get(), data, size, pixels.data(), width, 0, height, format,
                         TJFLAG_STOPONWARNING) == 0;
}
