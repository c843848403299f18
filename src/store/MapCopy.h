#pragma once
// A map's rows carried from one store to another, every column as it is stored: a paste's rows,
// and an office's maps moved between its files and its server.
#include "Dao.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

// Every row of a map, every column (in ColumnList() order), in key order.
std::unique_ptr<Recordset> MapRows_All(Database& db);
// The keys (MSeq) of a map's rows, in order.
std::vector<qint64> MapRows_Keys(Database& db);
// Appends rows read with every column to the destination's MapInfo, in the caller's transaction,
// each value as read; box numbers above 0 moved up by picOffset (past 32767: Overflow).
void MapRows_Append(Recordset& rows, Database& dest, long picOffset = 0);
// Makes the destination's map the source's, as one transaction on the destination: its rows
// replaced by the source's, and what the store keeps beside them (a pending clear, the pictures
// mark and its signature) taken over; then BeforeCommit, whose error rolls it all back. The
// source's rows are read first, so the source is not held while the destination writes.
void Map_CopyInto(Database& source, Database& dest, const std::function<void()>& BeforeCommit = {});
