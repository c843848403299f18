#pragma once
// Shared fixture of the tests: a fresh temporary application folder and settings store.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <source_location>

class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    QString Root() const { return m_dir.path(); }
    // The application folder the program sees (Maps and MapDb live under it).
    QString AppDir() const { return m_dir.path() + "/app"; }
    QString MapsDir() const { return AppDir() + "/Maps/"; }
    QString DbDir() const { return AppDir() + "/MapDb/"; }

private:
    QTemporaryDir m_dir;
};

// The whole file; empty when it cannot be read.
QByteArray ReadBytes(const QString& path);

// Permissions do not stop root from writing. Run as root, this runs the current test function's
// current row again, in a copy of this program as the user "nobody" with a home of its own, and
// fails the row unless that run passed; it then returns true and the caller returns. Returns
// false when this process is not root: the caller runs the row itself.
bool RerunRowUnprivileged();

// The run's throwaway PostgreSQL server (scripts/pg-cluster), started by the ctest fixture
// plandra_pg (plandra_needs_server in tests/CMakeLists.txt) or by scripts/test. The connection
// strings are libpq keyword/value strings for the role plandra and its database plandra; the TCP
// one holds no password: libpq takes it from passFile (PGPASSFILE).
struct TestServer {
    QString socketConninfo; // over the Unix socket, trusted
    QString tcpConninfo;    // over 127.0.0.1, with the password of passFile
    QString passFile;
    QString dir; // the run folder given to scripts/pg-cluster
};

// The server of this run, from DIR/conninfo, DIR being $PLANDRA_TEST_PG_DIR or else this build's
// pg-run folder; nullopt when none was started.
std::optional<TestServer> TestServerInfo();
// The same, but a missing server fails the current test (the caller returns): a test that needs
// the server never skips.
std::optional<TestServer>
RequireTestServer(std::source_location where = std::source_location::current());
// The server stopped at once, as a crash stops it (pg_ctl stop -m immediate), keeping its data;
// and started again on the same socket and port. False, with a warning, when that failed.
bool TestServer_Kill();
bool TestServer_Restart();
// Runs one SQL statement with psql -X -q -A -t (rows one a line, fields split by '|') over the
// given connection string, with the run's password file; its output, trimmed, or nullopt when
// psql failed (its message in *error).
std::optional<QString> TestServer_Sql(const QString& conninfo, const QString& statement,
                                      QString* error = nullptr);
// A database of the test's own on the run's server, new and empty (made again when it exists),
// owned by the role plandra: test programs run side by side on the one server. The socket
// connection string to it; nullopt (the current test failed) when there is no server.
std::optional<QString>
TestServer_Database(const QString& name,
                    std::source_location where = std::source_location::current());
