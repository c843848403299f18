/*
 * Checks inserting, finding, filtering, marking, deleting, updating and pasting map elements
 * through the store, with the same expectations for a local file and for a PostgreSQL server. The
 * global data rows pick the engine, init() sets DbServer to match, and cleanup() ends the fixture
 * before clearing it. A test usually opens a customer's map with NewMap, fills it with the
 * fixture's helpers, then compares raw rows, the shared recordset MapRs and the recorded message
 * boxes. The store's public members act as one record buffer: they are set first, and the next
 * store call reads them.
 */
#include "MapColumns.h"
#include "Settings.h"
#include "StoreFixture.h"

#include <QDir>

// The element store on both engines: every test runs on a map file and on the office's server
// (a database of this program's own on the run's throwaway server), and must give the same.
class TstStore : public QObject, StoreFixture {
    Q_OBJECT

    // The socket connection string of this program's database, made at the first server row.
    QString serverDb;

    // DbServer is filled only while a test of the server row runs, so this is meaningful inside a
    // test body, where the two engines are expected to differ.
    bool OnServer() const { return !DbServer.isEmpty(); }

private slots:
    // Global data: Qt Test runs each test once per row here, multiplied by the test's own rows.
    // The six rows of mapDispFilters thus give twelve runs.
    void initTestCase_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }

    // Runs before each test and each data row. DbServer is cleared before anything can return
    // early, so a file run never inherits the server of the run before it.
    void init() {
        QFETCH_GLOBAL(bool, server);
        Begin();
        DbServer.clear();
        if (!server) return;
        // The database is made once and its connection string kept for the later server runs,
        // which only empty it.
        if (serverDb.isEmpty()) {
            const std::optional<QString> made = TestServer_Database(QStringLiteral("tst_store"));
            if (!made) return;
            serverDb = *made;
        }
        // Every test starts with no customer; deleting one deletes its rows.
        QString error;
        // In a fresh database the table does not exist yet. to_regclass then gives NULL instead of
        // an error, and the DELETE inside the IF is not run.
        QVERIFY2(
            TestServer_Sql(
                serverDb,
                QStringLiteral("DO $$BEGIN IF to_regclass('plandra.customers') IS NOT NULL THEN "
                               "DELETE FROM plandra.customers; END IF; END$$"),
                &error),
            qPrintable(error));
        // Set last: a failed cleanup returns from init() above, before the server is selected.
        DbServer = serverDb;
    }

    // Runs after a failed test too. End() comes first, while DbServer still names the engine the
    // test ran on.
    void cleanup() {
        End();
        DbServer.clear();
    }

    void emptyTable() {
        NewMap();
        QCOMPARE(store->LastSeq(), std::int16_t(0));
        QCOMPARE(store->LastPicIndex(), std::int16_t(0));
        // The two searches report "nothing found" differently: Map_Disp returns false and leaves
        // MapRs null, while Find_Value returns false but leaves an open recordset standing at EOF.
        // Code that touches MapRs after Map_Disp must therefore check it for null.
        QVERIFY(!store->Map_Disp(0, 0, 0, 0));
        QVERIFY(!MapRs);
        store->MpicIndex = 1;
        QVERIFY(!store->Find_Value());
        QVERIFY(MapRs);
        QCOMPARE(MapRs->RecordCount(), 0);
        QVERIFY(MapRs->EOF_());
        // Reading a field without a current row must throw, with the number DAO uses for it,
        // rather than return an empty value.
        try {
            MapRs->Fields("MSeq");
            QFAIL("no error on EOF");
        } catch (const PlandraError& e) {
            QCOMPARE(e.Number(), 3021L);
            QCOMPARE(e.Description(), QString("현재 레코드가 없습니다."));
        }
        // This order matters beyond this test: other tests insert and compare by position, for
        // example index 8 for MString and index 10 for IsDelete.
        QCOMPARE(MapRs->Columns(),
                 QStringList({"MSeq", "MPriority", "MLeft", "MTop", "MRight", "MBottom",
                              "MForeColor", "MBkColor", "MString", "picIndex", "IsDelete", "Width",
                              "FontWidth", "FontType", "FontKind"}));
    }

    // Every field of the record buffer reaches its own column and no other.
    void insertWritesEveryField() {
        // The numbers are all different, so two swapped columns would show up. MLeft is negative
        // and MRight, 70000, does not fit in 16 bits, so a narrowed or unsigned coordinate would
        // show up too.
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
        // The values stand in column order. The colours are the decimal forms of the hex values
        // above: 0x123456 is 1193046 and 0x654321 is 6636321. The eleventh value is 0 although
        // MIsDelete was set to true.
        const QStringList expected{"9", "7",       "-3",      "4",      "70000",
                                   "6", "1193046", "6636321", "가나다", "12",
                                   "0", "13",      "14",      "굵게",   "굴림"};
        const auto rows = AllRows(*MapDb);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(rows[0][i], expected[i]);
    }

    // Every column of a row read back reaches its own member of the record and no other.
    void recordReadsEveryColumn() {
        NewMap();
        // Written with plain SQL rather than Insert_NewValue, so a mix-up in the insert cannot
        // cancel out the same mix-up in the read. This also allows a row that is marked from the
        // start.
        MapDb->Execute(
            "INSERT INTO MapInfo VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {9, 7, -3, 4, 70000, 6, 1193046, 6636321, "가나다", 12, true, 13, 14, "굵게", "굴림"});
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

    // Shows which calls count marked rows. LastSeq and Find_Value do, and Map_Disp leaves them
    // out. Row 2 gets box 8, so LastPicIndex has to return the highest box and not the box of the
    // last row.
    void fiveRowsLastOneMarked() {
        NewMap();
        for (int s = 1; s <= 5; ++s)
            Put({s, 9, s == 2 ? 8 : s});
        Mark(5);
        QCOMPARE(store->LastSeq(), std::int16_t(5));
        QCOMPARE(store->LastPicIndex(), std::int16_t(8));
        QVERIFY(store->Map_Disp(0, 0, 0, 0));
        // The column is named picIndex; the lower-case spelling here checks that field names are
        // matched without regard to case.
        QCOMPARE(MapRs->Fields("picindex").toInt(), 1); // positioned on the first row
        QCOMPARE(WalkMapRs(), QList<int>({1, 2, 3, 4}));
        store->MpicIndex = 5;
        QVERIFY(store->Find_Value()); // marked rows are still found
        QCOMPARE(MapRs->Fields("IsDelete").toInt(), 1);
    }

    // The opening's one read gives what the two reads it replaces give.
    void openedRowsAreBothReads_data() {
        // Each entry pairs a statement with the values for its placeholders, in order; a statement
        // without placeholders takes an empty list.
        QTest::addColumn<Writes>("writes");
        QTest::newRow("empty") << Writes{};
        QTest::newRow("marked only") << Writes{{"UPDATE MapInfo SET IsDelete = ?", {true}}};
        // Covers the values where two reads could disagree: a mark that is NULL rather than false,
        // a marked row whose text is NULL, and a row with a negative MSeq and a negative left
        // edge.
        QTest::newRow("mixed") << Writes{
            {"UPDATE MapInfo SET IsDelete = ? WHERE MSeq = 2", {true}},
            {"UPDATE MapInfo SET IsDelete = NULL WHERE MSeq = 3", {}},
            {"UPDATE MapInfo SET IsDelete = ?, MString = NULL WHERE MSeq = 4", {true}},
            {"UPDATE MapInfo SET MSeq = ?, MLeft = ? WHERE MSeq = 6", {-7, -25}}};
    }

    void openedRowsAreBothReads() {
        QFETCH(Writes, writes);
        CheckOpenedRowsAreBothReads(*this, writes);
    }

    // The first two bounds filter MSeq, the last two the kind in MPriority. Both MSeq bounds at 0
    // mean no filter, but 3 to 0 is applied as it stands and matches nothing. The kind filter
    // behaves differently: with 7 to 0 it is dropped, so even the row of kind 0 is listed.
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
        // Traced: MSeq 1 to 12 leaves 1, 2, 3 and 5, since 4 is marked and 13 is outside. Kinds 3
        // to 21 then drop row 3, whose kind is 0, and keep 7, 9 and 19.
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
        // A Row is MSeq, kind and box number. Rows 2 and 3 share box 2, and MSeq 13 leaves a gap,
        // so box numbers and sequence numbers do not run together.
        for (const Row& r :
             {Row{1, 7, 1}, Row{2, 9, 2}, Row{3, 0, 2}, Row{4, 7, 3}, Row{5, 19, 4}, Row{13, 7, 5}})
            Put(r);
        // Mark goes by box number, not by MSeq: box 3 belongs to row 4, which is why 4 is missing
        // from every expected list.
        Mark(3);
        const bool found = store->Map_Disp(std::int16_t(start), std::int16_t(end),
                                           std::int16_t(sKind), std::int16_t(eKind));
        QCOMPARE(found, !seqs.isEmpty());
        QCOMPARE(bool(MapRs), found);
        QCOMPARE(WalkMapRs(), seqs);
    }

    // With both bounds 0 the row named by the store's MSeq goes. Any other range takes over and
    // MSeq is ignored: 2 to 4 leaves row 1 although MSeq is 1. A reversed range deletes nothing
    // and does not fall back to MSeq. The first flag overrides both.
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
        // Row 5 is marked to show that deleting by MSeq or range does not sweep up marked rows: it
        // is still there after "by MSeq" and after "range".
        Mark(5);
        store->MSeq = std::int16_t(seq);
        store->Delete_Value(all, std::int16_t(from), std::int16_t(to));
        QCOMPARE(Seqs(), left);
    }

    // For one item the call works on a whole box: box 2 holds rows 2 and 3, so both get marked,
    // whatever the second flag says. With the first flag set, the second one chooses between
    // marking all rows (true) and unmarking all (false).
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
        // The rows expected to survive are the unmarked ones. Delete_ChkDelete_Entity has to
        // remove exactly the marked rows, so with no marks all four stay.
        for (int s : {1, 2, 3, 4})
            if (!marked.contains(s)) kept << s;
        store->Delete_ChkDelete_Entity();
        QCOMPARE(Seqs(), kept);
    }

    // A refused insert returns false and shows one message box; it does not throw. The server run
    // must report the same SQLite number, so callers need to know only one code.
    void duplicateSeqIsRefused() {
        NewMap();
        Put({1, 7, 1}, "first");
        // The record buffer still holds MSeq 1 from the Put above, so changing only the text makes
        // this insert a duplicate.
        store->MString = "second";
        QVERIFY(!store->Insert_NewValue());
        QCOMPARE(dialogs.shown.size(), std::size_t(1));
        const MsgBoxRequest& r = dialogs.shown[0].request;
        const QStringList lines = r.text.split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QString("오류번호 : 1555")); // SQLite's primary-key violation
        // The prefix is 8 characters long, so a longer line means a description really follows it.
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

    // The limit is 30 characters, not bytes: 30 Hangul syllables take 90 bytes in UTF-8 and are
    // still stored. Too long a text is refused whole, never cut.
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
            // 275 is SQLite's code for a failed CHECK constraint, expected from both engines. The
            // user gets a readable sentence, and the constraint's SQL wording must not leak into
            // it.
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

    // Updating an MSeq that no row has must not pass silently or insert a row: one message appears
    // and the table stays as it was.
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

    // Update_Value moves an element without changing what it is. The edges, text colour, box
    // number and width take the new values, while the kind, text, mark, font type and font kind
    // keep the old ones although the buffer holds others.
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
            QCOMPARE(rows[0][i], expected[i].toString());
        QCOMPARE(rows[1], other);
    }

    // A corrected text writes its text and edges, nothing else; an undo writes the text back.
    void textUpdateChangesTextAndEdges() {
        NewMap();
        Put({5, 7, 2}, "글자");
        Put({6, 9, 3});
        const auto other = AllRows(*MapDb)[1];
        // Changes made between Record_Begin and Record_End are collected with the row as it was
        // before, which is what an undo needs.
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
        // Colour 7, box 9 and font width 30 were set in the buffer but must not arrive: the row
        // keeps 255, 2 and 12.
        const QVariantList expected{5,         7, 11, 22, 70, 40,     255,     16777215,
                                    "고친 글", 2, 0,  0,  12, "보통", "굴림체"};
        const auto rows = AllRows(*MapDb);
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(rows[0][i], expected[i].toString());
        QCOMPARE(rows[1], other);
        QCOMPARE(changes.size(), std::size_t(1));
        QCOMPARE(changes[0].before.MString, QString("글자"));
        // Writing the earlier record back restores the edges as well as the text. The fixture puts
        // the top edge at 20 times MSeq, so row 5 returns from 22 to 100.
        store->Rows_Write({changes[0].before}, false);
        QCOMPARE(AllRows(*MapDb)[0][8], QString("글자"));
        QCOMPARE(AllRows(*MapDb)[0][3].toInt(), 20 * 5);
    }

    void writesAreVisibleToSharedReads() {
        NewMap();
        // The store reads through a Database object other than MapDb, so the checks below show
        // that writes reach its reads without reopening anything.
        QVERIFY(&store->MDb() != MapDb.get());
        Put({1, 7, 4});
        QCOMPARE(store->LastPicIndex(), std::int16_t(4));
        Mark(4);
        QVERIFY(!store->Map_Disp(0, 0, 0, 0));
        // Once the only row is marked, its box number no longer counts but its MSeq does: the row
        // still occupies that key until it is really deleted.
        QCOMPARE(store->LastPicIndex(), std::int16_t(0));
        QCOMPARE(store->LastSeq(), std::int16_t(1));
    }

    void pasteCopiesEveryRow_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("no rows") << 0;
        QTest::newRow("ten rows with marks") << 10;
    }
    // With the second argument true, the paste replaces the destination's rows. The three rows put
    // there share MSeq 1 to 3 with the source and would collide if they stayed. An empty source
    // therefore leaves an empty map.
    void pasteCopiesEveryRow() {
        QFETCH(int, rows);
        NewMap("00002");
        for (int s = 1; s <= rows; ++s)
            Put({s, s % 2 ? 7 : 12, s}, QString("t%1").arg(s));
        if (rows) {
            Mark(3);
            Mark(8);
        }
        // Taken before CloseAll, because MapDb belongs to the other customer afterwards.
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

    // Without replacing, a clash of MSeq ends the paste with an exception, not a message box, and
    // the text names the row at fault. The source has rows 1 to 6 and the destination only 4, so
    // rows before and after the clash are covered.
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
        // Box 40 tells the two rows numbered 4 apart, since the source's row has another box.
        store->MpicIndex = 40;
        QVERIFY(store->Find_Value()); // the destination's own row 4 is untouched
        // Listed after closing and with hidden files included, so on the file engine no temporary
        // file may remain beside the two maps.
        CloseAll();
        // The server keeps its rows to itself: nothing is made in the database folder.
        QCOMPARE(QDir(env->DbDir()).entryList(QDir::Files | QDir::Hidden),
                 OnServer() ? QStringList() : QStringList({"00001.mdb", "00002.mdb"}));
    }

    // Pasted beside the rows kept, the source's boxes come after the highest box stored; rows
    // without a box (0 or below) keep theirs.
    void pasteMovesBoxNumbersUp() {
        NewMap("00002");
        // MSeq starts at 10 to stay clear of the destination's 1 to 3. The highest box there is 3,
        // so boxes 1 and 2 become 4 and 5, while 0 and -2 stay.
        for (const Row& r : {Row{10, 9, 1}, Row{11, 3, 0}, Row{12, 9, 2}, Row{13, 19, -2}})
            Put(r);
        CloseAll();
        NewMap("00001");
        PutSeqs(1, 3);
        store->Data_Paste(QStringLiteral("00002"), false, nullptr);
        auto rs = MapDb->OpenRecordset("SELECT picIndex FROM MapInfo ORDER BY MSeq");
        QList<int> pics;
        for (; !rs->EOF_(); rs->MoveNext())
            pics << rs->Fields(0).toInt();
        QCOMPARE(pics, QList<int>({1, 2, 3, 4, 0, 5, -2}));
    }

    // A source that is not there is refused before any row changes, also with the rows to be
    // replaced.
    void pasteOfMissingSource() {
        NewMap("00001");
        PutSeqs(1, 2);
        const auto before = AllRows(*MapDb);
        try {
            store->Data_Paste(QStringLiteral("00009"), true, nullptr);
            QFAIL("a paste of a missing customer succeeded");
        } catch (const PlandraError& e) {
            // The server run must give the same error number, although no file is involved there.
            QCOMPARE(e.Number(), long(ErrNo::FileNotFound));
        }
        QCOMPARE(AllRows(*MapDb), before);
    }

    // Another program counts the customer's live rows, while the map is open and once it is
    // closed; a customer without a map has none.
    void liveRowsOfCustomer() {
        NewMap("00042");
        PutSeqs(1, 3);
        Mark(2);
        // Three rows less the marked one give 2. The count takes the folder and customer number,
        // not the open store, so it works after CloseAll as well.
        QCOMPARE(LiveRowCountOfCustomer(env->DbDir(), "00042"), 2);
        CloseAll();
        QCOMPARE(LiveRowCountOfCustomer(env->DbDir(), "00042"), 2);
        QCOMPARE(LiveRowCountOfCustomer(env->DbDir(), "00043"), 0);
    }

    // Start-up and a paste open the customer's map again while the store is open: both see
    // the rows. A file is opened anew; a session on the server is kept (it sees every commit).
    void openCustomerAgain() {
        NewMap();
        Put({1, 7, 1});
        // Kept only to compare addresses. On a file the reopening replaces the object, so this
        // pointer must not be followed afterwards.
        Database* before = MapDb.get();
        QVERIFY(CustomerDbExists(env->DbDir(), "00001"));
        QVERIFY(OpenCustomerDB(env->DbDir(), "00001"));
        QCOMPARE(MapDb.get() != before, !OnServer());
        QCOMPARE(MapDb->Name(), CustomerDbName(env->DbDir(), "00001"));
        QVERIFY(dialogs.shown.empty());
        QCOMPARE(store->LastSeq(), std::int16_t(1));
    }

    // Has no NewMap on purpose: the constructor must throw when MapDb is not open, so the test
    // depends on no map being left open by an earlier one.
    void storeNeedsOpenDatabase() {
        try {
            clsMapInfo s;
            QFAIL("store created without MapDb");
        } catch (const PlandraError& e) {
            QCOMPARE(e.Number(), long(ErrNo::DatabaseNotOpen));
        }
    }

    // A wrong column name must fail at SetField itself, with DAO's number for an item not found,
    // and not later when the row is saved.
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
};

// Builds a main() with QCoreApplication, so the tests need no display. The test class is declared
// in a source file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TstStore)
#include "tst_store.moc"
