#include "clsMapInfo.h"

#include "Dialogs.h"
#include "FileSystem.h"
#include "GobalMod.h"
#include "MapColumns.h"
#include "MapCopy.h"
#include "Transaction.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace {
Database& Shared() {
    if (!MapDb || !MapDb->IsOpen()) RaiseError(ErrNo::DatabaseNotOpen);
    return *MapDb;
}
} // namespace

clsMapInfo::clsMapInfo() {
    m_MDb = Shared().OpenAgain();
}

clsMapInfo::~clsMapInfo() = default;

std::int16_t clsMapInfo::LastSeq() {
    // Marked rows count: a number once used is not handed out again before the purge.
    auto rs = Shared().OpenRecordset(
        QStringLiteral("SELECT MSeq FROM MapInfo ORDER BY MSeq DESC LIMIT 1"));
    if (rs->RecordCount() == 0) return 0;
    return std::int16_t(rs->Fields(0).toInt());
}

std::int16_t clsMapInfo::LastPicIndex() {
    auto rs = Shared().OpenRecordset(
        QStringLiteral("SELECT max(picIndex) FROM MapInfo WHERE IsDelete = ?"), {false});
    if (rs->RecordCount() == 0) return 0;
    const QVariant v = rs->Fields(0);
    return v.isNull() ? 0 : std::int16_t(v.toInt());
}

std::int32_t clsMapInfo::LiveCount() {
    return LiveRowCount(Shared());
}

bool clsMapInfo::Find_Value() {
    MapRs = Shared().OpenRecordset(QStringLiteral("SELECT * FROM MapInfo WHERE picIndex = ?"),
                                   {MpicIndex});
    return MapRs->RecordCount() > 0;
}

bool clsMapInfo::Map_Disp(std::int16_t Start_Seq_Num, std::int16_t End_Seq_Num,
                          std::int16_t sPriorityVal, std::int16_t ePriorityVal) {
    QString sql = QStringLiteral("SELECT * FROM MapInfo WHERE ");
    Params params;
    if (Start_Seq_Num != 0 || End_Seq_Num != 0) {
        sql += QStringLiteral("MSeq >= ? AND MSeq <= ? AND ");
        params.insert(params.end(), {Start_Seq_Num, End_Seq_Num});
    }
    if (sPriorityVal != 0 && ePriorityVal != 0) {
        sql += QStringLiteral("MPriority >= ? AND MPriority <= ? AND ");
        params.insert(params.end(), {sPriorityVal, ePriorityVal});
    }
    sql += QStringLiteral("IsDelete = ? ORDER BY MSeq");
    params.push_back(false);

    MapRs = Shared().OpenRecordset(sql, params);
    if (MapRs->RecordCount() > 0) {
        MapRs->MoveFirst();
        return true;
    }
    MapRs.reset();
    return false;
}

bool clsMapInfo::Box_Disp(std::int16_t picIndex) {
    MapRs = Shared().OpenRecordset(
        QStringLiteral("SELECT * FROM MapInfo WHERE picIndex = ? AND IsDelete = ? ORDER BY MSeq"),
        {picIndex, false});
    if (MapRs->RecordCount() > 0) {
        MapRs->MoveFirst();
        return true;
    }
    MapRs.reset();
    return false;
}

std::optional<std::int16_t> clsMapInfo::NextBoxAfter(std::int16_t seq) {
    auto rs = Shared().OpenRecordset(
        QStringLiteral("SELECT picIndex FROM MapInfo WHERE MSeq > ? AND IsDelete = ? AND "
                       "(MPriority < 0 OR MPriority > 6) ORDER BY MSeq LIMIT 1"),
        {seq, false});
    if (rs->RecordCount() == 0) return std::nullopt;
    return std::int16_t(rs->Fields(0).toInt());
}

bool clsMapInfo::Insert_NewValue() {
    try {
        // A new row is never marked, whatever the buffer holds.
        MapRecord row = *this;
        row.MIsDelete = false;
        m_MDb->Execute(MapInfo_InsertSql(), InsertParams(row));
        // Recorded once stored: a row of that key that another connection stored is not this
        // edit's, and taking the edit back must not mark it.
        Record_Insert(MSeq);
        return true;
    } catch (const PlandraError& e) {
        MsgBox(QStringLiteral("오류번호 : %1\n오류 내용 : %2")
                   .arg(QString::number(e.Number()), e.Description()));
        return false;
    }
}

void clsMapInfo::Update_Row(const QString& sql, const Params& params) {
    Record_Rows(QStringLiteral("MSeq = ?"), {MSeq});
    m_MDb->Execute(sql, params);
    if (m_MDb->RecordsAffected() == 0)
        MsgBox(QStringLiteral("자료를 갱신하는 중 오류가 발생했습니다."));
}

void clsMapInfo::Update_Value() {
    Update_Row(PlaceUpdateSql(WithMark::No), PlaceUpdateParams(*this, WithMark::No));
}

void clsMapInfo::Update_String() {
    Update_Row(TextUpdateSql(), TextUpdateParams(*this));
}

