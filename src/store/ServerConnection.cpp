/*
 * Speaks to a PostgreSQL server through libpq for the store. Run rewrites a statement's "?" marks,
 * sends the parameters as text and returns the raw result; Rows copies that into a Recordset and
 * Affected reads the changed-row count from it. A failed statement ends in Raise, which tells a
 * lost session from a fault of the statement itself and gives the latter an SQLite number through
 * Mapped. Run does not reconnect: the caller asks Alive first and then calls Reconnect, which also
 * forgets the prepared statements of the old session.
 */
#include "ServerConnection.h"

#include "MapColumns.h"
#include "PlandraError.h"

#include "LibPq.h"
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>

void ServerResultFree::operator()(pg_result* r) const {
    Pq().PQclear(r);
}

namespace {
// The server's type numbers (pg_type.oid) the store reads.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700;

// "?" outside quoted text becomes "$1", "$2", ...: the store's statements are written once for
// both engines.
std::string Numbered(const QString& sql) {
    // Going byte by byte is enough: in UTF-8 the bytes of a multi-byte character are all above
    // 127, so none can pass for a quote or a question mark.
    const QByteArray in = sql.toUtf8();
    std::string out;
    out.reserve(std::size_t(in.size()) + 16);
    int n = 0;
    bool quoted = false;
    for (char c : in) {
        // A doubled quote inside a literal flips the flag twice, so the scan is still inside the
        // literal after it.
        if (c == '\'') quoted = !quoted;
        // "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2"; the numbers
        // follow the order of the marks, which is the order of the parameters.
        if (c == '?' && !quoted)
            out += '$' + std::to_string(++n);
        else
            out += c;
    }
    return out;
}

// Why a connection failed, in Korean, from what libpq says (English, to the log).
QString ConnectReason(pg_conn* conn) {
    // A null connection means libpq could not allocate one, so there is no object to ask for a
    // message.
    const char* raw = conn ? Pq().PQerrorMessage(conn) : "out of memory";
    std::fprintf(stderr, "plandra: database server: %s", raw);
    const QString m = QString::fromUtf8(raw);
    // libpq reports this case by a flag, so it is settled before the wording is searched.
    if (conn && Pq().PQconnectionNeedsPassword(conn))
        return QStringLiteral("비밀번호가 필요합니다: 이 서버의 비밀번호를 ~/.pgpass(권한 0600)에 "
                              "두십시오.");
    // From here on the first matching phrase decides; a message that matches none gets the general
    // answer at the end.
    if (m.contains(QLatin1String("authentication failed")) ||
        m.contains(QLatin1String("no pg_hba.conf entry")))
        return QStringLiteral("서버가 이 사용자의 접속을 거부했습니다(인증 실패).");
    if (m.contains(QLatin1String("does not exist")))
        return QStringLiteral("서버에 그 데이터베이스나 사용자가 없습니다.");
    if (m.contains(QLatin1String("timeout")))
        return QStringLiteral("서버가 제시간에 응답하지 않습니다.");
    if (m.contains(QLatin1String("SSL")))
        return QStringLiteral("암호화 연결(SSL)을 맺지 못했습니다.");
    if (m.contains(QLatin1String("starting up")) || m.contains(QLatin1String("shutting down")))
        return QStringLiteral("서버가 시작하거나 멈추는 중입니다.");
    return QStringLiteral("서버가 꺼져 있거나 주소가 맞지 않습니다.");
}

// The file engine's number for a server's SQLSTATE, so a caller tells faults apart the same way
// on both engines; with the Korean text for it.
std::pair<int, QString> Mapped(const QString& state) {
    // These codes take the text the file engine has for the same number; the pairs spelled out
    // below carry a text of their own.
    const auto engine = [](int code) { return std::pair{code, EngineErrorText(code, {}, {})}; };
    // Exact states must stand before their class prefix. 23505 ends here as a key violation, while
    // 23503 passes the exact tests and becomes the plain constraint error under "23"; 53100 and
    // 42501 likewise precede "53" and "42".
    if (state == QLatin1String("23505")) return engine(SQLITE_CONSTRAINT_PRIMARYKEY);
    if (state == QLatin1String("23502")) return engine(SQLITE_CONSTRAINT_NOTNULL);
    if (state == QLatin1String("23514") || state == QLatin1String("22001") ||
        state == QLatin1String("22003"))
        return engine(SQLITE_CONSTRAINT_CHECK);
    if (state.startsWith(QLatin1String("23"))) return engine(SQLITE_CONSTRAINT);
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") ||
        state == QLatin1String("55P03"))
        return {SQLITE_BUSY, QStringLiteral("다른 편집기가 같은 자료를 쓰고 있어 작업하지 "
                                            "못했습니다. 다시 하십시오.")};
    if (state == QLatin1String("53100"))
        return {SQLITE_FULL, QStringLiteral("데이터베이스 서버의 디스크 공간이 부족합니다.")};
    if (state.startsWith(QLatin1String("53")))
        return {SQLITE_NOMEM, QStringLiteral("데이터베이스 서버의 자원이 부족합니다.")};
    if (state == QLatin1String("42501"))
        return {SQLITE_PERM, QStringLiteral("데이터베이스 서버에서 이 작업을 할 권한이 없습니다.")};
    if (state == QLatin1String("57014"))
        return {SQLITE_INTERRUPT, QStringLiteral("데이터베이스 작업이 중간에 취소되었습니다.")};
    if (state == QLatin1String("25P02"))
        return {SQLITE_ABORT, QStringLiteral("데이터베이스 작업이 중간에 취소되었습니다.")};
    if (state == QLatin1String("25006"))
        return {SQLITE_READONLY, QStringLiteral("데이터베이스 서버가 읽기 전용이어서 쓸 수 "
                                                "없습니다.")};
    if (state.startsWith(QLatin1String("42")))
        return {SQLITE_ERROR, QStringLiteral("데이터베이스 서버의 표 구조가 맞지 않습니다.")};
    return {SQLITE_ERROR, QStringLiteral("데이터베이스 서버에서 명령을 처리하지 못했습니다.")};
}

