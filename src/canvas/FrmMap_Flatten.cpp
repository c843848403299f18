// Drawing the placed items into the canvas image before the map picture is written.
#include "ErrorConvention.h"
#include "Fonts.h"
#include "FrmMap.h"
#include "GobalMod.h"
#include "Numbers.h"
#include "Yield.h"

#include <QPainter>

#include <algorithm>

namespace {
// Stored edges come from the database file as it is; keep the arithmetic on them in range.
constexpr long kEdgeLimit = 1L << 20;
int Edge(long v) {
    return int(std::clamp(v, -kEdgeLimit, kEdgeLimit));
}

// The canvas's own font, with the Korean face behind it for every character it lacks, so a
// Hangul text never turns into empty boxes whatever font the canvas was given.
QFont CanvasFont(const QWidget& canvas) {
    QFont f = canvas.font();
    QStringList families = f.families();
    if (families.isEmpty()) families << f.family();
    families << SubstituteFamily(QStringLiteral("굴림"));
    f.setFamilies(families);
    return f;
}

// The text from the rectangle's top-left corner, one line, cut at its edges. Right and bottom
// are exclusive, as for the item's box on screen (R - L pixels wide): ink ends at column R - 1
// and row B - 1. The letters are drawn over the canvas image without filling behind them.
void DrawItemText(Surface& canvas, const QFont& font, const QString& text, long L, long T, long R,
                  long B) {
    const QRect r(QPoint(Edge(L), Edge(T)), QPoint(Edge(R) - 1, Edge(B) - 1));
    if (r.isEmpty() || text.isEmpty()) return;
    QPainter p(&canvas.Image());
    p.setClipRect(r);
    p.setFont(font);
    p.setPen(canvas.ForeColor);
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}
} // namespace

void FrmMap::Map_Flatten() {
    ErrorConvention([&] {
        const auto buttons = std::count_if(tbrButton.begin() + 1, tbrButton.end(),
                                           [](const QAction* a) { return a != nullptr; });
        if (!MapData->Map_Disp(1, CurSeq, 3, Narrow16(buttons))) return;
        // The rows are this loop's own: a handler run by a yield may query again.
        const std::unique_ptr<Recordset> rows = std::move(MapRs);
        const QFont font = CanvasFont(*Picture1);
        // The map as it looks stands in for the canvas while its boxes come down.
        HiddenCanvas flattening(Picture1, Picture1->grab());
        auto col = [&](const char* name) {
            return rows->Fields(QString::fromLatin1(name)).toLongLong();
        };
        for (; !rows->EOF_(); rows->MoveNext()) {
            const int n = Narrow16(col("picIndex"));
            const long L = long(col("MLeft")), T = long(col("MTop"));
            const long R = long(col("MRight")), B = long(col("MBottom"));
            const long kind = long(col("MPriority"));
            if (kind == 7) {
                const QString s = rows->Fields(QStringLiteral("MString")).toString();
                (*Picture2)(n).hide();
                Picture2->Unload(n);
                // Qt takes the text whole; no byte count of a code page is needed.
                DrawItemText(Picture1->Draw(), font, s, L, T, R, B);
            } else if (kind > 6) {
                // Kinds 3 to 6 are tool codes that never get a box (Map_Redraw skips them);
                // taking them for stamps would end the flattening at a missing box.
                ItemBox& box = (*Picture2)(n);
                Pic_Copy(box, Edge(L), Edge(T));
                box.hide();
                Picture2->Unload(n);
            }
            Picture1->Refresh();
            DoEvents();
        }
    });
}

void FrmMap::Pic_Copy(ItemBox& source, std::int32_t x, std::int32_t y) {
    // The box's persistent image is what it shows, so it is copied straight from there: no
    // need to move the box out from under the canvas first. Blt cuts it at the canvas edges.
    const QImage& image = source.Image();
    Picture1->Draw().Blt(image, x, y, image.width(), image.height());
    Picture1->Refresh();
}
