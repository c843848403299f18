// The canvas's mouse events: a drawing tool's gesture (tools/ShapeTool), a dragged item, the
// edit menu, and the release that stores or paints what the tool made.
#include "ErrorConvention.h"
#include "FrmMap.h"
#include "FrmMapState.h"
#include "Numbers.h"
#include "ShapeTool.h"
#include "Yield.h"

#include <QCursor>

void FrmMap::Picture1_MouseDown(int Button, int, double X, double Y) {
    ErrorConvention([&] {
        if (Button == 1) {
            // Whatever the press and its release paint or store is one step.
            Edit_Begin();
            ShapeTool(*this).Press(X, Y);
            m_state->SelPicIndex = 0;
            if (m_state->CurTool == 8) Eraser_Dab(X, Y);
        } else if (Button == 2 && m_state->CurTool == 8) {
            m_state->CurTool = 0;
            shpPointer->SetVisible(false);
        } else if (Button == 2 && (m_state->CurTool == 0 || !m_state->IsArmed)) {
            // No tool that draws with the press: the edit menu.
            mnuEdit_Popup(QCursor::pos());
        }
    });
    Tool_Show();
}

void FrmMap::Picture1_MouseMove(int Button, int Shift, double X, double Y) {
    ErrorConvention([&] {
        // A held box deleted meanwhile ends its drag: the canvas draws again.
        if (m_state->IsDragging && !Picture2->Exists(m_state->DragPicIndex))
            m_state->IsDragging = false;
        if (m_state->IsDragging) {
            ItemBox& B = (*Picture2)(m_state->DragPicIndex);
            Item_MoveTo(B, X - m_state->Held.GrabX, Y - m_state->Held.GrabY);
            Item_Drag(B);
            Held_Store();
            return;
        }
        if (m_state->CurTool == 8) Eraser_Pointer(X, Y);
        if (m_state->SelPicIndex == 0 && Button == 1)
            Preview_Draw(m_state->CurTool, Button, Shift, m_state->Stroke.StartX,
                         m_state->Stroke.StartY, float(X), float(Y));
    });
}

void FrmMap::Preview_Draw(int, int Button, int, float X1, float Y1, float X2, float Y2) {
    ShapeTool(*this).Preview(Button, X1, Y1, X2, Y2);
}

void FrmMap::Picture1_MouseUp(int Button, int, double X, double Y) {
    if (Button != 1) return;
    ErrorConvention([&] {
        const bool pressed = m_state->Stroke.StrokeOk;
        // The figure replaces the last frame exactly, wherever the release happens.
        ShapeTool(*this).Frame_Erase();
        m_state->Stroke.StrokeOk = false;
        if (!m_state->IsArmed || !pressed) return;
        Document().CurSeq = Increment16(Document().CurSeq);
        const std::int16_t seq = Document().CurSeq;
        // A figure painted into the canvas: the background picture is behind it now.
        if (m_state->CurTool >= 1 && m_state->CurTool <= 6) Document().SetChanged(true);
        Picture1->Draw().Mode = DrawMode::CopyPen;
        const QPointF A(m_state->Stroke.StartX, m_state->Stroke.StartY), C(X, Y);
        switch (m_state->CurTool) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6: ShapeTool(*this).Figure(A, C); break;
        case 7: Text_Open(float(X), float(Y)); break;
        case 8: break;
        default: {
            PlainRectRecord(*Document().MapData, Document().CurSeq, RoundHalfEven(A.x()),
                            RoundHalfEven(A.y()), RoundHalfEven(C.x()), RoundHalfEven(C.y()),
                            picFore->BackColor(), picBack->BackColor(), Text1->text());
            DoEvents();
            // A refused row (the store said so) leaves its key to the next item.
            if (Elem_Insert())
                Document().SetChanged(true);
            else
                Document().Keys_GiveBack(seq);
            break;
        }
        }
    });
    Edit_End();
    Tool_Show();
    Picture1->Refresh();
}

void FrmMap::Stroke_Cancel() {
    if (!m_state->Stroke.StrokeOk) return;
    ShapeTool(*this).Frame_Erase();
    Picture1->Refresh();
    m_state->Stroke.StrokeOk = false;
    // What the press painted (an eraser's dabs) is one step; its release will do nothing.
    Edit_End();
}

void FrmMap::Picture1_Click() {
    ErrorConvention([&] { HideHandles(); });
}
