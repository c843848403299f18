/*
 * Gives test programs a private application folder and settings store, a way to run a data row
 * again without root's rights, and access to the run's PostgreSQL server. The server functions
 * build on one another: the conninfo file in the run folder is parsed by TestServerInfo,
 * RequireTestServer turns its absence into a test failure, and TestServer_Database then sends its
 * SQL through psql. QtTest failures are recorded without leaving the caller, so a test has to look
 * at the returned value and return by itself.
 */
#include "TestSupport.h"

#include "FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

#include <grp.h>
#include <unistd.h>

TestEnv::TestEnv() {
    QDir().mkpath(AppDir());
    QDir().mkpath(m_dir.path() + "/config");
    // The path is static in QSettings and affects only objects created afterwards, so a TestEnv
    // has to exist before the code under test opens its settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path() + "/config");
    SetAppFolderOverride(AppDir());
}

TestEnv::~TestEnv() {
    SetAppFolderOverride(QString());
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool RerunRowUnprivileged() {
    if (::geteuid() != 0) return false;
    // The build tree may lie where "nobody" cannot enter: the copy and its home go to /tmp.
    QTemporaryDir base(QDir::tempPath() + "/plandra-unprivileged-XXXXXX");
    // QVERIFY returns from the enclosing function on failure and needs one returning void. Here it
    // ends only the lambda: the row is marked failed, and the true below still keeps the caller
    // from running it as root.
    [&] {
        QVERIFY(base.isValid());
        // QTemporaryDir gives access to its owner alone; the child is another user and has to
        // enter the folder and execute the copy.
        const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther;
        QVERIFY(QFile::setPermissions(base.path(), open));
        const QString program = base.path() + "/test";
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        QVERIFY(QFile::setPermissions(program, open));
        const QString home = base.path() + "/home";
        QVERIFY(QDir().mkpath(home + "/tmp"));
        // Only home and its tmp go to the child's user; the program copy stays root's, so the
        // child can run it but not change it.
        QVERIFY(::chown(home.toLocal8Bit().constData(), 65534, 65534) == 0);
        QVERIFY(::chown((home + "/tmp").toLocal8Bit().constData(), 65534, 65534) == 0);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_RUNTIME_DIR");
        env.insert("HOME", home);
        env.insert("TMPDIR", home + "/tmp");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("PLANDRA_APP_DIR", home + "/app");
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Runs in the child between fork and exec. Groups go first, then the gid, then the uid,
        // because after setuid the right to change the others is gone. Exit code 99 fails the
        // exitCode check below rather than letting the row run as root.
        child.setChildProcessModifier([] {
            const gid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(99);
        });
        // The form QtTest takes on its command line, for instance badInput:read-only maps folder,
        // so the child runs this single row.
        const QString row = QString::fromUtf8(QTest::currentTestFunction()) + ':' +
                            QString::fromUtf8(QTest::currentDataTag());
        child.start(program, {row});
        QVERIFY2(child.waitForFinished(240000), qPrintable(row));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        // A row that did not run at all (a wrong tag) or skipped itself is no pass.
        const QString passed = QStringLiteral("::%1(%2)")
                                   .arg(QString::fromUtf8(QTest::currentTestFunction()),
                                        QString::fromUtf8(QTest::currentDataTag()));
        // The passing line of such a row ends in ::badInput(read-only maps folder). Lines for
        // initTestCase and cleanupTestCase start with PASS too, but lack that ending.
        bool ran = false;
        for (const QString& line : QString::fromUtf8(output).split('\n'))
            ran = ran || (line.startsWith("PASS   : ") && line.trimmed().endsWith(passed));
        QVERIFY2(ran && !output.contains("SKIP   : "), output.constData());
    }();
    return true;
}

namespace {

// An unset variable and an empty one count alike: both give the folder compiled in.
QString TestServerDir() {
    const QString fromEnv = qEnvironmentVariable("PLANDRA_TEST_PG_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(PLANDRA_PG_RUN_DIR) : fromEnv;
}

bool RunPgCluster(const char* command) {
    const QString dir = TestServerDir();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("bash", {QStringLiteral(PLANDRA_PG_CLUSTER), QString::fromUtf8(command), dir});
    // Anything in the script that reads its input gets end of file instead of waiting.
    p.closeWriteChannel();
    const bool finished = p.waitForFinished(120000);
    if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
    if (!finished) p.kill();
    qWarning("scripts/pg-cluster %s %s failed: %s", command, qPrintable(dir),
             p.readAll().constData());
    return false;
}

} // namespace

std::optional<TestServer> TestServerInfo() {
    const QString dir = TestServerDir();
    QFile f(dir + "/conninfo");
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    QHash<QString, QString> values;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // Splits at the first '=' because connection strings hold more of them:
        // PLANDRA_TEST_PG_TCP=dbname=plandra user=plandra gives the value dbname=plandra
        // user=plandra. Lines without a key are passed over.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    // Filled by position, so the order here has to follow the fields of TestServer.
    TestServer server{values.value("PLANDRA_TEST_PG_SOCKET"), values.value("PLANDRA_TEST_PG_TCP"),
                      values.value("PGPASSFILE"), values.value("PLANDRA_TEST_PG_DIR")};
    if (server.socketConninfo.isEmpty() || server.tcpConninfo.isEmpty() ||
        server.passFile.isEmpty() || server.dir.isEmpty())
        return std::nullopt;
    return server;
}

std::optional<TestServer> RequireTestServer(std::source_location where) {
    std::optional<TestServer> server = TestServerInfo();
    if (!server) {
        const QByteArray message =
            QStringLiteral(
                "the throwaway PostgreSQL server of this run is missing (no %1/conninfo): "
                "bash scripts/test, or ctest through the fixture plandra_pg "
                "(plandra_needs_server), starts it with scripts/pg-cluster start")
                .arg(TestServerDir())
                .toUtf8();
        // The location defaults to the call in the test, so the failure is reported there and not
        // in this helper.
        QTest::qFail(message.constData(), where.file_name(), int(where.line()));
    }
    return server;
}

bool TestServer_Kill() {
    return RunPgCluster("kill");
}

bool TestServer_Restart() {
    return RunPgCluster("restart");
}

std::optional<QString> TestServer_Sql(const QString& conninfo, const QString& statement,
                                      QString* error) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the connection string and the run's password file decide where psql goes and how.
    for (const QString& key : env.keys())
        if (key.startsWith("PG")) env.remove(key);
    // The loop removed PGPASSFILE with the other PG variables, so it can only be set after it.
    if (const std::optional<TestServer> server = TestServerInfo())
        env.insert("PGPASSFILE", server->passFile);
    QProcess p;
    p.setProcessEnvironment(env);
    // -w makes a missing password an error instead of a prompt, and -X keeps a personal psqlrc
    // from changing the output.
    p.start("psql", {"-X", "-q", "-A", "-t", "-w", "-v", "ON_ERROR_STOP=1", "-d", conninfo, "-c",
                     statement});
    if (!p.waitForStarted()) {
        if (error) *error = QStringLiteral("psql could not be started: ") + p.errorString();
        return std::nullopt;
    }
    p.closeWriteChannel();
    const bool finished = p.waitForFinished(60000);
    if (!finished) p.kill();
    // A statement without rows gives an empty string, which is success and differs from nullopt.
    if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (error)
        *error = finished ? QString::fromUtf8(p.readAllStandardError()).trimmed()
                          : QStringLiteral("psql did not finish within 60 s");
    return std::nullopt;
}

// The name goes unquoted into SQL and into the connection string, so it has to be a plain
// lower-case identifier: PostgreSQL would fold Abc to abc while the connection string kept Abc.
std::optional<QString> TestServer_Database(const QString& name, std::source_location where) {
    const std::optional<TestServer> server = RequireTestServer(where);
    if (!server) return std::nullopt;
    // The run's superuser over the trusted socket, on the maintenance database.
    QString admin = server->socketConninfo;
    // Swaps one value up to the next blank: dbname=plandra becomes dbname=postgres. A session
    // cannot drop the database it is connected to.
    admin.replace(QRegularExpression(QStringLiteral("\\bdbname=\\S+")),
                  QStringLiteral("dbname=postgres"));
    admin.replace(QRegularExpression(QStringLiteral("\\buser=\\S+")),
                  QStringLiteral("user=postgres"));
    QString error;
    // One psql call for each statement, as neither may run inside a transaction block. FORCE ends
    // sessions still connected to the old database.
    for (const QString& sql : {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name),
                               QStringLiteral("CREATE DATABASE %1 OWNER plandra").arg(name)}) {
        if (!TestServer_Sql(admin, sql, &error)) {
            QTest::qFail(qPrintable(QStringLiteral("%1: %2").arg(sql, error)), where.file_name(),
                         int(where.line()));
            return std::nullopt;
        }
    }
    QString conninfo = server->socketConninfo;
    conninfo.replace(QRegularExpression(QStringLiteral("\\bdbname=\\S+")),
                     QStringLiteral("dbname=") + name);
    return conninfo;
}
