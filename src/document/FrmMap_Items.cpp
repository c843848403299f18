// Selecting, moving and deleting the placed items.
#include "ErrorConvention.h"
#include "FrmMap.h"
#include "FrmMapState.h"
#include "GobalMod.h"
#include "MapColumns.h"
#include "Numbers.h"
#include "PlandraError.h"
#include "ScreenPointer.h"
#include "Yield.h"

#include <algorithm>


void FrmMap::Picture2_MouseDown(int Index, int Button, int, double X, double Y) {
    ErrorConvention([&] {
        if (Button == 1) {
            // The press, the drag and the release move the item in one step.
            Edit_Begin();
            if (m_state->SelPicIndex != 0) SetScreenPointer(ScreenPointer::Default);
            const std::int16_t n = Narrow16(Index);

            // Only a live row is ever updated: without one the box is held but nothing stored.
            m_state->Held = State::HeldItem{};
            if (const std::optional<MapRecord> row = Item_Row(n)) {
                m_state->Held.Row.MSeq = row->MSeq;
                m_state->Held.Row.MWidth = row->MWidth;
                m_state->Held.Row.MFontWidth = row->MFontWidth;
                m_state->Held.HasRow = true;
            }

            Item_Drag((*Picture2)(n));
            DoEvents();

            const ItemBox& box = (*Picture2)(n);
            m_state->Held.Row.MpicIndex = n;
            // The point of the box under the pointer stays under it while the box is moved.
            m_state->Held.GrabX = X;
            m_state->Held.GrabY = Y;
            m_state->Held.Row.MForeColor = picFore->BackColor();
            m_state->Held.Row.MBkColor = picBack->BackColor();
            Held_Place(box);
            if (m_state->Held.HasRow) Held_Write(box);

            m_state->SelPicIndex = n;
            m_state->DragPicIndex = n;
            m_state->IsDragging = true;
        }
        DoEvents();
    });
}

void FrmMap::Picture2_MouseMove(int Index, int, int, double X, double Y) {
    if (!m_state->IsDragging || !Picture2->Exists(m_state->DragPicIndex)) return;
    ErrorConvention([&] {
        ItemBox& B = (*Picture2)(m_state->DragPicIndex);
        // X and Y are in the raising box; normally the held one, whose place changes here.
        const QPoint origin = Picture2->Exists(Index) ? (*Picture2)(Index).pos() : B.pos();
        Item_MoveTo(B, origin.x() + X - m_state->Held.GrabX, origin.y() + Y - m_state->Held.GrabY);
        Item_Drag(B);
        Held_Store();
    });
}

void FrmMap::Item_MoveTo(ItemBox& box, double left, double top) {
    // A box dragged past the canvas's edge keeps a corner on it, so it can be seen and
    // grabbed again (the whole box when it is smaller than that).
    constexpr double kKept = 10;
    const double keptW = std::min<double>(kKept, box.width());
    const double keptH = std::min<double>(kKept, box.height());
    left = std::clamp(left, keptW - box.width(), Picture1->ScaleWidth() - keptW);
    top = std::clamp(top, keptH - box.height(), Picture1->ScaleHeight() - keptH);
    box.Move(left, top);
}

void FrmMap::Picture2_MouseUp(int, int, int, double, double) {
    if (m_state->IsDragging) ErrorConvention([&] { Held_Store(); });
    m_state->IsDragging = false;
    Edit_End();
}

void FrmMap::Picture2_KeyDown(int Index, int KeyCode, int) {
    if (KeyCode != 46 || m_state->SelPicIndex == 0) return;
    Edit_Begin();
    ErrorConvention([&] { Item_Delete(Index); });
    Edit_End();
}

void FrmMap::Item_Delete(int Index) {
    SetScreenPointer(ScreenPointer::Default);
    clsMapInfo& store = *Document().MapData;
    store.MpicIndex = Narrow16(Index);
    store.Delete_Check(false, true);
    Document().SetChanged(true);
    // The held box goes with its drag: its release will never come.
    if (Index == m_state->DragPicIndex) m_state->IsDragging = false;
    (*Picture2)(Index).hide();
    Picture2->Unload(Index);
    HideHandles();
}

void FrmMap::Picture2_DblClick(int Index, int Button) {
    // A tool that draws with the press keeps the double click; so does a stamp (no text).
    if (Button != 1 || (m_state->CurTool != 0 && m_state->IsArmed)) return;
    Text_Edit(Index);
}

