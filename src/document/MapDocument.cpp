/*
 * Holds the map's flags, file names and key counters; the flag setters share one path that signals
 * real changes only.
 */
#include "MapDocument.h"

#include "Numbers.h"

MapDocument::MapDocument(QObject* parent) : QObject(parent) {}

void MapDocument::Flag_Set(bool& flag, bool value) {
    if (flag == value) return;
    flag = value;
    emit changed();
}

void MapDocument::SetChanged(bool changed) {
    Flag_Set(m_isChanged, changed);
}
void MapDocument::SetCleared(bool cleared) {
    Flag_Set(m_isCleared, cleared);
}
void MapDocument::SetSaved(bool saved) {
    Flag_Set(m_isSaved, saved);
}
void MapDocument::SetPasted(bool pasted) {
    Flag_Set(m_isPasted, pasted);
}
void MapDocument::SetMapShown(bool shown) {
    Flag_Set(m_mapShown, shown);
}

// Both names are set before the signal, so a directly connected slot reads the new pair.
void MapDocument::Files_Saved(const QString& backFile, const QString& mapFile) {
    BackFile = backFile;
    MapFile = mapFile;
    emit saved();
}

// With seq 7, CurSeq 7 drops to 6, but 8 stays, as 7 is no longer the last.
void MapDocument::Keys_GiveBack(std::int16_t seq, std::optional<std::int16_t> picIndex) {
    if (CurSeq == seq) CurSeq = Narrow16(seq - 1);
    if (picIndex && CurPicIndex == *picIndex) CurPicIndex = Narrow16(*picIndex - 1);
}
