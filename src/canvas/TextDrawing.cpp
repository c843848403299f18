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
    // Measured interleaved against keeping the painted image: idle memory at 1,000 items
    // 38.9 against 40.1 MB (0.97 x), start-up to the complete map of 10,000 items 138 against
    // 152 ms (0.91 x).
    image = image.copy();
}
