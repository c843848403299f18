#pragma once
// A row of MapInfo as the editor holds it, a field a column, declared once for the element
// store's record buffer, the rows a snapshot or the undo history keeps, and the held item.
#include <QString>
#include <cstdint>

// What a move, a mark, a corrected text or an undo writes back of a row (and the key it writes
// it under).
struct MapPlace {
    std::int16_t MSeq = 0;
    std::int32_t MLeft = 0, MTop = 0, MRight = 0, MBottom = 0;
    std::int32_t MForeColor = 0, MBkColor = 0;
    std::int16_t MpicIndex = 0, MWidth = 0, MFontWidth = 0;
    bool MIsDelete = false;
    QString MString;
    bool operator==(const MapPlace&) const = default;
};

// The whole row: with what only its insertion writes, its kind and font.
struct MapRecord : MapPlace {
    std::int16_t MPriority = 0;
    QString MFontType;
    QString MFontKind;
};
