/*
 * Runs the store's statements for one customer on a server session, either its own or the one that
 * keeps the customer's lock, borrowed from ServerCustomer. Execute, OpenRecordset and Begin first
 * go through Ready, which restores a lost session outside a transaction and has the lock checked.
 * Begin, Commit and Rollback keep a flag that forbids reconnecting while a transaction is open.
 * The Own_ methods read and change the customer's own row, and CopyRowsOf copies another
 * customer's rows inside the server.
 */
#include "ServerDatabase.h"

#include "MapColumns.h"
#include "ServerConnection.h"
#include "ServerCustomer.h"
#include "ServerSchema.h"

#include <QStringList>

ServerDatabase::ServerDatabase(const ServerAddress& address, const QString& code)
    : ServerDatabase(address, code, Session::Own) {}

ServerDatabase::ServerDatabase(const ServerAddress& address, const QString& code, Session session)
    : Database(NameOf(address, code)), m_address(address), m_code(code),
      m_customer(ServerCustomer::Of(address, code)) {
    // Lend gives null when the lock is not taken or its session is already lent; the connection
    // then opens a session of its own.
    if (session == Session::LockSession) m_conn = m_customer->Lend();
    m_borrowed = m_conn != nullptr;
    if (!m_borrowed) {
        m_own = std::make_unique<ServerConnection>(address);
        m_conn = m_own.get();
    }
    try {
        ServerSchema::Enter(*m_conn, m_code, m_customer->Writer());
        ServerSchema::AddCustomer(*m_conn, m_code);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the loan is returned here;
        // otherwise the session would stay marked as lent.
        if (m_borrowed) m_customer->GiveBack();
        throw;
    }
}

ServerDatabase::~ServerDatabase() {
    ServerDatabase::Close();
}

void ServerDatabase::SetInTransaction(bool running) {
    // The holder of a borrowed session needs the flag too, since it is the one that would
    // reconnect in Check.
    m_inTransaction = running;
    if (m_borrowed) m_customer->SetLentInTransaction(running);
}

QString ServerDatabase::NameOf(const ServerAddress& address, const QString& code) {
    return QStringLiteral("DB 서버 %1, 고객 %2").arg(address.Display(), code);
}

bool ServerDatabase::HasCustomer(const ServerAddress& address, const QString& code) {
    ServerConnection conn(address);
    // Asked first because counting in a table that does not exist would raise an error. Nothing is
    // created on the server by this question.
    auto r = conn.Run(QStringLiteral("SELECT to_regclass('plandra.customers') IS NOT NULL"));
    if (conn.Rows(r)->Fields(0).toLongLong() == 0) return false;
    r = conn.Run(QStringLiteral("SELECT count(*) FROM plandra.customers WHERE code = ?"), {code});
    return conn.Rows(r)->Fields(0).toLongLong() != 0;
}

void ServerDatabase::Ready() {
    if (!m_conn) RaiseError(ErrNo::DatabaseNotOpen);
    // The lock's session is made again by its holder, with the lock.
    if (!m_borrowed && !m_conn->Alive()) {
        if (m_inTransaction)
            throw PlandraError(long(ErrNo::ServerUnreachable), ServerLostText(m_address));
        m_conn->Reconnect();
        // The new session knows neither the customer nor the writer name until Enter has run
        // again.
        ServerSchema::Enter(*m_conn, m_code, m_customer->Writer());
    }
    // Also for a session of its own: statements must stop when this process has lost the
    // customer's lock. Without a lock taken, Check returns at once.
    m_customer->Check();
}

void ServerDatabase::Execute(const QString& sql, const Params& params) {
    Ready();
    m_recordsAffected = ServerConnection::Affected(m_conn->Run(sql, params));
}

std::unique_ptr<Recordset> ServerDatabase::OpenRecordset(const QString& sql, const Params& params) {
    Ready();
    return m_conn->Rows(m_conn->Run(sql, params));
}

