#include "SqliteDatabase.h"

#include "GobalMod.h"
#include "OwnTables.h"

#include "MapColumns.h"
#include "PlandraError.h"

#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace {
constexpr int kBusyTimeoutMs = 2000;

PlandraError EngineError(sqlite3* db, const QString& file) {
    const int code = sqlite3_extended_errcode(db);
    return PlandraError(code, EngineErrorText(code, file, QString::fromUtf8(sqlite3_errmsg(db))));
}

// Resets a cached statement whatever happens, so no read snapshot or lock outlives the call.
struct ResetOnExit {
    sqlite3_stmt* st;
    ~ResetOnExit() { sqlite3_reset(st); }
};

// Runs setup statements on a connection that is not yet wrapped; closes it on failure.
void SetupExec(sqlite3* db, const char* sql, const QString& path) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        PlandraError e = EngineError(db, path);
        sqlite3_close(db);
        throw e;
    }
}

// The file's journal mode as the engine reads it. Never ask the file itself: on Linux, closing
// any descriptor of the file drops every POSIX lock this process holds on it, SQLite's
// included, and another program's close would then remove the WAL still in use here.
bool JournalIsWal(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) != SQLITE_OK) return false;
    bool wal = false;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        wal = mode && sqlite3_stricmp(mode, "wal") == 0;
    }
    sqlite3_finalize(st);
    return wal;
}

QString OtherKindText(const QString& path) {
    return QStringLiteral("데이터베이스 파일의 형식이 맞지 않습니다. (%1)").arg(path);
}

// The result of the first step of a query: SQLITE_ROW when it has a row, SQLITE_DONE when
// none, an error code otherwise (the connection's error says which).
int FirstStep(sqlite3* db, const QString& sql) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr);
    if (rc == SQLITE_OK) rc = st ? sqlite3_step(st) : SQLITE_DONE;
    // The connection keeps a failed step's error after the finalize.
    sqlite3_finalize(st);
    return rc;
}

