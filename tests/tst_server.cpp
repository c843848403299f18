#include "ServerAddress.h"
#include "ServerConnection.h"
#include "ServerDatabase.h"
#include "ServerSchema.h"
#include "StoreFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace {
// A TCP port of this machine that nobody listens on (taken from the system, then let go).
int UnusedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

QString Keyword(const QString& conninfo, const QString& key) {
    return QRegularExpression(QStringLiteral("\\b%1=(\\S+)").arg(key)).match(conninfo).captured(1);
}

// The number and text of the error a call raises; 0 when it raised none.
std::pair<long, QString> ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const PlandraError& e) {
        return {e.Number(), e.Description()};
    }
    return {0, QString()};
}
} // namespace

// What only the server engine has: its setting, its errors, its lock across machines, and what
// it does when the connection or the server goes away. Real sessions on the run's server.
class TstServer : public QObject, StoreFixture {
    Q_OBJECT

    QString socketDb, tcpDb, dbName = QStringLiteral("tst_server"), password;

    QString Sql(const QString& statement) {
        QString error;
        const std::optional<QString> out = TestServer_Sql(socketDb, statement, &error);
        if (!out) qWarning("%s: %s", qPrintable(statement), qPrintable(error));
        return out.value_or(QStringLiteral("(failed)"));
    }

    // Ends the sessions of this program's database (other than the one asking), waiting until
    // they are gone; how many there were.
    int TerminateSessions(const QString& condition = QString()) {
        return Sql(QStringLiteral("SELECT count(pg_terminate_backend(pid, 10000)) FROM "
                                  "pg_stat_activity WHERE datname = '%1' AND pid <> "
                                  "pg_backend_pid()%2")
                       .arg(dbName, condition.isEmpty() ? QString() : " AND " + condition))
            .toInt();
    }

    // The customer's rows as the server holds them, read by another session.
    QString ServerRows(const QString& code = "00001") {
        return Sql(QStringLiteral("SELECT string_agg(concat_ws(',', mseq, mleft, isdelete), ';' "
                                  "ORDER BY mseq) FROM plandra.map_rows WHERE custcode = '%1'")
                       .arg(code));
    }

    // The run's password (the last field of the password file): no message may hold it.
    void CheckNoPassword(const QString& text) {
        QVERIFY(!password.isEmpty());
        QVERIFY2(!text.contains(password), qPrintable(text));
    }

private slots:
    void initTestCase() {
        const std::optional<TestServer> server = RequireTestServer();
        if (!server) return;
        const std::optional<QString> made = TestServer_Database(dbName);
        if (!made) return;
        socketDb = *made;
        tcpDb = server->tcpConninfo;
        tcpDb.replace(QRegularExpression(QStringLiteral("\\bdbname=\\S+")), "dbname=" + dbName);
        // libpq reads the TCP password from the run's password file, as from ~/.pgpass.
        qputenv("PGPASSFILE", server->passFile.toLocal8Bit());
        password = QString::fromUtf8(ReadBytes(server->passFile)).trimmed().section(':', -1);
    }

    void init() {
        QVERIFY(!socketDb.isEmpty());
        Begin();
        DbServer = socketDb;
        Sql(QStringLiteral("DO $$BEGIN IF to_regclass('plandra.customers') IS NOT NULL THEN "
                           "DELETE FROM plandra.customers; END IF; END$$"));
    }

    void cleanup() {
        End();
        DbServer.clear();
    }

