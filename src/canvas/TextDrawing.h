#pragma once
// Drawing an item's text into its image.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

// The text from the image's top-left corner, one line, in the font and colour, over what the
// image holds; cut at the image's edges.
void DrawText(QImage& image, const QFont& font, QColor fore, const QString& text);