// `uri`, when given, is what the engine opens (with SQLITE_OPEN_URI); messages name `path`.
sqlite3* OpenHandle(const QString& path, int flags, bool exclusive, const QString& probe,
                    const QString& faults, const QString& uri = {}) {
    sqlite3* db = nullptr;
    // A connection is used by one thread at a time: without its own mutex every value read from
    // a result costs no lock, and a result of thousands of rows is read value by value.
    flags |= SQLITE_OPEN_NOMUTEX;
    if (!uri.isEmpty()) flags |= SQLITE_OPEN_URI;
    const QString name = uri.isEmpty() ? path : uri;
    if (sqlite3_open_v2(name.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        PlandraError e = db ? EngineError(db, path)
                            : PlandraError(SQLITE_NOMEM, EngineErrorText(SQLITE_NOMEM, path, {}));
        sqlite3_close(db);
        throw e;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (exclusive) SetupExec(db, "PRAGMA locking_mode=EXCLUSIVE", path);
    if (!probe.isEmpty() &&
        sqlite3_exec(db, probe.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        // A database that lacks the probed table or columns is a file of another kind.
        const int code = sqlite3_extended_errcode(db);
        const QString text =
            code == SQLITE_ERROR
                ? OtherKindText(path)
                : EngineErrorText(code, path, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_close(db);
        throw PlandraError(code, text);
    }
    if (!faults.isEmpty()) {
        const int rc = FirstStep(db, faults);
        if (rc != SQLITE_DONE) {
            const bool found = rc == SQLITE_ROW;
            PlandraError e =
                found ? PlandraError(SQLITE_ERROR, OtherKindText(path)) : EngineError(db, path);
            sqlite3_close(db);
            throw e;
        }
    }
    if (flags & SQLITE_OPEN_READONLY) return db;
    // WAL with NORMAL sync keeps the single-row update of every drag move cheap; the mode is
    // stored in the file, and the last close checkpoints and removes the -wal file.
    if (!JournalIsWal(db)) SetupExec(db, "PRAGMA journal_mode=WAL", path);
    SetupExec(db, "PRAGMA synchronous=NORMAL", path);
    return db;
}
} // namespace

// ---- Database

SqliteDatabase::SqliteDatabase(sqlite3* db, QString name) : Database(std::move(name)), m_db(db) {}

SqliteDatabase::~SqliteDatabase() {
    SqliteDatabase::Close();
}

void SqliteDatabase::Close() {
    if (!m_db) return;
    // Every statement must be finalized first, or sqlite3_close refuses and the WAL stays.
    for (auto& [sql, st] : m_statements)
        sqlite3_finalize(st);
    m_statements.clear();
    if (sqlite3_close(m_db) != SQLITE_OK) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

std::optional<qlonglong> SqliteDatabase::CachePages() {
    if (!m_db) return std::nullopt;
    return OpenRecordset(QStringLiteral("PRAGMA cache_size"))->Fields(0).toLongLong();
}

void SqliteDatabase::SetCachePages(qlonglong pages) {
    // Lowered, the cache frees the pages above the new size at once.
    if (m_db) Execute(QStringLiteral("PRAGMA cache_size = %1").arg(pages));
}

void SqliteDatabase::Raise() const {
    throw EngineError(m_db, m_name);
}

// Measured: preparing and finalizing at every call instead makes one drag move (its row update
// and repaint, 500 items) take 1.52x as long (interleaved A/B, 20 rounds, rounds' ratios
// 1.49-1.56 between quartiles); the save, the open and the start-up do not change.
sqlite3_stmt* SqliteDatabase::Prepare(const QString& sql) {
    if (!m_db) RaiseError(ErrNo::DatabaseNotOpen);
    std::string key = sql.toStdString();
    if (auto it = m_statements.find(key); it != m_statements.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(m_db, key.data(), int(key.size()), SQLITE_PREPARE_PERSISTENT, &st,
                           nullptr) != SQLITE_OK)
        Raise();
    if (!st) RaiseError(ErrNo::InvalidCall, sql);
    m_statements.emplace(std::move(key), st);
    return st;
}

void SqliteDatabase::Bind(sqlite3_stmt* st, const Params& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        const int n = int(i) + 1;
        int rc;
        if (v.isNull()) {
            rc = sqlite3_bind_null(st, n);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool: rc = sqlite3_bind_int(st, n, v.toBool() ? 1 : 0); break;
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::ULongLong: rc = sqlite3_bind_int64(st, n, v.toLongLong()); break;
            case QMetaType::Float:
            case QMetaType::Double: rc = sqlite3_bind_double(st, n, v.toDouble()); break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(st, n, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(st, n, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) Raise();
    }
}

void SqliteDatabase::Execute(const QString& sql, const Params& params) {
    sqlite3_stmt* st = Prepare(sql);
    ResetOnExit reset{st};
    Bind(st, params);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) Raise();
    m_recordsAffected = sqlite3_changes(m_db);
}

std::unique_ptr<Recordset> SqliteDatabase::OpenRecordset(const QString& sql, const Params& params) {
    sqlite3_stmt* st = Prepare(sql);
    ResetOnExit reset{st};
    Bind(st, params);
    auto rs = std::make_unique<Recordset>();
    RecordsetWriter out(*rs);
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i)
        out.Column(QString::fromUtf8(sqlite3_column_name(st, i)));
    // A column's text as the row before had it is shared with that row's, not made again: the
    // font columns of a map's labels are alike, and strings freed with the result between the
    // kept ones would leave the heap in holes. Measured at 10,000 items: without it the idle
    // editor holds 0.4 MB more (RSS 1.010 x, interleaved A/B).
    std::vector<std::string> lastBytes(static_cast<std::size_t>(n));
    std::vector<QString> lastText(static_cast<std::size_t>(n));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: out.Integer(sqlite3_column_int64(st, i)); break;
            case SQLITE_FLOAT: out.Real(sqlite3_column_double(st, i)); break;
            case SQLITE_TEXT: {
                const char* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                const std::string_view bytes(utf8, std::size_t(sqlite3_column_bytes(st, i)));
                // An empty text (a stamp's font columns) costs nothing and keeps the last one.
                if (bytes.empty()) {
                    out.Text(QString::fromUtf8(utf8, 0));
                    break;
                }
                std::string& last = lastBytes[std::size_t(i)];
                QString& text = lastText[std::size_t(i)];
                if (bytes != last || text.isNull()) {
                    last.assign(bytes);
                    text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
                }
                out.Text(text);
                break;
            }
            case SQLITE_BLOB:
                out.Blob(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                    sqlite3_column_bytes(st, i)));
                break;
            default: out.Null(); break;
            }
        }
        out.EndRow();
    }
    if (rc != SQLITE_DONE) Raise();
    return rs;
}

