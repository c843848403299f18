#include "Dao.h"

#include <QFileInfo>

#include <QUrl>
#include <algorithm>

#include <cstdio>

#include <sqlite3.h>

namespace {
constexpr int kBusyTimeoutMs = 2000;

constexpr long kNoCurrentRecord = 3021;
constexpr long kUpdateWithoutAddNew = 3020;
constexpr long kItemNotFound = 3265;

[[noreturn]] void RaiseNoCurrentRecord() {
    throw PlandraError(kNoCurrentRecord, QStringLiteral("현재 레코드가 없습니다."));
}

[[noreturn]] void RaiseItemNotFound(const QString& name) {
    throw PlandraError(kItemNotFound,
                       QStringLiteral("이 컬렉션에서 항목을 찾을 수 없습니다. (%1)").arg(name));
}

PlandraError EngineError(sqlite3* db, const QString& file) {
    const int code = sqlite3_extended_errcode(db);
    return PlandraError(code, EngineErrorText(code, file, QString::fromUtf8(sqlite3_errmsg(db))));
}

// Every failure of the engine in Korean: by extended result code where it tells more, else by
// primary result code.
QString EngineDescription(int code) {
    switch (code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID: return QStringLiteral("같은 번호의 자료가 이미 있습니다.");
    case SQLITE_CONSTRAINT_NOTNULL:
        return QStringLiteral("반드시 있어야 할 값이 비어 있어 저장할 수 없습니다.");
    case SQLITE_CONSTRAINT_CHECK:
    case SQLITE_CONSTRAINT_DATATYPE:
        return QStringLiteral("값이 허용된 범위나 길이를 벗어나 저장할 수 없습니다.");
    default: break;
    }
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("다른 프로그램이 데이터베이스 파일을 사용하고 있습니다.");
    case SQLITE_READONLY:
        return QStringLiteral("데이터베이스 파일이 읽기 전용이어서 쓸 수 없습니다.");
    case SQLITE_FULL:
        return QStringLiteral("디스크 공간이 부족하여 데이터베이스 파일에 쓸 수 없습니다.");
    case SQLITE_CANTOPEN: return QStringLiteral("데이터베이스 파일을 열 수 없습니다.");
    case SQLITE_NOTADB: return QStringLiteral("데이터베이스 파일이 아닙니다.");
    case SQLITE_CORRUPT: return QStringLiteral("데이터베이스 파일이 손상되었습니다.");
    case SQLITE_IOERR: return QStringLiteral("데이터베이스 파일을 읽거나 쓰지 못했습니다.");
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("데이터베이스 파일에 접근할 권한이 없습니다.");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("데이터베이스의 제약 조건에 맞지 않아 저장할 수 없습니다.");
    case SQLITE_NOMEM: return QStringLiteral("메모리가 부족하여 데이터베이스 작업을 하지 못했습니다.");
    case SQLITE_TOOBIG: return QStringLiteral("자료가 너무 커서 저장할 수 없습니다.");
    case SQLITE_MISMATCH: return QStringLiteral("자료의 형식이 맞지 않습니다.");
    case SQLITE_ABORT:
    case SQLITE_INTERRUPT: return QStringLiteral("데이터베이스 작업이 중간에 취소되었습니다.");
    case SQLITE_SCHEMA: return QStringLiteral("데이터베이스의 구조가 작업 도중에 바뀌었습니다.");
    case SQLITE_PROTOCOL: return QStringLiteral("데이터베이스 파일의 잠금을 처리하지 못했습니다.");
    case SQLITE_NOLFS: return QStringLiteral("이 시스템에서는 큰 데이터베이스 파일을 쓸 수 없습니다.");
    case SQLITE_RANGE:
    case SQLITE_MISUSE: return QStringLiteral("데이터베이스 명령이 잘못 사용되었습니다.");
    case SQLITE_ERROR:
        return QStringLiteral("데이터베이스 명령을 처리하지 못했습니다. 파일의 구조가 맞지 않을 수 "
                              "있습니다.");
    default: return QStringLiteral("데이터베이스 엔진에서 오류가 발생했습니다.");
    }
}

QString QuoteName(QString name) {
    return '"' + name.replace('"', QStringLiteral("\"\"")) + '"';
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
        PlandraError e = db ? EngineError(db, path) : PlandraError(SQLITE_NOMEM, EngineErrorText(SQLITE_NOMEM, path, {}));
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

QString EngineErrorText(int code, const QString& file, const QString& engineMessage) {
    // The engine's own words are English: they go to the log only.
    if (!engineMessage.isEmpty())
        std::fprintf(stderr, "plandra: database engine: %s\n", qPrintable(engineMessage));
    const QString text = EngineDescription(code);
    return file.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, file);
}

// ---- Database

Database::Database(sqlite3* db, QString name) : m_db(db), m_name(std::move(name)) {}

Database::~Database() {
    Close();
}

