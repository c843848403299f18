// Drawing shapes on the canvas with a rubber-band preview.
#include "Colors.h"
#include "ErrorConvention.h"
#include "FrmMap.h"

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

// One rubber-band frame of the current tool, inverted in the canvas background colour: drawing
// the same frame again restores every pixel under it.
void Frame_Draw(FrmMap& w, QPointF a, QPointF c) {
    Surface& s = w.Picture1->Draw();
    s.Mode = DrawMode::XorPen;
    const QColor pen = s.BackColor;
    switch (w.CurTool) {
    case 1:
    case 2:
        s.Style = w.CurTool == 2 ? DrawStyle::Dot : DrawStyle::Solid;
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
bool FrameShown(const FrmMap& w) {
    return w.StrokeOk && !w.IsFirstMove && w.IsArmed && HasFrame(w.CurTool);
}

void Frame_Erase(FrmMap& w) {
    if (FrameShown(w))
        Frame_Draw(w, QPointF(w.StartX, w.StartY), QPointF(w.PrevPt[0], w.PrevPt[1]));
}
} // namespace

void FrmMap::Picture1_MouseDown(int Button, int, double X, double Y) {
    ErrorConvention([&] {
        if (Button == 1) {
            // Whatever the press and its release paint or store is one step.
            Edit_Begin();
            StrokeOk = false;
            Picture1->Draw().DrawWidth = LineWidth();
            StartX = float(X);
            StartY = float(Y);
            IsFirstMove = true;
            Picture1->Draw().Mode = DrawMode::XorPen;
            SelPicIndex = 0;
            StrokeOk = true;
            if (CurTool == 8) Eraser_Dab(X, Y);
        } else if (Button == 2 && CurTool == 8) {
            CurTool = 0;
            shpPointer->SetVisible(false);
        } else if (Button == 2 && (CurTool == 0 || !IsArmed)) {
            // No tool that draws with the press: the edit menu.
            mnuEdit_Popup(QCursor::pos());
        }
    });
    Tool_Show();
}

void FrmMap::Picture1_MouseMove(int Button, int Shift, double X, double Y) {
    ErrorConvention([&] {
        // A held box deleted meanwhile ends its drag: the canvas draws again.
        if (IsDragging && !Picture2->Exists(DragPicIndex)) IsDragging = false;
        if (IsDragging) {
            ItemBox& B = (*Picture2)(DragPicIndex);
            Item_MoveTo(B, X - Held.GrabX, Y - Held.GrabY);
            Item_Drag(B);
            Held_Store();
            return;
        }
        if (CurTool == 8) Eraser_Pointer(X, Y);
        if (SelPicIndex == 0 && Button == 1)
            Preview_Draw(CurTool, Button, Shift, StartX, StartY, float(X), float(Y));
    });
}

void FrmMap::Preview_Draw(int, int Button, int, float X1, float Y1, float X2, float Y2) {
    if (!StrokeOk) return;
    if (Button != 1) {
        Frame_Erase(*this);
        PrevPt = {0, 0};
        IsFirstMove = true;
        return;
    }
    if (IsFirstMove) {
        PrevPt = {X1, Y1};
        IsFirstMove = false;
    }
    if (CurTool == 8) {
        Eraser_Dab(X2, Y2);
        return;
    }
    if (HasFrame(CurTool) && IsArmed) {
        Frame_Draw(*this, QPointF(X1, Y1), QPointF(PrevPt[0], PrevPt[1]));
        Frame_Draw(*this, QPointF(X1, Y1), QPointF(X2, Y2));
        Picture1->Refresh();
    }
    PrevPt = {X2, Y2};
}

void FrmMap::Picture1_MouseUp(int Button, int, double X, double Y) {
    if (Button != 1) return;
    ErrorConvention([&] {
        const bool pressed = StrokeOk;
        // The figure replaces the last frame exactly, wherever the release happens.
        Frame_Erase(*this);
        StrokeOk = false;
        if (!IsArmed || !pressed) return;
        Document().CurSeq = Increment16(Document().CurSeq);
        // A figure painted into the canvas: the background picture is behind it now.
        if (CurTool >= 1 && CurTool <= 6) Document().SetChanged(true);
        Surface& s = Picture1->Draw();
        s.Mode = DrawMode::CopyPen;
        const QPointF A(StartX, StartY), C(X, Y);
        switch (CurTool) {
        case 1:
        case 2:
            s.Mode = DrawMode::CopyPen;
            s.Style = CurTool == 2 ? DrawStyle::Dot : DrawStyle::Solid;
            s.DrawWidth = LineWidth();
            s.Line(A, C);
            break;
        case 3:
            s.Box(A, C);
            IsArmed = false;
            break;
        case 5:
            s.BoxFilled(A, C, ToQColor(picBack->BackColor()));
            IsArmed = false;
            break;
        case 4:
            s.Circle(A, Distance(A, C));
            IsArmed = false;
            break;
        case 6:
            s.CircleFilled(A, Distance(A, C), ToQColor(picBack->BackColor()));
            IsArmed = false;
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
    if (!StrokeOk) return;
    Frame_Erase(*this);
    Picture1->Refresh();
    StrokeOk = false;
    // What the press painted (an eraser's dabs) is one step; its release will do nothing.
    Edit_End();
}

void FrmMap::Picture1_Click() {
    ErrorConvention([&] { HideHandles(); });
}