QStringList SqliteDatabase::TableColumns(const QString& table) {
    auto info = OpenRecordset(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"),
                              {table});
    if (info->RecordCount() == 0)
        throw PlandraError(SQLITE_ERROR,
                           QStringLiteral("%1 테이블이 없습니다. (%2)").arg(table, m_name));
    QStringList columns;
    for (; !info->EOF_(); info->MoveNext())
        columns << info->Fields(0).toString();
    return columns;
}

std::unique_ptr<Database> SqliteDatabase::OpenAgain() {
    return Workspace::Default().OpenDatabase(m_name);
}

std::unique_ptr<Database> SqliteDatabase::OpenCustomer(const QString& code) {
    const QString path = DbPathOf(QFileInfo(m_name).path() + QLatin1Char('/'), code);
    if (!QFileInfo::exists(path)) RaiseError(ErrNo::FileNotFound, path);
    // The probe keeps a file of another kind untouched.
    return Workspace::Default().OpenDatabase(path, false, MapInfo_ProbeSql());
}

void SqliteDatabase::Begin(bool durable) {
    // synchronous=NORMAL commits reach the disk only with a later checkpoint: a durable
    // transaction is synced at its own commit.
    if (durable) Execute(QStringLiteral("PRAGMA synchronous=FULL"));
    m_durable = durable;
    try {
        Execute(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (...) {
        EndDurable();
        throw;
    }
}

void SqliteDatabase::Commit() {
    Execute(QStringLiteral("COMMIT"));
    EndDurable();
}

void SqliteDatabase::Rollback() {
    try {
        Execute(QStringLiteral("ROLLBACK"));
    } catch (const PlandraError&) {
        // The engine may have rolled back on its own already.
    }
    EndDurable();
}

void SqliteDatabase::EndDurable() {
    if (!m_durable) return;
    m_durable = false;
    try {
        Execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
    } catch (const PlandraError&) {
        // FULL stays: only slower.
    }
}

bool SqliteDatabase::Own_ClearPending() {
    return FileOwn_ClearPending(*this);
}

void SqliteDatabase::Own_SetClearPending(bool pending) {
    FileOwn_SetClearPending(*this, pending);
}

std::int64_t SqliteDatabase::Own_PicturesMark() {
    return FileOwn_PicturesMark(*this);
}

void SqliteDatabase::Own_SetPicturesMark(std::int64_t id, const QByteArray&) {
    // One machine: the pictures beside the file are the only ones, no signature is kept.
    FileOwn_SetPicturesMark(*this, id);
}

void SqliteDatabase::Own_ClearPicturesMark() {
    FileOwn_ClearPicturesMark(*this);
}

// ---- Workspace

Workspace& Workspace::Default() {
    static Workspace ws;
    return ws;
}

std::unique_ptr<Database> Workspace::OpenDatabase(const QString& path, bool exclusive,
                                                  const QString& probe, const QString& faults) {
    const QString full = QFileInfo(path).absoluteFilePath();
    sqlite3* db = OpenHandle(full, SQLITE_OPEN_READWRITE, exclusive, probe, faults);
    return std::unique_ptr<Database>(new SqliteDatabase(db, full));
}

std::unique_ptr<Database> Workspace::OpenReadOnly(const QString& path, const QString& probe) {
    const QString full = QFileInfo(path).absoluteFilePath();
    // A read-only connection to a WAL file makes its -wal and -shm files and cannot remove
    // them. Without them no connection is open and the whole database is in the file itself,
    // which is then read as it stands, without them and without locks.
    const bool closed = !QFileInfo::exists(full + QStringLiteral("-wal")) &&
                        !QFileInfo::exists(full + QStringLiteral("-shm"));
    const QString uri = closed ? QString::fromLatin1(QUrl::fromLocalFile(full).toEncoded()) +
                                     QStringLiteral("?immutable=1")
                               : QString();
    sqlite3* db = OpenHandle(full, SQLITE_OPEN_READONLY, false, probe, {}, uri);
    return std::unique_ptr<Database>(new SqliteDatabase(db, full));
}

std::unique_ptr<Database> Workspace::CreateDatabase(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(full)) RaiseError(ErrNo::FileExists, full);
    sqlite3* db = OpenHandle(full, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, false, {}, {});
    return std::unique_ptr<Database>(new SqliteDatabase(db, full));
}