void clsMapInfo::Delete_Value(bool bGubun, std::int16_t StartIdx, std::int16_t EndIdx) {
    if (bGubun) {
        m_MDb->Execute(QStringLiteral("DELETE FROM MapInfo"));
    } else if (StartIdx != 0 || EndIdx != 0) {
        m_MDb->Execute(QStringLiteral("DELETE FROM MapInfo WHERE MSeq BETWEEN ? AND ?"),
                       {StartIdx, EndIdx});
    } else {
        m_MDb->Execute(QStringLiteral("DELETE FROM MapInfo WHERE MSeq = ?"), {MSeq});
    }
}

namespace {
// Once the marked rows are gone, a pending clear is permanent.
void PurgeMarked(Database& db) {
    db.Execute(QStringLiteral("DELETE FROM MapInfo WHERE IsDelete = ?"), {true});
    db.Own_SetClearPending(false);
}
} // namespace

void clsMapInfo::Delete_ChkDelete_Entity() {
    Transaction(*m_MDb, [&] { PurgeMarked(*m_MDb); });
}

void clsMapInfo::Delete_Check(bool bAll, bool bReDraw) {
    if (bAll) {
        Record_Rows(QString(), {});
        // All rows marked for a clear, or unmarked again when the clear is not kept.
        Transaction(*m_MDb, [&] {
            m_MDb->Execute(QStringLiteral("UPDATE MapInfo SET IsDelete = ?"), {bReDraw});
            m_MDb->Own_SetClearPending(bReDraw);
        });
    } else {
        Record_Rows(QStringLiteral("picIndex = ?"), {MpicIndex});
        m_MDb->Execute(QStringLiteral("UPDATE MapInfo SET IsDelete = ? WHERE picIndex = ?"),
                       {true, MpicIndex});
    }
}

namespace {
// The keys this editor gives its rows. A row of a file from elsewhere may hold any other: it
// can be none of this run's, and a 16-bit copy of its key would name another row.
const QString kOwnKeys = QStringLiteral("MSeq BETWEEN -32768 AND 32767");

// The rows matching the condition (every row without one) of the editor's keys, in key order.
std::vector<RowsSnapshot::Row> ReadSnapshotRows(Database& db, const QString& where = QString(),
                                                const Params& params = {}) {
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT %1 FROM MapInfo WHERE ").arg(PlaceColumnList()) + kOwnKeys +
            (where.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(where)) +
            QStringLiteral(" ORDER BY MSeq"),
        params);
    std::vector<RowsSnapshot::Row> rows;
    rows.reserve(std::size_t(rs->RecordCount()));
    for (; !rs->EOF_(); rs->MoveNext())
        rows.push_back(PlaceOf(*rs));
    return rows;
}

// Writes what a snapshot holds of a row; the number of rows written (0 when it is missing).
int WriteRow(Database& db, const RowsSnapshot::Row& r) {
    db.Execute(PlaceUpdateSql(WithMark::Yes), PlaceUpdateParams(r, WithMark::Yes));
    return db.RecordsAffected();
}

constexpr long kRowMissing = 3021;

// The highest key of rows in key order: the snapshot's LastSeq.
std::int16_t LastSeqOf(const std::vector<RowsSnapshot::Row>& rows) {
    return rows.empty() ? 0 : rows.back().MSeq;
}
} // namespace

RowsSnapshot clsMapInfo::Rows_Snapshot() {
    RowsSnapshot s;
    s.Rows = ReadSnapshotRows(Shared());
    s.LastSeq = LastSeqOf(s.Rows);
    return s;
}

RowsSnapshot Snapshot_Purged(RowsSnapshot rows) {
    std::erase_if(rows.Rows, [](const RowsSnapshot::Row& r) { return r.MIsDelete; });
    // As a read after the purge finds it: the highest key left.
    rows.LastSeq = LastSeqOf(rows.Rows);
    return rows;
}

OpenedRows clsMapInfo::Rows_Open() {
    // Every row with every column, and per row the two conditions the separate reads would
    // select it by, evaluated by the engine as they would be.
    std::unique_ptr<Recordset> rs = Shared().OpenRecordset(
        QStringLiteral("SELECT *, IsDelete = ?, %1 FROM MapInfo ORDER BY MSeq").arg(kOwnKeys),
        {false});
    const int live = int(rs->Columns().size()) - 2, own = live + 1;
    const std::vector<int> at = PlacePositions(*rs);
    OpenedRows opened;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
        if (rs->Fields(own).toLongLong() != 0) opened.snapshot.Rows.push_back(PlaceOf(*rs, at));
    opened.snapshot.LastSeq = LastSeqOf(opened.snapshot.Rows);
    rs->KeepRowsWhere(live);
    if (rs->RecordCount() > 0) opened.live = std::move(rs);
    return opened;
}

