#include "Images.h"

#include <QImageReader>

QImage ReadImageAs(const QString& path, const char* format) {
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
