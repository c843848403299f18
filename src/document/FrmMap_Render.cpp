// Building the item boxes of the stored map, and taking them down again. Every step that
// fails is skipped and the next one runs. A build runs in one go, without yielding to the event
// loop: the records are cheap, and nothing can act on a half-built map.
#include "ErrorConvention.h"
#include "Fonts.h"
#include "FrmMap.h"
#include "GobalMod.h"
#include "MapColumns.h"
#include "Numbers.h"
#include "Pictures.h"
#include "PlandraError.h"
#include "Yield.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {
// Item boxes far larger than the canvas would only exhaust memory.
constexpr unsigned long long kMaxBoxSide = 4096;

// b - a of stored edges, which may be any 64-bit value: wraps instead of overflowing.
unsigned long long Span(long a, long b) {
    return static_cast<unsigned long long>(b) - static_cast<unsigned long long>(a);
}

// A field of the current row; nothing when it cannot be read.
std::optional<QVariant> Field(const Recordset& rs, int column) {
    std::optional<QVariant> v;
    if (column >= 0) SkipOnError([&] { v = rs.Fields(column); });
    return v;
}

// A number of the current row as Field's value gives it; nothing when it cannot be read.
// Measured: through a QVariant for every number (here and in the snapshot's PlaceOf) the
// complete map of 10,000 / 30,000 items takes 1.03 / 1.02x as long (interleaved A/B, 20 runs).
std::optional<long> Number(const Recordset& rs, int column) {
    if (const qint64* v = rs.IntegerAt(column)) return long(*v);
    const std::optional<QVariant> v = Field(rs, column);
    if (!v) return std::nullopt;
    return long(v->toLongLong());
}

// Hashes alike what compares equal (numbers of any type by their value).
std::size_t HashOf(const std::optional<QVariant>& v) {
    if (!v) return 1;
    if (v->isNull()) return 2;
    if (v->typeId() == QMetaType::QString) return qHash(v->toString());
    return qHash(v->toLongLong());
}
} // namespace

// The fonts a walk over many rows made from a box's font and a row's font fields: rows of the
// same fields get the same font without resolving its face and style again.
// Measured: without it the complete map of 10,000 / 30,000 items takes 1.03 / 1.02x as long
// (interleaved A/B, 20 runs a side).
class FrmMap::RowFonts {
public:
    // The font made from `base` for these fields, or null when there is none yet.
    const QFont* Find(const QFont& base, const std::optional<QVariant>& kind,
                      const std::optional<QVariant>& type,
                      const std::optional<QVariant>& width) const {
        const auto it = m_made.find(Key(base, kind, type, width));
        if (it == m_made.end()) return nullptr;
        for (const Made& m : it->second)
            if (m.kind == kind && m.type == type && m.width == width && m.base == base &&
                m.base.resolveMask() == base.resolveMask())
                return &m.font;
        return nullptr;
    }
    void Keep(const QFont& base, const std::optional<QVariant>& kind,
              const std::optional<QVariant>& type, const std::optional<QVariant>& width,
              const QFont& font) {
        // Rows of ever other fields would make every look-up a long one.
        if (m_count >= kMost) return;
        m_made[Key(base, kind, type, width)].push_back({base, kind, type, width, font});
        ++m_count;
    }

private:
    static constexpr std::size_t kMost = 256;
    struct Made {
        QFont base;
        std::optional<QVariant> kind, type, width;
        QFont font;
    };
    static std::size_t Key(const QFont& base, const std::optional<QVariant>& kind,
                           const std::optional<QVariant>& type,
                           const std::optional<QVariant>& width) {
        return qHashMulti(0, qHash(base), HashOf(kind), HashOf(type), HashOf(width));
    }
    std::unordered_map<std::size_t, std::vector<Made>> m_made;
    std::size_t m_count = 0;
};

// One row of MapInfo as Map_Redraw builds its box; a field that could not be read is empty
// and its step is skipped.
struct FrmMap::ItemRow {
    // The columns read, found once for a walk over many rows.
    struct Columns {
        explicit Columns(const Recordset& rs) {
            for (auto [column, member] : {std::pair<int*, MapMember>{&L, &MapPlace::MLeft},
                                          {&T, &MapPlace::MTop},
                                          {&R, &MapPlace::MRight},
                                          {&B, &MapPlace::MBottom},
                                          {&kind, &MapRecord::MPriority},
                                          {&n, &MapPlace::MpicIndex},
                                          {&fontKind, &MapRecord::MFontKind},
                                          {&fontType, &MapRecord::MFontType},
                                          {&fontWidth, &MapPlace::MFontWidth},
                                          {&text, &MapPlace::MString}})
                *column = rs.ColumnIndex(ColumnName(member));
        }
        int L, T, R, B, kind, n, fontKind, fontType, fontWidth, text;
        // The fonts made while walking these rows.
        mutable RowFonts fonts;
    };

