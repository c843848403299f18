// Building the item boxes of the stored map, and taking them down again. Every step that
// fails is skipped and the next one runs.
#include "ErrorConvention.h"
#include "FrmMap.h"
#include "GobalMod.h"
#include "Numbers.h"
#include "PlandraError.h"
#include "Yield.h"

#include <QPixmap>

#include <algorithm>

namespace {
// Item boxes far larger than the canvas would only exhaust memory.
constexpr long kMaxBoxSide = 4096;

// Reads from the row MapRs stands on; a value that does not convert to a number comes back as 0.
long Col(const char* name) {
    return MapRs->Fields(QString::fromLatin1(name)).toLongLong();
}

// A style name that matches none of these leaves the font's weight and slant as they were.
void ApplyStyle(QFont& f, const QString& type) {
    if (type == QStringLiteral("보통")) {
        f.setBold(false);
        f.setItalic(false);
    } else if (type == QStringLiteral("굵게")) {
        f.setBold(true);
        f.setItalic(false);
    } else if (type == QStringLiteral("기울임꼴")) {
        f.setBold(false);
        f.setItalic(true);
    } else if (type == QStringLiteral("굵게 기울임꼴")) {
        f.setBold(true);
        f.setItalic(true);
    }
}
} // namespace

// Puts the background on the canvas, then builds one box per stored row. Each step has its own
// guard, so a bad font, for instance, costs the item its font but not its text.
void FrmMap::Map_Redraw() {
    SkipOnError([&] {
        Picture1->Draw().SetPicture(LoadPictureFile(BackFile));
        Picture1->Refresh();
    });
    CurPicIndex = 0;
    if (!MapData) return;
    bool found = false;
    SkipOnError([&] { found = MapData->Map_Disp(0, 0, 0, 0); });
    if (!found) {
        // No live row, but marked ones hold their keys until the purge: the next item's key
        // must lie above them.
        SkipOnError([&] { CurSeq = std::max(CurSeq, MapData->LastSeq()); });
        return;
    }

    HiddenCanvas building(Picture1, QPixmap::fromImage(Picture1->Image()));
    for (; MapRs && !MapRs->EOF_(); MapRs->MoveNext()) {
        // The columns are read in one guarded step: if one of them fails, those after it stay 0,
        // and a kind left at 0 makes the row be skipped below.
        long L = 0, T = 0, R = 0, B = 0, kind = 0, n = 0;
        SkipOnError([&] {
            L = Col("MLeft");
            T = Col("MTop");
            R = Col("MRight");
            B = Col("MBottom");
            kind = Col("MPriority");
            n = Col("picIndex");
        });
        if (kind >= 0 && kind <= 6) {
            DoEvents();
            continue;
        }
        // The box is looked up by number at each use, so no reference is held across a DoEvents.
        auto box = [&]() -> ItemBox& { return (*Picture2)(int(Narrow16(n))); };
        if (kind == 7) {
            SkipOnError([&] {
                CurPicIndex = Narrow16(n);
                // The inner guard swallows the error for a number already loaded, and the
                // following steps then work on the existing box.
                SkipOnError([&] { Picture2->Load(int(n)); });
                box().setVisible(true);
                box().AutoRedraw = true;
                // Setting the back colour clears what the box shows, so it has to come before
                // Print.
                box().SetBackColor(Picture1->Draw().BackColor);
                DoEvents();
            });
            SkipOnError([&] {
                // Right and bottom are exclusive: L = 10 and R = 60 make a box 50 wide. A refused
                // size leaves the box with its present place and size.
                if (R < L || B < T || R - L > kMaxBoxSide || B - T > kMaxBoxSide)
                    RaiseError(ErrNo::InvalidProperty);
                box().Move(L, T, R - L, B - T);
                DoEvents();
            });
            SkipOnError([&] {
                const QVariant kindName = MapRs->Fields(QStringLiteral("FontKind"));
                QFont f = box().font();
                f.setFamily(kindName.isNull() ? QStringLiteral("굴림체") : kindName.toString());
                box().setFont(f);
            });
            SkipOnError([&] {
                const QVariant type = MapRs->Fields(QStringLiteral("FontType"));
                // Leaves only this step; the size and the text still follow.
                if (type.isNull()) return;
                QFont f = box().font();
                ApplyStyle(f, type.toString());
                box().setFont(f);
            });
            SkipOnError([&] {
                const QVariant size = MapRs->Fields(QStringLiteral("FontWidth"));
                // Raising ends this step alone, and the box keeps the font size it has.
                if (size.isNull()) RaiseError(ErrNo::InvalidCall);
                const long points = size.toLongLong();
                if (points <= 0 || points > 1638) RaiseError(ErrNo::InvalidProperty);
                QFont f = box().font();
                f.setPointSize(int(points));
                box().setFont(f);
            });
            // Print records the box's size, font and colour as they are now, so it must follow the
            // steps that set them.
            SkipOnError([&] { box().Print(MapRs->Fields(QStringLiteral("MString")).toString()); });
        } else {
            SkipOnError([&] {
                CurPicIndex = Narrow16(n);
                SkipOnError([&] { Picture2->Load(int(n)); });
                box().AutoRedraw = true;
                box().setVisible(true);
                DoEvents();
            });
            // The picture number follows from the kind: kind 8 shows picture 1008.
            SkipOnError([&] { box().SetResPicture(int(kind) + 1000); });
            // Only the place changes. The box keeps its size, so the picture is not cut and its
            // sharper version stays in use.
            SkipOnError([&] { box().Move(L, T); });
            SkipOnError([&] { box().BringToFront(); });
        }
        DoEvents();
    }
    building.Finish();
    // During the loop this held the number of the row being built; now it takes the store's last
    // one.
    SkipOnError([&] { CurPicIndex = MapData->LastPicIndex(); });
    SkipOnError([&] { CurSeq = MapData->LastSeq(); });
}

void FrmMap::Screen_Clear() {
    if (!MapData) return; // start-up ended before the store existed
    bool found = false;
    SkipOnError([&] { found = MapData->Map_Disp(1, CurSeq, 0, 0); });
    if (!found) return;
    Picture1->Draw().Cls();
    Picture1->Refresh();
    // The emptied canvas stands in while its boxes come down.
    HiddenCanvas clearing(Picture1, QPixmap::fromImage(Picture1->Image()));
    for (; MapRs && !MapRs->EOF_(); MapRs->MoveNext()) {
        SkipOnError([&] {
            const long kind = Col("MPriority");
            // These kinds have no box to take down. For another number without a box the lookup
            // raises, and the guard moves on to the next row.
            if (kind == 1 || kind == 2) return;
            const int n = int(Narrow16(Col("picIndex")));
            (*Picture2)(n).hide();
            Picture2->Unload(n);
        });
    }
    clearing.Finish();
    DoEvents();
    // Reset only now, because the query above still needed the old value.
    CurSeq = 0;
    HideHandles();
}

void FrmMap::HideHandles() {
    for (int i = 0; i < shpDot.Count(); ++i)
        SkipOnError([&] { shpDot(i).SetVisible(false); });
}
