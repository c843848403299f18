#include "TextDrawing.h"

#include <QPainter>

void DrawText(QImage& image, const QFont& font, QColor fore, const QString& text) {
    if (image.isNull()) return;
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(fore);
        p.drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    // An image once painted on keeps its paint engine as long as it lives; a copy has none.
    image = image.copy();
}