    long L = 0, T = 0, R = 0, B = 0, kind = 0, n = 0;
    std::optional<QVariant> fontKind, fontType, fontWidth, text;
    RowFonts& fonts;

    ItemRow(const Recordset& rs, const Columns& c) : fonts(c.fonts) {
        // Read in this order; the first that fails leaves itself and the rest 0.
        for (auto [value, column] :
             {std::pair{&L, c.L}, {&T, c.T}, {&R, c.R}, {&B, c.B}, {&kind, c.kind}, {&n, c.n}}) {
            const std::optional<long> v = Number(rs, column);
            if (!v) break;
            *value = *v;
        }
        if (kind != 7) return;
        fontKind = Field(rs, c.fontKind);
        fontType = Field(rs, c.fontType);
        fontWidth = Field(rs, c.fontWidth);
        text = Field(rs, c.text);
    }
    bool HasBox() const { return kind < 0 || kind > 6; }
    // Everything of the row the box's look depends on, apart from its place.
    std::size_t Look(const QColor& canvasBack) const {
        std::size_t look = qHashMulti(0, kind, Span(L, R), Span(T, B), canvasBack.rgb());
        for (const auto* v : {&fontKind, &fontType, &fontWidth, &text})
            look = !*v              ? qHashMulti(look, 0)
                   : (*v)->isNull() ? qHashMulti(look, 1)
                                    : qHashMulti(look, 2, (*v)->toString());
        return look;
    }
};

void FrmMap::Map_Redraw(std::unique_ptr<Recordset> rows, Background background) {
    if (background == Background::Load) {
        SkipOnError([&] {
            Picture1->Draw().SetPicture(LoadPictureFile(Document().BackFile));
            Picture1->Refresh();
        });
    }
    Document().CurPicIndex = 0;
    if (!Document().MapData) return;
    bool found = false;
    if (rows && rows->RecordCount() > 0) {
        // As Map_Disp leaves them.
        rows->MoveFirst();
        MapRs = std::move(rows);
        found = true;
    } else {
        SkipOnError([&] { found = Document().MapData->Map_Disp(0, 0, 0, 0); });
    }
    if (found) {
        const ItemRow::Columns columns(*MapRs);
        for (; MapRs && !MapRs->EOF_(); MapRs->MoveNext()) {
            const ItemRow row(*MapRs, columns);
            if (row.HasBox()) Item_Build(row);
        }
        // The copy of the rows has been walked; every later use queries again.
        MapRs.reset();
    }
    // Without a live row the marked ones still hold their keys until the purge: the next
    // item's key must lie above them.
    Map_ResyncKeys(found);
}

void FrmMap::Item_Build(const ItemRow& row) {
    const long L = row.L, T = row.T, R = row.R, B = row.B, n = row.n;
    // Looked up once; a missing box fails every step that needs it.
    ItemBox* found = nullptr;
    auto box = [&]() -> ItemBox& {
        if (!found) found = &(*Picture2)(int(Narrow16(n)));
        return *found;
    };
    if (row.kind == 7) {
        SkipOnError([&] {
            Document().CurPicIndex = Narrow16(n);
            SkipOnError([&] { Picture2->Load(int(n)); });
            box().setVisible(true);
            box().SetBackColor(Picture1->Draw().BackColor);
        });
        SkipOnError([&] {
            if (R < L || B < T || Span(L, R) > kMaxBoxSide || Span(T, B) > kMaxBoxSide)
                RaiseError(ErrNo::InvalidProperty);
            box().Move(L, T, R - L, B - T);
        });
        // The face, the style and the size, each step skipped when it fails, are given to the
        // box at once: each setFont resolves the font and tells the box again.
        std::optional<QFont> f;
        SkipOnError([&] { f = box().font(); });
        const QFont* made =
            f ? row.fonts.Find(*f, row.fontKind, row.fontType, row.fontWidth) : nullptr;
        if (made) {
            SkipOnError([&] { box().setFont(*made); });
        } else if (f) {
            const QFont base = *f;
            SkipOnError([&] {
                if (!row.fontKind) RaiseError(ErrNo::InvalidCall);
                // The stored name stays; the face that stands in for it is asked for directly.
                f->setFamily(SubstituteFamily(row.fontKind->isNull() ? QStringLiteral("굴림체")
                                                                     : row.fontKind->toString()));
            });
            SkipOnError([&] {
                if (!row.fontType) RaiseError(ErrNo::InvalidCall);
                if (!row.fontType->isNull()) ApplyStyle(*f, StylePosition(row.fontType->toString()));
            });
            SkipOnError([&] {
                if (!row.fontWidth || row.fontWidth->isNull()) RaiseError(ErrNo::InvalidCall);
                const long points = row.fontWidth->toLongLong();
                if (points <= 0 || points > 1638) RaiseError(ErrNo::InvalidProperty);
                f->setPointSize(int(points));
            });
            row.fonts.Keep(base, row.fontKind, row.fontType, row.fontWidth, *f);
            SkipOnError([&] { box().setFont(*f); });
        }
        SkipOnError([&] {
            if (!row.text) RaiseError(ErrNo::InvalidCall);
            box().Print(row.text->toString());
        });
    } else {
        SkipOnError([&] {
            Document().CurPicIndex = Narrow16(n);
            SkipOnError([&] { Picture2->Load(int(n)); });
            box().setVisible(true);
        });
        SkipOnError([&] {
            // A kind near the top of the range names no stamp; its number must not overflow.
            const long long id = static_cast<long long>(int(row.kind)) + 1000;
            if (id > std::numeric_limits<int>::max())
                RaiseError(ErrNo::ResourceNotFound, QString::number(id));
            box().SetResPicture(int(id));
        });
        SkipOnError([&] { box().Move(L, T); });
        SkipOnError([&] { box().BringToFront(); });
    }
    SkipOnError([&] { box().Tag = row.Look(Picture1->Draw().BackColor); });
}

