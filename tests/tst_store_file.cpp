#include "MapColumns.h"
#include "Settings.h"
#include "StoreFixture.h"

#include <QDir>

// The element store on map files: what only a file has (its bytes, its table text, the file's
// lock, files of other kinds, what a file from elsewhere may hold).
class TstStoreFile : public QObject, StoreFixture {
    Q_OBJECT

private slots:
    void init() {
        DbServer.clear();
        Begin();
    }

    void cleanup() { End(); }

    // A file from elsewhere holds what the server's columns refuse: values of other types, keys
    // past 16 bits, fractions.
    void openedRowsOfOtherFiles() {
        CheckOpenedRowsAreBothReads(
            *this, {{"UPDATE MapInfo SET IsDelete = 1 WHERE MSeq = 2", {}},
                    {"UPDATE MapInfo SET IsDelete = 'x', MString = NULL WHERE MSeq = 4", {}},
                    {"UPDATE MapInfo SET MSeq = 40000 WHERE MSeq = 5", {}},
                    {"UPDATE MapInfo SET MSeq = -7, MLeft = 2.5 WHERE MSeq = 6", {}}});
    }

    // Files made by every build hold the same table: other programs and older editors read it.
    void newFileKeepsItsTableText() {
        NewMap();
        auto rs = MapDb->OpenRecordset("SELECT sql FROM sqlite_master WHERE name = 'MapInfo'");
        QCOMPARE(rs->Fields(0).toString(),
                 QString("CREATE TABLE MapInfo (MSeq INTEGER NOT NULL, MPriority INTEGER, "
                         "MLeft INTEGER, MTop INTEGER, MRight INTEGER, MBottom INTEGER, "
                         "MForeColor INTEGER, MBkColor INTEGER, MString TEXT CHECK (MString IS "
                         "NULL OR length(MString) <= 30), picIndex INTEGER, IsDelete INTEGER, "
                         "Width INTEGER, FontWidth INTEGER, FontType TEXT CHECK (FontType IS "
                         "NULL OR length(FontType) <= 255), FontKind TEXT CHECK (FontKind IS "
                         "NULL OR length(FontKind) <= 255), CONSTRAINT PK PRIMARY KEY (MSeq))"));
    }

    // Another program counts the live rows without changing the file: while the editor has it
    // open (the rows still in its -wal file), and once it is closed (nothing made beside it).
    void liveRowsReadOnly() {
        NewMap("00042");
        PutSeqs(1, 3);
        Mark(2);
        const QString path = DbPathOf(env->DbDir(), "00042");
        QCOMPARE(LiveRowCountOf(path), 2);
        CloseAll();
        const QStringList files = QDir(env->DbDir()).entryList(QDir::Files | QDir::Hidden);
        const QByteArray bytes = ReadBytes(path);
        QCOMPARE(LiveRowCountOf(path), 2);
        QCOMPARE(QDir(env->DbDir()).entryList(QDir::Files | QDir::Hidden), files);
        QCOMPARE(ReadBytes(path), bytes);
        // A file of another kind is refused, as the editor's open refuses it.
        WriteBytes(path, "SQLite format 3 but not really");
        QVERIFY_THROWS_EXCEPTION(PlandraError, LiveRowCountOf(path));
    }

    void openDbOfMapFile() {
        NewMap();
        Put({1, 7, 1});
        Database* before = MapDb.get();
        QVERIFY(OpenDB(DbPathOf(env->DbDir(), "00001"), false));
        QVERIFY(MapDb.get() != before);
        QVERIFY(dialogs.shown.empty());
        QCOMPARE(store->LastSeq(), std::int16_t(1));
    }

