#pragma once
// One customer of the office's server as this process holds it: the session that keeps the
// customer's lock (an advisory lock of the server's, dropped by the server with the session, so
// a crash or a lost network frees it), this editor's writer name, and what the customer's map
// revision was when the lock was taken.
#include "PlandraError.h"
#include "ServerAddress.h"
#include "ServerConnection.h"

#include <QString>

#include <cstdint>
#include <memory>

class ServerCustomer {
public:
    // Takes the customer's lock; raises inUse when another editor, on any machine, holds it.
    static std::shared_ptr<ServerCustomer> Lock(const ServerAddress& address, const QString& code,
                                                ErrNo inUse);
    // The customer as this process holds it: its lock when taken, else one without a lock.
    static std::shared_ptr<ServerCustomer> Of(const ServerAddress& address, const QString& code);

    ~ServerCustomer();
    const QString& Code() const { return m_code; }
    const QString& Writer() const { return m_writer; }
    bool Locked() const { return m_locked; }

    // Before the next statement: a lock lost with its session is taken again, and then the map
    // must be as this editor left it. Raises CustomerInUse when another editor holds the lock
    // now, ChangedElsewhere (from then on, for every statement) when another changed the map,
    // and ServerUnreachable while the server is away.
    void Check();

    // The lock's session, lent to one connection of the customer's map (the store's own writes),
    // so that an editor holds two sessions on the server, not three; null when the lock is not
    // taken or the session is lent already. The borrower says when it runs a transaction: a
    // session lost then is not made again under it (its transaction went with it).
    ServerConnection* Lend();
    void GiveBack();
    void SetLentInTransaction(bool running) { m_lentInTransaction = running; }

private:
    ServerCustomer(const ServerAddress& address, QString code);
    bool TryLock();
    // The customer's revision and last writer as they stand.
    std::pair<std::int64_t, QString> Revision();

    QString m_code, m_writer;
    std::unique_ptr<ServerConnection> m_conn;
    // Locked: this editor's lock was taken; held: its session still has it.
    bool m_locked = false;
    bool m_held = false;
    bool m_changed = false;
    bool m_lent = false;
    bool m_lentInTransaction = false;
    std::int64_t m_revision = 0;
    QString m_lastWriter;
};
