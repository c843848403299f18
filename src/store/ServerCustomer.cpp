/*
 * Shares one ServerCustomer per server and customer code within the process and guards that
 * customer's map with an advisory lock on its session. Lock takes the lock and notes the revision
 * and last writer; Check, run before statements, regains a lost lock and compares against that
 * note. The registry holds weak pointers, so the session and its lock end with the last user.
 */
#include "ServerCustomer.h"

#include "ServerSchema.h"

#include <QRandomGenerator>

#include <map>

namespace {
// Never destroyed: a connection still open when the program ends (MapDb is a global) leaves it
// last.
std::map<QString, std::weak_ptr<ServerCustomer>>& Held() {
    static auto* held = new std::map<QString, std::weak_ptr<ServerCustomer>>;
    return *held;
}

QString KeyOf(const ServerAddress& address, const QString& code) {
    return address.Text() + QLatin1Char('\n') + code;
}

// A name no other run of any machine has: 128 random bits.
QString NewWriter() {
    QString w;
    // Each number is padded to eight hex digits, 1f to 0000001f, so the name has 32 characters.
    for (int i = 0; i < 4; ++i)
        w += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
    return w;
}
} // namespace

ServerCustomer::ServerCustomer(const ServerAddress& address, QString code)
    : m_code(std::move(code)), m_writer(NewWriter()),
      m_conn(std::make_unique<ServerConnection>(address)) {
    ServerSchema::Ensure(*m_conn);
}

ServerCustomer::~ServerCustomer() {
    Held().erase(KeyOf(m_conn->Address(), m_code));
}

std::shared_ptr<ServerCustomer> ServerCustomer::Of(const ServerAddress& address,
                                                   const QString& code) {
    if (auto held = Held()[KeyOf(address, code)].lock()) return held;
    std::shared_ptr<ServerCustomer> c(new ServerCustomer(address, code));
    Held()[KeyOf(address, code)] = c;
    return c;
}

std::shared_ptr<ServerCustomer> ServerCustomer::Lock(const ServerAddress& address,
                                                     const QString& code, ErrNo inUse) {
    std::shared_ptr<ServerCustomer> c = Of(address, code);
    // A second call in this process shares the lock already taken.
    if (c->m_locked) return c;
    if (!c->TryLock()) RaiseError(inUse, code);
    // Read after the lock is won, so another editor obeying the lock cannot write between the two.
    std::tie(c->m_revision, c->m_lastWriter) = c->Revision();
    c->m_locked = c->m_held = true;
    return c;
}

bool ServerCustomer::TryLock() {
    auto r = m_conn->Run(QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"),
                         {ServerSchema::kLockClass, ServerSchema::LockKey(m_code)});
    return m_conn->Rows(r)->Fields(0).toLongLong() != 0;
}

std::pair<std::int64_t, QString> ServerCustomer::Revision() {
    auto r = m_conn->Run(
        QStringLiteral("SELECT revision, writer FROM plandra.customers WHERE code = ?"), {m_code});
    auto rs = m_conn->Rows(r);
    if (rs->RecordCount() == 0) return {0, QString()};
    return {rs->Fields(0).toLongLong(), rs->Fields(1).toString()};
}

void ServerCustomer::Check() {
    if (!m_locked) return;
    if (m_changed) RaiseError(ErrNo::ChangedElsewhere, m_code);
    // If an earlier try found the lock taken, the session may be alive without it; then only the
    // lock is tried again below.
    if (m_held && m_conn->Alive()) return;
    // The lock went with its session.
    m_held = false;
    if (!m_conn->Alive()) {
        if (m_lentInTransaction)
            throw PlandraError(long(ErrNo::ServerUnreachable), ServerLostText(m_conn->Address()));
        m_conn->Reconnect();
        // A borrower's session settings went with the old session and are set anew.
        if (m_lent) ServerSchema::Enter(*m_conn, m_code, m_writer);
    }
    if (!TryLock()) RaiseError(ErrNo::CustomerInUse, m_code);
    m_held = true;
    // The map is as this editor left it when nobody wrote since the lock was first taken, or
    // when this editor was the last to write.
    const auto [revision, writer] = Revision();
    // With revision 7 by A noted, finding 7 by A or 9 by this writer passes; 8 by B raises.
    if (writer == m_writer || (revision == m_revision && writer == m_lastWriter)) return;
    m_changed = true;
    RaiseError(ErrNo::ChangedElsewhere, m_code);
}

ServerConnection* ServerCustomer::Lend() {
    if (!m_locked || m_lent) return nullptr;
    m_lent = true;
    return m_conn.get();
}

void ServerCustomer::GiveBack() {
    m_lent = false;
    m_lentInTransaction = false;
}
