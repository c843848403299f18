// An edit whose row the store refuses, on the map file and on the office's server: the canvas
// shows what the rows hold afterwards, the undo history has no step for it, and the next item
// takes the keys the refused one would have had.
#include "Dao.h"
#include "EditorFixture.h"
#include "FrmMapProbe.h"
#include "GobalMod.h"
#include "MapColumns.h"
#include "Settings.h"

#include <QRegularExpression>
#include <QtTest>

namespace {
const QString kCode = QStringLiteral("00001");

// The loaded boxes as "box:left,top", in box order.
QStringList Shown(FrmMap& w) {
    QStringList out;
    for (int n = 1; n <= 200; ++n)
        if (const ItemBox* box = w.Picture2->Find(n); box && box->isVisible())
            out << QStringLiteral("%1:%2,%3").arg(n).arg(box->x()).arg(box->y());
    return out;
}
} // namespace

class TstRefused : public QObject {
    Q_OBJECT

    QString serverDb;

    // One editor on customer 00001, its map on the file or on the server.
    struct Run {
        explicit Run(bool server, const QString& db) : server(server), db(db), run(env) {}
        bool server;
        QString db;
        TestEnv env;
        EditorRun run;
        FrmMap* w = nullptr;

        QString Sql(const QString& statement) {
            QString error;
            const std::optional<QString> out = TestServer_Sql(db, statement, &error);
            if (!out) qWarning("%s: %s", qPrintable(statement), qPrintable(error));
            return out.value_or(QStringLiteral("(failed)"));
        }
        // The live rows as "box:left,top" (the boxes a redraw would build), in box order.
        QStringList Rows() {
            QStringList out;
            if (server) {
                const QString rows = Sql(
                    QStringLiteral(
                        "SELECT string_agg(concat(picindex, ':', mleft, ',', mtop), ' ' ORDER BY "
                        "picindex) FROM plandra.map_rows WHERE custcode = '%1' AND NOT isdelete")
                        .arg(kCode));
                return rows.split(' ', Qt::SkipEmptyParts);
            }
            std::vector<StoredRow> rows = ReadRows(env, kCode);
            std::sort(rows.begin(), rows.end(), [](const StoredRow& a, const StoredRow& b) {
                return a.picIndex < b.picIndex;
            });
            for (const StoredRow& r : rows)
                if (!r.IsDelete)
                    out << QStringLiteral("%1:%2,%3").arg(r.picIndex).arg(r.L).arg(r.T);
            return out;
        }
        // Every row, marked ones too: what a refused edit must leave as it was.
        QString AllRows() {
            if (server)
                return Sql(
                    QStringLiteral("SELECT string_agg(concat_ws(',', mseq, mpriority, mleft, "
                                   "mtop, mright, mbottom, mstring, picindex, isdelete), "
                                   "';' ORDER BY mseq) FROM plandra.map_rows WHERE "
                                   "custcode = '%1'")
                        .arg(kCode));
            QStringList out;
            for (const StoredRow& r : ReadRows(env, kCode))
                out << QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9")
                           .arg(r.MSeq)
                           .arg(r.MPriority)
                           .arg(r.L)
                           .arg(r.T)
                           .arg(r.R)
                           .arg(r.B)
                           .arg(r.MString)
                           .arg(r.picIndex)
                           .arg(r.IsDelete);
            return out.join(';');
        }

        FrmMap& Open() {
            if (server) SaveSetting("경로설정", "DB서버", db);
            w = &run.Open();
            // A stamp (box 1, key 1) and a text "Bank" (box 2, key 2) placed by the editor.
            w->tbrTool_ButtonClick(9);
            PlaceText({200, 150}, "Bank");
            return *w;
        }
        void PlaceText(QPoint at, const QString& text) {
            w->tbrTool_ButtonClick(7);
            run.Drag(w->Picture1, at, at + QPoint(60, 20));
            QTest::keyClicks(w->Text1, text);
            w->Text1_Commit();
        }