// Measured: without it (the boxes taken down and all built again) the first save of 1,000 items
// is 1.29x as long, a later save 1.37x (interleaved A/B, 20 rounds).
void FrmMap::Map_Resync(std::unique_ptr<Recordset> rows) {
    Map_ResyncKeys(Map_ResyncBoxes(std::move(rows)));
}

FrmMap::StoreKeys FrmMap::Map_ReadKeys(bool live, bool seq) {
    StoreKeys keys;
    if (!Document().MapData) return keys;
    if (live) SkipOnError([&] { keys.lastPicIndex = Document().MapData->LastPicIndex(); });
    if (seq) SkipOnError([&] { keys.lastSeq = Document().MapData->LastSeq(); });
    return keys;
}

void FrmMap::Map_ResyncKeys(bool live, StoreKeys known) {
    if (!Document().MapData) return;
    const StoreKeys read = Map_ReadKeys(live && !known.lastPicIndex, !known.lastSeq);
    const std::optional<std::int16_t> pic =
        known.lastPicIndex ? known.lastPicIndex : read.lastPicIndex;
    const std::optional<std::int16_t> seq = known.lastSeq ? known.lastSeq : read.lastSeq;
    if (!live) {
        // As Map_Redraw: marked rows hold their keys until the purge.
        if (seq) Document().CurSeq = std::max(Document().CurSeq, *seq);
        return;
    }
    if (pic) Document().CurPicIndex = *pic;
    if (seq) Document().CurSeq = *seq;
}

bool FrmMap::Map_ResyncBoxes(std::unique_ptr<Recordset> rows) {
    Document().CurPicIndex = 0;
    if (!Document().MapData) return false;
    if (!rows || rows->EOF_()) {
        SkipOnError([&] {
            // The rows are this loop's own, not left in MapRs.
            if (Document().MapData->Map_Disp(0, 0, 0, 0)) rows = std::move(MapRs);
        });
        if (!rows) return false;
    }
    const QColor canvasBack = Picture1->Draw().BackColor;
    std::unordered_set<long> done;
    done.reserve(std::size_t(rows->RecordCount()));
    // The boxes in the order a redraw would stack them.
    std::vector<ItemBox*> order;
    const ItemRow::Columns columns(*rows);
    for (; !rows->EOF_(); rows->MoveNext()) {
        const ItemRow row(*rows, columns);
        if (!row.HasBox()) continue;
        const int n = int(row.n);
        // The first row of its box number; a second row of the same number is applied to the
        // box the first one built, as a redraw after the flatten does.
        const bool own = done.insert(row.n).second && n == row.n;
        ItemBox* box = own ? Picture2->Find(n) : nullptr;
        if (box && box->Tag == row.Look(canvasBack) &&
            box->pos() == QPoint(int(row.L), int(row.T)) && box->isVisible()) {
            Document().CurPicIndex = Narrow16(row.n);
        } else {
            if (box) Picture2->Unload(n);
            Item_Build(row);
            box = own ? Picture2->Find(n) : nullptr;
        }
        if (box) order.push_back(box);
    }
    Picture2->Restack(order);
    return true;
}

