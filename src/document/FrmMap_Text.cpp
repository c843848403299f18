// Text entry: the procedures hand the in-place box to the text tool (tools/TextTool); here
// are the font lists and the window's side of a text item, which the tool reaches through
// TextEnvironment.
#include "Colors.h"
#include "ErrorConvention.h"
#include "Fonts.h"
#include "FrmMap.h"
#include "FrmMapState.h"
#include "Numbers.h"
#include "PlandraError.h"
#include "TextTool.h"
#include "Yield.h"

#include <QEvent>

#include <algorithm>

namespace {
// The largest size an item box is rebuilt with (Map_Redraw), and the smallest that shows.
constexpr int kMinPoints = 1;
constexpr int kMaxPoints = 1638;

int PointSize(const QString& text) {
    const std::int16_t points = ToInt16(text.trimmed());
    if (points < kMinPoints || points > kMaxPoints) RaiseError(ErrNo::InvalidProperty, text);
    return points;
}
} // namespace

void FrmMap::Text_Open(float X, float Y) {
    TextTool(*this).Open(m_state->Stroke.StartX, m_state->Stroke.StartY, X, Y);
}

void FrmMap::Text_Edit(int Index) {
    TextTool(*this).Edit(Index);
}

void FrmMap::Rect_Move(QWidget* O, float X1, float Y1, float X2, float Y2) {
    TextTool::Rect_Move(O, X1, Y1, X2, Y2);
}

namespace {
// The font lists' face, style and size over the given font.
QFont Chosen(QFont f, const std::array<QComboBox*, 3>& lists) {
    ApplyStyle(f, lists[1]->currentIndex(), true);
    f.setFamily(lists[0]->currentText().trimmed());
    f.setPointSize(PointSize(lists[2]->currentText()));
    return f;
}
} // namespace

void FrmMap::Font_Apply(QWidget* O) {
    O->setFont(Chosen(O->font(), Combo1));
}

void FrmMap::Font_Apply(ItemBox& O) {
    O.setFont(Chosen(O.font(), Combo1));
}

void FrmMap::Color_Apply(ItemBox& O) {
    O.SetForeColor(ToQColor(picFore->BackColor()));
    O.SetBackColor(ToQColor(picBack->BackColor()));
}

void FrmMap::Combo1_Click(int Index) {
    if (m_state->IsLoading) return;
    QFont f = Text1->font();
    switch (Index) {
    case 0: f.setFamily(Combo1[0]->currentText().trimmed()); break;
    case 1: ApplyStyle(f, Combo1[1]->currentIndex(), false); break;
    case 2:
        // A size being typed may not be a number yet: the box stays as it is.
        try {
            f.setPointSize(PointSize(Combo1[2]->currentText()));
        } catch (const PlandraError&) {
            return;
        }
        break;
    default: return;
    }
    Text1->setFont(f);
}

void FrmMap::Text1_KeyDown(int KeyCode, int) {
    TextTool(*this).KeyDown(KeyCode);
}

void FrmMap::Text1_Commit() {
    TextTool(*this).Commit();
}

void FrmMap::Text1_LostFocus() {
    TextTool(*this).LostFocus();
}

void FrmMap::Text_Correct(int Index, const QString& S) {
    TextTool(*this).Correct(Index, S);
}

bool FrmMap::eventFilter(QObject* watched, QEvent* e) {
    // Buttons, tool buttons and swatches take no focus on a click, so no focus loss would
    // commit the text before they act (a save without the text, a close that drops it).
    if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) &&
        Text1 && Text1->isVisible()) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && w != Text1 && !Text1->isAncestorOf(w)) Text1_Commit();
    }
    return QWidget::eventFilter(watched, e);
}

// ---- The window's side of a text item (TextEnvironment) ------------------------------

TextBox& FrmMap::Text_Box() {
    return *Text1;
}

TextEntry& FrmMap::Text_Entry() {
    return m_state->Text;
}

void FrmMap::Text_NewItem() {
    Document().CurPicIndex = Increment16(Document().CurPicIndex);
    m_state->Text.Seq = Document().CurSeq;
    m_state->Text.PicIndex = Document().CurPicIndex;
}

QColor FrmMap::Text_Back() const {
    return ToQColor(picBack->BackColor());
}

QColor FrmMap::Text_Fore() const {
    return ToQColor(picFore->BackColor());
}

std::optional<TextItemLook> FrmMap::Text_Hold(int Index) {
    if (!Picture2->Exists(Index)) return std::nullopt;
    const std::optional<MapRecord> row = Item_Row(Index);
    if (!row || row->MPriority != 7) return std::nullopt;
    // The double click's press holds the box: it stays where it is while the text is typed.
    m_state->IsDragging = false;
    HideHandles();
    const ItemBox& box = (*Picture2)(Index);
    return TextItemLook{box.geometry(),  box.font(),   box.BackColor(),
                        box.ForeColor(), row->MString, row->MSeq};
}

void FrmMap::Text_Place(const QString& S) {
    const int n = m_state->Text.PicIndex;
    Picture2->Load(n).show();
    DoEvents();
    // Looked up again: the yield may have run anything.
    ItemBox& B = (*Picture2)(n);
    Font_Apply(B);
    B.SetBorderStyle(0);
    Color_Apply(B);
    DoEvents();
    ItemBox& box = (*Picture2)(n);
    box.resize(box.TextWidth(S), box.TextHeight(S));
    box.Move(Text1->x(), Text1->y());
    box.Print(S);

    const std::int16_t fontWidth = ToInt16(Combo1[2]->currentText());
    static_cast<MapRecord&>(*Document().MapData) = TextRecord(
        m_state->Text.Seq, box.x(), box.y(), box.x() + box.width(), box.y() + box.height(),
        FromQColor(box.ForeColor()), FromQColor(box.BackColor()), S, m_state->Text.PicIndex,
        fontWidth, Combo1[1]->currentText(), Combo1[0]->currentText());
    if (Elem_Insert()) {
        Document().SetChanged(true);
        return;
    }
    // The store refused the row (and said so): the box goes, and the next item takes the key
    // and the box number again unless another was handed out while the text was typed.
    Picture2->Unload(n);
    Document().Keys_GiveBack(m_state->Text.Seq, Narrow16(n));
}

void FrmMap::Text_Store(int Index, const QString& S, std::int16_t seq) {
    if (!Picture2->Exists(Index)) return;
    if (S.isEmpty()) {
        Item_Delete(Index);
        return;
    }
    // The row first, with the size a new text item of it gets: when the store refuses, the item
    // stays as it was.
    const ItemBox& box = (*Picture2)(Index);
    const QColor fore = box.ForeColor(), back = box.BackColor();
    clsMapInfo& store = *Document().MapData;
    store.MSeq = seq;
    store.MString = S;
    store.MLeft = box.x();
    store.MTop = box.y();
    store.MRight = box.x() + box.TextWidth(S);
    store.MBottom = box.y() + box.TextHeight(S);
    store.Update_String();
    Document().SetChanged(true);
    // In place, as a redraw builds it from the row, in the colours it showed; the highest box
    // number stays handed out.
    const std::int16_t handedOut = Document().CurPicIndex;
    Map_Resync();
    Document().CurPicIndex = std::max(Document().CurPicIndex, handedOut);
    if (ItemBox* rebuilt = Picture2->Find(Index)) {
        rebuilt->SetForeColor(fore);
        rebuilt->SetBackColor(back);
        rebuilt->Print(S);
    }
}
