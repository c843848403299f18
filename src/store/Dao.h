#pragma once
// The engine adapter: a connection executes statements with bound parameters and opens
// read-only or updatable results. Every failure is raised as PlandraError carrying the
// engine's code (SQLite's extended result code; the server's errors mapped onto them).
#include "PlandraError.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class Recordset;
class UpdatableRecordset;

// The description of an engine failure on a file, in Korean by its result code, then the file
// in brackets. The engine's own (English) message goes to the standard error only.
QString EngineErrorText(int code, const QString& file, const QString& engineMessage);

using Params = std::vector<QVariant>;

// One connection to a store engine: the file engine (SQLite) or the office's server. The
// store writes its statements once, with "?" for each parameter, in the SQL both engines take.
class Database {
public:
    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // What the connection is to, for messages: the file's full path, or the server and the
    // customer (never a password).
    const QString& Name() const { return m_name; }
    // Runs a statement; prepared once per text and reused.
    virtual void Execute(const QString& sql, const Params& params = {}) = 0;
    // Rows changed by the last statement of this connection.
    int RecordsAffected() const { return m_recordsAffected; }
    // A read-only result: a copy of the rows, so changes made while walking it do not disturb it.
    virtual std::unique_ptr<Recordset> OpenRecordset(const QString& sql,
                                                     const Params& params = {}) = 0;
    // An updatable result on a table: new rows are inserted on Update().
    std::unique_ptr<UpdatableRecordset> OpenTable(const QString& table);
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // How many pages of the file the engine may keep cached (its own unit; nothing where the
    // engine keeps no such cache), and setting it: only memory, never what is read or written.
    virtual std::optional<qlonglong> CachePages() { return std::nullopt; }
    virtual void SetCachePages(qlonglong) {}

    // A second connection to the same map, as the store keeps for its writes.
    virtual std::unique_ptr<Database> OpenAgain() = 0;
    // Another customer's map in the same store, opened for reading it (a paste's source).
    // Raises when it cannot be read as a map; a missing one raises FileNotFound.
    virtual std::unique_ptr<Database> OpenCustomer(const QString& code) = 0;

    // One transaction: durable asks that its commit be on disk when Commit returns.
    virtual void Begin(bool durable) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Whether the last transaction's commit was sent and its answer lost with the connection:
    // it may have been made or not. Never so for a file.
    virtual bool CommitUnknown() const { return false; }

    // What the store keeps of the map beside its rows, written inside the caller's transaction:
    // whether a clear is pending (not yet saved), and the number of the pictures the last
    // committed paste or save staged (0: none wait for their renames), with the signature of
    // those pictures where the engine keeps one.
    virtual bool Own_ClearPending() = 0;
    virtual void Own_SetClearPending(bool pending) = 0;
    virtual std::int64_t Own_PicturesMark() = 0;
    virtual void Own_SetPicturesMark(std::int64_t id, const QByteArray& signature) = 0;
    virtual void Own_ClearPicturesMark() = 0;
    // The signature stored with the last mark (empty where the engine keeps none).
    virtual QByteArray Own_PicturesSignature() { return {}; }
    // Whether a signature is kept: where other machines share the rows, and may see pictures
    // of another save in their picture folder.
    virtual bool KeepsPicturesSignature() const { return false; }

    // Whether a paste's rows are copied by the engine itself, from one customer to the other
    // (CopyRowsOf), rather than read out and written in again.
    virtual bool CopiesInside() const { return false; }
    // Appends the source customer's rows inside the caller's transaction, box numbers above 0
    // moved up by picOffset. Returns the first source MSeq that is already stored (then nothing
    // is copied). A missing source raises FileNotFound; a box number past 32767 Overflow.
    virtual std::optional<qint64> CopyRowsOf(const QString& sourceCode, long picOffset);

protected:
    explicit Database(QString name) : m_name(std::move(name)) {}
    // The table's column names in their order; raises when there is no such table.
    virtual QStringList TableColumns(const QString& table) = 0;

    QString m_name;
    int m_recordsAffected = 0;
};

