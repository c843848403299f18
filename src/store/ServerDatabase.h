#pragma once
// The office's engine: a session on the server that sees one customer's rows as MapInfo.
#include "Dao.h"
#include "ServerAddress.h"

#include <memory>

class ServerConnection;
class ServerCustomer;

class ServerDatabase final : public Database {
public:
    // A connection to the customer's map on the server; the customer is made there when it has
    // none. Raises ServerUnreachable when the server cannot be reached.
    ServerDatabase(const ServerAddress& address, const QString& code);
    // The same, on the session that holds the customer's lock when this process holds it and
    // has not lent it already (one session fewer per editor).
    enum class Session { Own, LockSession };
    ServerDatabase(const ServerAddress& address, const QString& code, Session session);
    ~ServerDatabase() override;

    // What a connection to the customer is named in messages.
    static QString NameOf(const ServerAddress& address, const QString& code);
    // Whether the server holds the customer (its row), and its live element rows.
    static bool HasCustomer(const ServerAddress& address, const QString& code);

    void Execute(const QString& sql, const Params& params = {}) override;
    std::unique_ptr<Recordset> OpenRecordset(const QString& sql,
                                             const Params& params = {}) override;
    void Close() override;
    bool IsOpen() const override { return m_conn != nullptr; }
    std::unique_ptr<Database> OpenAgain() override;
    std::unique_ptr<Database> OpenCustomer(const QString& code) override;
    void Begin(bool durable) override;
    void Commit() override;
    void Rollback() override;
    bool CommitUnknown() const override { return m_commitUnknown; }
    bool Own_ClearPending() override;
    void Own_SetClearPending(bool pending) override;
    std::int64_t Own_PicturesMark() override;
    void Own_SetPicturesMark(std::int64_t id, const QByteArray& signature) override;
    void Own_ClearPicturesMark() override;
    QByteArray Own_PicturesSignature() override;
    bool KeepsPicturesSignature() const override { return true; }
    bool CopiesInside() const override { return true; }
    std::optional<qint64> CopyRowsOf(const QString& sourceCode, long picOffset) override;

private:
    QStringList TableColumns(const QString& table) override;
    // Before a statement: a lost session is made again (never inside a transaction, whose
    // statements the server has dropped with it), and the customer's lock checked.
    void Ready();
    // Raises FileNotFound when the server holds no such customer.
    void RequireCustomer(const QString& code);
    // A value of the customer's own row.
    QVariant OwnValue(const char* column);
    void OwnUpdate(const QString& set, Params params);

    ServerAddress m_address;
    QString m_code;
    std::shared_ptr<ServerCustomer> m_customer;
    std::unique_ptr<ServerConnection> m_own;
    // The session statements go to: its own, or the lock's, lent.
    ServerConnection* m_conn = nullptr;
    bool m_borrowed = false;
    bool m_inTransaction = false;
    bool m_commitUnknown = false;
    void SetInTransaction(bool running);
};