    // A setting with a secret would keep it in the settings file in the clear; one that cannot
    // be read is refused as well. No message repeats the secret.
    void settingRefused_data() {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("secret");
        QTest::newRow("keyword password") << "host=/tmp port=5432 dbname=x user=u password=geheim77"
                                          << "geheim77";
        QTest::newRow("quoted password") << "host=h password='ge heim77'"
                                         << "ge heim77";
        QTest::newRow("URI password") << "postgresql://u:geheim77@host/db"
                                      << "geheim77";
        QTest::newRow("URI password parameter") << "postgresql://u@host/db?password=geheim77"
                                                << "geheim77";
        QTest::newRow("key password") << "host=h sslpassword=geheim77"
                                      << "geheim77";
        QTest::newRow("malformed keyword") << "host='unterminated"
                                           << "unterminated";
        QTest::newRow("unknown keyword") << "hots=h"
                                         << "hots";
        QTest::newRow("malformed URI") << "postgresql://[::1/db"
                                       << "::1";
    }
    void settingRefused() {
        QFETCH(QString, conninfo);
        QFETCH(QString, secret);
        const auto [number, text] = ErrorOf([&] { ServerAddress::Parse(conninfo); });
        QCOMPARE(number, long(ErrNo::ServerSetting));
        QVERIFY2(!text.contains(secret), qPrintable(text));
        // The editor's opening reports it, and opens nothing.
        DbServer = conninfo;
        QVERIFY(!OpenCustomerDB(env->DbDir(), "00001"));
        QVERIFY(!MapDb);
        QCOMPARE(dialogs.shown.size(), std::size_t(1));
        QVERIFY(dialogs.LastText().contains("오류 번호 : 1011"));
        QVERIFY2(!dialogs.LastText().contains(secret), qPrintable(dialogs.LastText()));
        QVERIFY_THROWS_EXCEPTION(PlandraError, LockCustomerOnServer("00001", ErrNo::CustomerInUse));
    }

    void displayShowsNoSecret() {
        const auto parts = [](const QString& conninfo) {
            QStringList p = ServerAddress::Parse(conninfo).Display().split(' ');
            p.sort();
            return p;
        };
        const QStringList expected{"dbname=d", "host=h", "port=7", "user=u"};
        QCOMPARE(parts("host=h port=7 dbname=d user=u passfile=/secret/pgpass "
                       "sslkey=/secret/key options='-c x=y'"),
                 expected);
        QCOMPARE(parts("postgresql://u@h:7/d?passfile=/secret/pgpass"), expected);
    }

