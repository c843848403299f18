#pragma once
// What the text tool may reach of the editor: the in-place text box, the text being typed, the
// armed tool, the edit history, and the map's side of a text item (its number and key, the
// swatches' colours and the font lists, placing it, correcting it). The window implements it;
// the tool never sees the window itself.
#include "ToolChoice.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

class TextBox;
class QWidget;

// The text the box types, from the release that opened it to the commit.
struct TextEntry {
    // CurSeq and CurPicIndex as the release that opened the box advanced them: the key and the
    // box number of the text item, whatever was placed while it was typed.
    std::int16_t Seq = 0;
    std::int16_t PicIndex = 0;
    // The box corrects the placed text of this item box (0: it types a new one), which read
    // Before when the box opened.
    std::int16_t Item = 0;
    QString Before;
};

// A placed text item as the box opens over it.
struct TextItemLook {
    QRect Geometry;
    QFont Font;
    QColor Back, Fore;
    QString Text;
    std::int16_t Seq = 0;
};

class TextEnvironment {
public:
    virtual TextBox& Text_Box() = 0;
    virtual TextEntry& Text_Entry() = 0;
    virtual ToolChoice& Choice() = 0;
    // Shows the armed tool's button pressed.
    virtual void Tool_Show() = 0;
    virtual void Edit_Begin() = 0;
    virtual void Edit_End() = 0;

    // A new text item: the entry's number is the next box number handed out, its key the
    // map's present one.
    virtual void Text_NewItem() = 0;
    // The swatches' colours a new text is typed in.
    virtual QColor Text_Back() const = 0;
    virtual QColor Text_Fore() const = 0;
    // The font lists' face, style and size on the widget; raises for a size that is no number.
    virtual void Font_Apply(QWidget* O) = 0;
    // The placed text of item box n; nothing when it has none. The box a press holds is let go
    // and the handles hidden, so the item stays where it is while it is corrected.
    virtual std::optional<TextItemLook> Text_Hold(int Index) = 0;
    // The typed text S placed as a new item where the text box is, with the entry's number
    // and key, stored and marked changed.
    virtual void Text_Place(const QString& S) = 0;
    // The corrected text S of item box n stored with key seq and drawn again; an emptied one
    // deletes the item. Nothing when the box is gone.
    virtual void Text_Store(int Index, const QString& S, std::int16_t seq) = 0;

protected:
    ~TextEnvironment() = default;
};