void ServerDatabase::Close() {
    // The loan goes back while m_customer is still there. Clearing the members makes a second
    // call, such as the destructor's after an explicit Close, do nothing.
    if (m_borrowed && m_customer) m_customer->GiveBack();
    m_borrowed = false;
    m_conn = nullptr;
    m_own.reset();
    m_customer.reset();
}

std::unique_ptr<Database> ServerDatabase::OpenAgain() {
    // The store's own connection, which writes: on the lock's session when it is free.
    return std::make_unique<ServerDatabase>(m_address, m_code, Session::LockSession);
}

void ServerDatabase::RequireCustomer(const QString& code) {
    // On this session: a new one would cost a connection.
    auto rs = OpenRecordset(QStringLiteral("SELECT count(*) FROM plandra.customers WHERE code = ?"),
                            {code});
    if (rs->Fields(0).toLongLong() == 0) RaiseError(ErrNo::FileNotFound, NameOf(m_address, code));
}

std::unique_ptr<Database> ServerDatabase::OpenCustomer(const QString& code) {
    RequireCustomer(code);
    return std::make_unique<ServerDatabase>(m_address, code);
}

void ServerDatabase::Begin(bool) {
    // Every commit of the server is durable (synchronous_commit as the server is set up).
    Ready();
    // Cleared for the new transaction; the running flag is set only once BEGIN has succeeded.
    m_commitUnknown = false;
    m_conn->Run(QStringLiteral("BEGIN"));
    SetInTransaction(true);
}

void ServerDatabase::Commit() {
    try {
        m_conn->Run(QStringLiteral("COMMIT"));
    } catch (const PlandraError& e) {
        // When the link breaks during COMMIT, the server may or may not have carried it out. Other
        // errors leave no such doubt. After either, the transaction flag stays set until Rollback
        // clears it.
        m_commitUnknown = e.Number() == long(ErrNo::ServerUnreachable);
        throw;
    }
    SetInTransaction(false);
}

void ServerDatabase::Rollback() {
    // Cleared first, whatever happens to the ROLLBACK, so that the next statement may reconnect.
    SetInTransaction(false);
    try {
        // Alive is asked directly instead of Ready, which would open a new session or raise a lock
        // error only to roll back nothing.
        if (m_conn && m_conn->Alive()) m_conn->Run(QStringLiteral("ROLLBACK"));
    } catch (const PlandraError&) {
        // A lost session took its transaction with it.
    }
}

QStringList ServerDatabase::TableColumns(const QString& table) {
    // An unknown table makes to_regclass null, which matches no row and raises InvalidCall below.
    // Positive numbers leave out the system columns, and dropped columns stay in the catalogue
    // marked as such.
    auto rs = OpenRecordset(
        QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?) AND "
                       "attnum > 0 AND NOT attisdropped ORDER BY attnum"),
        {table.toLower()});
    if (rs->RecordCount() == 0)
        RaiseError(ErrNo::InvalidCall, QStringLiteral("%1 (%2)").arg(table, m_name));
    QStringList columns;
    for (; !rs->EOF_(); rs->MoveNext())
        columns << rs->Fields(0).toString();
    return columns;
}

QVariant ServerDatabase::OwnValue(const char* column) {
    // The column name becomes part of the statement text, so it must be a fixed name from the
    // code, as the callers here pass. A missing row gives a null value, which they read as 0 or
    // empty.
    auto rs = OpenRecordset(QStringLiteral("SELECT %1 FROM plandra.customers WHERE code = ?")
                                .arg(QLatin1String(column)),
                            {m_code});
    return rs->RecordCount() > 0 ? rs->Fields(0) : QVariant();
}

