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

// The records the editor inserts, each filled in one place. Edges are canvas pixels, right
// and bottom one past the box.
// A stamp of a kind (9 to 19) in its box, in the swatch colours, without text or font.
MapRecord StampRecord(std::int16_t seq, std::int16_t kind, std::int32_t left, std::int32_t top,
                      std::int32_t right, std::int32_t bottom, std::int32_t fore, std::int32_t back,
                      std::int16_t picIndex);
// A text item in its box, with its colours and the face, style and size it was typed in.
MapRecord TextRecord(std::int16_t seq, std::int32_t left, std::int32_t top, std::int32_t right,
                     std::int32_t bottom, std::int32_t fore, std::int32_t back, const QString& text,
                     std::int16_t picIndex, std::int16_t fontWidth, const QString& fontType,
                     const QString& fontKind);
// The plain rectangle record a click or drag with no drawing tool stores. It sets only what
// the figure gives; the box number, width and font the buffer held from the record before are
// carried over on purpose, as the stored maps have always had them.
void PlainRectRecord(MapRecord& buffer, std::int16_t seq, std::int32_t left, std::int32_t top,
                     std::int32_t right, std::int32_t bottom, std::int32_t fore, std::int32_t back,
                     const QString& text);