    void openDbRefusesOtherFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<long>("number");
        QTest::addColumn<QString>("description");
        const QString other = "데이터베이스 파일의 형식이 맞지 않습니다.";
        QTest::newRow("random bytes") << "random" << 26L << "데이터베이스 파일이 아닙니다.";
        QTest::newRow("empty file") << "empty" << 1L << other; // no table MapInfo
        QTest::newRow("other schema") << "other" << 1L << other;
        QTest::newRow("missing file") << "missing" << 14L << "데이터베이스 파일을 열 수 없습니다.";
    }
    void openDbRefusesOtherFiles() {
        QFETCH(QString, kind);
        QFETCH(long, number);
        QFETCH(QString, description);
        const QString dir = env->Root() + "/other/";
        MakeFolder(dir);
        const QString path = dir + "x.mdb";
        if (kind == "random") {
            QByteArray bytes;
            for (int i = 0; i < 4096; ++i)
                bytes.append(char((i * 7919 + 13) % 251));
            WriteBytes(path, bytes);
        } else if (kind == "empty") {
            WriteBytes(path, {});
        } else if (kind == "other") {
            auto db = Workspace::Default().CreateDatabase(path);
            db->Execute("PRAGMA journal_mode=DELETE"); // as a file made elsewhere would be
            db->Execute("CREATE TABLE Customer (Code TEXT, Name TEXT)");
            db->Execute("INSERT INTO Customer VALUES (?, ?)", {"00001", "홍길동"});
        }
        const QByteArray bytes = ReadBytes(path);
        NewMap();
        Database* before = MapDb.get();

        QVERIFY(!OpenDB(path, false));

        QCOMPARE(MapDb.get(), before);
        QVERIFY(MapDb->IsOpen());
        QCOMPARE(dialogs.shown.size(), std::size_t(1));
        const MsgBoxRequest& r = dialogs.shown[0].request;
        const QStringList lines = r.text.split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QString("데이터베이스 파일을 오픈하는 중 오류발생"));
        QCOMPARE(lines[1], QString("오류 번호 : %1").arg(number));
        QCOMPARE(lines[2], QString("오류 내용 : %1 (%2)").arg(description, path));
        QCOMPARE(r.title, QString("Plandra"));
        QCOMPARE(r.buttons, MsgButtons::OkOnly);
        QCOMPARE(r.icon, MsgIcon::None);
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString());
        QCOMPARE(ReadBytes(path), bytes);
        QCOMPARE(QDir(dir).entryList(QDir::Files),
                 kind == "missing" ? QStringList() : QStringList{"x.mdb"});
    }

    // The common engine failures read in Korean and name the file; the number stays the
    // engine's own (extended) result code.
    void engineErrorTexts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        const QString busy = "다른 프로그램이 데이터베이스 파일을 사용하고 있습니다.";
        const QString readOnly = "데이터베이스 파일이 읽기 전용이어서 쓸 수 없습니다.";
        QTest::newRow("busy") << 5 << busy;
        QTest::newRow("locked") << 6 << busy;
        QTest::newRow("read-only") << 8 << readOnly;
        QTest::newRow("read-only, moved") << 1032 << readOnly;
        QTest::newRow("disk full")
            << 13 << "디스크 공간이 부족하여 데이터베이스 파일에 쓸 수 없습니다.";
        QTest::newRow("cannot open") << 14 << "데이터베이스 파일을 열 수 없습니다.";
        QTest::newRow("not a database") << 26 << "데이터베이스 파일이 아닙니다.";
        QTest::newRow("damaged") << 11 << "데이터베이스 파일이 손상되었습니다.";
        QTest::newRow("write failed") << 778 << "데이터베이스 파일을 읽거나 쓰지 못했습니다.";
        QTest::newRow("no access") << 3 << "데이터베이스 파일에 접근할 권한이 없습니다.";
        QTest::newRow("check constraint")
            << 275 << "값이 허용된 범위나 길이를 벗어나 저장할 수 없습니다.";
        QTest::newRow("same key") << 1555 << "같은 번호의 자료가 이미 있습니다.";
        QTest::newRow("other constraints")
            << 19 << "데이터베이스의 제약 조건에 맞지 않아 저장할 수 없습니다.";
    }
    void engineErrorTexts() {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(EngineErrorText(code, "/m/MapDb/00042.mdb", "engine words"),
                 text + " (/m/MapDb/00042.mdb)");
        QCOMPARE(EngineErrorText(code, QString(), "engine words"), text);
    }

    // Whatever the engine reports, every primary and extended result code, the user reads it
    // in Korean, never in the engine's English.
    void everyEngineErrorReadsInKorean() {
        for (int primary = 1; primary <= 28; ++primary)
            for (int extended = 0; extended < 16; ++extended) {
                const int code = primary | (extended << 8);
                const QString text = EngineErrorText(code, QString(), "no such table: MapInfo");
                bool hangul = false, latin = false;
                for (QChar c : text) {
                    hangul = hangul || (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3);
                    latin = latin || (c.unicode() < 128 && c.isLetter());
                }
                QVERIFY2(hangul && !latin, qPrintable(QString("%1: %2").arg(code).arg(text)));
            }
    }

    // Another program holding the file's write lock: the insert waits, then reports it.
    void lockedFileIsReported() {
        NewMap();
        const QString path = DbPathOf(env->DbDir(), "00001");
        auto other = Workspace::Default().OpenDatabase(path);
        other->Execute("BEGIN IMMEDIATE");
        store->MSeq = 1;
        store->MPriority = 9;
        QVERIFY(!store->Insert_NewValue());
        other->Execute("ROLLBACK");
        QCOMPARE(dialogs.shown.size(), std::size_t(1));
        QCOMPARE(dialogs.LastText(),
                 QString("오류번호 : 5\n오류 내용 : 다른 프로그램이 데이터베이스 파일을 사용하고 "
                         "있습니다. (%1)")
                     .arg(QFileInfo(path).absoluteFilePath()));
        QVERIFY(Seqs().isEmpty());
    }

    void createDbRefusesExistingFile() {
        NewMap();
        CloseAll();
        QVERIFY_THROWS_EXCEPTION(PlandraError, CreateDB(env->DbDir(), "00001"));
    }

    void closedMapIsOneFile() {
        NewMap();
        PutSeqs(1, 3);
        QVERIFY(OpenDB(DbPathOf(env->DbDir(), "00001"), false)); // as start-up opens it again
        store->Update_Value();
        QVERIFY(store->Map_Disp(0, 0, 0, 0));
        CloseAll();
        QCOMPARE(QDir(env->DbDir()).entryList(QDir::Files), QStringList{"00001.mdb"});

        // The file alone carries every row.
        const QString copy = env->Root() + "/copy.mdb";
        QVERIFY(QFile::copy(DbPathOf(env->DbDir(), "00001"), copy));
        QVERIFY(OpenDB(copy, false));
        QCOMPARE(Seqs(), QList<int>({1, 2, 3}));
    }

    // A read shares a column's text with the row before's when the two are alike: every cell
    // still reads as stored, an empty text apart from a null one, a shorter or longer text
    // apart from its neighbour.
    void textsReadAsStored_data() {
        QTest::addColumn<QVariantList>("stored");
        QTest::newRow("alike") << QVariantList{"보통", "보통", "보통"};
        QTest::newRow("empty between") << QVariantList{"보통", "", "보통", "", ""};
        QTest::newRow("null between") << QVariantList{"보통", QVariant(), "보통", QVariant()};
        QTest::newRow("prefix and longer")
            << QVariantList{"보통체", "보통", "보통체", "보통체 굵게", "보"};
        QTest::newRow("number between") << QVariantList{"5", 5, "5", 5.5, "5"};
        QTest::newRow("empty first") << QVariantList{"", "", "NanumGothic", "NanumGothic"};
    }
    void textsReadAsStored() {
        QFETCH(QVariantList, stored);
        NewMap();
        MapDb->Execute("CREATE TABLE T (n INTEGER, a TEXT, b TEXT)");
        for (int i = 0; i < stored.size(); ++i)
            MapDb->Execute("INSERT INTO T VALUES (?, ?, ?)", {i, stored[i], stored[i]});
        auto rs = MapDb->OpenRecordset("SELECT a, b FROM T ORDER BY n");
        QCOMPARE(rs->RecordCount(), int(stored.size()));
        for (int i = 0; i < stored.size(); ++i, rs->MoveNext()) {
            for (int column : {0, 1}) {
                const QVariant v = rs->Fields(column);
                QCOMPARE(v.isNull(), stored[i].isNull());
                if (stored[i].isNull()) continue;
                QCOMPARE(v.toString(), stored[i].toString());
                if (stored[i].typeId() == QMetaType::QString)
                    QCOMPARE(v.toString().isNull(), false);
            }
        }
    }

    // For the scope's life the connection caches a few pages, afterwards as before, also when
    // the scope ends on an error; a connection closed or dropped in it is left alone; nothing
    // of it stays with the file.
    void fewPagesCachedForTheScope() {
        NewMap();
        PutSeqs(1, 3);
        auto cacheSize = [](Database& db) {
            return db.OpenRecordset("PRAGMA cache_size")->Fields(0).toLongLong();
        };
        const qlonglong usual = cacheSize(*MapDb);
        QVERIFY(usual != 16);
        {
            const FewPagesCached few(MapDb);
            QCOMPARE(cacheSize(*MapDb), 16LL);
            QCOMPARE(Seqs(), QList<int>({1, 2, 3}));
            const std::unique_ptr<Database> other = MapDb->OpenAgain();
            QCOMPARE(cacheSize(*other), usual);
        }
        QCOMPARE(cacheSize(*MapDb), usual);
        try {
            const FewPagesCached few(MapDb);
            RaiseError(ErrNo::InvalidCall);
        } catch (const PlandraError&) {
        }
        QCOMPARE(cacheSize(*MapDb), usual);
        {
            const FewPagesCached few(MapDb);
            MapDb->Close();
        }
        QVERIFY(!MapDb->IsOpen());
        QVERIFY(OpenDB(DbPathOf(env->DbDir(), "00001"), false));
        {
            const FewPagesCached few(MapDb);
            MapDb.reset();
        }
        QVERIFY(!MapDb);
        { const FewPagesCached none(MapDb); }
        QVERIFY(OpenDB(DbPathOf(env->DbDir(), "00001"), false));
        QCOMPARE(cacheSize(*MapDb), usual);
        QCOMPARE(Seqs(), QList<int>({1, 2, 3}));
    }
};

QTEST_GUILESS_MAIN(TstStoreFile)
#include "tst_store_file.moc"
