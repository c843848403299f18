// Drawing shapes on the canvas with a rubber-band preview.
#include "Colors.h"
#include "ErrorConvention.h"
#include "FrmMap.h"
#include "FrmMapState.h"

#include <QCursor>
#include "Numbers.h"
#include "Yield.h"

#include <cmath>

namespace {
double Distance(QPointF a, QPointF b) {
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// The tools whose drag shows a rubber band that the release replaces by the figure.
bool HasFrame(int tool) {
    return tool >= 1 && tool <= 7;
}

// One rubber-band frame of the tool, inverted in the canvas background colour: drawing the
// same frame again restores every pixel under it.
void Frame_Draw(Surface& s, int tool, QPointF a, QPointF c) {
    s.Mode = DrawMode::XorPen;
    const QColor pen = s.BackColor;
    switch (tool) {
    case 1:
    case 2:
        s.Style = tool == 2 ? DrawStyle::Dot : DrawStyle::Solid;
        s.Line(a, c, pen);
        break;
    case 3:
    case 5:
    case 7:
        s.Style = DrawStyle::Solid;
        s.Box(a, c, pen);
        break;
    case 4:
    case 6:
        s.Style = DrawStyle::Solid;
        s.Circle(a, Distance(a, c), pen);
        break;
    default: break;
    }
}

// A frame is on the canvas from the first preview step of a good press until the release. A
// disarmed tool shows none: its release paints nothing, so its drag must leave nothing.
bool FrameShown(const Gesture& g, bool armed, int tool) {
    return g.StrokeOk && !g.IsFirstMove && armed && HasFrame(tool);
}

void Frame_Erase(Surface& s, const Gesture& g, bool armed, int tool) {
    if (FrameShown(g, armed, tool))
        Frame_Draw(s, tool, QPointF(g.StartX, g.StartY), QPointF(g.PrevPt[0], g.PrevPt[1]));
}
} // namespace

void FrmMap::Picture1_MouseDown(int Button, int, double X, double Y) {
    ErrorConvention([&] {
        if (Button == 1) {
            // Whatever the press and its release paint or store is one step.
            Edit_Begin();
            m_state->Stroke.StrokeOk = false;
            Picture1->Draw().DrawWidth = LineWidth();
            m_state->Stroke.StartX = float(X);
            m_state->Stroke.StartY = float(Y);
            m_state->Stroke.IsFirstMove = true;
            Picture1->Draw().Mode = DrawMode::XorPen;
            m_state->SelPicIndex = 0;
            m_state->Stroke.StrokeOk = true;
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
    if (!m_state->Stroke.StrokeOk) return;
    if (Button != 1) {
        Frame_Erase(Picture1->Draw(), m_state->Stroke, m_state->IsArmed, m_state->CurTool);
        m_state->Stroke.PrevPt = {0, 0};
        m_state->Stroke.IsFirstMove = true;
        return;
    }
    if (m_state->Stroke.IsFirstMove) {
        m_state->Stroke.PrevPt = {X1, Y1};
        m_state->Stroke.IsFirstMove = false;
    }
    if (m_state->CurTool == 8) {
        Eraser_Dab(X2, Y2);
        return;
    }
    if (HasFrame(m_state->CurTool) && m_state->IsArmed) {
        Frame_Draw(Picture1->Draw(), m_state->CurTool, QPointF(X1, Y1),
                   QPointF(m_state->Stroke.PrevPt[0], m_state->Stroke.PrevPt[1]));
        Frame_Draw(Picture1->Draw(), m_state->CurTool, QPointF(X1, Y1), QPointF(X2, Y2));
        Picture1->Refresh();
    }
    m_state->Stroke.PrevPt = {X2, Y2};
}

void FrmMap::Picture1_MouseUp(int Button, int, double X, double Y) {
    if (Button != 1) return;
    ErrorConvention([&] {
        const bool pressed = m_state->Stroke.StrokeOk;
        // The figure replaces the last frame exactly, wherever the release happens.
        Frame_Erase(Picture1->Draw(), m_state->Stroke, m_state->IsArmed, m_state->CurTool);
        m_state->Stroke.StrokeOk = false;
        if (!m_state->IsArmed || !pressed) return;
        Document().CurSeq = Increment16(Document().CurSeq);
        // A figure painted into the canvas: the background picture is behind it now.
        if (m_state->CurTool >= 1 && m_state->CurTool <= 6) Document().SetChanged(true);
        Surface& s = Picture1->Draw();
        s.Mode = DrawMode::CopyPen;
        const QPointF A(m_state->Stroke.StartX, m_state->Stroke.StartY), C(X, Y);
        switch (m_state->CurTool) {
        case 1:
        case 2:
            s.Mode = DrawMode::CopyPen;
            s.Style = m_state->CurTool == 2 ? DrawStyle::Dot : DrawStyle::Solid;
            s.DrawWidth = LineWidth();
            s.Line(A, C);
            break;
        case 3:
            s.Box(A, C);
            m_state->IsArmed = false;
            break;
        case 5:
            s.BoxFilled(A, C, ToQColor(picBack->BackColor()));
            m_state->IsArmed = false;
            break;
        case 4:
            s.Circle(A, Distance(A, C));
            m_state->IsArmed = false;
            break;
        case 6:
            s.CircleFilled(A, Distance(A, C), ToQColor(picBack->BackColor()));
            m_state->IsArmed = false;
            break;
        case 7: Text_Open(float(X), float(Y)); break;
        case 8: break;
        default: {
            clsMapInfo& store = *Document().MapData;
            store.MSeq = Document().CurSeq;
            store.MLeft = RoundHalfEven(A.x());
            store.MTop = RoundHalfEven(A.y());
            store.MRight = RoundHalfEven(C.x());
            store.MBottom = RoundHalfEven(C.y());
            store.MPriority = 0;
            store.MForeColor = picFore->BackColor();
            store.MBkColor = picBack->BackColor();
            store.MString = Text1->text();
            store.MIsDelete = false;
            store.MFontWidth = 0;
            DoEvents();
            Elem_Insert();
            Document().SetChanged(true);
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
    Frame_Erase(Picture1->Draw(), m_state->Stroke, m_state->IsArmed, m_state->CurTool);
    Picture1->Refresh();
    m_state->Stroke.StrokeOk = false;
    // What the press painted (an eraser's dabs) is one step; its release will do nothing.
    Edit_End();
}

void FrmMap::Picture1_Click() {
    ErrorConvention([&] { HideHandles(); });
}
