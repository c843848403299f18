// plandra-store run as a process against the run's server: customers' map files imported and
// exported back, row for row, and everything it must refuse.
#include "GobalMod.h"
#include "MapColumns.h"
#include "MapCopy.h"
#include "OwnTables.h"
#include "ScriptedDialogs.h"
#include "ServerCustomer.h"
#include "TestSupport.h"
#include "clsMapInfo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {
// The status stays -1 when the tool gave no exit code of its own, so it matches none of the
// statuses the tests expect (0, 1 and 64).
struct Run {
    int status = -1;
    QString out, err;
};

// Blocks until the tool ends, for at most 120 seconds. Output is read only after the end, as
// QProcess buffers both channels meanwhile.
Run Store(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(PLANDRA_STORE_EXE), args);
    Run r;
    // Also false when the program could not be started, so a wrong executable path ends here with
    // the same text.
    if (!p.waitForFinished(120000)) {
        p.kill();
        // Waits for the killed process to be gone before QProcess is destroyed.
        p.waitForFinished();
        r.err = QStringLiteral("plandra-store did not end");
        return r;
    }
    // After a crash exitCode() means nothing, so a crash becomes -1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Builds the failure message for QVERIFY2, so a failed check shows what the tool printed. Passing
// both texts in one arg() call keeps a % followed by a digit in the first from being taken as a
// place for the second.
QString Shown(const Run& r) {
    return QStringLiteral("status %1\n%2%3").arg(r.status).arg(r.out, r.err);
}

// A customer's map file as the editor leaves one: text items of 30 Korean characters, stamps,
// kind-0 rows with empty columns, rows marked deleted, and what its own tables record.
void MakeMap(const QString& path, int rows, bool clearPending, qint64 picturesMark) {
    // The file ends up with rows + 1 rows: keys 1 to rows, in four kinds chosen by key % 4, and
    // one row of NULLs. Expected counts in the tests include that extra row, so 40 gives 41.
    auto db = Workspace::Default().CreateDatabase(path);
    db->Execute(MapInfo_CreateSql());
    const QString korean =
        QStringLiteral("가나다라마바사아자차카타파하거너더러머버서어저처커터퍼허고노");
    // On failure QCOMPARE leaves with a plain return, so this helper has to stay void, and only
    // the helper ends, not the test that called it.
    QCOMPARE(korean.size(), 30);
    for (int s = 1; s <= rows; ++s) {
        MapRecord r;
        switch (s % 4) {
        case 0:
            // Key 4, for example, gets the numbers 40, 80, 130 and 98. The text is exactly 30
            // characters, so a cut by even one shows in the comparison of rows.
            r = TextRecord(std::int16_t(s), 10 * s, 20 * s, 10 * s + 90, 20 * s + 18, 255, 16777215,
                           korean, std::int16_t(s), 12, QStringLiteral("굵게"),
                           QStringLiteral("굴림체"));
            break;
        case 1:
            // The second number runs from 9 to 19: key 1 gives 10, key 33 gives 9, key 21 gives
            // 19.
            r = StampRecord(std::int16_t(s), std::int16_t(9 + s % 11), s, 2 * s, s + 32, 2 * s + 32,
                            65280, 0, std::int16_t(s));
            break;
        case 2: r.MSeq = std::int16_t(s); break; // kind 0, every other column as stored empty
        case 3:
            // The negative numbers show whether signs survive the trip to the server and back.
            // These rows are the ones marked deleted: 3, 7, 11 and so on.
            r = StampRecord(std::int16_t(s), 12, -5, -7, 40, 41, 0xFFFFFF, 128, 0);
            r.MIsDelete = true;
            break;
        }
        db->Execute(MapInfo_InsertSql(), InsertParams(r));
    }
    // A row of NULLs beside its key, as an older program may have left.
    db->Execute(QStringLiteral("INSERT INTO MapInfo (MSeq) VALUES (?)"), {rows + 1});
    // Written after the rows and through the same connection. A mark of 0 is not written at all,
    // so such a file starts without one.
    FileOwn_SetClearPending(*db, clearPending);
    if (picturesMark != 0) FileOwn_SetPicturesMark(*db, picturesMark);
    // Closed before the tests read the file's bytes or hand it to another process.
    db->Close();
}

