#include "Pictures.h"

#include "Images.h"
#include "JpegWriter.h"
#include "PlandraError.h"

#include <QFile>
#include <QFileInfo>

#include <map>
#include <optional>

QImage LoadPictureFile(const QString& path) {
    if (path.isEmpty()) return QImage();
    if (!QFileInfo(path).isFile()) RaiseError(ErrNo::FileNotFound, path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) RaiseError(ErrNo::InvalidPicture, path);
    const QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xFF\xD8\xFF")) {
        // Decoded once, and only when whole: a JPEG cut short would read with its missing part
        // grey, which is not the picture that was saved.
        if (std::optional<QImage> img = DecodeJpeg(bytes)) return *std::move(img);
        // A CMYK picture has no RGB decode here; Qt's reader converts it once it is whole.
        if (!JpegIsWhole(bytes)) RaiseError(ErrNo::InvalidPicture, path);
    }
    QImage img = QImage::fromData(bytes);
    if (img.isNull()) RaiseError(ErrNo::InvalidPicture, path);
    return img;
}

QImage LoadResPicture2x(int id) {
    static std::map<int, QImage> decoded;
    if (auto it = decoded.find(id); it != decoded.end()) return it->second;
    QImage img = ReadImageAs(QString(":/stamps/%1@2x.bmp").arg(id), "bmp");
    if (!img.isNull()) {
        img.convertTo(QImage::Format_RGB32);
        img.setDevicePixelRatio(2);
    }
    decoded.emplace(id, img);
    return img;
}

QImage LoadResPicture(int id) {
    // Decoded once per stamp, in the surfaces' own format so that boxes can share it.
    static std::map<int, QImage> decoded;
    if (auto it = decoded.find(id); it != decoded.end()) return it->second;
    QImage img = ReadImageAs(QString(":/stamps/%1.bmp").arg(id), "bmp");
    if (img.isNull()) RaiseError(ErrNo::ResourceNotFound, QString::number(id));
    img.convertTo(QImage::Format_RGB32);
    decoded.emplace(id, img);
    return img;
}
