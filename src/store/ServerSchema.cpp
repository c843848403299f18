#include "ServerSchema.h"

#include "MapColumns.h"
#include "ServerConnection.h"

#include <QStringList>

namespace {
// MapInfo as its columns are declared, in the server's types.
QString RowColumns() {
    QStringList defs;
    for (const MapColumn& c : kMapColumns) {
        const QString type = std::visit(
            [&](auto member) -> QString {
                using T = std::remove_reference_t<decltype(MapRecord().*member)>;
                if constexpr (std::is_same_v<T, std::int16_t>)
                    return QStringLiteral("smallint");
                else if constexpr (std::is_same_v<T, std::int32_t>)
                    return QStringLiteral("integer");
                else if constexpr (std::is_same_v<T, bool>)
                    return QStringLiteral("boolean");
                else
                    return QStringLiteral("varchar(%1)").arg(c.maxLength);
            },
            c.member);
        defs << QStringLiteral("%1 %2%3").arg(QLatin1String(c.name), type,
                                              c.IsKey() ? QStringLiteral(" NOT NULL") : QString());
    }
    return defs.join(QStringLiteral(", "));
}

// Dropped and made again (servers before PostgreSQL 14 have no CREATE OR REPLACE TRIGGER).
QStringList TouchTrigger(const QString& event, const QString& table) {
    return {
        QStringLiteral("DROP TRIGGER IF EXISTS map_rows_touch_%1 ON plandra.map_rows").arg(event),
        QStringLiteral("CREATE TRIGGER map_rows_touch_%1 AFTER %2 ON plandra.map_rows "
                       "REFERENCING %3 TABLE AS changed FOR EACH STATEMENT EXECUTE FUNCTION "
                       "plandra.touch_customer()")
            .arg(event, event.toUpper(), table)};
}

// One statement each: the extended protocol takes one at a time.
QStringList CreateStatements() {
    return QStringList{
               QStringLiteral("CREATE SCHEMA IF NOT EXISTS plandra"),
               QStringLiteral("CREATE TABLE IF NOT EXISTS plandra.customers ("
                              "code text PRIMARY KEY, revision bigint NOT NULL DEFAULT 0, "
                              "writer text NOT NULL DEFAULT '', "
                              "clear_pending boolean NOT NULL DEFAULT false, "
                              "pictures_mark bigint NOT NULL DEFAULT 0, "
                              "pictures_sig text NOT NULL DEFAULT '')"),
               // A row inserted through the view takes its customer from the session.
               QStringLiteral("CREATE TABLE IF NOT EXISTS plandra.map_rows ("
                              "custcode text NOT NULL DEFAULT current_setting('plandra.customer') "
                              "REFERENCES plandra.customers (code) ON DELETE CASCADE, %1, "
                              "CONSTRAINT map_rows_pk PRIMARY KEY (custcode, MSeq))")
                   .arg(RowColumns()),
               QStringLiteral(
                   "CREATE OR REPLACE VIEW plandra.mapinfo AS SELECT %1 FROM plandra.map_rows "
                   "WHERE custcode = current_setting('plandra.customer') "
                   "WITH CASCADED CHECK OPTION")
                   .arg(ColumnList()),
               // Every statement that changes a customer's rows counts one revision, and names its
               // writer: an editor that lost its connection tells from them whether another changed
               // the map meanwhile. A statement that changed no row (the purge at every shut-down
               // finding nothing to purge) counts none: an editor that only looked changed nothing.
               QStringLiteral("CREATE OR REPLACE FUNCTION plandra.touch_customer() RETURNS trigger "
                              "LANGUAGE plpgsql AS $$ BEGIN "
                              "IF EXISTS (SELECT 1 FROM changed) THEN "
                              "UPDATE plandra.customers SET revision = revision + 1, "
                              "writer = coalesce(current_setting('plandra.writer', true), '') "
                              "WHERE code = current_setting('plandra.customer', true); "
                              "END IF; RETURN NULL; END $$"),
               QStringLiteral("DROP TRIGGER IF EXISTS map_rows_touch ON plandra.map_rows"),
               // A trigger with transition tables has one event each (below).
           } +
           TouchTrigger(QStringLiteral("insert"), QStringLiteral("NEW")) +
           TouchTrigger(QStringLiteral("update"), QStringLiteral("NEW")) +
           TouchTrigger(QStringLiteral("delete"), QStringLiteral("OLD"));
}
} // namespace

namespace ServerSchema {
void Ensure(ServerConnection& conn) {
    auto present = conn.Run(QStringLiteral("SELECT to_regclass('plandra.mapinfo') IS NOT NULL AND "
                                           "to_regclass('plandra.customers') IS NOT NULL AND "
                                           "to_regclass('plandra.map_rows') IS NOT NULL"));
    if (conn.Rows(present)->Fields(0).toLongLong() != 0) return;
    conn.Run(QStringLiteral("BEGIN"));
    try {
        conn.Run(QStringLiteral("SELECT pg_advisory_xact_lock(?, 0)"), {kLockClass});
        for (const QString& statement : CreateStatements())
            conn.Run(statement);
        conn.Run(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            conn.Run(QStringLiteral("ROLLBACK"));
        } catch (const PlandraError&) {
        }
        throw;
    }
}

void Enter(ServerConnection& conn, const QString& code, const QString& writer) {
    conn.Run(QStringLiteral("SELECT set_config('search_path', 'plandra', false), "
                            "set_config('plandra.customer', ?, false), "
                            "set_config('plandra.writer', ?, false)"),
             {code, writer});
}

void AddCustomer(ServerConnection& conn, const QString& code) {
    conn.Run(
        QStringLiteral("INSERT INTO plandra.customers (code) VALUES (?) ON CONFLICT DO NOTHING"),
        {code});
}

int LockKey(const QString& code) {
    // Codes are five digits: the number itself, so no two customers share a lock. Any other
    // text (a file of another program) by a hash of it.
    bool digits = false;
    const int n = code.toInt(&digits);
    if (digits && n >= 0) return n;
    // FNV-1a: the same number in every process.
    std::uint32_t h = 2166136261u;
    for (const char c : code.toUtf8())
        h = (h ^ std::uint8_t(c)) * 16777619u;
    return int(h & 0x3fffffff) | 0x40000000;
}
} // namespace ServerSchema
