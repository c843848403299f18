// Closing the editor: the exit prompt keeps or discards this run's work, the preferences and
// the final map path reach the settings store, marked rows are purged, the database is closed.
#include "EditorFixture.h"
#include "GobalMod.h"
#include "Settings.h"

#include <QtTest>

namespace {
// An element added during the run, as the tools store it.
void AddRow(FrmMap& w, std::int16_t kind) {
    w.CurSeq = std::int16_t(w.CurSeq + 1);
    w.MapData->MSeq = w.CurSeq;
    w.MapData->MPriority = kind;
    w.MapData->MpicIndex = std::int16_t(w.CurSeq + 100);
    w.Elem_Insert();
    w.IsChanged = true;
}

std::vector<int> Seqs(const TestEnv& env, const QString& code) {
    std::vector<int> out;
    for (const StoredRow& r : ReadRows(env, code))
        out.push_back(r.MSeq);
    return out;
}

const std::vector<SeedRow> kExisting{{.MSeq = 1, .MPriority = 9, .picIndex = 1},
                                     {.MSeq = 2, .MPriority = 10, .picIndex = 2},
                                     {.MSeq = 3, .MPriority = 11, .picIndex = 3}};
// Customer 42's stored map of three stamps, opened with its pictures.
FrmMap& OpenExisting(const TestEnv& env, EditorRun& run) {
    SeedDatabase(env, "00042", kExisting);
    MakePicture(env.MapsDir() + "00042_Back.jpg", QSize(490, 325), Qt::white);
    run.Launch("42", env.MapsDir() + "00042.jpg");
    return run.Open();
}
} // namespace

