#pragma once
// One libpq connection to the office's server: statements prepared once per text, "?" written
// as the server's "$n", values sent as text and read back by their types, and every failure
// raised as PlandraError with the file engine's number for the same fault.
#include "Dao.h"
#include "ServerAddress.h"

#include <memory>
#include <string>
#include <unordered_map>

struct pg_conn;
struct pg_result;

struct ServerResultFree {
    void operator()(pg_result* r) const;
};
using ServerResult = std::unique_ptr<pg_result, ServerResultFree>;

class ServerConnection {
public:
    // Connects; raises ServerUnreachable naming the server and the reason (never a password).
    explicit ServerConnection(ServerAddress address);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    const ServerAddress& Address() const { return m_address; }
    // Runs a statement with parameters and returns its result; raises on any failure.
    ServerResult Run(const QString& sql, const Params& params = {});
    // Its rows as a result the store walks.
    std::unique_ptr<Recordset> Rows(const ServerResult& r) const;
    // Rows a statement changed.
    static int Affected(const ServerResult& r);

    // Whether the connection stands: reads what the server sent meanwhile without waiting, so a
    // server that ended the session (a restart, an administrator) is noticed here.
    bool Alive();
    // A new session in place of a lost one; raises ServerUnreachable when the server is away.
    void Reconnect();

private:
    [[noreturn]] void Raise(const pg_result* r) const;
    void Connect();

    ServerAddress m_address;
    pg_conn* m_conn = nullptr;
    // Each text sent on this session, with the name it was prepared under (empty: used once).
    std::unordered_map<std::string, std::string> m_statements;
    int m_prepared = 0;
};

// The Korean text of a lost or refused connection to the server.
QString ServerLostText(const ServerAddress& address);
