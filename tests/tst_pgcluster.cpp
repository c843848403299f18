// The run's throwaway PostgreSQL server (scripts/pg-cluster) as the store's tests use it: both
// connection strings, the password only in the password file, data kept across a crash, and a
// server that never runs as root.
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The owner of a process, from /proc; -1 when it cannot be read.
long ProcessUid(const QString& pid) {
    for (const QByteArray& line : ReadBytes("/proc/" + pid + "/status").split('\n'))
        if (line.startsWith("Uid:")) return line.mid(4).simplified().split(' ').value(0).toLong();
    return -1;
}

// A value of DIR/state, the folder and port the script keeps for kill and restart.
QString StateValue(const QString& dir, const QString& key) {
    for (const QByteArray& line : ReadBytes(dir + "/state").split('\n'))
        if (line.startsWith(key.toUtf8() + '=')) return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

} // namespace

class TstPgCluster : public QObject {
    Q_OBJECT
private slots:
    void socketConnectsAsPlandra();
    void tcpNeedsThePasswordFile_data();
    void tcpNeedsThePasswordFile();
    void passwordOnlyInThePasswordFile();
    void killAndRestartKeepData();
    void serverNeverRunsAsRoot();
    void ownDatabaseIsNewEachTime();
};

void TstPgCluster::socketConnectsAsPlandra() {
    const std::optional<TestServer> server = RequireTestServer();
    if (!server) return;
    QString error;
    const std::optional<QString> who = TestServer_Sql(
        server->socketConninfo, "select current_user || ',' || current_database()", &error);
    QVERIFY2(who, qPrintable(error));
    QCOMPARE(*who, QStringLiteral("plandra,plandra"));
    // The editors of an office share it: 40 editors of 3 connections each, and the tests.
    QCOMPARE(TestServer_Sql(server->socketConninfo, "show max_connections").value_or(""),
             QStringLiteral("200"));
    QCOMPARE(TestServer_Sql(server->socketConninfo, "show fsync").value_or(""),
             QStringLiteral("on"));
}

void TstPgCluster::tcpNeedsThePasswordFile_data() {
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("connects");
    QTest::newRow("with the password file") << QString() << true;
    // An empty file in place of the run's: libpq then has no password to give.
    QTest::newRow("without it") << QStringLiteral("passfile=%EMPTY%") << false;
    QTest::newRow("a wrong password") << QStringLiteral("password=wrong") << false;
}

void TstPgCluster::tcpNeedsThePasswordFile() {
    QFETCH(QString, extra);
    QFETCH(bool, connects);
    const std::optional<TestServer> server = RequireTestServer();
    if (!server) return;
    QVERIFY(!server->tcpConninfo.contains("password"));
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QFile empty(tmp.path() + "/pgpass");
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(empty.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    extra.replace("%EMPTY%", empty.fileName());

    QString error;
    const std::optional<QString> addr =
        TestServer_Sql(server->tcpConninfo + ' ' + extra,
                       "select host(inet_server_addr()) || ',' || current_user", &error);
    if (connects) {
        QVERIFY2(addr, qPrintable(error));
        QCOMPARE(*addr, QStringLiteral("127.0.0.1,plandra"));
    } else {
        QVERIFY2(!addr, qPrintable(addr.value_or("")));
        QVERIFY2(error.contains("password"), qPrintable(error));
    }
}

void TstPgCluster::passwordOnlyInThePasswordFile() {
    const std::optional<TestServer> server = RequireTestServer();
    if (!server) return;
    struct stat st {};
    QCOMPARE(::stat(server->passFile.toLocal8Bit().constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(st.st_uid, ::geteuid());
    // One line host:port:database:user:password for 127.0.0.1 and the role plandra.
    const QList<QByteArray> fields = ReadBytes(server->passFile).trimmed().split(':');
    QCOMPARE(fields.size(), 5);
    QCOMPARE(fields[0], QByteArray("127.0.0.1"));
    QCOMPARE(fields[3], QByteArray("plandra"));
    const QByteArray password = fields[4];
    QVERIFY2(password.size() >= 24, "a short password");

    const QString home = StateValue(server->dir, "home");
    QVERIFY(!home.isEmpty());
    for (const QString& file : {server->dir + "/env", server->dir + "/conninfo",
                                server->dir + "/initdb.log", home + "/server.log"}) {
        QVERIFY2(QFile::exists(file), qPrintable(file));
        QVERIFY2(!ReadBytes(file).contains(password), qPrintable(file + " holds the password"));
    }
}

void TstPgCluster::killAndRestartKeepData() {
    const std::optional<TestServer> server = RequireTestServer();
    if (!server) return;
    const QString mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString error;
    QVERIFY2(TestServer_Sql(server->socketConninfo,
                            "create table if not exists pgcluster_kept (mark text primary key); "
                            "insert into pgcluster_kept values ('" +
                                mark + "')",
                            &error),
             qPrintable(error));

    QVERIFY(TestServer_Kill());
    QVERIFY2(!TestServer_Sql(server->socketConninfo, "select 1", &error), "still answers");
    QVERIFY(TestServer_Restart());

    // The same socket and port, the committed row still there.
    for (const QString& conninfo : {server->socketConninfo, server->tcpConninfo}) {
        const std::optional<QString> count = TestServer_Sql(
            conninfo, "select count(*) from pgcluster_kept where mark = '" + mark + "'", &error);
        QVERIFY2(count, qPrintable(conninfo + ": " + error));
        QCOMPARE(*count, QStringLiteral("1"));
    }
    QVERIFY(TestServer_Sql(server->socketConninfo, "drop table pgcluster_kept"));
}

void TstPgCluster::ownDatabaseIsNewEachTime() {
    for (int round = 0; round < 2; ++round) {
        const std::optional<QString> db = TestServer_Database("tst_pgcluster_own");
        QVERIFY(db);
        QVERIFY(db->contains("dbname=tst_pgcluster_own"));
        QString error;
        // Empty each time, and writable by plandra.
        QCOMPARE(
            TestServer_Sql(*db, "SELECT count(*) FROM pg_tables WHERE tablename = 't'", &error),
            std::optional<QString>("0"));
        QVERIFY2(TestServer_Sql(*db, "CREATE TABLE t (x int)", &error), qPrintable(error));
        QCOMPARE(TestServer_Sql(*db, "SELECT current_user", &error),
                 std::optional<QString>("plandra"));
    }
}

void TstPgCluster::serverNeverRunsAsRoot() {
    const std::optional<TestServer> server = RequireTestServer();
    if (!server) return;
    // The server's own process, which outlives any session (a session's backend ends with it).
    const QString data = StateValue(server->dir, "home") + "/data";
    QFile lockFile(data + "/postmaster.pid");
    QVERIFY2(lockFile.open(QIODevice::ReadOnly), qPrintable(lockFile.fileName()));
    const QString pid = QString::fromLatin1(lockFile.readLine()).trimmed();
    const long uid = ProcessUid(pid);
    QVERIFY2(uid >= 0, qPrintable("no process " + pid));
    if (::geteuid() == 0)
        QVERIFY2(uid != 0, "the server runs as root");
    else
        QCOMPARE(uid, long(::geteuid()));

    // Its data folder is its own and closed to everyone else.
    struct stat st {};
    QCOMPARE(::stat(data.toLocal8Bit().constData(), &st), 0);
    QCOMPARE(long(st.st_uid), uid);
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
}

QTEST_GUILESS_MAIN(TstPgCluster)
#include "tst_pgcluster.moc"