// A parameter as the text the server parses. Doubles get 17 significant digits, enough to read
// back the same value: 0.1 goes out as 0.10000000000000001. Nulls do not come here; Run sends them
// as null pointers.
QByteArray TextOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QMetaType::Float:
    case QMetaType::Double: return QByteArray::number(v.toDouble(), 'g', 17);
    default: return v.toString().toUtf8();
    }
}
} // namespace

QString ServerLostText(const ServerAddress& address) {
    return QStringLiteral("데이터베이스 서버와의 연결이 끊어졌습니다. 화면과 저장된 자료는 그대로 "
                          "있습니다. 서버가 다시 켜지면 다음 작업에서 다시 연결합니다. (%1)")
        .arg(address.Display());
}

ServerConnection::ServerConnection(ServerAddress address) : m_address(std::move(address)) {
    Connect();
}

ServerConnection::~ServerConnection() {
    Pq().PQfinish(m_conn);
}

void ServerConnection::Connect() {
    // Two parallel arrays ended by a null, as libpq expects. They point into the strings of
    // m_address, which outlive the call.
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : m_address.Options()) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // PQfinish accepts null, so the first connection and a reconnection share this path. Prepared
    // names belong to the session being closed; keeping them would make Run execute statements the
    // new session does not know.
    Pq().PQfinish(m_conn);
    m_statements.clear();
    m_prepared = 0;
    m_conn = Pq().PQconnectdbParams(keys.data(), values.data(), 0);
    if (!m_conn || Pq().PQstatus(m_conn) != CONNECTION_OK) {
        // The failed connection object stays in m_conn: its message is read here, its bad status
        // makes Run and Alive refuse it, and the next Connect frees it.
        const QString reason = ConnectReason(m_conn);
        throw PlandraError(
            long(ErrNo::ServerUnreachable),
            QStringLiteral("%1 (%2) %3")
                .arg(ErrDescription(ErrNo::ServerUnreachable), m_address.Display(), reason));
    }
    // Texts are sent and read as UTF-8; the server's notices (a table made already) are not
    // the user's business.
    Pq().PQsetClientEncoding(m_conn, "UTF8");
    Pq().PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
}

void ServerConnection::Reconnect() {
    Connect();
}

bool ServerConnection::Alive() {
    if (!m_conn || Pq().PQstatus(m_conn) != CONNECTION_OK) return false;
    // Nothing is waiting in a healthy idle session; a notice is read and dropped. A session the
    // server ended sends its reason first and then closes: one read takes the reason only, the
    // next finds the end. Read as long as something waits, without ever blocking.
    for (int reads = 0; reads < 16; ++reads) {
        pollfd waiting{Pq().PQsocket(m_conn), POLLIN, 0};
        if (waiting.fd < 0) return false;
        // With a timeout of 0 the poll returns at once; when nothing waits, the status check at
        // the end decides.
        if (::poll(&waiting, 1, 0) <= 0) break;
        if (!Pq().PQconsumeInput(m_conn) || Pq().PQstatus(m_conn) != CONNECTION_OK) return false;
    }
    // Reading input may have queued notifications, which the caller owns and must free.
    while (PGnotify* n = Pq().PQnotifies(m_conn))
        Pq().PQfreemem(n);
    return Pq().PQstatus(m_conn) == CONNECTION_OK;
}

// The connection's state is looked at before the result, because a broken link may leave no result
// or one without an SQLSTATE. Does not return.
void ServerConnection::Raise(const pg_result* r) const {
    if (!m_conn || Pq().PQstatus(m_conn) != CONNECTION_OK) {
        std::fprintf(stderr, "plandra: database server: %s",
                     m_conn ? Pq().PQerrorMessage(m_conn) : "");
        throw PlandraError(long(ErrNo::ServerUnreachable), ServerLostText(m_address));
    }
    // Without a state the string below is empty and Mapped falls through to its general error.
    const char* state = r ? Pq().PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    std::fprintf(stderr, "plandra: database server: %s",
                 r ? Pq().PQresultErrorMessage(r) : Pq().PQerrorMessage(m_conn));
    // 57P01 counts as a lost connection by its prefix, while 57014, a cancelled statement, does
    // not match "57P" and goes on to Mapped.
    const QString s = QString::fromLatin1(state ? state : "");
    // A session the server ended (an administrator, a shut-down) is a lost connection.
    if (s.startsWith(QLatin1String("08")) || s.startsWith(QLatin1String("57P")))
        throw PlandraError(long(ErrNo::ServerUnreachable), ServerLostText(m_address));
    const auto [code, text] = Mapped(s);
    throw PlandraError(code, QStringLiteral("%1 (%2)").arg(text, m_address.Display()));
}