// Every column of every row, each value with its type, in key order.
QList<QVariantList> RowsOf(const QString& path) {
    // Opened read-only, so looking at a file does not disturb the later comparisons of its bytes.
    auto db = Workspace::Default().OpenReadOnly(path, MapInfo_ProbeSql());
    auto rs = MapRows_All(*db);
    QList<QVariantList> rows;
    for (; !rs->EOF_(); rs->MoveNext()) {
        QVariantList row;
        for (int i = 0; i < int(kMapColumns.size()); ++i) {
            const QVariant v = rs->Fields(i);
            // Each value becomes "type:text", with -1 as the type of a null. A null and an empty
            // text therefore differ, as do 5 and "5", or 5 and 5.0, which QVariant's own
            // comparison of numbers would call equal.
            row << QVariant(
                QStringLiteral("%1:%2").arg(v.isNull() ? -1 : v.typeId()).arg(v.toString()));
        }
        rows << row;
    }
    return rows;
}

// The pair is the clear-pending flag, then the pictures mark, the order in which the tests build
// their expected pairs.
std::pair<bool, qint64> OwnOf(const QString& path) {
    auto db = Workspace::Default().OpenReadOnly(path, MapInfo_ProbeSql());
    return {FileOwn_ClearPending(*db), FileOwn_PicturesMark(*db)};
}
} // namespace

// The database is obtained once for the whole run, while init() gives each test function and data
// row a new folder, new dialogs and no plandra schema. The tests can therefore run in any order
// and reuse customer codes.
class TstStoreTool : public QObject {
    Q_OBJECT

    QString conninfo;
    // Exists only between init() and cleanup(), so In() may not be called outside a running test,
    // and not from a _data function either.
    std::unique_ptr<TestEnv> env;
    // DialogService keeps a pointer to this member, which is why cleanup() takes it back.
    ScriptedDialogs dialogs;

    // A failed query yields "(failed)", which equals no expected value, so the comparison that
    // uses it fails and the warning tells why.
    QString ServerValue(const QString& sql) {
        QString error;
        const std::optional<QString> v = TestServer_Sql(conninfo, sql, &error);
        if (!v) qWarning() << "psql:" << error;
        return v.value_or(QStringLiteral("(failed)"));
    }
    // Takes the stored five-digit code: "00042" finds rows, "42" would find none. The count comes
    // back as text, so "0" means the table exists and is empty for this customer, unlike
    // "(failed)".
    QString ServerRows(const QString& code) {
        return ServerValue(
            QStringLiteral("SELECT count(*) FROM plandra.map_rows WHERE custcode = '%1'")
                .arg(code));
    }
    QString In(const QString& name) const { return env->Root() + QLatin1Char('/') + name; }

private slots:
    // If this fails, Qt Test runs none of the test functions, so they can rely on conninfo being
    // set.
    void initTestCase() {
        const std::optional<QString> db = TestServer_Database(QStringLiteral("tst_storetool"));
        QVERIFY(db);
        conninfo = *db;
    }

    void init() {
        env = std::make_unique<TestEnv>();
        dialogs = ScriptedDialogs();
        DialogService::SetCurrent(&dialogs);
        // The database is this test's own: every function starts with an empty office.
        ServerValue(QStringLiteral("DROP SCHEMA IF EXISTS plandra CASCADE"));
    }

    // The recordset goes before the database it was read from, and the folder goes last, once no
    // file in it is open here. Runs after every test, also those that never opened MapDb.
    void cleanup() {
        MapRs.reset();
        CloseDB(MapDb);
        DialogService::SetCurrent(nullptr);
        env.reset();
    }

