#include "JpegWriter.h"

#include "FileSystem.h"
#include "PlandraError.h"

#include <QImageReader>
#include <QSysInfo>

#include <turbojpeg.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {
struct TjDeleter {
    void operator()(void* h) const { tjDestroy(h); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

// Owns the output that TurboJPEG allocates, which must go back through tjFree; the destructor does
// this also when an error is thrown.
struct TjBuffer {
    unsigned char* data = nullptr;
    ~TjBuffer() { tjFree(data); }
};

[[noreturn]] void RaiseTj(void* handle, const QString& what) {
    // The library's own words are English: they go to the log, the user reads the Korean.
    std::fprintf(stderr, "plandra: JPEG encoder: %s\n", tjGetErrorStr2(handle));
    RaiseError(ErrNo::JpegWrite, what);
}

QByteArray Compress(const unsigned char* pixels, int width, int pitch, int height, int format,
                    int quality, const QString& what) {
    TjHandle tj(tjInitCompress());
    if (!tj) RaiseError(ErrNo::JpegWrite, what);
    TjBuffer out;
    unsigned long size = 0;
    // A null buffer with size 0 lets the library allocate the output itself and report its length.
    if (tjCompress2(tj.get(), pixels, width, pitch, height, format, &out.data, &size, TJSAMP_444,
                    quality, TJFLAG_ACCURATEDCT) != 0)
        RaiseTj(tj.get(), what);
    return QByteArray(reinterpret_cast<const char*>(out.data), qsizetype(size));
}

bool PictureSizeAllowed(int width, int height) {
    // The decoded image's bytes at 32 bits a pixel, against the toolkit's own allocation limit
    // (megabytes; 0 turns it off), so that nothing is allocated for an absurd size.
    if (width <= 0 || height <= 0) return false;
    // With a limit of 256, 8192 by 8192 pixels take exactly 256 MB and pass, while 8193 by 8192 is
    // refused. The 64-bit product keeps large dimensions from overflowing int.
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
    // Qt stores a pixel as one 32-bit number, 0xAARRGGBB, so its bytes in memory run B, G, R, X on
    // a little-endian machine and X, R, G, B on a big-endian one. The encoder ignores the fourth
    // byte, so an alpha channel has no effect.
    const int format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;
    return Compress(rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(), format,
                    Quality, QStringLiteral("image"));
}

// The path serves only to name the picture in the error; nothing is written here.
QByteArray Jpeg32::EncodePicture(const QImage& image, const QString& jpgPath) const {
    if (image.isNull()) RaiseError(ErrNo::InvalidPicture, jpgPath);
    return Encode(image);
}

std::unique_ptr<StagedFile> Jpeg32::Stage(const QImage& image, const QString& jpgPath,
                                          const QString& stagedName, QByteArray* written) const {
    const QByteArray bytes = EncodePicture(image, jpgPath);
    auto staged = std::make_unique<StagedFile>(jpgPath, bytes, stagedName);
    if (written) *written = bytes;
    return staged;
}

namespace {
struct JpegHeader {
    int width = 0, height = 0, colorspace = 0;
    // YCCK is CMYK in a transformed encoding; TurboJPEG turns neither into RGB.
    bool Cmyk() const { return colorspace == TJCS_CMYK || colorspace == TJCS_YCCK; }
};

// The JPEG's header, when it reads and the picture has an allowed size.
std::optional<JpegHeader> ReadHeader(void* tj, const QByteArray& bytes) {
    // A null handle means that tjInitDecompress failed, which callers pass on unchecked.
    if (!tj || bytes.isEmpty()) return std::nullopt;
    JpegHeader h;
    int subsampling = 0;
    if (tjDecompressHeader3(tj, reinterpret_cast<const unsigned char*>(bytes.constData()),
                            static_cast<unsigned long>(bytes.size()), &h.width, &h.height,
                            &subsampling, &h.colorspace) != 0 ||
        !PictureSizeAllowed(h.width, h.height))
        return std::nullopt;
    return h;
}
} // namespace

std::optional<QImage> DecodeJpeg(const QByteArray& bytes) {
    TjHandle tj(tjInitDecompress());
    const std::optional<JpegHeader> h = ReadHeader(tj.get(), bytes);
    if (!h || h->Cmyk()) return std::nullopt;
    QImage image(h->width, h->height, QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    // The X byte is filled with 0xFF, as the 32-bit format needs.
    const int format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;
    // Stopping on a warning turns truncated data into a failure instead of a partly grey image.
    if (tjDecompress2(tj.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                      static_cast<unsigned long>(bytes.size()), image.bits(), h->width,
                      int(image.bytesPerLine()), h->height, format, TJFLAG_STOPONWARNING) != 0)
        return std::nullopt;
    return image;
}

bool JpegIsWhole(const QByteArray& bytes) {
    TjHandle tj(tjInitDecompress());
    const std::optional<JpegHeader> h = ReadHeader(tj.get(), bytes);
    if (!h) return false;
    // A CMYK picture (as print shops send them) decodes only to CMYK, which Qt reads too.
    if (!h->Cmyk()) return DecodeJpeg(bytes).has_value();
    // Four bytes a pixel, the same amount PictureSizeAllowed has already bounded: 1000 by 800
    // takes 3,200,000 bytes. The pixels are discarded, as only the decoder's verdict matters.
    std::vector<unsigned char> pixels(std::size_t(h->width) * std::size_t(h->height) *
                                      std::size_t(tjPixelSize[TJPF_CMYK]));
    // A pitch of 0 means tightly packed lines, matching the buffer's size.
    return tjDecompress2(tj.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<unsigned long>(bytes.size()), pixels.data(), h->width, 0,
                         h->height, TJPF_CMYK, TJFLAG_STOPONWARNING) == 0;
}
