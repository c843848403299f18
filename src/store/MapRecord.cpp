/*
 * Fills the records for new map elements. StampRecord and TextRecord return fresh records, the
 * second built on the first, while PlainRectRecord overwrites part of a buffer the caller keeps,
 * so its result also depends on what that buffer held.
 */
#include "MapRecord.h"

MapRecord StampRecord(std::int16_t seq, std::int16_t kind, std::int32_t left, std::int32_t top,
                      std::int32_t right, std::int32_t bottom, std::int32_t fore, std::int32_t back,
                      std::int16_t picIndex) {
    // Members not set below keep their defaults: no text, no font, zero widths and not deleted.
    MapRecord r;
    r.MSeq = seq;
    r.MPriority = kind;
    r.MLeft = left;
    r.MTop = top;
    r.MRight = right;
    r.MBottom = bottom;
    r.MForeColor = fore;
    r.MBkColor = back;
    r.MpicIndex = picIndex;
    return r;
}

MapRecord TextRecord(std::int16_t seq, std::int32_t left, std::int32_t top, std::int32_t right,
                     std::int32_t bottom, std::int32_t fore, std::int32_t back, const QString& text,
                     std::int16_t picIndex, std::int16_t fontWidth, const QString& fontType,
                     const QString& fontKind) {
    // Always a text item: the last button clicked may be another tool or a stamp, and any other
    // kind would be rebuilt as something else or not at all.
    MapRecord r = StampRecord(seq, 7, left, top, right, bottom, fore, back, picIndex);
    r.MString = text;
    r.MFontWidth = fontWidth;
    r.MFontType = fontType;
    r.MFontKind = fontKind;
    return r;
}

void PlainRectRecord(MapRecord& buffer, std::int16_t seq, std::int32_t left, std::int32_t top,
                     std::int32_t right, std::int32_t bottom, std::int32_t fore, std::int32_t back,
                     const QString& text) {
    buffer.MSeq = seq;
    buffer.MLeft = left;
    buffer.MTop = top;
    buffer.MRight = right;
    buffer.MBottom = bottom;
    // Kind 0 replaces whatever kind the buffer's last record had.
    buffer.MPriority = 0;
    buffer.MForeColor = fore;
    buffer.MBkColor = back;
    buffer.MString = text;
    // The buffer may still carry the mark of a deleted row, and the new row would then not count
    // as live.
    buffer.MIsDelete = false;
    // Only the font's size is reset; MFontType and MFontKind are left as they are.
    buffer.MFontWidth = 0;
}
