#pragma once
// The store's own tables in a map file, beside MapInfo: what it keeps of the map besides its rows.
#include "Dao.h"

#include <QString>
#include <cstdint>

// A query naming what in a file stands in the place of the store's own tables (ClearPending,
// PasteState): any other object of such a name, or hanging on such a table, and a table of
// another shape. No row for a file that this editor wrote.
QString OwnTables_Faults();

bool FileOwn_ClearPending(Database& db);
void FileOwn_SetClearPending(Database& db, bool pending);
std::int64_t FileOwn_PicturesMark(Database& db);
void FileOwn_SetPicturesMark(Database& db, std::int64_t id);
void FileOwn_ClearPicturesMark(Database& db);