void ServerDatabase::OwnUpdate(const QString& set, Params params) {
    // Counted as a change of the map, as the rows' trigger counts theirs. Values set to what
    // they are (the purge at every shut-down clearing a clear that was not pending) change
    // nothing and count none: an editor that only looked changed nothing.
    const QString same = QString(set).replace(QStringLiteral(", "), QStringLiteral(" AND "));
    // Copied before the list grows, since inserting a vector's own range into itself is not
    // allowed. For "pictures_mark = ?, pictures_sig = ?" with 7 and "ab" the five marks get 7,
    // "ab", the code, 7, "ab". The replacement above relies on assignments being separated by
    // exactly a comma and a space.
    const Params values = params;
    params.push_back(m_code);
    params.insert(params.end(), values.begin(), values.end());
    Execute(QStringLiteral("UPDATE plandra.customers SET %1, revision = revision + 1, "
                           "writer = current_setting('plandra.writer') WHERE code = ? AND NOT (%2)")
                .arg(set, same),
            params);
}

bool ServerDatabase::Own_ClearPending() {
    return OwnValue("clear_pending").toLongLong() != 0;
}

void ServerDatabase::Own_SetClearPending(bool pending) {
    OwnUpdate(QStringLiteral("clear_pending = ?"), {pending});
}

std::int64_t ServerDatabase::Own_PicturesMark() {
    return OwnValue("pictures_mark").toLongLong();
}

void ServerDatabase::Own_SetPicturesMark(std::int64_t id, const QByteArray& signature) {
    OwnUpdate(QStringLiteral("pictures_mark = ?, pictures_sig = ?"),
              {qint64(id), QString::fromLatin1(signature)});
}

void ServerDatabase::Own_ClearPicturesMark() {
    // Only the mark returns to 0; the stored signature stays as it is.
    OwnUpdate(QStringLiteral("pictures_mark = ?"), {qint64(0)});
}

QByteArray ServerDatabase::Own_PicturesSignature() {
    return OwnValue("pictures_sig").toString().toLatin1();
}

// Returns the lowest MSeq both customers have, with nothing copied, or no value once the rows are
// in. Reads plandra.map_rows by customer code because MapInfo shows this session's customer only.
std::optional<qint64> ServerDatabase::CopyRowsOf(const QString& sourceCode, long picOffset) {
    RequireCustomer(sourceCode);
    const QString picIndex = ColumnName(&MapPlace::MpicIndex);
    if (picOffset != 0) {
        auto top = OpenRecordset(
            QStringLiteral("SELECT max(%1) FROM plandra.map_rows WHERE custcode = ?").arg(picIndex),
            {sourceCode});
        // The index must fit a smallint: a highest index of 32000 with an offset of 1000 gives
        // 33000 and raises Overflow before anything is inserted. A source without rows has a null
        // maximum, which counts as 0.
        if (top->Fields(0).toLongLong() + picOffset > 32767) RaiseError(ErrNo::Overflow);
    }
    auto clash = OpenRecordset(
        QStringLiteral("SELECT min(s.MSeq) FROM plandra.map_rows AS s JOIN MapInfo AS d ON "
                       "d.MSeq = s.MSeq WHERE s.custcode = ?"),
        {sourceCode});
    if (!clash->Fields(0).isNull()) return clash->Fields(0).toLongLong();
    // Copied by the server in one statement, key order kept; MapInfo's customer is the session's.
    QStringList select;
    // Only indexes above 0 are shifted: with an offset of 100, 5 becomes 105 while 0 stays 0. The
    // cast gives the parameter the column's small integer type.
    for (const MapColumn& c : kMapColumns) {
        const QString name = QString::fromLatin1(c.name);
        select
            << (name == picIndex
                    ? QStringLiteral("CASE WHEN %1 > 0 THEN %1 + ?::smallint ELSE %1 END").arg(name)
                    : name);
    }
    // The offset's mark stands in the select list, before the one in WHERE, so the offset is
    // passed first and the source code second.
    Execute(QStringLiteral("INSERT INTO MapInfo (%1) SELECT %2 FROM plandra.map_rows WHERE "
                           "custcode = ? ORDER BY MSeq")
                .arg(ColumnList(), select.join(QStringLiteral(", "))),
            {int(picOffset), sourceCode});
    return std::nullopt;
}
