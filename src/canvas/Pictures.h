#pragma once
// The pictures the canvas and the item boxes show: picture files and the stamp resources.
#include <QImage>
#include <QString>

// Loads a picture file or a stamp resource; raises the toolkit's errors (missing file,
// not a picture, missing resource).
QImage LoadPictureFile(const QString& path);
QImage LoadResPicture(int id);
// The twice-as-large drawing of a stamp, for display on a dense screen only (device pixel
// ratio 2); null when it is not compiled in.
QImage LoadResPicture2x(int id);
