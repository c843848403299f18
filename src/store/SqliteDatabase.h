/*
 * Runs SQL on one SQLite connection that Workspace opens and this class then owns. Execute and
 * OpenRecordset both pass through Prepare and Bind, and reset the statement on the way out, even
 * on a throw.
 */
#pragma once
// The file engine: one SQLite file per customer.
#include "Dao.h"

#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

class SqliteDatabase final : public Database {
public:
    ~SqliteDatabase() override;

    void Execute(const QString& sql, const Params& params = {}) override;
    std::unique_ptr<Recordset> OpenRecordset(const QString& sql,
                                             const Params& params = {}) override;
    void Close() override;
    bool IsOpen() const override { return m_db != nullptr; }
    std::optional<qlonglong> CachePages() override;
    void SetCachePages(qlonglong pages) override;
    std::unique_ptr<Database> OpenAgain() override;
    std::unique_ptr<Database> OpenCustomer(const QString& code) override;
    void Begin(bool durable) override;
    void Commit() override;
    void Rollback() override;
    bool Own_ClearPending() override;
    void Own_SetClearPending(bool pending) override;
    std::int64_t Own_PicturesMark() override;
    void Own_SetPicturesMark(std::int64_t id, const QByteArray& signature) override;
    void Own_ClearPicturesMark() override;

private:
    friend class Workspace;
    SqliteDatabase(sqlite3* db, QString name);
    QStringList TableColumns(const QString& table) override;
    // The cache keeps ownership, so callers never finalize the result; a reused statement comes
    // back with its bindings cleared.
    sqlite3_stmt* Prepare(const QString& sql);
    void Bind(sqlite3_stmt* st, const Params& params);
    [[noreturn]] void Raise() const;
    void EndDurable();

    sqlite3* m_db = nullptr;
    // Stays set when COMMIT throws, so the Rollback that follows still restores
    // synchronous=NORMAL.
    bool m_durable = false;
    // Keyed by exact SQL text and held until Close: values spliced into the text add an entry
    // each, bound ones do not.
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
};
