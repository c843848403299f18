#pragma once
// Reading pictures whose format is known.
#include <QIcon>
#include <QImage>
#include <QString>

// Reads the picture with Qt's own reader for `format` ("png", "bmp"), without asking the image
// plugins which of them reads it (that loads every one of them). Null when it does not read.
QImage ReadImageAs(const QString& path, const char* format);
// The icon of a PNG file with its "@2x" sibling for high-density screens, when there is one,
// each read as ReadImageAs does.
QIcon ReadPngIcon(const QString& path);
