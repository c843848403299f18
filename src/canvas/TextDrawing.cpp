#include "TextDrawing.h"

#include <QPainter>

void DrawText(QPainter& p, const QRect& r, const QFont& font, QColor fore, const QString& text) {
    p.setFont(font);
    p.setPen(fore);
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void DrawText(QImage& image, const QFont& font, QColor fore, const QString& text) {
    if (image.isNull()) return;
    {
        QPainter p(&image);
        DrawText(p, image.rect(), font, fore, text);
    }
    // An image once painted on keeps its paint engine as long as it lives; a copy has none.
    image = image.copy();
}