void Database::Close() {
    if (!m_db) return;
    // Every statement must be finalized first, or sqlite3_close refuses and the WAL stays.
    for (auto& [sql, st] : m_statements)
        sqlite3_finalize(st);
    m_statements.clear();
    if (sqlite3_close(m_db) != SQLITE_OK) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void Database::Raise() const {
    throw EngineError(m_db, m_name);
}

// Measured: preparing and finalizing at every call instead makes one drag move (its row update
// and repaint, 500 items) take 1.52x as long (interleaved A/B, 20 rounds, rounds' ratios
// 1.49-1.56 between quartiles); the save, the open and the start-up do not change.
sqlite3_stmt* Database::Prepare(const QString& sql) {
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

void Database::Bind(sqlite3_stmt* st, const Params& params) {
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

void Database::Execute(const QString& sql, const Params& params) {
    sqlite3_stmt* st = Prepare(sql);
    ResetOnExit reset{st};
    Bind(st, params);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) Raise();
    m_recordsAffected = sqlite3_changes(m_db);
}

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& sql, const Params& params) {
    sqlite3_stmt* st = Prepare(sql);
    ResetOnExit reset{st};
    Bind(st, params);
    auto rs = std::make_unique<Recordset>();
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i)
        rs->m_columns << QString::fromUtf8(sqlite3_column_name(st, i));
    int rc;
    using Kind = Recordset::Cell::Kind;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            Recordset::Cell& c = rs->m_cells.emplace_back();
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                c.kind = Kind::Integer;
                c.integer = sqlite3_column_int64(st, i);
                break;
            case SQLITE_FLOAT:
                c.kind = Kind::Real;
                c.real = sqlite3_column_double(st, i);
                break;
            case SQLITE_TEXT:
                c.kind = Kind::Text;
                c.at = rs->m_texts.size();
                rs->m_texts.push_back(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                      sqlite3_column_bytes(st, i)));
                break;
            case SQLITE_BLOB:
                c.kind = Kind::Blob;
                c.at = rs->m_blobs.size();
                rs->m_blobs.emplace_back(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                         sqlite3_column_bytes(st, i));
                break;
            default: break;
            }
        }
        ++rs->m_count;
    }
    if (rc != SQLITE_DONE) Raise();
    return rs;
}

std::unique_ptr<UpdatableRecordset> Database::OpenTable(const QString& table) {
    auto info = OpenRecordset(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"),
                              {table});
    if (info->RecordCount() == 0)
        throw PlandraError(SQLITE_ERROR, QStringLiteral("%1 테이블이 없습니다. (%2)").arg(table, m_name));
    QStringList columns;
    for (; !info->EOF_(); info->MoveNext())
        columns << info->Fields(0).toString();
    return std::unique_ptr<UpdatableRecordset>(new UpdatableRecordset(this, table, columns));
}

// ---- Recordset

QVariant Recordset::Fields(const QString& name) const {
    if (EOF_()) RaiseNoCurrentRecord();
    const int i = ColumnIndex(name);
    if (i < 0) RaiseItemNotFound(name);
    return Value(i);
}

QVariant Recordset::Value(int position) const {
    const Cell& c = m_cells[m_pos * std::size_t(m_columns.size()) + std::size_t(position)];
    switch (c.kind) {
    case Cell::Kind::Integer: return QVariant(qlonglong(c.integer));
    case Cell::Kind::Real: return QVariant(c.real);
    case Cell::Kind::Text: return m_texts[c.at];
    case Cell::Kind::Blob: return m_blobs[c.at];
    case Cell::Kind::Null: break;
    }
    return QVariant();
}

int Recordset::ColumnIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void Recordset::KeepRowsWhere(int flag) {
    const std::size_t width = std::size_t(m_columns.size());
    Q_ASSERT(flag >= 0 && std::size_t(flag) < width);
    std::size_t kept = 0;
    for (std::size_t row = 0; row < m_count; ++row) {
        const Cell* from = &m_cells[row * width];
        if (from[flag].kind != Cell::Kind::Integer || from[flag].integer == 0) continue;
        // Rows only move down: the destination never overtakes the source.
        std::copy(from, from + flag, m_cells.begin() + std::ptrdiff_t(kept * std::size_t(flag)));
        ++kept;
    }
    m_cells.resize(kept * std::size_t(flag));
    m_columns = m_columns.mid(0, flag);
    m_count = kept;
    m_pos = 0;
}

QVariant Recordset::Fields(int position) const {
    if (EOF_()) RaiseNoCurrentRecord();
    if (position < 0 || position >= m_columns.size()) RaiseItemNotFound(QString::number(position));
    return Value(position);
}

// ---- UpdatableRecordset

UpdatableRecordset::UpdatableRecordset(Database* db, QString table, QStringList columns)
    : m_db(db), m_table(std::move(table)), m_columns(std::move(columns)) {}

void UpdatableRecordset::AddNew() {
    if (!m_db) RaiseError(ErrNo::DatabaseNotOpen);
    m_values.assign(m_columns.size(), QVariant());
    m_editing = true;
}

void UpdatableRecordset::SetField(const QString& name, const QVariant& value) {
    if (!m_editing) {
        throw PlandraError(kUpdateWithoutAddNew,
                           QStringLiteral("AddNew 없이 필드를 바꿀 수 없습니다."));
    }
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0) {
            m_values[i] = value;
            return;
        }
    }
    RaiseItemNotFound(name);
}

void UpdatableRecordset::Update() {
    if (!m_db) RaiseError(ErrNo::DatabaseNotOpen);
    if (!m_editing) {
        throw PlandraError(kUpdateWithoutAddNew,
                           QStringLiteral("AddNew 없이 Update를 사용했습니다."));
    }
    QStringList names, marks;
    for (const QString& c : m_columns) {
        names << QuoteName(c);
        marks << QStringLiteral("?");
    }
    m_db->Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QuoteName(m_table), names.join(", "), marks.join(", ")),
                  m_values);
    m_editing = false;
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
    return std::unique_ptr<Database>(new Database(db, full));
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
    return std::unique_ptr<Database>(new Database(db, full));
}

std::unique_ptr<Database> Workspace::CreateDatabase(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(full)) RaiseError(ErrNo::FileExists, full);
    sqlite3* db = OpenHandle(full, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, false, {}, {});
    return std::unique_ptr<Database>(new Database(db, full));
}