        // From now on the store refuses every write: a map file made query-only, or on the
        // server its sessions ended and the customer changed meanwhile by another editor.
        void RefuseWrites() {
            if (!server) {
                w->Document().MapData->MDb().Execute("PRAGMA query_only=1");
                return;
            }
            QCOMPARE(Sql("SELECT count(pg_terminate_backend(pid, 10000)) FROM pg_stat_activity "
                         "WHERE datname = current_database() AND pid <> pg_backend_pid()")
                             .toInt() > 0,
                     true);
            // The row as it was: only the customer's revision and writer change.
            Sql(QStringLiteral("SELECT set_config('plandra.customer', '%1', false), "
                               "set_config('plandra.writer', 'another editor', false); "
                               "UPDATE plandra.mapinfo SET mleft = mleft WHERE mseq = 1")
                    .arg(kCode));
        }
        // On the file: another connection stores a row of the key the next item takes (on the
        // server: as RefuseWrites). The row has no box of this editor's.
        void RefuseKey(std::int16_t seq) {
            if (server) return RefuseWrites();
            auto db = Workspace::Default().OpenDatabase(DbPathOf(env.DbDir(), kCode));
            InsertSeedRow(
                *db, {.MSeq = seq, .MPriority = 9, .L = 1, .T = 1, .R = 2, .B = 2, .picIndex = 0});
            db->Close();
        }
        void AllowKey(std::int16_t seq) {
            auto db = Workspace::Default().OpenDatabase(DbPathOf(env.DbDir(), kCode));
            db->Execute("DELETE FROM MapInfo WHERE MSeq = ?", {seq});
            db->Close();
        }
        // The one message the refusal showed: the store's own two-line box for a new row, the
        // numbered error otherwise.
        void CheckOneMessage(std::size_t before, bool insert) {
            const auto& shown = run.dialogs.shown;
            QCOMPARE(shown.size(), before + 1);
            const QString text = run.dialogs.LastText();
            QVERIFY2(text.contains(QRegularExpression(insert ? "^오류번호 : \\d+\n오류 내용 : "
                                                             : "^오류 번호 : \\d+")),
                     qPrintable(text));
            if (server) QVERIFY2(text.contains("1010"), qPrintable(text));
        }
    };

    static void AddEngines() {
        QTest::addColumn<bool>("server");
        QTest::newRow("map file") << false;
        QTest::newRow("server") << true;
    }

private slots:
    void initTestCase() {
        if (!RequireTestServer()) return;
        if (const std::optional<QString> made = TestServer_Database("tst_refused"))
            serverDb = *made;
    }
    void init() {
        QVERIFY(!serverDb.isEmpty());
        TestServer_Sql(serverDb, "DO $$BEGIN IF to_regclass('plandra.customers') IS NOT NULL THEN "
                                 "DELETE FROM plandra.customers WHERE code = '" +
                                     kCode + "'; END IF; END$$");
    }
    void cleanup() { DbServer.clear(); }

    // A committed text the store refuses leaves no box; the next one takes its key and box.
    void newText_data() { AddEngines(); }
    void newText() {
        QFETCH(bool, server);
        Run r(server, serverDb);
        FrmMap& w = r.Open();
        QCOMPARE(r.Rows(), Shown(w));
        const QString rows = r.AllRows();
        const QStringList shown = Shown(w);
        const std::int16_t seq = w.Document().CurSeq, pic = w.Document().CurPicIndex;
        const std::size_t steps = w.Document().History().Count(),
                          boxes = r.run.dialogs.shown.size();
        r.RefuseKey(std::int16_t(seq + 1));
        const QString refused = r.AllRows();
        r.PlaceText({300, 60}, "Shop");
        r.CheckOneMessage(boxes, true);
        QCOMPARE(Shown(w), shown);
        QCOMPARE(w.Document().CurSeq, seq);
        QCOMPARE(w.Document().CurPicIndex, pic);
        QCOMPARE(w.Document().History().Count(), steps);
        QCOMPARE(r.AllRows(), refused);
        if (server) return;
        // The obstacle gone, the next text is stored with the refused one's key and box.
        r.AllowKey(std::int16_t(seq + 1));
        QCOMPARE(r.AllRows(), rows);
        r.PlaceText({300, 60}, "Shop");
        QCOMPARE(r.run.dialogs.shown.size(), boxes + 1);
        QCOMPARE(w.Document().CurSeq, std::int16_t(seq + 1));
        QCOMPARE(w.Document().CurPicIndex, std::int16_t(pic + 1));
        QVERIFY(w.Picture2->Exists(pic + 1));
        QCOMPARE(r.Rows(), Shown(w));
        QCOMPARE(w.Document().History().Count(), steps + 1);
        // Its undo takes back that text alone.
        w.mnuUndo_Click();
        QCOMPARE(r.AllRows().remove(QRegularExpression(";[^;]*,Shop,[^;]*,1$")), rows);
        QCOMPARE(Shown(w), shown);
    }

    // A corrected text the store refuses: its box shows the old text again.
    void correctedText_data() { AddEngines(); }
    void correctedText() {
        QFETCH(bool, server);
        Run r(server, serverDb);
        FrmMap& w = r.Open();
        const QImage before = (*w.Picture2)(2).Image();
        const QString rows = r.AllRows();
        const QStringList shown = Shown(w);
        const std::size_t steps = w.Document().History().Count(),
                          boxes = r.run.dialogs.shown.size();
        const bool changed = w.Document().IsChanged();
        w.Text_Edit(2);
        QVERIFY(w.Text1->isVisible());
        w.Text1->selectAll();
        QTest::keyClicks(w.Text1, "Clinic");
        r.RefuseWrites();
        w.Text1_Commit();
        r.CheckOneMessage(boxes, false);
        QVERIFY(!w.Text1->isVisible());
        QVERIFY(w.Picture2->Exists(2));
        QCOMPARE((*w.Picture2)(2).Image(), before);
        QCOMPARE(Shown(w), shown);
        QCOMPARE(r.AllRows(), rows);
        QCOMPARE(w.Document().History().Count(), steps);
        QCOMPARE(w.Document().IsChanged(), changed);
    }

