#include "FileSystem.h"
#include "GobalMod.h"
#include "MapColumns.h"
#include "ScriptedDialogs.h"
#include "Settings.h"
#include "TestSupport.h"
#include "clsMapInfo.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
struct Row {
    int seq;
    int kind;
    int pic;
};

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// MSeq values of a query on the shared connection.
QList<int> Seqs(const QString& where = QString(), const Params& params = {}) {
    auto rs = MapDb->OpenRecordset("SELECT MSeq FROM MapInfo " + where + " ORDER BY MSeq", params);
    QList<int> out;
    for (; !rs->EOF_(); rs->MoveNext())
        out << rs->Fields("MSeq").toInt();
    return out;
}

QList<int> WalkMapRs() {
    QList<int> out;
    if (!MapRs) return out;
    for (; !MapRs->EOF_(); MapRs->MoveNext())
        out << MapRs->Fields("mseq").toInt();
    return out;
}

QList<QVariantList> AllRows(Database& db) {
    auto rs = db.OpenRecordset("SELECT * FROM MapInfo ORDER BY MSeq");
    QList<QVariantList> out;
    for (; !rs->EOF_(); rs->MoveNext()) {
        QVariantList row;
        for (int i = 0; i < rs->Columns().size(); ++i)
            row << rs->Fields(i);
        out << row;
    }
    return out;
}
} // namespace

