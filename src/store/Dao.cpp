/*
 * Holds query results in memory, inserts new rows and words engine failures for the user. An
 * engine fills a Recordset through RecordsetWriter: columns first, then values in column order,
 * with EndRow after each row. Readers then find a value at current row times column count plus
 * position, so the two sides must agree on the row width. Inserts take another path: OpenTable
 * gives an UpdatableRecordset, which gathers values after AddNew and sends them as one INSERT on
 * Update.
 */
#include "Dao.h"

#include <algorithm>
#include <cstdio>

#include <sqlite3.h>

namespace {
constexpr long kNoCurrentRecord = 3021;
// Raised by both SetField and Update when no row has been started, which includes a second Update
// after one that succeeded.
constexpr long kUpdateWithoutAddNew = 3020;
constexpr long kItemNotFound = 3265;

[[noreturn]] void RaiseNoCurrentRecord() {
    throw PlandraError(kNoCurrentRecord, QStringLiteral("현재 레코드가 없습니다."));
}

[[noreturn]] void RaiseItemNotFound(const QString& name) {
    throw PlandraError(kItemNotFound,
                       QStringLiteral("이 컬렉션에서 항목을 찾을 수 없습니다. (%1)").arg(name));
}

// Every failure of the engine in Korean: by extended result code where it tells more, else by
// primary result code.
QString EngineDescription(int code) {
    // Looks at the whole code first, because these causes share one primary code and only the
    // extended part tells a duplicate key from a missing or out-of-range value.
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
    // The low byte of an extended code is its primary code: a foreign key failure, 787, is 3 * 256
    // + 19 and so ends at SQLITE_CONSTRAINT below.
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

// Quotes an identifier for SQL by doubling the quotes inside it: a"b becomes "a""b". Table and
// column names need this because they cannot be bound as parameters.
QString QuoteName(QString name) {
    return '"' + name.replace('"', QStringLiteral("\"\"")) + '"';
}

} // namespace

QString EngineErrorText(int code, const QString& file, const QString& engineMessage) {
    // The engine's own words are English: they go to the log only.
    if (!engineMessage.isEmpty())
        std::fprintf(stderr, "plandra: database engine: %s\n", qPrintable(engineMessage));
    const QString text = EngineDescription(code);
    // Both values are filled in by one arg call, so a path that itself contains %1 or %2 is left
    // as it is.
    return file.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, file);
}

// ---- Database

Database::~Database() = default;

std::optional<qint64> Database::CopyRowsOf(const QString&, long) {
    // Only an engine that copies inside is asked to.
    RaiseError(ErrNo::InvalidCall);
}

// The result keeps a plain pointer to this connection, which must therefore outlive its use. The
// column list is read here, once, and fixes the order of the values in each later INSERT.
std::unique_ptr<UpdatableRecordset> Database::OpenTable(const QString& table) {
    // Built with new because the constructor is private: Database is a friend, std::make_unique is
    // not.
    return std::unique_ptr<UpdatableRecordset>(
        new UpdatableRecordset(this, table, TableColumns(table)));
}

// ---- RecordsetWriter

void RecordsetWriter::Column(const QString& name) {
    m_rs.m_columns << name;
}

void RecordsetWriter::Null() {
    m_rs.m_cells.emplace_back();
}

void RecordsetWriter::Integer(qint64 v) {
    Recordset::Cell& c = m_rs.m_cells.emplace_back();
    c.kind = Recordset::Cell::Kind::Integer;
    c.integer = v;
}

void RecordsetWriter::Real(double v) {
    Recordset::Cell& c = m_rs.m_cells.emplace_back();
    c.kind = Recordset::Cell::Kind::Real;
    c.real = v;
}

void RecordsetWriter::Text(QString v) {
    // The cell holds only an index, taken before the push so that it names the string about to be
    // added. Blob does the same with its own list.
    Recordset::Cell& c = m_rs.m_cells.emplace_back();
    c.kind = Recordset::Cell::Kind::Text;
    c.at = m_rs.m_texts.size();
    m_rs.m_texts.push_back(std::move(v));
}

void RecordsetWriter::Blob(QByteArray v) {
    Recordset::Cell& c = m_rs.m_cells.emplace_back();
    c.kind = Recordset::Cell::Kind::Blob;
    c.at = m_rs.m_blobs.size();
    m_rs.m_blobs.push_back(std::move(v));
}

void RecordsetWriter::EndRow() {
    // A row counts only from here on: cells written without a closing EndRow are not reached by
    // the readers.
    ++m_rs.m_count;
}

// ---- FewPagesCached

namespace {
// Enough for a walk down the table's tree and a few leaves.
constexpr qlonglong kFewPages = 16;
} // namespace

FewPagesCached::FewPagesCached(const std::unique_ptr<Database>& holder)
    : m_holder(holder), m_db(holder && holder->IsOpen() ? holder.get() : nullptr) {
    // With no open connection m_usual stays empty, and that is what tells the destructor there is
    // nothing to restore.
    if (!m_db) return;
    try {
        m_usual = m_db->CachePages();
        if (m_usual) m_db->SetCachePages(kFewPages);
    } catch (const std::exception&) {
        // Only memory: the reads go ahead with the usual cache, and their own error if any.
        m_usual.reset();
    }
}

FewPagesCached::~FewPagesCached() {
    // The holder is compared before m_db is used: if the connection was dropped or replaced
    // meanwhile, m_db may point to a destroyed object, so IsOpen has to come last.
    if (!m_usual || m_holder.get() != m_db || !m_db->IsOpen()) return;
    try {
        m_db->SetCachePages(*m_usual);
    } catch (const std::exception&) {
        // Only memory: the connection reads as before with the smaller cache.
    }
}

// ---- Recordset

QVariant Recordset::Fields(const QString& name) const {
    // Checked before the name, so an empty result reports a missing record even when the column
    // does not exist either.
    if (EOF_()) RaiseNoCurrentRecord();
    const int i = ColumnIndex(name);
    if (i < 0) RaiseItemNotFound(name);
    return Value(i);
}

// Checks neither the row nor the position; both Fields overloads do so before calling it.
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

// Compacts the cells in place. With 3 columns, flag 2 and rows 0 and 2 kept, cells 0-1 stay and
// cells 6-7 move to 2-3, leaving 4 cells of 2 columns. Texts and blobs of dropped rows stay in
// their lists, so the indexes in the kept cells remain valid.
void Recordset::KeepRowsWhere(int flag) {
    const std::size_t width = std::size_t(m_columns.size());
    Q_ASSERT(flag >= 0 && std::size_t(flag) < width);
    std::size_t kept = 0;
    for (std::size_t row = 0; row < m_count; ++row) {
        const Cell* from = &m_cells[row * width];
        // A NULL, or a real or text value, counts as not matching, even if it would read as
        // non-zero.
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
    // Starts from nulls each time, so nothing carries over from the previous row or from one
    // abandoned before Update.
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

// Names every column, set or not, so unset ones are sent as explicit NULLs and a default declared
// in the table does not apply. The text depends only on the table and its columns, so the
// statement prepared for one row serves the next.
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
    // The marks are matched by position: m_values has the same order as m_columns, from which the
    // names were built.
    m_db->Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QuoteName(m_table), names.join(", "), marks.join(", ")),
                  m_values);
    // Reached only when the insert succeeded; after a failure the row is still open, and its
    // values can be changed and sent again.
    m_editing = false;
}