ServerResult ServerConnection::Run(const QString& sql, const Params& params) {
    if (!m_conn || Pq().PQstatus(m_conn) != CONNECTION_OK)
        throw PlandraError(long(ErrNo::ServerUnreachable), ServerLostText(m_address));
    std::string text = Numbered(sql);
    // A text's first use is sent with its values in one round trip; a text used again is
    // prepared then, once, and from there on only its values travel.
    auto it = m_statements.find(text);
    // An entry with an empty name marks the second use. So the first call of a text runs
    // unprepared, the second prepares it as, say, s1 and runs that, and the third finds s1 and
    // only runs it.
    if (it != m_statements.end() && it->second.empty()) {
        const std::string name = "s" + std::to_string(++m_prepared);
        ServerResult prepared(Pq().PQprepare(m_conn, name.c_str(), text.c_str(), 0, nullptr));
        if (!prepared || Pq().PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
            Raise(prepared.get());
        // Stored only after success: a failed prepare leaves the entry empty, and the next use
        // tries again under a new number.
        it->second = name;
    }
    std::vector<QByteArray> texts;
    // Room is taken up front so that the vector does not move its elements while pointers to their
    // bytes are collected.
    texts.reserve(params.size());
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const QVariant& v : params) {
        texts.push_back(v.isNull() ? QByteArray() : TextOf(v));
        // A null pointer is SQL NULL; an empty string keeps a valid pointer and arrives as an
        // empty text.
        values.push_back(v.isNull() ? nullptr : texts.back().constData());
    }
    ServerResult r(it != m_statements.end()
                       ? Pq().PQexecPrepared(m_conn, it->second.c_str(), int(values.size()),
                                             values.data(), nullptr, nullptr, 0)
                       : Pq().PQexecParams(m_conn, text.c_str(), int(values.size()), nullptr,
                                           values.data(), nullptr, nullptr, 0));
    // Recorded before the status is checked, so a text whose first run failed also counts as used.
    // The text is moved only now, after it was sent.
    if (it == m_statements.end()) m_statements.emplace(std::move(text), std::string());
    // A null result carries no status of its own and is treated as a failure.
    const ExecStatusType status = r ? Pq().PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Raise(r.get());
    return r;
}

// Copies the whole result, so the Recordset does not depend on the libpq result afterwards. The
// columns are declared first, then each row cell by cell.
std::unique_ptr<Recordset> ServerConnection::Rows(const ServerResult& r) const {
    auto rs = std::make_unique<Recordset>();
    RecordsetWriter out(*rs);
    const int columns = Pq().PQnfields(r.get()), rows = Pq().PQntuples(r.get());
    std::vector<Oid> types(std::size_t(columns), 0);
    for (int c = 0; c < columns; ++c) {
        // The server folds unquoted names to lower case: the table's columns keep their
        // spelling, as a map file gives them.
        QString name = QString::fromUtf8(Pq().PQfname(r.get(), c));
        for (const MapColumn& m : kMapColumns)
            if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
                name = QString::fromLatin1(m.name);
        out.Column(name);
        types[std::size_t(c)] = Pq().PQftype(r.get(), c);
    }
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c) {
            // Must be asked before the value is read: libpq gives an empty string for a null,
            // which would turn into 0 or an empty text.
            if (Pq().PQgetisnull(r.get(), row, c)) {
                out.Null();
                continue;
            }
            const char* v = Pq().PQgetvalue(r.get(), row, c);
            switch (types[std::size_t(c)]) {
            // Booleans arrive as "t" or "f" and become 1 or 0, which is why callers test them with
            // toLongLong.
            case kBool: out.Integer(v[0] == 't' ? 1 : 0); break;
            case kInt2:
            case kInt4:
            case kInt8:
            case kOid: out.Integer(std::strtoll(v, nullptr, 10)); break;
            case kFloat4:
            case kFloat8:
            // Read as a double, so digits of a numeric beyond double precision are lost.
            case kNumeric: out.Real(std::strtod(v, nullptr)); break;
            default: out.Text(QString::fromUtf8(v, Pq().PQgetlength(r.get(), row, c))); break;
            }
        }
        out.EndRow();
    }
    return rs;
}

int ServerConnection::Affected(const ServerResult& r) {
    // The count is an empty string for commands without one, such as BEGIN, and atoi makes that 0.
    return std::atoi(Pq().PQcmdTuples(r.get()));
}