void clsMapInfo::Rows_Restore(const RowsSnapshot& saved) {
    Transaction(*m_MDb, [&] {
        m_MDb->Execute(QStringLiteral("DELETE FROM MapInfo WHERE MSeq > ? AND ") + kOwnKeys,
                       {saved.LastSeq});
        const std::vector<RowsSnapshot::Row> now = ReadSnapshotRows(*m_MDb);
        std::size_t i = 0;
        for (const RowsSnapshot::Row& r : saved.Rows) {
            // Both in key order: only the rows that changed are written.
            while (i < now.size() && now[i].MSeq < r.MSeq)
                ++i;
            if (i < now.size() && now[i] == r) continue;
            WriteRow(*m_MDb, r);
        }
        m_MDb->Own_SetClearPending(false);
    });
}

void clsMapInfo::Record_Begin() {
    m_recorded.emplace();
}

void clsMapInfo::Record_Rows(const QString& where, const Params& params) {
    if (!m_recorded) return;
    for (const RowsSnapshot::Row& r : ReadSnapshotRows(*m_MDb, where, params))
        m_recorded->try_emplace(r.MSeq, r);
}

void clsMapInfo::Record_Insert(std::int16_t seq) {
    if (m_recorded) m_recorded->try_emplace(seq, std::nullopt);
}

std::vector<RowChange> clsMapInfo::Record_End() {
    std::vector<RowChange> changes;
    if (!m_recorded) return changes;
    const auto recorded = std::move(*m_recorded);
    m_recorded.reset();
    for (const auto& [seq, before] : recorded) {
        const std::vector<RowsSnapshot::Row> now =
            ReadSnapshotRows(*m_MDb, QStringLiteral("MSeq = ?"), {seq});
        // An insertion that failed left no row; one that stood already was not this edit's.
        if (now.empty()) continue;
        RowChange c{before.value_or(now.front()), now.front()};
        if (!before) c.before.MIsDelete = true;
        if (!(c.before == c.after)) changes.push_back(c);
    }
    return changes;
}

void clsMapInfo::Rows_Write(const std::vector<RowsSnapshot::Row>& rows, bool clearPending) {
    Transaction(*m_MDb, [&] {
        for (const RowsSnapshot::Row& r : rows) {
            if (WriteRow(*m_MDb, r) == 0)
                throw PlandraError(kRowMissing,
                                   QStringLiteral("자료를 갱신하는 중 오류가 발생했습니다. (MSeq %1)")
                                       .arg(r.MSeq));
        }
        m_MDb->Own_SetClearPending(clearPending);
    });
}

bool clsMapInfo::Clear_Recover() {
    if (!Shared().Own_ClearPending()) return false;
    Delete_Check(true, false);
    return true;
}

namespace {
[[noreturn]] void RaiseDuplicate(long number, qint64 seq) {
    // The walk stops on the row that failed: name its number.
    throw PlandraError(number,
                       QStringLiteral("일련번호가 같은 자료가 이미 있습니다. (MSeq %1)").arg(seq));
}
} // namespace

void clsMapInfo::Data_Paste(const QString& SourceCode, bool bGubun,
                            const std::function<void()>& BeforeCommit) {
    std::unique_ptr<Recordset> rows;
    if (!m_MDb->CopiesInside()) {
        // The rows are a copy, so the source is closed before the destination is locked.
        std::unique_ptr<Database> source = Shared().OpenCustomer(SourceCode);
        rows = MapRows_All(*source);
        CloseDB(source);
    }
    DurableTransaction(*m_MDb, [&] {
        // Rows kept beside the pasted ones keep their box numbers; the pasted ones go after them,
        // so no two rows share a box.
        long picOffset = 0;
        if (bGubun) {
            m_MDb->Execute(QStringLiteral("DELETE FROM MapInfo"));
        } else {
            auto top = m_MDb->OpenRecordset(QStringLiteral("SELECT max(picIndex) FROM MapInfo"));
            picOffset = std::max(0LL, top->Fields(0).toLongLong());
        }
        if (!rows) {
            if (const auto clash = m_MDb->CopyRowsOf(SourceCode, picOffset))
                RaiseDuplicate(SQLITE_CONSTRAINT_PRIMARYKEY, *clash);
        } else {
            try {
                MapRows_Append(*rows, *m_MDb, picOffset);
            } catch (const PlandraError& e) {
                if (e.Number() != SQLITE_CONSTRAINT_PRIMARYKEY) throw;
                RaiseDuplicate(e.Number(), rows->Fields(ColumnName(&MapPlace::MSeq)).toLongLong());
            }
        }
        if (BeforeCommit) BeforeCommit();
    });
}

void clsMapInfo::Pictures_ClearMark() {
    m_MDb->Own_ClearPicturesMark();
}

QByteArray clsMapInfo::PicturesSignature() {
    return Shared().Own_PicturesSignature();
}

std::int64_t clsMapInfo::PicturesMark() {
    return Shared().Own_PicturesMark();
}

void clsMapInfo::Save_SetMark(std::int64_t id, bool purge, const QByteArray& signature) {
    DurableTransaction(*m_MDb, [&] {
        if (purge) PurgeMarked(*m_MDb);
        Pictures_SetMark(id, signature);
    });
}

void clsMapInfo::Pictures_SetMark(std::int64_t id, const QByteArray& signature) {
    m_MDb->Own_SetPicturesMark(id, signature);
}
