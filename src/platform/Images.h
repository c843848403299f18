#pragma once
// Reading pictures whose format is known.
#include <QImage>
#include <QString>

// Reads the picture with Qt's own reader for `format` ("png", "bmp"), without asking the image
// plugins which of them reads it (that loads every one of them). Null when it does not read.
QImage ReadImageAs(const QString& path, const char* format);