class TstStore : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    ScriptedDialogs dialogs;
    std::unique_ptr<clsMapInfo> store;

    // A new map database for the customer, open as MapDb, with a store on it.
    void NewMap(const QString& code = "00001") {
        CreateDB(env->DbDir(), code);
        store = std::make_unique<clsMapInfo>();
    }

    void Put(const Row& r, const QString& text = QString()) {
        store->MSeq = std::int16_t(r.seq);
        store->MPriority = std::int16_t(r.kind);
        store->MpicIndex = std::int16_t(r.pic);
        store->MLeft = 10 * r.seq;
        store->MTop = 20 * r.seq;
        store->MRight = 10 * r.seq + 25;
        store->MBottom = 20 * r.seq + 25;
        store->MForeColor = 255;
        store->MBkColor = 16777215;
        store->MString = text;
        store->MFontWidth = r.kind == 7 ? 12 : 0;
        store->MFontType = r.kind == 7 ? "보통" : "";
        store->MFontKind = r.kind == 7 ? "굴림체" : "";
        QVERIFY(store->Insert_NewValue());
    }

    void PutSeqs(int from, int to) {
        for (int s = from; s <= to; ++s)
            Put({s, 7, s});
    }

    void Mark(int pic) {
        store->MpicIndex = std::int16_t(pic);
        store->Delete_Check(false, true);
    }

    void CloseAll() {
        MapRs.reset();
        store.reset();
        CloseDB(MapDb);
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        MakeFolder(env->DbDir());
        dialogs = ScriptedDialogs();
        DialogService::SetCurrent(&dialogs);
    }

    void cleanup() {
        CloseAll();
        DialogService::SetCurrent(nullptr);
        env.reset();
    }

    void emptyTable() {
        NewMap();
        QCOMPARE(store->LastSeq(), std::int16_t(0));
        QCOMPARE(store->LastPicIndex(), std::int16_t(0));
        QVERIFY(!store->Map_Disp(0, 0, 0, 0));
        QVERIFY(!MapRs);
        store->MpicIndex = 1;
        QVERIFY(!store->Find_Value());
        QVERIFY(MapRs);
        QCOMPARE(MapRs->RecordCount(), 0);
        QVERIFY(MapRs->EOF_());
        try {
            MapRs->Fields("MSeq");
            QFAIL("no error on EOF");
        } catch (const PlandraError& e) {
            QCOMPARE(e.Number(), 3021L);
            QCOMPARE(e.Description(), QString("현재 레코드가 없습니다."));
        }
        QCOMPARE(MapRs->Columns(),
                 QStringList({"MSeq", "MPriority", "MLeft", "MTop", "MRight", "MBottom",
                              "MForeColor", "MBkColor", "MString", "picIndex", "IsDelete", "Width",
                              "FontWidth", "FontType", "FontKind"}));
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

    // Every field of the record buffer reaches its own column and no other.
    void insertWritesEveryField() {
        NewMap();
        store->MSeq = 9;
        store->MPriority = 7;
        store->MLeft = -3;
        store->MTop = 4;
        store->MRight = 70000;
        store->MBottom = 6;
        store->MForeColor = 0x123456;
        store->MBkColor = 0x654321;
        store->MString = "가나다";
        store->MpicIndex = 12;
        store->MIsDelete = true; // a new row is never marked
        store->MWidth = 13;
        store->MFontWidth = 14;
        store->MFontType = "굵게";
        store->MFontKind = "굴림";
        QVERIFY(store->Insert_NewValue());
        const QVariantList expected{9,        7,  -3, 4,  70000, 6,      0x123456, 0x654321,
                                    "가나다", 12, 0,  13, 14,    "굵게", "굴림"};
        const auto rows = AllRows(*MapDb);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(rows[0][i].toString(), expected[i].toString());
    }

    // Every column of a row read back reaches its own member of the record and no other.
    void recordReadsEveryColumn() {
        NewMap();
        MapDb->Execute("INSERT INTO MapInfo VALUES (9, 7, -3, 4, 70000, 6, 1193046, 6636321, "
                       "'가나다', 12, 1, 13, 14, '굵게', '굴림')");
        auto rs = MapDb->OpenRecordset(MapInfo_SelectSql());
        const MapRecord r = RecordOf(*rs);
        QCOMPARE(r.MSeq, std::int16_t(9));
        QCOMPARE(r.MPriority, std::int16_t(7));
        QCOMPARE(r.MLeft, -3);
        QCOMPARE(r.MTop, 4);
        QCOMPARE(r.MRight, 70000);
        QCOMPARE(r.MBottom, 6);
        QCOMPARE(r.MForeColor, 0x123456);
        QCOMPARE(r.MBkColor, 0x654321);
        QCOMPARE(r.MString, QString("가나다"));
        QCOMPARE(r.MpicIndex, std::int16_t(12));
        QVERIFY(r.MIsDelete);
        QCOMPARE(r.MWidth, std::int16_t(13));
        QCOMPARE(r.MFontWidth, std::int16_t(14));
        QCOMPARE(r.MFontType, QString("굵게"));
        QCOMPARE(r.MFontKind, QString("굴림"));
    }

    void fiveRowsLastOneMarked() {
        NewMap();
        for (int s = 1; s <= 5; ++s)
            Put({s, 9, s == 2 ? 8 : s});
        Mark(5);
        QCOMPARE(store->LastSeq(), std::int16_t(5));
        QCOMPARE(store->LastPicIndex(), std::int16_t(8));
        QVERIFY(store->Map_Disp(0, 0, 0, 0));
        QCOMPARE(MapRs->Fields("picindex").toInt(), 1); // positioned on the first row
        QCOMPARE(WalkMapRs(), QList<int>({1, 2, 3, 4}));
        store->MpicIndex = 5;
        QVERIFY(store->Find_Value()); // marked rows are still found
        QCOMPARE(MapRs->Fields("IsDelete").toInt(), 1);
    }

    // The opening's one read gives what the two reads it replaces give: the live rows with
    // every column, the snapshot of every row of a 16-bit key, whatever a file holds.
    void openedRowsAreBothReads_data() {
        QTest::addColumn<QStringList>("writes");
        QTest::newRow("empty") << QStringList{};
        QTest::newRow("marked only") << QStringList{"UPDATE MapInfo SET IsDelete = 1"};
        QTest::newRow("mixed") << QStringList{
            "UPDATE MapInfo SET IsDelete = 1 WHERE MSeq = 2",
            "UPDATE MapInfo SET IsDelete = NULL WHERE MSeq = 3",
            "UPDATE MapInfo SET IsDelete = 'x', MString = NULL WHERE MSeq = 4",
            "UPDATE MapInfo SET MSeq = 40000 WHERE MSeq = 5",
            "UPDATE MapInfo SET MSeq = -7, MLeft = 2.5 WHERE MSeq = 6"};
    }

    void openedRowsAreBothReads() {
        QFETCH(QStringList, writes);
        NewMap();
        for (int s = 1; s <= 7; ++s)
            Put({s, s % 2 ? 7 : 9, s}, QStringLiteral("글자 %1").arg(s));
        for (const QString& w : writes)
            store->MDb().Execute(w);
        const bool found = store->Map_Disp(0, 0, 0, 0);
        std::unique_ptr<Recordset> disp = std::move(MapRs);
        const RowsSnapshot snapshot = store->Rows_Snapshot();
        const OpenedRows opened = store->Rows_Open();
        QCOMPARE(bool(opened.live), found);
        if (found) {
            QCOMPARE(opened.live->Columns(), disp->Columns());
            QCOMPARE(opened.live->RecordCount(), disp->RecordCount());
            for (disp->MoveFirst(); !disp->EOF_(); disp->MoveNext(), opened.live->MoveNext())
                for (int i = 0; i < disp->Columns().size(); ++i)
                    QCOMPARE(opened.live->Fields(i), disp->Fields(i));
            QVERIFY(opened.live->EOF_());
        }
        QCOMPARE(opened.snapshot.LastSeq, snapshot.LastSeq);
        QVERIFY(opened.snapshot.Rows == snapshot.Rows);
    }

    void mapDispFilters_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("sKind");
        QTest::addColumn<int>("eKind");
        QTest::addColumn<QList<int>>("seqs");
        QTest::newRow("everything") << 0 << 0 << 0 << 0 << QList<int>{1, 2, 3, 5, 13};
        QTest::newRow("3 to 0 is empty") << 3 << 0 << 0 << 0 << QList<int>{};
        QTest::newRow("text items") << 0 << 0 << 7 << 7 << QList<int>{1, 13};
        QTest::newRow("one kind bound 0: no kind filter")
            << 0 << 0 << 7 << 0 << QList<int>{1, 2, 3, 5, 13};
        QTest::newRow("seq and kind range") << 1 << 12 << 3 << 21 << QList<int>{1, 2, 5};
        QTest::newRow("bounds inclusive") << 2 << 5 << 0 << 0 << QList<int>{2, 3, 5};
    }
    void mapDispFilters() {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, sKind);
        QFETCH(int, eKind);
        QFETCH(QList<int>, seqs);
        NewMap();
        for (const Row& r :
             {Row{1, 7, 1}, Row{2, 9, 2}, Row{3, 0, 2}, Row{4, 7, 3}, Row{5, 19, 4}, Row{13, 7, 5}})
            Put(r);
        Mark(3);
        const bool found = store->Map_Disp(std::int16_t(start), std::int16_t(end),
                                           std::int16_t(sKind), std::int16_t(eKind));
        QCOMPARE(found, !seqs.isEmpty());
        QCOMPARE(bool(MapRs), found);
        QCOMPARE(WalkMapRs(), seqs);
    }

    void deleteValue_data() {
        QTest::addColumn<bool>("all");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("seq");
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("by MSeq") << false << 0 << 0 << 4 << QList<int>{1, 2, 3, 5};
        QTest::newRow("range") << false << 2 << 4 << 1 << QList<int>{1, 5};
        QTest::newRow("reversed range") << false << 4 << 2 << 1 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("all ignores range") << true << 2 << 4 << 1 << QList<int>{};
        QTest::newRow("all") << true << 0 << 0 << 1 << QList<int>{};
    }
    void deleteValue() {
        QFETCH(bool, all);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, seq);
        QFETCH(QList<int>, left);
        NewMap();
        PutSeqs(1, 5);
        Mark(5);
        store->MSeq = std::int16_t(seq);
        store->Delete_Value(all, std::int16_t(from), std::int16_t(to));
        QCOMPARE(Seqs(), left);
    }

    void deleteCheck_data() {
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("redraw");
        QTest::addColumn<bool>("premarkAll");
        QTest::addColumn<QList<int>>("marked");
        QTest::newRow("one item") << false << true << false << QList<int>{2, 3};
        QTest::newRow("one item, no redraw") << false << false << false << QList<int>{2, 3};
        QTest::newRow("mark all") << true << true << false << QList<int>{1, 2, 3, 4};
        QTest::newRow("unmark all") << true << false << true << QList<int>{};
    }
    void deleteCheck() {
        QFETCH(bool, all);
        QFETCH(bool, redraw);
        QFETCH(bool, premarkAll);
        QFETCH(QList<int>, marked);
        NewMap();
        for (const Row& r : {Row{1, 7, 1}, Row{2, 9, 2}, Row{3, 0, 2}, Row{4, 7, 3}})
            Put(r);
        if (premarkAll) store->Delete_Check(true, true);
        store->MpicIndex = 2;
        store->Delete_Check(all, redraw);
        QCOMPARE(Seqs("WHERE IsDelete = ?", {true}), marked);

        QList<int> kept;
        for (int s : {1, 2, 3, 4})
            if (!marked.contains(s)) kept << s;
        store->Delete_ChkDelete_Entity();
        QCOMPARE(Seqs(), kept);
    }

    void duplicateSeqIsRefused() {
        NewMap();
        Put({1, 7, 1}, "first");
        store->MString = "second";
        QVERIFY(!store->Insert_NewValue());
        QCOMPARE(dialogs.shown.size(), std::size_t(1));
        const MsgBoxRequest& r = dialogs.shown[0].request;
        const QStringList lines = r.text.split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QString("오류번호 : 1555")); // SQLite's primary-key violation
        QVERIFY(lines[1].startsWith("오류 내용 : ") && lines[1].size() > 8);
        QCOMPARE(r.title, QString("Plandra"));
        QCOMPARE(r.buttons, MsgButtons::OkOnly);
        QCOMPARE(r.icon, MsgIcon::None);
        QCOMPARE(Seqs(), QList<int>{1});
        store->MpicIndex = 1;
        QVERIFY(store->Find_Value());
        QCOMPARE(MapRs->Fields("MString").toString(), QString("first"));
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString());
    }

    void textLength_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("30 latin") << QString(30, 'a') << true;
        QTest::newRow("31 latin") << QString(31, 'a') << false;
        QTest::newRow("30 Korean") << QString(30, QChar(0xAC00)) << true;
        QTest::newRow("31 Korean") << QString(31, QChar(0xD7A3)) << false;
    }
    void textLength() {
        QFETCH(QString, text);
        QFETCH(bool, stored);
        NewMap();
        store->MSeq = 1;
        store->MpicIndex = 1;
        store->MString = text;
        QCOMPARE(store->Insert_NewValue(), stored);
        QCOMPARE(dialogs.shown.size(), std::size_t(stored ? 0 : 1));
        if (!stored) {
            QVERIFY(dialogs.LastText().startsWith("오류번호 : 275\n오류 내용 : 값이 허용된 "
                                                  "범위나 길이를 벗어나 저장할 수 없습니다. ("));
            QVERIFY(!dialogs.LastText().contains("CHECK"));
        }
        QCOMPARE(Seqs().size(), stored ? 1 : 0);
        if (stored) {
            QVERIFY(store->Find_Value());
            QCOMPARE(MapRs->Fields("MString").toString(), text);
        }
    }

    void updateOfMissingRow() {
        NewMap();
        Put({1, 7, 1});
        const auto before = AllRows(*MapDb);
        store->MSeq = 9;
        store->MLeft = 999;
        store->Update_Value();
        QCOMPARE(dialogs.shown.size(), std::size_t(1));
        QCOMPARE(dialogs.LastText(), QString("자료를 갱신하는 중 오류가 발생했습니다."));
        QCOMPARE(dialogs.shown[0].request.buttons, MsgButtons::OkOnly);
        QCOMPARE(AllRows(*MapDb), before);
    }

    void updateChangesOnlyItsColumns() {
        NewMap();
        Put({5, 7, 2}, "글자");
        Put({6, 9, 3});
        const auto other = AllRows(*MapDb)[1];
        store->MSeq = 5;
        store->MPriority = 11;
        store->MLeft = 10;
        store->MTop = 20;
        store->MRight = 35;
        store->MBottom = 45;
        store->MForeColor = 0;
        store->MBkColor = 16777215;
        store->MString = "changed";
        store->MpicIndex = 3;
        store->MIsDelete = true;
        store->MWidth = 4;
        store->MFontWidth = 12;
        store->MFontType = "굵게";
        store->MFontKind = "바탕";
        store->Update_Value();
        QVERIFY(dialogs.shown.empty());
        const auto rows = AllRows(*MapDb);
        const QVariantList expected{5,      7, 10, 20, 35, 45,     0,       16777215,
                                    "글자", 3, 0,  4,  12, "보통", "굴림체"};
        QCOMPARE(rows[0].size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(rows[0][i].toString(), expected[i].toString());
        QCOMPARE(rows[1], other);
    }

    // A corrected text writes its text and edges, nothing else; an undo writes the text back.
    void textUpdateChangesTextAndEdges() {
        NewMap();
        Put({5, 7, 2}, "글자");
        Put({6, 9, 3});
        const auto other = AllRows(*MapDb)[1];
        store->Record_Begin();
        store->MSeq = 5;
        store->MLeft = 11;
        store->MTop = 22;
        store->MRight = 70;
        store->MBottom = 40;
        store->MForeColor = 7;
        store->MString = "고친 글";
        store->MpicIndex = 9;
        store->MFontWidth = 30;
        store->Update_String();
        const std::vector<RowChange> changes = store->Record_End();
        QVERIFY(dialogs.shown.empty());
        const QVariantList expected{5,         7, 11, 22, 70, 40,     255,     16777215,
                                    "고친 글", 2, 0,  0,  12, "보통", "굴림체"};
        const auto rows = AllRows(*MapDb);
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(rows[0][i].toString(), expected[i].toString());
        QCOMPARE(rows[1], other);
        QCOMPARE(changes.size(), std::size_t(1));
        QCOMPARE(changes[0].before.MString, QString("글자"));
        store->Rows_Write({changes[0].before}, false);
        QCOMPARE(AllRows(*MapDb)[0][8].toString(), QString("글자"));
        QCOMPARE(AllRows(*MapDb)[0][3].toInt(), 20 * 5);
    }

    void writesAreVisibleToSharedReads() {
        NewMap();
        QVERIFY(&store->MDb() != MapDb.get());
        Put({1, 7, 4});
        QCOMPARE(store->LastPicIndex(), std::int16_t(4));
        Mark(4);
        QVERIFY(!store->Map_Disp(0, 0, 0, 0));
        QCOMPARE(store->LastPicIndex(), std::int16_t(0));
        QCOMPARE(store->LastSeq(), std::int16_t(1));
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

    void pasteCopiesEveryRow_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("no rows") << 0;
        QTest::newRow("ten rows with marks") << 10;
    }
    void pasteCopiesEveryRow() {
        QFETCH(int, rows);
        NewMap("00002");
        for (int s = 1; s <= rows; ++s)
            Put({s, s % 2 ? 7 : 12, s}, QString("t%1").arg(s));
        if (rows) {
            Mark(3);
            Mark(8);
        }
        const auto source = AllRows(*MapDb);
        CloseAll();

        NewMap("00001");
        PutSeqs(1, 3);
        store->Data_Paste(QStringLiteral("00002"), true, nullptr);
        QVERIFY(dialogs.shown.empty());
        QCOMPARE(AllRows(*MapDb), source);
        const QList<int> marks = rows ? QList<int>{3, 8} : QList<int>{};
        QCOMPARE(Seqs("WHERE IsDelete = ?", {true}), marks);
    }

    void pasteStopsAtDuplicate() {
        NewMap("00002");
        PutSeqs(1, 6);
        CloseAll();
        NewMap("00001");
        Put({4, 9, 40});
        try {
            store->Data_Paste(QStringLiteral("00002"), false, nullptr);
            QFAIL("copy over an existing MSeq succeeded");
        } catch (const PlandraError& e) {
            QCOMPARE(e.Number(), 1555L);
            QCOMPARE(e.Description(), QString("일련번호가 같은 자료가 이미 있습니다. (MSeq 4)"));
        }
        // One transaction: nothing of the copy stays.
        QCOMPARE(Seqs(), QList<int>({4}));
        store->MpicIndex = 40;
        QVERIFY(store->Find_Value()); // the destination's own row 4 is untouched
        CloseAll();
        QCOMPARE(QDir(env->DbDir()).entryList(QDir::Files),
                 QStringList({"00001.mdb", "00002.mdb"}));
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

    void storeNeedsOpenDatabase() {
        try {
            clsMapInfo s;
            QFAIL("store created without MapDb");
        } catch (const PlandraError& e) {
            QCOMPARE(e.Number(), long(ErrNo::DatabaseNotOpen));
        }
    }

    void unknownFieldName() {
        NewMap();
        auto rs = MapDb->OpenTable("MapInfo");
        rs->AddNew();
        try {
            rs->SetField("NoSuchColumn", 1);
            QFAIL("unknown column accepted");
        } catch (const PlandraError& e) {
            QCOMPARE(e.Number(), 3265L);
            QVERIFY(e.Description().startsWith("이 컬렉션에서 항목을 찾을 수 없습니다."));
        }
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
};

QTEST_GUILESS_MAIN(TstStore)
#include "tst_store.moc"
