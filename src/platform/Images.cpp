#include "Images.h"

#include <QImageReader>
#include <QPixmap>

QImage ReadImageAs(const QString& path, const char* format) {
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
        image.setDevicePixelRatio(scale);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
