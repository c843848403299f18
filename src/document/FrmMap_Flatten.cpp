// Drawing the placed items into the canvas image before the map picture is written.
#include "Fonts.h"
#include "FrmMap.h"
#include "GobalMod.h"
#include "MapColumns.h"
#include "Numbers.h"
#include "TextDrawing.h"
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
// and row B - 1. The letters are drawn over the picture without filling behind them.
void DrawItemText(QPainter& p, const TextFace& face, const QString& text, long L, long T, long R,
                  long B) {
    const QRect r(QPoint(Edge(L), Edge(T)), QPoint(Edge(R) - 1, Edge(B) - 1));
    if (r.isEmpty() || text.isEmpty()) return;
    p.setClipRect(r);
    DrawText(p, r, face, text);
    p.setClipping(false);
}
} // namespace

OpenedRows FrmMap::Map_Flatten(QImage& picture, std::exception_ptr& failed) {
    OpenedRows opened;
    std::unique_ptr<Recordset>& live = opened.live;
    failed = nullptr;
    try {
        const auto buttons = std::count_if(tbrButton.begin() + 1, tbrButton.end(),
                                           [](const QAction* a) { return a != nullptr; });
        const std::int16_t lastKind = Narrow16(buttons);
        // All rows are read, once: a save brings the boxes up to date from the live ones
        // afterwards, and its new baseline is this read's snapshot as the commit leaves it.
        // The rows drawn are those numbered 1 to CurSeq of kinds 3 to N. The rows are this
        // loop's own: a handler run by a yield may query again.
        // Measured: reading the live rows here and the snapshot again after the commit makes
        // the first save of 1,000 items 1.02x as long (interleaved A/B, 15 rounds; rounds'
        // ratios 1.02-1.05 between quartiles).
        opened = Document().MapData->Rows_Open();
        MapRs.reset();
        if (!live) return opened;
        live->MoveFirst();
        const Recordset* rows = live.get();
        // Each column is found once; a missing one raises at the first row, as by its name.
        struct Column {
            QString name;
            int at;
        };
        auto column = [&](MapMember member) {
            const QString name = ColumnName(member);
            return Column{name, rows->ColumnIndex(name)};
        };
        auto get = [&](const Column& c) {
            return c.at < 0 ? rows->Fields(c.name) : rows->Fields(c.at);
        };
        const Column picIndex = column(&MapPlace::MpicIndex), left = column(&MapPlace::MLeft),
                     top = column(&MapPlace::MTop), right = column(&MapPlace::MRight),
                     bottom = column(&MapPlace::MBottom), priority = column(&MapRecord::MPriority),
                     text = column(&MapPlace::MString), seq = column(&MapPlace::MSeq);
        // One painter for every item: the canvas's font and fore colour for the texts.
        // Measured: shaping every text (no TextFace) makes the first save of 1,000 items 1.18x
        // as long (interleaved A/B, 15 rounds; rounds' ratios 1.16-1.19 between quartiles), a
        // later save of 500 1.10x.
        QPainter p(&picture);
        const TextFace face(CanvasFont(*Picture1));
        p.setPen(Picture1->Draw().ForeColor);
        for (; !live->EOF_(); live->MoveNext()) {
            const long long number = get(seq).toLongLong();
            const long kind = long(get(priority).toLongLong());
            if (number < 1 || number > Document().CurSeq || kind < 3 || kind > lastKind) continue;
            const int n = Narrow16(get(picIndex).toLongLong());
            const long L = long(get(left).toLongLong()), T = long(get(top).toLongLong());
            const long R = long(get(right).toLongLong()), B = long(get(bottom).toLongLong());
            if (kind == 7) {
                const QString s = get(text).toString();
                // An item without its box ends the flattening here, as a stamp's does.
                (void)(*Picture2)(n);
                // Qt takes the text whole; no byte count of a code page is needed.
                DrawItemText(p, face, s, L, T, R, B);
            } else if (kind > 6) {
                // Kinds 3 to 6 are tool codes that never get a box (Map_Redraw skips them);
                // taking them for stamps would end the flattening at a missing box.
                Pic_Copy((*Picture2)(n), p, Edge(L), Edge(T));
            }
            DoEvents();
        }
    } catch (...) {
        failed = std::current_exception();
    }
    if (live) live->MoveFirst();
    return opened;
}

void FrmMap::Pic_Copy(ItemBox& source, QPainter& picture, std::int32_t x, std::int32_t y) {
    // The box's persistent image is what it shows; the painter cuts it at the picture's edges.
    picture.drawImage(QPoint(x, y), source.Image());
}
