#include "TextTool.h"
#include "ErrorConvention.h"
#include "Numbers.h"
#include "TextBox.h"
#include "TextEnvironment.h"
#include "Yield.h"

#include <QPalette>

#include <cmath>
#include <utility>

void TextTool::Open(float X1, float Y1, float X2, float Y2) {
    m_env.Text_NewItem();
    TextBox& box = m_env.Text_Box();
    // The release has already erased the last frame exactly; painting its outline in the
    // background colour as well would cut a white frame into the picture and the strokes.
    Rect_Move(&box, X1, Y1, X2, Y2);
    // A click without a drag places a box of one pixel: the typing must still be seen.
    box.Placed();
    Show(m_env.Text_Back(), m_env.Text_Fore());
    m_env.Font_Apply(&box);
    DoEvents();
    ToolChoice& choice = m_env.Choice();
    choice.CurTool = 7;
    choice.IsArmed = false;
}

void TextTool::Show(QColor back, QColor fore) {
    TextBox& box = m_env.Text_Box();
    QPalette pal = box.palette();
    pal.setColor(QPalette::Base, back);
    pal.setColor(QPalette::Text, fore);
    box.setPalette(pal);
    box.show();
    box.raise();
    box.setFocus(Qt::OtherFocusReason);
}

void TextTool::Edit(int Index) {
    // A text being typed is committed first, as by any other click.
    Commit();
    ErrorConvention([&] {
        const std::optional<TextItemLook> item = m_env.Text_Hold(Index);
        if (!item) return;
        TextEntry& entry = m_env.Text_Entry();
        entry.Item = Narrow16(Index);
        entry.Seq = item->Seq;
        // Over the item in its own look: the font it was built with, from its row.
        TextBox& box = m_env.Text_Box();
        box.setGeometry(item->Geometry);
        box.Placed();
        box.setFont(item->Font);
        box.setText(item->Text);
        box.end(false);
        entry.Before = box.text();
        Show(item->Back, item->Fore);
    });
    m_env.Tool_Show();
}

void TextTool::Rect_Move(QWidget* O, float X1, float Y1, float X2, float Y2) {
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

void TextTool::KeyDown(int KeyCode) {
    // Escape cancels: a new text is dropped, so the commit stores nothing and re-arms the tool;
    // a corrected one is the item's again, so the commit changes nothing.
    if (KeyCode == 27) {
        const TextEntry& entry = m_env.Text_Entry();
        if (entry.Item != 0)
            m_env.Text_Box().setText(entry.Before);
        else
            m_env.Text_Box().clear();
    }
    if (KeyCode == 13 || KeyCode == 27) Commit();
}

void TextTool::Commit() {
    TextBox& box = m_env.Text_Box();
    if (!box.isVisible()) return;
    // A composition still open belongs to this text, once.
    box.Finish();
    // As Enter did on the original desktop: the focus moves to the canvas the box is on, and
    // the box's loss of focus commits it.
    if (box.hasFocus()) box.parentWidget()->setFocus(Qt::OtherFocusReason);
    // A window without the keyboard gets no focus events: commit directly.
    if (box.isVisible()) LostFocus();
}

void TextTool::LostFocus() {
    m_env.Edit_Begin();
    ErrorConvention([&] {
        TextBox& box = m_env.Text_Box();
        TextEntry& entry = m_env.Text_Entry();
        const QString S = box.text();
        if (entry.Item != 0) {
            // The box is the item's only while it is open.
            const int n = std::exchange(entry.Item, std::int16_t(0));
            box.hide();
            box.clear();
            Correct(n, S);
            return;
        }
        if (!S.isEmpty()) {
            box.hide();
            m_env.Text_Place(S);
            box.clear();
        }
        box.hide();
        m_env.Choice().IsArmed = true;
    });
    m_env.Edit_End();
    m_env.Tool_Show();
}

void TextTool::Correct(int Index, const QString& S) {
    const TextEntry& entry = m_env.Text_Entry();
    if (S == entry.Before) return;
    m_env.Text_Store(Index, S, entry.Seq);
}