    void roundTrip() {
        const QString original = In(QStringLiteral("00042.mdb"));
        MakeMap(original, 40, true, 7);
        // Taken before the first run of the tool, and compared after both import and export:
        // neither may change the source file.
        const QByteArray bytes = ReadBytes(original);
        const QList<QVariantList> rows = RowsOf(original);
        // 40 rows from the loop and the row of NULLs.
        QCOMPARE(rows.size(), 41);

        Run r = Store({QStringLiteral("import"), conninfo, original});
        QVERIFY2(r.status == 0, qPrintable(Shown(r)));
        QCOMPARE(r.out, QStringLiteral("00042: imported 41 rows\n"));
        QCOMPARE(ReadBytes(original), bytes);
        // Reading the file must not leave the engine's side files next to it.
        QVERIFY(!QFile::exists(original + "-wal") && !QFile::exists(original + "-shm"));
        QCOMPARE(ServerRows(QStringLiteral("00042")), QStringLiteral("41"));
        // psql joins columns with | and prints true as t, so the flag and the mark 7 read "t|7".
        QCOMPARE(ServerValue(QStringLiteral("SELECT clear_pending, pictures_mark FROM "
                                            "plandra.customers WHERE code = '00042'")),
                 QStringLiteral("t|7"));

        // A folder of its own, so that the listing below shows only what the export made.
        QDir().mkpath(In(QStringLiteral("back")));
        const QString exported = In(QStringLiteral("back/00042.mdb"));
        // The code is given short on purpose: the tool has to pad 42 to 00042.
        r = Store({QStringLiteral("export"), conninfo, QStringLiteral("42"), exported});
        QVERIFY2(r.status == 0, qPrintable(Shown(r)));
        QCOMPARE(r.out, QStringLiteral("00042: exported 41 rows to %1\n").arg(exported));
        // Nothing beside it: no temporary file, no engine files.
        QCOMPARE(QDir(In(QStringLiteral("back"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("00042.mdb")});
        QCOMPARE(RowsOf(exported), rows);
        QCOMPARE(OwnOf(exported), std::make_pair(true, qint64(7)));
        QCOMPARE(ReadBytes(original), bytes);

        // The editor's store opens it and shows its live rows.
        QVERIFY(OpenDB(exported, false));
        clsMapInfo store;
        QVERIFY(store.Map_Disp(0, 0, 0, 0));
        // Of keys 1 to 40, the ten with key % 4 == 3 are marked deleted, which leaves 30. The row
        // of NULLs, key 41, is not counted as live, yet LastSeq() below does count it.
        QCOMPARE(MapRs->RecordCount(), 30);
        QCOMPARE(store.LiveCount(), 30);
        QCOMPARE(store.LastSeq(), std::int16_t(41));
    }

    void ownStateRoundTrip_data() {
        QTest::addColumn<bool>("clearPending");
        QTest::addColumn<qint64>("mark");
        QTest::newRow("nothing pending") << false << qint64(0);
        // This mark does not fit in 32 bits, so a narrower type anywhere on the way would change
        // it.
        QTest::newRow("pictures mark only") << false << qint64(123456789012);
    }
    void ownStateRoundTrip() {
        QFETCH(bool, clearPending);
        QFETCH(qint64, mark);
        const QString original = In(QStringLiteral("00043.mdb"));
        MakeMap(original, 3, clearPending, mark);
        Run r = Store({QStringLiteral("import"), conninfo, original});
        QVERIFY2(r.status == 0, qPrintable(Shown(r)));
        const QString exported = In(QStringLiteral("00043-back.mdb"));
        r = Store({QStringLiteral("export"), conninfo, QStringLiteral("00043"), exported});
        QVERIFY2(r.status == 0, qPrintable(Shown(r)));
        QCOMPARE(OwnOf(exported), std::make_pair(clearPending, mark));
        // A file keeps no PasteState without a mark, as the editor leaves it.
        auto db = Workspace::Default().OpenReadOnly(exported);
        // Reads the table names from the exported file itself, as a mark of 0 alone would not tell
        // a missing table from a stored zero.
        auto tables = db->OpenRecordset(
            QStringLiteral("SELECT group_concat(name) FROM sqlite_master WHERE type = 'table'"));
        QCOMPARE(tables->Fields(0).toString(),
                 mark ? QStringLiteral("MapInfo,PasteState") : QStringLiteral("MapInfo"));
    }

    void secondImportNeedsReplace() {
        const QString file = In(QStringLiteral("00044.mdb"));
        // Makes 3 rows, the number the refusal below has to report.
        MakeMap(file, 2, false, 0);
        Run r = Store({QStringLiteral("import"), conninfo, file});
        QVERIFY2(r.status == 0, qPrintable(Shown(r)));
        // Kept to show that the refused import leaves the customer's record alone, not just the
        // number of rows.
        const QString revision = ServerValue(
            QStringLiteral("SELECT revision FROM plandra.customers WHERE code = '00044'"));

        // Another file of the customer, of more rows.
        QFile::remove(file);
        // Now 10 rows, whose keys 1 to 3 are also on the server.
        MakeMap(file, 9, true, 0);
        r = Store({QStringLiteral("import"), conninfo, file});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QStringLiteral(
                            "00044: refused: the server already holds 3 rows (use --replace)\n"));
        QCOMPARE(ServerRows(QStringLiteral("00044")), QStringLiteral("3"));
        QCOMPARE(ServerValue(QStringLiteral("SELECT revision FROM plandra.customers WHERE code = "
                                            "'00044'")),
                 revision);

        r = Store({QStringLiteral("import"), QStringLiteral("--replace"), conninfo, file});
        QVERIFY2(r.status == 0, qPrintable(Shown(r)));
        QCOMPARE(r.out, QStringLiteral("00044: imported 10 rows (replacing 3)\n"));
        // 10 and not 13: the old rows are gone, not added to.
        QCOMPARE(ServerRows(QStringLiteral("00044")), QStringLiteral("10"));
        const QString back = In(QStringLiteral("back.mdb"));
        r = Store({QStringLiteral("export"), conninfo, QStringLiteral("44"), back});
        QVERIFY2(r.status == 0, qPrintable(Shown(r)));
        QCOMPARE(RowsOf(back), RowsOf(file));
    }

    void severalFilesOneBad() {
        MakeMap(In(QStringLiteral("00051.mdb")), 4, false, 0);
        MakeMap(In(QStringLiteral("00053.mdb")), 6, false, 0);
        QFile junk(In(QStringLiteral("00052.mdb")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a database at all\n");
        junk.close();
        // A map database of another name.
        MakeMap(In(QStringLiteral("map.mdb")), 2, false, 0);
        // A database without MapInfo.
        {
            // The inner block closes this database before the tool opens the file.
            auto other = Workspace::Default().CreateDatabase(In(QStringLiteral("00054.mdb")));
            other->Execute(QStringLiteral("CREATE TABLE Other (x INTEGER)"));
        }
        const QByteArray junkBytes = ReadBytes(junk.fileName());
        // Six files, of which only the first and the last are good. 00055.mdb was never made. With
        // 00053 last, its import shows that the tool goes on after every kind of bad file.
        Run r =
            Store({QStringLiteral("import"), conninfo, In(QStringLiteral("00051.mdb")),
                   junk.fileName(), In(QStringLiteral("map.mdb")), In(QStringLiteral("00054.mdb")),
                   In(QStringLiteral("00055.mdb")), In(QStringLiteral("00053.mdb"))});
        // One bad file is enough for status 1, although two were imported.
        QCOMPARE(r.status, 1);
        const QStringList lines = r.out.split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("00051: imported 5 rows")), qPrintable(Shown(r)));
        QVERIFY2(lines.contains(QStringLiteral("00053: imported 7 rows")), qPrintable(Shown(r)));
        for (const QString& bad :
             {QStringLiteral("00052"), QStringLiteral("00054"), QStringLiteral("00055")})
            QVERIFY2(r.out.contains(QStringLiteral("%1: skipped: ").arg(bad)),
                     qPrintable(Shown(r)));
        // This file is a readable map; only its name is wrong, as the customer's code is taken
        // from the file name.
        QVERIFY2(r.out.contains(In(QStringLiteral("map.mdb")) +
                                QStringLiteral(": refused: not a customer's map file")),
                 qPrintable(Shown(r)));
        // The files that failed must not leave even an empty customer behind.
        QCOMPARE(ServerValue(QStringLiteral("SELECT string_agg(code, ',' ORDER BY code) FROM "
                                            "plandra.customers")),
                 QStringLiteral("00051,00053"));
        QCOMPARE(ReadBytes(junk.fileName()), junkBytes);
    }

    void exportRefusals() {
        const QString target = In(QStringLiteral("00045.mdb"));
        // A customer the server does not hold: no file.
        Run r = Store({QStringLiteral("export"), conninfo, QStringLiteral("45"), target});
        // init() dropped the schema, so this export also meets a database where nothing has been
        // imported yet.
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out,
                 QStringLiteral("00045: failed: the server holds no map of this customer\n"));
        // Must stay ahead of the first MakeMap in this test, as it expects the whole folder to be
        // empty.
        QVERIFY(QDir(env->Root()).entryList(QDir::Files | QDir::Hidden).isEmpty());

        MakeMap(target, 5, false, 0);
        r = Store({QStringLiteral("import"), conninfo, target});
        QVERIFY2(r.status == 0, qPrintable(Shown(r)));
        // An existing file is kept unless --replace.
        const QString existing = In(QStringLiteral("existing.mdb"));
        // 2 rows against the server's 6, so a replaced file cannot be mistaken for the kept one.
        MakeMap(existing, 1, false, 0);
        const QByteArray bytes = ReadBytes(existing);
        r = Store({QStringLiteral("export"), conninfo, QStringLiteral("45"), existing});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out,
                 QStringLiteral("00045: refused: %1 exists (use --replace)\n").arg(existing));
        QCOMPARE(ReadBytes(existing), bytes);
        r = Store({QStringLiteral("export"), QStringLiteral("--replace"), conninfo,
                   QStringLiteral("45"), existing});
        QVERIFY2(r.status == 0, qPrintable(Shown(r)));
        QCOMPARE(RowsOf(existing), RowsOf(target));
        // A file an editor has open (its engine files beside it) is not replaced.
        QFile wal(existing + QStringLiteral("-wal"));
        // No editor runs here: an empty file with the -wal name is enough for the tool to refuse.
        QVERIFY(wal.open(QIODevice::WriteOnly));
        wal.close();
        // Read again, because the export with --replace has just changed the file.
        const QByteArray exportedBytes = ReadBytes(existing);
        r = Store({QStringLiteral("export"), QStringLiteral("--replace"), conninfo,
                   QStringLiteral("45"), existing});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.out.contains(QStringLiteral("is open in an editor")), qPrintable(Shown(r)));
        QCOMPARE(ReadBytes(existing), exportedBytes);
    }

    void conninfoRefused_data() {
        QTest::addColumn<QStringList>("args");
        // Qt Test calls the data function before init(), when there is no folder yet, so file
        // names stand bare here and "@" marks the place of the connection text.
        QTest::newRow("import") << QStringList{QStringLiteral("import"), QStringLiteral("@"),
                                               QStringLiteral("00046.mdb")};
        QTest::newRow("export") << QStringList{QStringLiteral("export"), QStringLiteral("@"),
                                               QStringLiteral("46"), QStringLiteral("out.mdb")};
    }
    void conninfoRefused() {
        QFETCH(QStringList, args);
        MakeMap(In(QStringLiteral("00046.mdb")), 2, false, 0);
        // Fills in the row's arguments: "@" becomes conninfo with a password added, "out.mdb"
        // becomes its path in the test's folder, and the command and the code 46 stay as they are.
        for (QString& a : args) {
            if (a == QLatin1String("@"))
                a = conninfo + QStringLiteral(" password=secret");
            else if (a.endsWith(QLatin1String(".mdb")))
                a = In(a);
        }
        const Run r = Store(args);
        // 64 is the status for a wrong command line, apart from the 1 for a refused or failed file
        // or customer.
        QCOMPARE(r.status, 64);
        QVERIFY2(r.err.contains(QStringLiteral("CONNINFO refused")), qPrintable(Shown(r)));
        // The refusal must not repeat the password it objects to.
        QVERIFY(!r.err.contains(QStringLiteral("secret")));
        QVERIFY(!QFile::exists(In(QStringLiteral("out.mdb"))));
        // to_regclass gives NULL for a table that does not exist, so "t" shows that the tool
        // refused before creating anything on the server.
        QCOMPARE(ServerValue(QStringLiteral("SELECT to_regclass('plandra.customers') IS NULL")),
                 QStringLiteral("t"));
    }

    void lockHeldElsewhere() {
        MakeMap(In(QStringLiteral("00061.mdb")), 3, false, 0);
        MakeMap(In(QStringLiteral("00062.mdb")), 2, false, 0);
        // Another session holds customer 61's lock, as an editor with the map open does.
        const std::shared_ptr<ServerCustomer> editor = ServerCustomer::Lock(
            ServerAddress::Parse(conninfo), QStringLiteral("00061"), ErrNo::CustomerInUse);
        // The lock lasts as long as the local pointer above, so that pointer has to live until the
        // export at the end has been tried.
        Run r = Store({QStringLiteral("import"), conninfo, In(QStringLiteral("00061.mdb")),
                       In(QStringLiteral("00062.mdb"))});
        QCOMPARE(r.status, 1);
        const QStringList lines = r.out.split(QLatin1Char('\n'));
        // Checked first because at() may not be called past the end of the list.
        QVERIFY2(lines.size() >= 3, qPrintable(Shown(r)));
        QCOMPARE(lines.at(0),
                 QStringLiteral("00061: refused: an editor has this customer's map open"));
        QVERIFY2(lines.at(1).endsWith(QStringLiteral("(1006)")), qPrintable(Shown(r)));
        // The locked customer does not stop the next file: 2 rows and the row of NULLs.
        QCOMPARE(lines.at(2), QStringLiteral("00062: imported 3 rows"));
        QCOMPARE(ServerRows(QStringLiteral("00061")), QStringLiteral("0"));
        // Nor is it exported while the editor has it.
        r = Store({QStringLiteral("export"), conninfo, QStringLiteral("61"),
                   In(QStringLiteral("o.mdb"))});
        QCOMPARE(r.status, 1);
        QVERIFY(!QFile::exists(In(QStringLiteral("o.mdb"))));
    }

    void usage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0;
        QTest::newRow("no command") << QStringList{} << 64;
        QTest::newRow("other command")
            << QStringList{QStringLiteral("copy"), QStringLiteral("x"), QStringLiteral("y")} << 64;
        QTest::newRow("import without files")
            << QStringList{QStringLiteral("import"), QStringLiteral("host=h")} << 64;
        // Shorter codes are padded to five digits, as 45 becomes 00045, but six digits cannot be a
        // code.
        QTest::newRow("export of a bad code")
            << QStringList{QStringLiteral("export"), QStringLiteral("host=h"),
                           QStringLiteral("123456"), QStringLiteral("f.mdb")}
            << 64;
    }
    void usage() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        const Run r = Store(args);
        QCOMPARE(r.status, status);
        // Only the help row has its text checked, on standard output; the other rows are judged by
        // status alone.
        if (status == 0) {
            QVERIFY(r.out.contains(QStringLiteral("plandra-store import CONNINFO FILE.mdb")));
            QVERIFY(r.out.contains(QStringLiteral("plandra-store export CONNINFO CODE FILE.mdb")));
        }
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstStoreTool)
#include "tst_storetool.moc"
