// Typing text items in the in-place box, and the font lists.
#include "Colors.h"
#include "ErrorConvention.h"
#include "Fonts.h"
#include "FrmMap.h"
#include "FrmMapState.h"
#include "Numbers.h"
#include "PlandraError.h"
#include "Yield.h"

#include <QEvent>

#include <algorithm>
#include <cmath>
#include <utility>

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
    Document().CurPicIndex = Increment16(Document().CurPicIndex);
    m_state->TextSeq = Document().CurSeq;
    m_state->TextPicIndex = Document().CurPicIndex;
    // The release has already erased the last frame exactly; painting its outline in the
    // background colour as well would cut a white frame into the picture and the strokes.
    Rect_Move(Text1, m_state->Stroke.StartX, m_state->Stroke.StartY, X, Y);
    // A click without a drag places a box of one pixel: the typing must still be seen.
    Text1->Placed();
    Text1_Show(ToQColor(picBack->BackColor()), ToQColor(picFore->BackColor()));
    Font_Apply(Text1);
    DoEvents();
    m_state->CurTool = 7;
    m_state->IsArmed = false;
}

void FrmMap::Text1_Show(QColor back, QColor fore) {
    QPalette pal = Text1->palette();
    pal.setColor(QPalette::Base, back);
    pal.setColor(QPalette::Text, fore);
    Text1->setPalette(pal);
    Text1->show();
    Text1->raise();
    Text1->setFocus(Qt::OtherFocusReason);
}

void FrmMap::Text_Edit(int Index) {
    // A text being typed is committed first, as by any other click.
    Text1_Commit();
    ErrorConvention([&] {
        if (!Picture2->Exists(Index)) return;
        const std::optional<MapRecord> row = Item_Row(Index);
        if (!row || row->MPriority != 7) return;
        const ItemBox& box = (*Picture2)(Index);
        // The double click's press holds the box: it stays where it is while the text is typed.
        m_state->IsDragging = false;
        HideHandles();
        m_state->TextItem = Narrow16(Index);
        m_state->TextSeq = row->MSeq;
        // Over the item in its own look: the font it was built with, from its row.
        Text1->setGeometry(box.geometry());
        Text1->Placed();
        Text1->setFont(box.font());
        Text1->setText(row->MString);
        Text1->end(false);
        m_state->TextBefore = Text1->text();
        Text1_Show(box.BackColor(), box.ForeColor());
    });
    Tool_Show();
}

void FrmMap::Rect_Move(QWidget* O, float X1, float Y1, float X2, float Y2) {
    if (X2 == 0 && Y2 == 0) {
        O->move(int(RoundHalfEven(X1)), int(RoundHalfEven(Y1)));
        return;
    }
    // Both corner pixels belong to the rectangle.
    const float left = X1 < X2 ? X1 : X2;
    const float top = Y1 < Y2 ? Y1 : Y2;
    O->setGeometry(int(RoundHalfEven(left)), int(RoundHalfEven(top)),
                   int(RoundHalfEven(std::fabs(X2 - X1) + 1)),
                   int(RoundHalfEven(std::fabs(Y2 - Y1) + 1)));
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
    // Escape cancels: a new text is dropped, so the commit stores nothing and re-arms the tool;
    // a corrected one is the item's again, so the commit changes nothing.
    if (KeyCode == 27) {
        if (m_state->TextItem != 0)
            Text1->setText(m_state->TextBefore);
        else
            Text1->clear();
    }
    if (KeyCode == 13 || KeyCode == 27) Text1_Commit();
}

void FrmMap::Text1_Commit() {
    if (!Text1->isVisible()) return;
    // A composition still open belongs to this text, once.
    Text1->Finish();
    // As Enter did on the original desktop: the focus moves to the canvas, and the text box's
    // loss of focus commits it.
    if (Text1->hasFocus()) Picture1->setFocus(Qt::OtherFocusReason);
    // A window without the keyboard gets no focus events: commit directly.
    if (Text1->isVisible()) Text1_LostFocus();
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

void FrmMap::Text1_LostFocus() {
    Edit_Begin();
    ErrorConvention([&] {
        const QString S = Text1->text();
        if (m_state->TextItem != 0) {
            // The box is the item's only while it is open.
            const int n = std::exchange(m_state->TextItem, std::int16_t(0));
            Text1->hide();
            Text1->clear();
            Text_Correct(n, S);
            return;
        }
        if (!S.isEmpty()) {
            Text1->hide();
            const int n = m_state->TextPicIndex;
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
                m_state->TextSeq, box.x(), box.y(), box.x() + box.width(), box.y() + box.height(),
                FromQColor(box.ForeColor()), FromQColor(box.BackColor()), S,
                m_state->TextPicIndex, fontWidth, Combo1[1]->currentText(),
                Combo1[0]->currentText());
            Elem_Insert();
            Document().SetChanged(true);
            Text1->clear();
        }
        Text1->hide();
        m_state->IsArmed = true;
    });
    Edit_End();
    Tool_Show();
}

void FrmMap::Text_Correct(int Index, const QString& S) {
    if (S == m_state->TextBefore || !Picture2->Exists(Index)) return;
    if (S.isEmpty()) {
        Item_Delete(Index);
        return;
    }
    // The row first, with the size a new text item of it gets: when the store refuses, the item
    // stays as it was.
    const ItemBox& box = (*Picture2)(Index);
    const QColor fore = box.ForeColor(), back = box.BackColor();
    clsMapInfo& store = *Document().MapData;
    store.MSeq = m_state->TextSeq;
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