    // Both forms of the setting reach the server, over its socket and over TCP with the
    // password from the password file.
    void formsConnect_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("socket, keywords") << "socket";
        QTest::newRow("TCP, keywords") << "tcp";
        QTest::newRow("socket, URI") << "socket uri";
        QTest::newRow("TCP, URI") << "tcp uri";
    }
    void formsConnect() {
        QFETCH(QString, form);
        const QString base = form.startsWith("tcp") ? tcpDb : socketDb;
        const QString host = Keyword(base, "host"), port = Keyword(base, "port");
        QString conninfo = base;
        if (form == "socket uri")
            conninfo =
                QStringLiteral("postgresql://plandra@/%1?host=%2&port=%3").arg(dbName, host, port);
        else if (form == "tcp uri")
            conninfo = QStringLiteral("postgresql://plandra@%1:%2/%3").arg(host, port, dbName);
        DbServer = conninfo;
        NewMap("00005");
        PutSeqs(1, 2);
        QCOMPARE(LiveRowCountOfCustomer(env->DbDir(), "00005"), 2);
        QVERIFY(MapDb->Name().contains("dbname=" + dbName));
        CheckNoPassword(MapDb->Name());
        QCOMPARE(ServerRows("00005"), QString("1,10,f;2,20,f"));
    }

    // The same fault reads the same on both engines: the number, and the text but for what
    // it names (the file or the server).
    void sameErrorsAsFiles_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("same MSeq") << "duplicate";
        QTest::newRow("31 characters") << "long text";
    }
    void sameErrorsAsFiles() {
        QFETCH(QString, fault);
        QStringList texts;
        for (const QString& server : {QString(), socketDb}) {
            DbServer = server;
            NewMap(server.isEmpty() ? "00001" : "00002");
            Put({1, 7, 1});
            store->MSeq = fault == "duplicate" ? 1 : 2;
            store->MString = fault == "duplicate" ? QString() : QString(31, QChar(0xAC00));
            QVERIFY(!store->Insert_NewValue());
            QCOMPARE(Seqs(), QList<int>{1});
            texts << dialogs.LastText();
            CloseAll();
        }
        const QStringList file = texts[0].split('\n'), server = texts[1].split('\n');
        QCOMPARE(server.size(), 2);
        QCOMPARE(server.size(), file.size());
        QCOMPARE(server[0], file[0]);
        QCOMPARE(server[0], QString(fault == "duplicate" ? "오류번호 : 1555" : "오류번호 : 275"));
        QCOMPARE(server[1].section(" (", 0, 0), file[1].section(" (", 0, 0));
        QVERIFY(server[1].endsWith("(" + ServerAddress::Parse(socketDb).Display() + ")"));
    }

    // Values the server's columns cannot hold are refused with the file engine's numbers, and
    // nothing changes.
    void rowItCannotHold_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<long>("number");
        QTest::newRow("key past 16 bits") << "MSeq" << QVariant(40000) << 275L;
        QTest::newRow("31 characters") << "MString" << QVariant(QString(31, 'a')) << 275L;
        QTest::newRow("no key") << "MSeq" << QVariant() << 1299L;
    }
    void rowItCannotHold() {
        QFETCH(QString, set);
        QFETCH(QVariant, value);
        QFETCH(long, number);
        NewMap();
        PutSeqs(1, 2);
        const auto before = AllRows(*MapDb);
        const auto [got, text] = ErrorOf([&] {
            store->MDb().Execute(
                QStringLiteral("UPDATE MapInfo SET %1 = ? WHERE MSeq = 1").arg(set), {value});
        });
        QCOMPARE(got, number);
        QVERIFY(!text.isEmpty());
        QCOMPARE(AllRows(*MapDb), before);
    }

    // A server that cannot be reached is reported at once (no long wait), naming the server
    // and why, in Korean; the editor's opening opens nothing.
    void unreachable_data() {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("reason");
        const QString off = "서버가 꺼져 있거나 주소가 맞지 않습니다.";
        QTest::newRow("nobody on the port")
            << QString("host=127.0.0.1 port=%1 dbname=plandra user=plandra").arg(UnusedPort())
            << off;
        QTest::newRow("no socket folder")
            << "host=/nonexistent/plandra-sock port=5432 dbname=plandra user=plandra" << off;
        QTest::newRow("no password for TCP")
            << QString("%1 passfile=/nonexistent/pgpass").arg(tcpDb)
            << "비밀번호가 필요합니다: 이 서버의 비밀번호를 ~/.pgpass(권한 0600)에 두십시오.";
    }
    void unreachable() {
        QFETCH(QString, conninfo);
        QFETCH(QString, reason);
        DbServer = conninfo;
        const QString display = ServerAddress::Parse(conninfo).Display();
        QElapsedTimer t;
        t.start();
        QVERIFY(!OpenCustomerDB(env->DbDir(), "00001"));
        const auto [number, text] =
            ErrorOf([] { LockCustomerOnServer("00001", ErrNo::CustomerInUse); });
        QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!MapDb);
        QCOMPARE(number, long(ErrNo::ServerUnreachable));
        const QString expected =
            QStringLiteral("데이터베이스 서버에 연결할 수 없습니다. (%1) %2").arg(display, reason);
        QCOMPARE(text, expected);
        QCOMPARE(dialogs.shown.size(), std::size_t(1));
        QCOMPARE(dialogs.LastText(),
                 QStringLiteral("데이터베이스 파일을 오픈하는 중 오류발생\n오류 번호 : 1009\n"
                                "오류 내용 : %1")
                     .arg(expected));
        CheckNoPassword(dialogs.LastText());
    }

    // Sessions the server ended while idle are found dead before the next statement: it runs on
    // a new session, and nothing was lost.
    void lostSessionsReconnect() {
        NewMap();
        PutSeqs(1, 3);
        const auto lock = LockCustomerOnServer("00001", ErrNo::CustomerInUse);
        QCOMPARE(TerminateSessions(), 3); // the lock's, MapDb's and the store's
        QCOMPARE(store->LastSeq(), std::int16_t(3));
        PutSeqs(4, 4);
        QVERIFY(dialogs.shown.empty());
        QCOMPARE(ServerRows(), QString("1,10,f;2,20,f;3,30,f;4,40,f"));
    }

    // A transaction whose session dies in the middle (it waits for a row another session has
    // locked) fails with the lost connection, and leaves nothing of it; the next one works.
    void cutTransaction_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("blocker");
        // The store's writes run on the lock's session when the lock is taken before the store
        // is made, as the editor takes it.
        QTest::addColumn<bool>("onLockSession");
        const QString row3 =
            "SELECT 1 FROM plandra.map_rows WHERE custcode = '00001' AND mseq = 3 FOR UPDATE";
        const QString state = "SELECT 1 FROM plandra.customers WHERE code = '00001' FOR UPDATE";
        for (const bool lent : {false, true}) {
            const char* where = lent ? ", on the lock's session" : "";
            QTest::addRow("Rows_Write, at its third row%s", where) << "write" << row3 << lent;
            QTest::addRow("Delete_Check(all), at its own state%s", where)
                << "clear" << state << lent;
        }
    }
    void cutTransaction() {
        QFETCH(QString, operation);
        QFETCH(QString, blocker);
        QFETCH(bool, onLockSession);
        std::shared_ptr<ServerCustomer> lock;
        if (onLockSession) lock = LockCustomerOnServer("00001", ErrNo::CustomerInUse);
        NewMap();
        PutSeqs(1, 5);
        if (!onLockSession) lock = LockCustomerOnServer("00001", ErrNo::CustomerInUse);
        const QString before = ServerRows();
        std::vector<RowsSnapshot::Row> moved = store->Rows_Snapshot().Rows;
        for (auto& r : moved)
            r.MLeft += 1000;
        const auto run = [&] {
            if (operation == "write")
                store->Rows_Write(moved, true);
            else
                store->Delete_Check(true, true);
        };

        ServerConnection other(ServerAddress::Parse(socketDb));
        other.Run("BEGIN");
        other.Run(blocker);
        std::pair<long, QString> cut{-1, QString()};
        std::thread worker([&] { cut = ErrorOf(run); });
        int waiting = 0;
        for (int i = 0; i < 200 && waiting == 0; ++i) {
            waiting = Sql(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                         "'%1' AND wait_event_type = 'Lock'")
                              .arg(dbName))
                          .toInt();
            if (!waiting) QTest::qWait(50);
        }
        const int ended = TerminateSessions("wait_event_type = 'Lock'");
        worker.join();
        other.Run("ROLLBACK");
        QCOMPARE(waiting, 1);
        QCOMPARE(ended, 1);
        QCOMPARE(cut.first, long(ErrNo::ServerUnreachable));
        QVERIFY(cut.second.contains("데이터베이스 서버와의 연결이 끊어졌습니다."));
        CheckNoPassword(cut.second);
        QCOMPARE(ServerRows(), before);
        QVERIFY(!MapDb->Own_ClearPending());

        run();
        QVERIFY(ServerRows() != before);
        QVERIFY(MapDb->Own_ClearPending());
    }

    // Two editors' locks on one customer, the other in another process: refused while it holds
    // it, taken once its session ends, also when its process is killed.
    void commitAnswerLost() {
        NewMap();
        PutSeqs(1, 2);
        // The session ends while its commit runs: the answer never comes.
        Sql("CREATE FUNCTION plandra.end_session() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; END $$");
        Sql("CREATE CONSTRAINT TRIGGER end_session AFTER UPDATE ON plandra.customers DEFERRABLE "
            "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION plandra.end_session()");
        const auto [number, text] = ErrorOf([&] { store->Save_SetMark(7, false, "sig"); });
        Sql("DROP TRIGGER end_session ON plandra.customers");
        Sql("DROP FUNCTION plandra.end_session()");
        QCOMPARE(number, long(ErrNo::ServerUnreachable));
        QVERIFY(store->CommitUnknown());
        // The next one reconnects; this commit was not made, and a failure before any commit
        // is known as one.
        QCOMPARE(store->PicturesMark(), std::int64_t(0));
        TerminateSessions();
        store->Save_SetMark(8, false, "sig");
        QVERIFY(!store->CommitUnknown());
        QCOMPARE(store->PicturesMark(), std::int64_t(8));
    }

    void lockMakesNoCustomer() {
        // A paste's source is locked before it is looked up: the lock must not make it exist.
        const std::shared_ptr<ServerCustomer> lock =
            LockCustomerOnServer("00078", ErrNo::SourceInUse);
        QVERIFY(lock);
        QVERIFY(!ServerDatabase::HasCustomer(ServerAddress::Parse(DbServer), "00078"));
        QCOMPARE(LiveRowCountOfCustomer(QString(), "00078"), 0);
    }

    void lockAcrossProcesses_data() {
        QTest::addColumn<bool>("killed");
        QTest::newRow("the other quits") << false;
        QTest::newRow("the other is killed") << true;
    }
    void lockAcrossProcesses() {
        QFETCH(bool, killed);
        QProcess other;
        other.start("psql", {"-X", "-q", "-A", "-t", "-d", socketDb});
        QVERIFY(other.waitForStarted());
        other.write(QStringLiteral("SELECT pg_advisory_lock(%1, %2);\nSELECT 'held';\n")
                        .arg(ServerSchema::kLockClass)
                        .arg(ServerSchema::LockKey("00007"))
                        .toUtf8());
        QByteArray out;
        for (int i = 0; i < 100 && !out.contains("held"); ++i)
            if (other.waitForReadyRead(100)) out += other.readAllStandardOutput();
        QVERIFY2(out.contains("held"), out.constData());

        for (int i = 0; i < 2; ++i) {
            const auto [number, text] =
                ErrorOf([] { LockCustomerOnServer("00007", ErrNo::CustomerInUse); });
            QCOMPARE(number, long(ErrNo::CustomerInUse));
        }
        if (killed) {
            other.kill();
        } else {
            other.write("\\q\n");
            other.closeWriteChannel();
        }
        QVERIFY(other.waitForFinished(10000));
        // The server notices the closed connection a moment later.
        std::shared_ptr<ServerCustomer> lock;
        for (int i = 0; i < 100 && !lock; ++i) {
            if (const auto [number, text] =
                    ErrorOf([&] { lock = LockCustomerOnServer("00007", ErrNo::CustomerInUse); });
                number != 0) {
                QCOMPARE(number, long(ErrNo::CustomerInUse));
                QTest::qWait(100);
            }
        }
        QVERIFY(lock);
    }

    // The lock's session is lost: taken again, the map must be as this editor left it, or
    // every statement from then on is refused, and the other writer's rows stay.
    void revisionCheck_data() {
        QTest::addColumn<bool>("ownWrite");
        QTest::addColumn<bool>("otherWrite");
        QTest::newRow("nobody wrote") << false << false;
        QTest::newRow("only this editor wrote") << true << false;
        QTest::newRow("another wrote") << false << true;
        QTest::newRow("this editor, then another") << true << true;
    }
    void revisionCheck() {
        QFETCH(bool, ownWrite);
        QFETCH(bool, otherWrite);
        NewMap();
        PutSeqs(1, 3);
        const auto lock = LockCustomerOnServer("00001", ErrNo::CustomerInUse);
        if (ownWrite) PutSeqs(4, 4);
        QCOMPARE(TerminateSessions(), 3);
        if (otherWrite)
            Sql("SELECT set_config('plandra.customer', '00001', false), "
                "set_config('plandra.writer', 'another editor', false); "
                "UPDATE plandra.mapinfo SET mleft = 999 WHERE mseq = 1");
        const QString rows = ServerRows();
        QCOMPARE(rows.startsWith("1,999,"), otherWrite);
        if (!otherWrite) {
            QCOMPARE(store->LastSeq(), std::int16_t(ownWrite ? 4 : 3));
            PutSeqs(5, 5);
            QVERIFY(dialogs.shown.empty());
            QVERIFY(ServerRows().endsWith(";5,50,f"));
            return;
        }
        for (int i = 0; i < 2; ++i) {
            const auto [number, text] = ErrorOf([&] { store->LastSeq(); });
            QCOMPARE(number, long(ErrNo::ChangedElsewhere));
            QVERIFY(text.startsWith(ErrDescription(ErrNo::ChangedElsewhere)));
        }
        store->MSeq = 5;
        QVERIFY(!store->Insert_NewValue());
        QVERIFY(dialogs.LastText().startsWith("오류번호 : 1010\n"));
        QVERIFY_THROWS_EXCEPTION(PlandraError, store->Delete_Check(true, true));
        QCOMPARE(ServerRows(), rows);
    }
};

QTEST_GUILESS_MAIN(TstServer)
#include "tst_server.moc"