bool FrmMap::Items_FollowEach(const std::vector<RowsSnapshot::Row>& written) {
    // Each box number written, and whether a row of it was marked.
    std::map<std::int16_t, bool> boxes;
    for (const RowsSnapshot::Row& r : written) {
        if (r.MpicIndex <= 0) return false;
        boxes[r.MpicIndex] = boxes[r.MpicIndex] || r.MIsDelete;
    }
    struct Follow {
        std::int16_t n;
        bool marked;
        // Its live rows; none when it has none.
        std::unique_ptr<Recordset> rows;
    };
    std::vector<Follow> follows;
    for (const auto& [n, marked] : boxes) {
        Follow f{n, marked, nullptr};
        if (Document().MapData->Box_Disp(n)) {
            f.rows = std::move(MapRs);
            const ItemRow::Columns columns(*f.rows);
            int withBox = 0;
            for (; !f.rows->EOF_(); f.rows->MoveNext())
                withBox += ItemRow(*f.rows, columns).HasBox() ? 1 : 0;
            if (withBox > 1) return false;
            f.rows->MoveFirst();
        }
        follows.push_back(std::move(f));
    }
    Document().CurPicIndex = 0;
    const QColor canvasBack = Picture1->Draw().BackColor;
    for (Follow& f : follows) {
        if (!f.rows) {
            // As the walk over the map: the box of rows now marked goes.
            if (f.marked && Picture2->Exists(f.n)) Picture2->Unload(f.n);
            continue;
        }
        const ItemRow::Columns columns(*f.rows);
        for (; !f.rows->EOF_(); f.rows->MoveNext()) {
            const ItemRow row(*f.rows, columns);
            if (!row.HasBox()) continue;
            ItemBox* box = Picture2->Find(f.n);
            const bool sized =
                row.kind != 7 || (row.R >= row.L && row.B >= row.T && box &&
                                  box->size() == QSize(int(row.R - row.L), int(row.B - row.T)));
            if (box && box->isVisible() && sized && box->Tag == row.Look(canvasBack)) {
                // The same look at another place: moved, keeping its place in the stacking.
                box->Move(row.L, row.T);
                Document().CurPicIndex = f.n;
                continue;
            }
            if (box) Picture2->Unload(f.n);
            Item_Build(row);
            // Stacked where a walk over the rows in key order puts it: behind the box of the
            // next row that has one.
            if (ItemBox* built = Picture2->Find(f.n)) {
                std::optional<std::int16_t> next;
                SkipOnError([&] {
                    next = Document().MapData->NextBoxAfter(
                        Narrow16(f.rows->Fields(ColumnName(&MapPlace::MSeq)).toLongLong()));
                });
                Picture2->StackBehind(*built, next ? Picture2->Find(*next) : nullptr);
            }
        }
    }
    bool live = false;
    SkipOnError([&] { live = Document().MapData->LiveCount() > 0; });
    if (!live) {
        // As the walk finding no live row: marked rows hold their keys until the purge.
        Document().CurPicIndex = 0;
        SkipOnError([&] {
            Document().CurSeq = std::max(Document().CurSeq, Document().MapData->LastSeq());
        });
        return true;
    }
    SkipOnError([&] { Document().CurPicIndex = Document().MapData->LastPicIndex(); });
    SkipOnError([&] { Document().CurSeq = Document().MapData->LastSeq(); });
    return true;
}

void FrmMap::Screen_Clear() {
    if (!Document().MapData) return; // start-up ended before the store existed
    bool found = false;
    SkipOnError([&] { found = Document().MapData->Map_Disp(1, Document().CurSeq, 0, 0); });
    if (!found) return;
    Picture1->Draw().Cls();
    Picture1->Refresh();
    for (; MapRs && !MapRs->EOF_(); MapRs->MoveNext()) {
        SkipOnError([&] {
            const long kind = long(MapRs->Fields(ColumnName(&MapRecord::MPriority)).toLongLong());
            if (kind == 1 || kind == 2) return;
            const int n =
                int(Narrow16(MapRs->Fields(ColumnName(&MapPlace::MpicIndex)).toLongLong()));
            (*Picture2)(n).hide();
            Picture2->Unload(n);
        });
    }
    DoEvents();
    Document().CurSeq = 0;
    HideHandles();
}

void FrmMap::HideHandles() {
    for (int i = 0; i < shpDot.Count(); ++i)
        SkipOnError([&] { shpDot(i).SetVisible(false); });
}