// While it lives, the connection keeps only a few pages cached: for the opening's reads of
// whole tables. Cached, their pages would stay for the run, or, freed later, leave holes in the
// heap between the rows kept that the allocator cannot give back to the system.
// The connection is the one the holder has; one closed or dropped meanwhile is left alone at
// the end. Never raises: at worst the reads go through the usual cache.
class FewPagesCached {
public:
    explicit FewPagesCached(const std::unique_ptr<Database>& holder);
    ~FewPagesCached();
    FewPagesCached(const FewPagesCached&) = delete;
    FewPagesCached& operator=(const FewPagesCached&) = delete;

private:
    const std::unique_ptr<Database>& m_holder;
    Database* m_db;
    std::optional<qlonglong> m_usual;
};

// Fills a result as an engine reads it: the columns, then row after row of values.
class RecordsetWriter {
public:
    explicit RecordsetWriter(Recordset& rs) : m_rs(rs) {}
    void Column(const QString& name);
    void Null();
    void Integer(qint64 v);
    void Real(double v);
    void Text(QString v);
    void Blob(QByteArray v);
    void EndRow();

private:
    Recordset& m_rs;
};

class Recordset {
public:
    int RecordCount() const { return int(m_count); }
    bool EOF_() const { return m_pos >= m_count; }
    void MoveNext() {
        if (m_pos < m_count) ++m_pos;
    }
    void MoveFirst() { m_pos = 0; }
    // Column of the current row by name, letter case ignored; a null QVariant for SQL NULL.
    QVariant Fields(const QString& name) const;
    QVariant Fields(int position) const;
    // The integer of that column of the current row when the engine gave one, else null (no
    // current row, no such column, or a value of another type): a walk over many rows reads
    // its numbers without making a QVariant of each.
    const qint64* IntegerAt(int position) const {
        if (EOF_() || position < 0 || position >= m_columns.size()) return nullptr;
        const Cell& c = m_cells[m_pos * std::size_t(m_columns.size()) + std::size_t(position)];
        return c.kind == Cell::Kind::Integer ? &c.integer : nullptr;
    }
    // Position of the column of that name, letter case ignored; -1 when there is none. Lets a
    // walk over many rows find its columns once.
    int ColumnIndex(const QString& name) const;
    const QStringList& Columns() const { return m_columns; }
    // Keeps only the rows whose column at flag holds a non-zero integer (a condition the query
    // computed), and of each row only the columns before flag; the walk starts again.
    void KeepRowsWhere(int flag);

private:
    friend class RecordsetWriter;
    // One value as the engine gave it: a number in place, a text or bytes by its place in
    // m_texts or m_blobs. Half the size of a QVariant, and nothing to build for a number.
    struct Cell {
        enum class Kind : std::uint8_t { Null, Integer, Real, Text, Blob } kind = Kind::Null;
        union {
            qint64 integer = 0;
            double real;
            std::size_t at;
        };
    };
    QVariant Value(int position) const;
    QStringList m_columns;
    // The rows one after the other, each as many values as there are columns.
    std::vector<Cell> m_cells;
    std::vector<QString> m_texts;
    std::vector<QByteArray> m_blobs;
    std::size_t m_count = 0;
    std::size_t m_pos = 0;
};

class UpdatableRecordset {
public:
    // Starts a new row; columns not set stay NULL.
    void AddNew();
    void SetField(const QString& name, const QVariant& value);
    // Commits the new row.
    void Update();
    void Close() { m_db = nullptr; }

private:
    friend class Database;
    UpdatableRecordset(Database* db, QString table, QStringList columns);
    Database* m_db;
    QString m_table;
    QStringList m_columns;
    std::vector<QVariant> m_values;
    bool m_editing = false;
};

// The file engine's default workspace: every connection to a map file is opened through it.
class Workspace {
public:
    static Workspace& Default();
    // Opens an existing file for reading and writing (shared, or exclusive to this connection).
    // A non-empty probe query must succeed, and a non-empty faults query (what in the file
    // should not be there) must return no row, before anything is written to the file
    // (switching its journal mode writes the header): a file that fails either stays untouched
    // and is reported as a file of another kind.
    std::unique_ptr<Database> OpenDatabase(const QString& path, bool exclusive = false,
                                           const QString& probe = QString(),
                                           const QString& faults = QString());
    // Opens an existing file only to read it: nothing is written to it, its journal mode is
    // left as it is. A non-empty probe query must succeed, as for OpenDatabase.
    std::unique_ptr<Database> OpenReadOnly(const QString& path, const QString& probe = QString());
    // Creates a new file; fails when a file of that name exists.
    std::unique_ptr<Database> CreateDatabase(const QString& path);
};