class TstShutdown : public QObject {
    Q_OBJECT
private slots:
    void unchangedMapClosesWithoutPrompt() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenExisting(env, run);
        w.Combo1[2]->setCurrentIndex(5);
        run.Close();
        QVERIFY(run.dialogs.shown.empty());
        QVERIFY(w.ShutDownDone());
        QVERIFY(!MapDb);
        QCOMPARE(GetSetting("환경설정", "MapChange"), QString("0"));
        QCOMPARE(GetSetting("환경설정", "Plandra"), QString("1"));
        QCOMPARE(GetSetting("환경설정", "글꼴크기"), QString("5"));
        QCOMPARE(GetSetting("환경설정", "Back"), QString("16777215"));
        QCOMPARE(GetSetting("사용자", "MapVal"), env.MapsDir() + "00042.jpg");
        QCOMPARE(Seqs(env, "00042"), (std::vector<int>{1, 2, 3}));
        // The closed database is one self-contained file again.
        QCOMPARE(QDir(env.DbDir()).entryList(QDir::Files), QStringList{"00042.mdb"});
    }

    // answer, untitled, pasted, what is added, rows left, MapChange
    void exitPrompt_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("untitled");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<bool>("deleteOne");
        QTest::addColumn<std::vector<int>>("left");
        QTest::addColumn<QString>("mapChange");
        QTest::addColumn<bool>("picturesLeft");
        QTest::newRow("yes keeps everything")
            << true << false << false << false << std::vector<int>{1, 2, 3, 4, 5} << "1" << true;
        QTest::newRow("no drops this run's rows")
            << false << false << false << false << std::vector<int>{1, 2, 3} << "0" << true;
        QTest::newRow("no with an unchanged count keeps both changes")
            << false << false << false << true << std::vector<int>{2, 3, 4} << "0" << true;
        QTest::newRow("no on an untitled map drops every row")
            << false << true << false << false << std::vector<int>{} << "0" << true;
        QTest::newRow("no on an untitled pasted map drops the pictures too")
            << false << true << true << false << std::vector<int>{} << "0" << false;
    }
    void exitPrompt() {
        QFETCH(bool, yes);
        QFETCH(bool, untitled);
        QFETCH(bool, pasted);
        QFETCH(bool, deleteOne);
        QFETCH(std::vector<int>, left);
        QFETCH(QString, mapChange);
        QFETCH(bool, picturesLeft);
        TestEnv env;
        SeedDatabase(env, "00042", kExisting);
        MakePicture(env.MapsDir() + "00042_Back.jpg", QSize(490, 325), Qt::white);
        MakePicture(env.MapsDir() + "00042.jpg", QSize(490, 325), Qt::white);
        EditorRun run(env);
        run.Launch("42", untitled ? QString() : env.MapsDir() + "00042.jpg");
        FrmMap& w = run.Open();
        if (untitled) {
            // An untitled map whose pictures came from a paste.
            w.CurSeq = 3;
            w.BackFile = env.MapsDir() + "00042_Back.jpg";
            w.MapFile = env.MapsDir() + "00042.jpg";
            w.IsPasted = pasted;
        }
        AddRow(w, 9);
        if (deleteOne) {
            w.MapData->MpicIndex = 1;
            w.MapData->Delete_Check(false, true);
        } else {
            AddRow(w, 12);
        }
        run.dialogs.answers = {yes ? MsgResult::Yes : MsgResult::No};
        run.Close();
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        const MsgBoxRequest& q = run.dialogs.shown[0].request;
        QCOMPARE(q.text, QString("00042.jpg를 저장하시겠습니까?"));
        QCOMPARE(q.buttons, MsgButtons::YesNo);
        QCOMPARE(q.icon, MsgIcon::None);
        QCOMPARE(q.title, QString("Plandra"));
        QCOMPARE(Seqs(env, "00042"), left);
        QCOMPARE(GetSetting("환경설정", "MapChange"), mapChange);
        QCOMPARE(QFileInfo::exists(env.MapsDir() + "00042.jpg"), picturesLeft);
        QCOMPARE(QFileInfo::exists(env.MapsDir() + "00042_Back.jpg"), picturesLeft);
        QCOMPARE(GetSetting("환경설정", "Plandra"), QString("1"));
    }

    void noAfterASaveKeepsMapChange() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenExisting(env, run);
        w.IsSaved = true;
        SaveSetting("환경설정", "MapChange", "1");
        AddRow(w, 9);
        run.dialogs.answers = {MsgResult::No};
        run.Close();
        QCOMPARE(GetSetting("환경설정", "MapChange"), QString("1"));
    }

    void unsavedClearIsUndone() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenExisting(env, run);
        w.MapData->Delete_Check(true, true);
        w.IsCleared = true;
        run.Close();
        QVERIFY(run.dialogs.shown.empty());
        const auto rows = ReadRows(env, "00042");
        QCOMPARE(rows.size(), std::size_t(3));
        for (const StoredRow& r : rows)
            QVERIFY(!r.IsDelete);
    }

    void markedRowsArePurgedWhateverTheAnswer() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenExisting(env, run);
        w.MapData->MpicIndex = 2;
        w.MapData->Delete_Check(false, true);
        w.IsChanged = true;
        run.dialogs.answers = {MsgResult::No};
        run.Close();
        QCOMPARE(Seqs(env, "00042"), (std::vector<int>{1, 3}));
    }

    void closeBoxAndButtonRunShutDownOnce() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.IsChanged = true;
        run.dialogs.answers = {MsgResult::Yes};
        QTest::mouseClick(w.btnExit, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        w.close();
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
    }

    void activationCentresAndKeepsOnTop() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        // The hint changes on the live native window: re-creating it loses Qt's activation.
        const WId native = w.winId();
        w.Form_Activate();
        const QRect screen = w.screen()->geometry();
        const QSize outer = w.frameGeometry().size();
        QCOMPARE(w.WinLeft, screen.left() + screen.width() / 2 - outer.width() / 2);
        QCOMPARE(w.WinTop, screen.top() + screen.height() / 2 - outer.height() / 2);
        QCOMPARE(w.pos(), QPoint(w.WinLeft, w.WinTop));
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        w.SetFormPos(false, w.WinLeft, w.WinTop);
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        w.SetFormPos(true, w.WinLeft, w.WinTop);
        QVERIFY(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w.isVisible());
        QCOMPARE(w.winId(), native);
    }
};

QTEST_MAIN(TstShutdown)
#include "tst_shutdown.moc"
