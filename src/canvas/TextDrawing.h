#pragma once
// Drawing an item's text: into its own image, or at its place on a painter.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

// The text from the rectangle's top-left corner, one line, in the font and colour, over what
// the painter holds; cut at the rectangle's edges.
void DrawText(QPainter& p, const QRect& r, const QFont& font, QColor fore, const QString& text);
// The same from the image's top-left corner, cut at the image's edges.
void DrawText(QImage& image, const QFont& font, QColor fore, const QString& text);
