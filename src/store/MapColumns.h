#pragma once
// The columns of MapInfo, declared once. The table's CREATE statement, the probe, the select
// lists, the insert, the updates and the reads into records are all made from this table, so a
// column is named, typed and checked in one place.
#include "Dao.h"
#include "MapRecord.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

// The record member a column is held in. A member of MapPlace is what a move, a mark, a
// corrected text or an undo writes back; the others only the insertion writes.
using MapMember =
    std::variant<std::int16_t MapPlace::*, std::int32_t MapPlace::*, bool MapPlace::*,
                 QString MapPlace::*, std::int16_t MapRecord::*, QString MapRecord::*>;

struct MapColumn {
    const char* name;
    // The SQL type, with NOT NULL for the key.
    const char* type;
    // The most characters a text column takes (0: no limit of its own).
    int maxLength;
    MapMember member;

    bool InPlace() const { return member.index() < 4; }
    bool IsKey() const;
    bool IsMark() const;
    bool IsText() const;
};

// The table's columns in the order of the file (a copy keeps it).
extern const std::array<MapColumn, 15> kMapColumns;

// The name of the column a member is held in.
QString ColumnName(MapMember member);

// The columns of the whole row, or of the place only, joined by ", ".
QString ColumnList();
QString PlaceColumnList();

// CREATE TABLE MapInfo with its key and checks.
QString MapInfo_CreateSql();
// Reads every column, so a file of another kind fails at the open, not later.
QString MapInfo_ProbeSql();
// SELECT of every column FROM MapInfo (without a condition).
QString MapInfo_SelectSql();
// INSERT of every column of a record, and its values.
QString MapInfo_InsertSql();
Params InsertParams(const MapRecord& record);

// UPDATE of a row's place by its key: with its mark and its text (an undo, a restore) or without
// them (a move).
enum class WithMark { No, Yes };
QString PlaceUpdateSql(WithMark mark);
Params PlaceUpdateParams(const MapPlace& place, WithMark mark);

// UPDATE of a row's text and edges by its key (a corrected text), and its values.
QString TextUpdateSql();
Params TextUpdateParams(const MapPlace& place);

// A place from the current row of a result that selected PlaceColumnList() first.
MapPlace PlaceOf(const Recordset& rs);
// A whole record from the current row of a result that selected ColumnList() first.
MapRecord RecordOf(const Recordset& rs);
// The positions of the place columns in a result of other columns (-1 for one it lacks), and
// a place from its current row by them: a lacking column raises, as by its name.
std::vector<int> PlacePositions(const Recordset& rs);
MapPlace PlaceOf(const Recordset& rs, const std::vector<int>& at);
