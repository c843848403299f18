// The tool palette (tools/ToolPalette): choosing tools, and placing stamps.
#include "ErrorConvention.h"
#include "FrmMap.h"
#include "FrmMapState.h"
#include "Numbers.h"
#include "ToolPalette.h"
#include "Yield.h"

#include <QShortcut>

void FrmMap::Toolbar_Create() {
    m_palette = std::make_unique<ToolPalette>(static_cast<ToolEnvironment&>(*this), *tbrTool,
                                              tbrButton, [this](int i) { tbrTool_ButtonClick(i); });
    connect(picBack, &Swatch::ColorChanged, this, &FrmMap::Icon_Fill);
    // Escape leaves the tool (the text box keeps the key for itself, to drop its text).
    auto* disarm = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(disarm, &QShortcut::activated, this, &FrmMap::Tool_Disarm);
}

void FrmMap::Icon_Ink() {
    if (m_palette) m_palette->Icon_Ink();
}

void FrmMap::Icon_Fill() {
    m_palette->Icon_Fill();
}

void FrmMap::tbrTool_ButtonClick(int Index) {
    const bool ok = ErrorConvention([&] {
        m_palette->Choose(Index);
        HideHandles();
        m_state->SelPicIndex = 0;
        if (Index == 7) {
            // The text tool opens its box at the canvas centre, as a press there would.
            Picture1_MouseDown(1, 0, Picture1->ScaleWidth() / 2, Picture1->ScaleHeight() / 2);
        } else if (Index >= 9 && Index <= 19) {
            Edit_Begin();
            Document().CurSeq = Increment16(Document().CurSeq);
            Document().CurPicIndex = Increment16(Document().CurPicIndex);
            const std::int16_t seq = Document().CurSeq;
            const int n = Document().CurPicIndex;
            ItemBox& box = Picture2->Load(n);
            box.Move(Picture1->ScaleWidth() / 2, Picture1->ScaleHeight() / 2);
            box.show();
            box.BringToFront();
            DoEvents();

            // Whatever ran during the yield, the box is looked up again by its number.
            ItemBox& placed = (*Picture2)(n);
            placed.SetResPicture(Index + 1000);
            // A new record: nothing kept from a pressed item (its width) travels into the row.
            static_cast<MapRecord&>(*Document().MapData) =
                StampRecord(Document().CurSeq, Narrow16(Index), placed.x(), placed.y(),
                            placed.x() + placed.width(), placed.y() + placed.height(),
                            picFore->BackColor(), picBack->BackColor(), Document().CurPicIndex);
            if (!Elem_Insert()) {
                // The store refused the row (and said so): no stamp stays on the canvas
                // without it, and the next one takes the same keys.
                Picture2->Unload(n);
                Document().Keys_GiveBack(seq, Narrow16(n));
            }
        }
    });
    if (Index >= 9 && Index <= 19) Edit_End();
    if (!ok) Document().SetPasted(false);
    Tool_Show();
}

void FrmMap::Tool_Disarm() {
    // An open text box keeps its Escape (the text is dropped); the tool stays.
    if (Text1->isVisible()) return;
    Stroke_Cancel();
    m_palette->Disarm();
    Tool_Show();
}

void FrmMap::Tool_Show() {
    m_palette->Show(Text1->isVisible());
}

bool FrmMap::Elem_Insert() {
    return Document().MapData->Insert_NewValue();
}