std::optional<MapRecord> FrmMap::Item_Row(int Index) {
    clsMapInfo& store = *Document().MapData;
    store.MpicIndex = Narrow16(Index);
    if (!store.Find_Value()) return std::nullopt;
    for (MapRs->MoveFirst(); !MapRs->EOF_(); MapRs->MoveNext()) {
        if (MapRs->Fields(ColumnName(&MapPlace::MIsDelete)).toLongLong() != 0) continue;
        MapRecord row;
        row.MSeq = Narrow16(MapRs->Fields(ColumnName(&MapPlace::MSeq)).toLongLong());
        row.MPriority = Narrow16(MapRs->Fields(ColumnName(&MapRecord::MPriority)).toLongLong());
        row.MString = MapRs->Fields(ColumnName(&MapRecord::MString)).toString();
        row.MWidth = Narrow16(MapRs->Fields(ColumnName(&MapPlace::MWidth)).toLongLong());
        row.MFontWidth = Narrow16(MapRs->Fields(ColumnName(&MapPlace::MFontWidth)).toLongLong());
        row.MpicIndex = store.MpicIndex;
        return row;
    }
    return std::nullopt;
}

void FrmMap::Item_Drag(ItemBox& box) {
    for (int i = 0; i <= 7; ++i) {
        SkipOnError([&] {
            shpDot(i).SetVisible(true);
            shpDot(i).ZOrder();
        });
    }
    SkipOnError([&] { Dot_Place(box); });
    // The move itself is the mouse's implicit grab: the box follows the pointer through the
    // move handlers while the button is down, and the release drops it.
    const int n = box.Index();
    DoEvents();
    if (ItemBox* alive = Picture2->Find(n)) SkipOnError([&] { Dot_Place(*alive); });
}

void FrmMap::Dot_Place(ItemBox& box) {
    const int L = box.x(), T = box.y();
    const int W = box.width(), H = box.height();
    const int w = shpDot(0).Width(), h = shpDot(0).Height();
    const std::array<QPoint, 8> corners{
        QPoint(L - w, T - h), QPoint(L + W / 2 - w / 2, T - h),
        QPoint(L + W, T - h), QPoint(L + W, T + H / 2 - h / 2),
        QPoint(L + W, T + H), QPoint(L + W / 2 - w / 2, T + H),
        QPoint(L - w, T + H), QPoint(L - w, T + H / 2 - h / 2),
    };
    for (int i = 0; i < 8; ++i)
        shpDot(i).Move(corners[i].x(), corners[i].y());
}

void FrmMap::Held_Store() {
    // The held box may be gone (deleted while held), or have no live row: nothing to store.
    if (!m_state->Held.HasRow || m_state->Held.Row.MpicIndex != m_state->DragPicIndex ||
        !Picture2->Exists(m_state->DragPicIndex))
        return;
    const ItemBox& B = (*Picture2)(m_state->DragPicIndex);
    const bool moved = B.x() != m_state->Held.Row.MLeft || B.y() != m_state->Held.Row.MTop;
    Held_Write(B);
    // A moved item: the map picture no longer shows it where it is.
    if (moved) Document().SetChanged(true);
}

void FrmMap::Held_Write(const ItemBox& box) {
    // The held row stays as last stored until the store has taken the box's new place.
    const MapPlace stored = m_state->Held.Row;
    Held_Place(box);
    clsMapInfo& store = *Document().MapData;
    static_cast<MapPlace&>(store) = m_state->Held.Row;
    try {
        store.Update_Value();
    } catch (const PlandraError&) {
        // Refused: the box goes back to where its row says and the drag ends there, so that
        // the moves that follow do not try (and report) again.
        m_state->Held.Row = stored;
        m_state->IsDragging = false;
        if (ItemBox* held = Picture2->Find(stored.MpicIndex)) {
            held->Move(stored.MLeft, stored.MTop);
            SkipOnError([&] { Dot_Place(*held); });
        }
        throw;
    }
}

void FrmMap::Held_Place(const ItemBox& box) {
    m_state->Held.Row.MLeft = box.x();
    m_state->Held.Row.MTop = box.y();
    m_state->Held.Row.MRight = box.x() + box.width();
    m_state->Held.Row.MBottom = box.y() + box.height();
}