    // A rectangle record of a release without a tool (after a stamp) that the store refuses:
    // no key is used up, no step recorded, and the map is not changed by it.
    void plainRectangle_data() { AddEngines(); }
    void plainRectangle() {
        QFETCH(bool, server);
        Run r(server, serverDb);
        FrmMap& w = r.Open();
        w.tbrTool_ButtonClick(10);
        auto& state = FrmMapProbe::Of(w);
        QCOMPARE(int(state.CurTool), 0);
        QVERIFY(state.IsArmed);
        const QStringList shown = Shown(w);
        const std::int16_t seq = w.Document().CurSeq;
        const std::size_t steps = w.Document().History().Count(),
                          boxes = r.run.dialogs.shown.size();
        r.RefuseKey(std::int16_t(seq + 1));
        const QString refused = r.AllRows();
        r.run.Drag(w.Picture1, {400, 300}, {460, 340});
        r.CheckOneMessage(boxes, true);
        QCOMPARE(Shown(w), shown);
        QCOMPARE(w.Document().CurSeq, seq);
        QCOMPARE(w.Document().History().Count(), steps);
        QCOMPARE(r.AllRows(), refused);
        if (server) return;
        r.AllowKey(std::int16_t(seq + 1));
        r.run.Drag(w.Picture1, {400, 300}, {460, 340});
        QCOMPARE(r.run.dialogs.shown.size(), boxes + 1);
        QCOMPARE(w.Document().CurSeq, std::int16_t(seq + 1));
        QVERIFY2(r.AllRows().contains(QRegularExpression(
                     QStringLiteral(";%1,0,400,300,460,340,,\\d+,0$").arg(seq + 1))),
                 qPrintable(r.AllRows()));
        QCOMPARE(w.Document().History().Count(), steps + 1);
    }

    // A drag whose row update is refused: the box goes back to where its row says, the drag
    // ends there (one message, not one per move), and no step is recorded.
    void move_data() { AddEngines(); }
    void move() {
        QFETCH(bool, server);
        Run r(server, serverDb);
        FrmMap& w = r.Open();
        ItemBox& box = (*w.Picture2)(1);
        const QPoint from = box.pos() + QPoint(5, 5);
        const QStringList shown = Shown(w);
        const std::size_t steps = w.Document().History().Count(),
                          boxes = r.run.dialogs.shown.size();
        // The press stores the row as it is; the store refuses from the first move on.
        QTest::mousePress(w.Picture1, Qt::LeftButton, Qt::NoModifier, from);
        QVERIFY(FrmMapProbe::Of(w).IsDragging);
        const QString rows = r.AllRows();
        r.RefuseWrites();
        for (int i = 1; i <= 4; ++i) {
            const QPoint p = from + QPoint(30, 20) * i;
            QMouseEvent move(QEvent::MouseMove, QPointF(p), w.Picture1->mapToGlobal(QPointF(p)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w.Picture1, &move);
        }
        QTest::mouseRelease(w.Picture1, Qt::LeftButton, Qt::NoModifier, from + QPoint(120, 80));
        r.CheckOneMessage(boxes, false);
        QVERIFY(!FrmMapProbe::Of(w).IsDragging);
        QCOMPARE(Shown(w), shown);
        QCOMPARE(r.AllRows(), rows);
        QCOMPARE(w.Document().History().Count(), steps);
    }

    // Delete on a selected item whose mark is refused: the box stays, with its row.
    void deleteItem_data() { AddEngines(); }
    void deleteItem() {
        QFETCH(bool, server);
        Run r(server, serverDb);
        FrmMap& w = r.Open();
        ItemBox& box = (*w.Picture2)(1);
        const QPoint at = box.pos() + QPoint(5, 5);
        QTest::mouseClick(w.Picture1, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(int(FrmMapProbe::Of(w).SelPicIndex), 1);
        const QString rows = r.AllRows();
        const QStringList shown = Shown(w);
        const std::size_t steps = w.Document().History().Count(),
                          boxes = r.run.dialogs.shown.size();
        r.RefuseWrites();
        w.mnuDelete_Click();
        r.CheckOneMessage(boxes, false);
        QCOMPARE(Shown(w), shown);
        QCOMPARE(r.AllRows(), rows);
        QCOMPARE(w.Document().History().Count(), steps);
    }
};

QTEST_MAIN(TstRefused)
#include "tst_refused.moc"
