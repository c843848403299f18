#pragma once
// The element store: a record buffer of one property per column of MapInfo, and the
// operations that read (on MapDb) and write (on its own connection MDb) the element rows.
#include "Dao.h"
#include "MapRecord.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The rows as they stood at a moment (the opening, a save): what an update, a mark or an
// insertion can change of them. Only rows of 16-bit keys, the only ones the editor writes.
struct RowsSnapshot {
    using Row = MapPlace;
    // The highest key stored then, marked rows included: every later row lies above it.
    std::int16_t LastSeq = 0;
    std::vector<Row> Rows;
};

// The snapshot as a purge of the rows marked deleted leaves it.
RowsSnapshot Snapshot_Purged(RowsSnapshot rows);

// The rows at an opening: the live ones with every column, as Map_Disp(0, 0, 0, 0) leaves them
// in MapRs (none when there is no live row), and the snapshot of the same moment.
struct OpenedRows {
    std::unique_ptr<Recordset> live;
    RowsSnapshot snapshot;
};

// One row as an edit changed it. A row the edit added is, before it, the same row marked
// deleted: taking the edit back marks it, doing it again un-marks it.
struct RowChange {
    RowsSnapshot::Row before, after;
};

// Its record buffer is the MapRecord it is.
class clsMapInfo : public MapRecord {
public:
    // Opens the store's own connection to MapDb's file; MapDb must be open.
    clsMapInfo();
    ~clsMapInfo();

    std::int16_t LastSeq();
    std::int16_t LastPicIndex();
    bool Find_Value();
    // The number of live rows (not marked deleted).
    std::int32_t LiveCount();
    bool Map_Disp(std::int16_t Start_Seq_Num, std::int16_t End_Seq_Num, std::int16_t sPriorityVal,
                  std::int16_t ePriorityVal);
    // The live rows of one box number, in key order, into MapRs as Map_Disp leaves them; false
    // (and MapRs empty) when there are none.
    bool Box_Disp(std::int16_t picIndex);
    // The box number of the first live row after the key whose kind has a box (below 0 or
    // above 6); nothing when no such row follows.
    std::optional<std::int16_t> NextBoxAfter(std::int16_t seq);
    // Reports its own failure (two-line message), adds no row and returns; true when stored.
    bool Insert_NewValue();
    void Update_Value();
    // A corrected text: MString and the edges of the box it needs, for the row of MSeq.
    void Update_String();
    void Delete_Value(bool bGubun, std::int16_t StartIdx, std::int16_t EndIdx);
    void Delete_ChkDelete_Entity();
    // bAll: every row marked (bReDraw, a clear, recorded as pending in the file) or un-marked
    // (the pending clear undone). Otherwise the rows of MpicIndex are marked.
    void Delete_Check(bool bAll, bool bReDraw);
    // The rows as they stand now, and putting them back as a snapshot holds them, in one
    // transaction: the rows added since are deleted, the others get their places, colours and
    // marks back, and a clear made since is no longer pending.
    RowsSnapshot Rows_Snapshot();
    // Both at once, from one read of the rows: what an opening needs of them.
    OpenedRows Rows_Open();
    void Rows_Restore(const RowsSnapshot& saved);
    // While a recording runs, every write of an element row first keeps the row as it was;
    // the end gives each changed row before and after.
    void Record_Begin();
    std::vector<RowChange> Record_End();
    // Writes the rows as given (place, colours, box, widths, mark), and whether a clear is
    // pending, in one transaction: all of it, or nothing when a row is missing or the engine
    // fails.
    void Rows_Write(const std::vector<RowsSnapshot::Row>& rows, bool clearPending);
    // Un-marks every row when the file records a clear that no save or shut-down finished (the
    // run was killed or its shut-down failed); true when it did.
    bool Clear_Recover();
    // Copies the source customer's rows into this store's own map as one transaction on MDb: every
    // row is deleted first when bGubun, the source's rows are appended, then BeforeCommit runs. Any
    // error, its own or BeforeCommit's, rolls it all back. A missing source file or one of another
    // kind fails before anything is written (a missing one with FileNotFound); so does a copied
    // MSeq that is already stored. Without bGubun the appended rows get box numbers (picIndex)
    // after the highest one stored.
    void Data_Paste(const QString& SourceCode, bool bGubun,
                    const std::function<void()>& BeforeCommit);

    // The number the last committed paste or save stored with its rows (0 when no pictures
    // wait for their renames), and storing it inside a paste's transaction (from
    // BeforeCommit): the pictures staged carry the same number, so a paste or a save cut off
    // by a crash can be told finished or not (StagedPictures).
    std::int64_t PicturesMark();
    // The signature names the staged pictures' contents, so that another machine can tell the
    // pictures of this commit from others.
    void Pictures_SetMark(std::int64_t id, const QByteArray& signature = {});
    // A save's commit: the number of its staged pictures stored and, when purge, the rows
    // marked deleted removed (a clear made permanent), in one transaction.
    void Save_SetMark(std::int64_t id, bool purge, const QByteArray& signature = {});
    // The pictures are in place: nothing is left to finish.
    void Pictures_ClearMark();
    // The signature the last committed paste or save stored (empty when the store keeps none),
    // and whether the store keeps one.
    QByteArray PicturesSignature();
    bool KeepsPicturesSignature() const { return m_MDb->KeepsPicturesSignature(); }
    // Whether the last commit of a paste or a save may have been made though it failed.
    bool CommitUnknown() const { return m_MDb->CommitUnknown(); }

    Database& MDb() { return *m_MDb; }

private:
    // Runs an update of the row of MSeq (recorded first); the store's message when there is none.
    void Update_Row(const QString& sql, const Params& params);
    // Keeps the rows a write is about to change, as they are, when a recording runs.
    void Record_Rows(const QString& where, const Params& params);
    void Record_Insert(std::int16_t seq);
    std::unique_ptr<Database> m_MDb;
    std::optional<std::map<std::int16_t, std::optional<RowsSnapshot::Row>>> m_recorded;
};
