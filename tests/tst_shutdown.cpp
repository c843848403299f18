// Closing the editor: the exit prompt keeps or discards this run's work, the preferences and
// the final map path reach the settings store, marked rows are purged, the database is closed.
#include "DialogService.h"
#include "EditorFixture.h"
#include "FrmMapProbe.h"
#include "GobalMod.h"
#include "Settings.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {
// An element added during the run, as the tools store it.
void AddRow(FrmMap& w, std::int16_t kind) {
    // The key is counted up first and then copied into MSeq, so the new row takes the key after
    // CurSeq. With CurSeq at 3 the first call stores key 4 and the second key 5.
    w.Document().CurSeq = std::int16_t(w.Document().CurSeq + 1);
    w.Document().MapData->MSeq = w.Document().CurSeq;
    w.Document().MapData->MPriority = kind;
    // The picture index sits 100 above the key, so it cannot meet the indexes 1 to 3 of the seeded
    // rows: key 4 gets 104. Delete_Check picks its row by this index, so an overlap would mark the
    // wrong one.
    w.Document().MapData->MpicIndex = std::int16_t(w.Document().CurSeq + 100);
    w.Elem_Insert();
    // The row went in without the window's tools, so the changed flag is set by hand. Without it
    // the window closes with no question, as in unchangedMapClosesWithoutPrompt.
    w.Document().SetChanged(true);
}

// Rows that are only marked as deleted are listed too, because ReadRows returns them with IsDelete
// set. A key missing from the result therefore means the row is really gone from the table.
std::vector<int> Seqs(const TestEnv& env, const QString& code) {
    std::vector<int> out;
    for (const StoredRow& r : ReadRows(env, code))
        out.push_back(r.MSeq);
    return out;
}

// Acts on the message box once it is open, from inside its own event loop.
void WhenBoxOpen(QObject* owner, std::function<void(QMessageBox&)> act) {
    // Must be armed before the action that opens the box, because that action does not return
    // until the box is answered. The timer fires inside the box's own loop, and as a child of
    // owner it goes away with it if no box ever opens.
    auto* timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Returning with the timer still running means another try 10 ms later, until a visible
        // message box is the active modal widget.
        if (!box || !box->isVisible()) return;
        // Stopped before act runs, since act may process events itself: a 20 ms wait inside it
        // would let a 10 ms timer fire again and handle the same box twice. deleteLater is used
        // because the timer is still emitting the signal that runs this code.
        timer->stop();
        timer->deleteLater();
        act(*box);
    });
    timer->start();
}

void ClickButton(QMessageBox& box, const QString& label) {
    // Only the start of the text has to match, and the first button that fits is clicked. The
    // click ends the box's loop, so the call that opened the box can return.
    for (QAbstractButton* b : box.buttons())
        if (b->text().startsWith(label)) return b->click();
    QFAIL(qPrintable("no button " + label));
}

// A window with the real message boxes: customer 42 with two stamps and white pictures, and
// customer 7's map of three stamps copied earlier.
struct RealDialogsRun {
    // Declared before the window, so it is destroyed after it: the window never outlives the
    // environment that its database and pictures belong to.
    TestEnv env;
    std::unique_ptr<FrmMap> w;
    RealDialogsRun() {
        for (const QString& code : {QString("00042"), QString("00007")}) {
            std::vector<SeedRow> rows{
                {.MSeq = 1, .MPriority = 9, .L = 10, .T = 10, .R = 35, .B = 35, .picIndex = 1},
                {.MSeq = 2, .MPriority = 10, .L = 400, .T = 10, .R = 425, .B = 35, .picIndex = 2}};
            // Customer 7 has one stamp more than customer 42, so the row count alone tells a
            // paste: 3 rows after it, 2 without it.
            if (code == "00007")
                rows.push_back({.MSeq = 3, .MPriority = 11, .L = 9, .T = 9, .picIndex = 3});
            SeedDatabase(env, code, rows);
            MakePicture(env.MapsDir() + code + "_Back.jpg", QSize(490, 325), Qt::white);
            MakePicture(env.MapsDir() + code + ".jpg", QSize(490, 325), Qt::white);
        }
        // The settings have to be in the store before Form_Load reads them. CopyVal is not written
        // here, so a value of 1 in Outcome comes from the copy button.
        SaveSetting("사용자", "Code", "42");
        SaveSetting("사용자", "MapVal", env.MapsDir() + "00042.jpg");
        SaveSetting("복사", "User", "7");
        // Built without a dialog service, unlike the windows of EditorRun, so questions open as
        // real QMessageBox windows and block until they are answered.
        w = std::make_unique<FrmMap>();
        w->Form_Load();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // An edit: a line across the canvas.
        w->tbrButton[1]->trigger();
        QTest::mousePress(w->Picture1, Qt::LeftButton, {}, QPoint(50, 250));
        QTest::mouseMove(w->Picture1, QPoint(300, 250));
        QTest::mouseRelease(w->Picture1, Qt::LeftButton, {}, QPoint(300, 250));
    }
    // The line drawn in the constructor is still unsaved unless the test went through the exit
    // prompt, so closing asks again. The answer is armed before close(), which would otherwise
    // wait for a button forever. After a finished shut-down there is nothing left to close.
    ~RealDialogsRun() {
        if (!w || w->ShutDownDone()) return;
        WhenBoxOpen(w.get(), [](QMessageBox& box) { ClickButton(box, "아니요"); });
        w->close();
    }
    // Opens the question with the button of that name (the exit prompt for btnExit).
    void Ask(const QString& button) {
        // click() runs the button's handler directly and comes back only when the question is
        // settled, so WhenBoxOpen has to be called before this.
        QPushButton* b = w->findChild<QPushButton*>(button);
        QVERIFY(b);
        b->click();
    }
    // What the answer changed: pasted, cleared, copied, saved.
    QString Outcome() const {
        // Reads the rows, the settings and the picture file rather than the window, so it also
        // works after the window has shut down. A copy, for example, gives "rows 2 copied". The
        // drawn line never adds a row: it belongs to the background picture.
        const auto rows = ReadRows(env, "00042");
        // A clear marks the rows and leaves them in the table, so the count stays at 2 and the
        // first row's mark tells it. The empty check comes first because front() needs a row.
        const bool cleared = !rows.empty() && rows.front().IsDelete;
        const QImage back(env.MapsDir() + "00042_Back.jpg");
        // The point (150, 250) lies on the line drawn from (50, 250) to (300, 250). The seeded
        // picture is white there, gray 255, so a value below 60 appears only once a save has
        // written the stroke to the file.
        const bool saved = qGray(back.pixel(150, 250)) < 60;
        return QString("rows %1%2%3%4")
            .arg(rows.size())
            .arg(cleared ? " cleared" : "")
            .arg(GetSetting("복사", "CopyVal") == "1" ? " copied" : "")
            .arg(saved ? " saved" : "");
    }
};

// No positions are given, and the tests rely on the left edge being 0:
// deletionsAndMovesFollowTheAnswer takes 0 as the sign of a row that was not moved.
const std::vector<SeedRow> kExisting{{.MSeq = 1, .MPriority = 9, .picIndex = 1},
                                     {.MSeq = 2, .MPriority = 10, .picIndex = 2},
                                     {.MSeq = 3, .MPriority = 11, .picIndex = 3}};
// Customer 42's stored map of three stamps, opened with its pictures.
FrmMap& OpenExisting(const TestEnv& env, EditorRun& run) {
    // The rows and the background must exist before Open, which reads them. The returned window is
    // owned by run, so the reference is good only while run holds it.
    SeedDatabase(env, "00042", kExisting);
    MakePicture(env.MapsDir() + "00042_Back.jpg", QSize(490, 325), Qt::white);
    run.Launch("42", env.MapsDir() + "00042.jpg");
    return run.Open();
}
} // namespace

// Each test has its own TestEnv, declared before the editor so that it is destroyed after it.
// Answers are queued before the action that asks, and the rows and settings are read back after
// Close, when shut-down has written them.
class TstShutdown : public QObject {
    Q_OBJECT
private slots:
    void unchangedMapClosesWithoutPrompt() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenExisting(env, run);
        // A new font size is a preference and not a change to the map: closing asks nothing, yet
        // the list index 5 must reach the settings store.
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
        // The rows below all answer 아니요; the 예 side is covered by yesSavesTheMap.
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("untitled");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<bool>("deleteOne");
        QTest::addColumn<std::vector<int>>("left");
        QTest::addColumn<QString>("mapChange");
        QTest::addColumn<bool>("picturesLeft");
        QTest::newRow("no drops this run's rows")
            << false << false << false << false << std::vector<int>{1, 2, 3} << "0" << true;
        // One row is added and one marked as deleted, so 3 + 1 - 1 gives the 3 rows of the
        // opening. Comparing counts would see no change here, yet key 4 must go and row 1 must
        // come back.
        QTest::newRow("no with an unchanged count undoes both changes")
            << false << false << false << true << std::vector<int>{1, 2, 3} << "0" << true;
        QTest::newRow("no on an untitled map drops every row")
            << false << true << false << false << std::vector<int>{} << "0" << true;
        // Differs from the case above in the pasted flag alone, and that flag decides whether both
        // picture files are deleted.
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
            w.Document().CurSeq = 3;
            // An untitled map opens with no background file and Utitle.jpg as its map file. Both
            // paths are set so that the prompt names 00042.jpg and there are two real files whose
            // fate can be checked.
            w.Document().BackFile = env.MapsDir() + "00042_Back.jpg";
            w.Document().MapFile = env.MapsDir() + "00042.jpg";
            w.Document().SetPasted(pasted);
        }
        AddRow(w, 9);
        if (deleteOne) {
            // Delete_Check works on the row whose picture index is in MapData, so the index is set
            // back from the added row's 104 to 1 first. With false as its first argument it marks
            // that one row instead of the whole map.
            w.Document().MapData->MpicIndex = 1;
            w.Document().MapData->Delete_Check(false, true);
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

    // 예 saves the map as the save button does, without its notification; a save that fails
    // is reported and the shut-down goes on with the rows as they are.
    void yesSavesTheMap_data() {
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<std::vector<int>>("left");
        // Key 3 is missing because the line uses up a number without storing a row; the stamp
        // placed after it is row 4.
        QTest::newRow("saved") << false << false << std::vector<int>{1, 2, 4};
        // The clear marks rows 1 and 2, the save makes that final, and shut-down purges them. Only
        // the stamp placed after the clear is left.
        QTest::newRow("cleared, the clear is kept") << true << false << std::vector<int>{4};
        QTest::newRow("save fails") << false << true << std::vector<int>{1, 2, 4};
        // Nothing was saved, so rows 1 and 2 lose their marks again, while row 4 stays although
        // its picture was never written.
        QTest::newRow("cleared, save fails: the clear is undone")
            << true << true << std::vector<int>{1, 2, 4};
    }
    void yesSavesTheMap() {
        QFETCH(bool, cleared);
        QFETCH(bool, saveFails);
        QFETCH(std::vector<int>, left);
        TestEnv env;
        SeedDatabase(
            env, "00042",
            {{.MSeq = 1, .MPriority = 9, .L = 10, .T = 10, .R = 35, .B = 35, .picIndex = 1},
             {.MSeq = 2, .MPriority = 10, .L = 400, .T = 10, .R = 425, .B = 35, .picIndex = 2}});
        MakePicture(env.MapsDir() + "00042_Back.jpg", QSize(490, 325), Qt::white);
        MakePicture(env.MapsDir() + "00042.jpg", QSize(490, 325), Qt::white);
        EditorRun run(env);
        run.Launch("42", env.MapsDir() + "00042.jpg");
        FrmMap& w = run.Open();
        if (cleared) {
            // The clear button asks its own question, so its answer has to be waiting before the
            // click.
            run.dialogs.answers = {MsgResult::Yes};
            QTest::mouseClick(w.btnClear, Qt::LeftButton);
        }
        w.tbrButton[1]->trigger();
        run.Drag(w.Picture1, QPoint(50, 250), QPoint(300, 250));
        w.tbrButton[9]->trigger(); // a stamp at the canvas centre, key 4 (the line took 3)
        // Not a folder any more: the save fails at its first step.
        if (saveFails) QVERIFY(QDir().rename(env.MapsDir(), env.Root() + "/away"));
        // Forgets the clear's question, so that the indexes and counts below refer to the closing
        // alone: 0 is the exit prompt and 1, if there is one, the error report.
        run.dialogs.shown.clear();
        run.dialogs.answers = {MsgResult::Yes};
        run.Close();

        QCOMPARE(run.dialogs.shown.at(0).request.text, QString("00042.jpg를 저장하시겠습니까?"));
        QCOMPARE(run.dialogs.shown.size(), std::size_t(saveFails ? 2 : 1));
        QVERIFY(run.dialogs.popups.empty());
        QCOMPARE(Seqs(env, "00042"), left);
        for (const StoredRow& r : ReadRows(env, "00042"))
            QVERIFY(!r.IsDelete);
        // Expected to be 1 in all the cases, the failed save included; the failure shows in
        // OccurErr instead.
        QCOMPARE(GetSetting("환경설정", "MapChange"), QString("1"));
        QCOMPARE(GetSetting("환경설정", "Plandra"), QString("1"));
        QCOMPARE(GetSetting("환경설정", "OccurErr"), saveFails ? QString("1") : QString());
        if (saveFails) {
            // The report comes after the prompt, as the second box. The test ends here because the
            // pictures compared below were moved away with their folder.
            QVERIFY(run.dialogs.shown[1].request.text.startsWith("오류 번호 : 76\n\r"));
            return;
        }
        QCOMPARE(GetSetting("사용자", "MapVal"), env.MapsDir() + "00042.jpg");
        const QImage back(env.MapsDir() + "00042_Back.jpg");
        const QImage map(env.MapsDir() + "00042.jpg");
        // The stroke is in both pictures; the items only in the map picture, the old ones
        // only when the map was not cleared.
        QVERIFY(qGray(back.pixel(150, 250)) < 60);
        QVERIFY(qGray(map.pixel(150, 250)) < 60);
        // Looks for one pixel darker than gray 200. White is 255, so slight JPEG noise does not
        // count as a drawing. bottom() and right() are inclusive: QRect(10, 10, 25, 25) is scanned
        // from 10 to 34 both ways, the area of the stamp in row 1.
        const auto marked = [](const QImage& img, QRect area) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (qGray(img.pixel(x, y)) < 200) return true;
            return false;
        };
        QVERIFY(!marked(back, QRect(10, 10, 25, 25)));
        QCOMPARE(marked(map, QRect(10, 10, 25, 25)), !cleared);
        // The new stamp has its top left corner at the canvas centre: 490 / 2 is 245, and 325 / 2
        // is 162 in whole numbers.
        QVERIFY(marked(map, QRect(245, 162, 25, 25)));
    }

    // Escape and the window's close button do not answer a Yes/No question: it stays open
    // until one of its buttons is pressed.
    void questionsAnsweredOnlyByTheirButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("exit prompt, 예") << "btnExit"
                                         << "예"
                                         << "rows 2 saved";
        QTest::newRow("exit prompt, 아니요") << "btnExit"
                                             << "아니요"
                                             << "rows 2";
        QTest::newRow("clear") << "btnClear"
                               << "예"
                               << "rows 2 cleared";
        // Three rows and not five: the paste replaces customer 42's two stamps with customer 7's
        // three.
        QTest::newRow("paste") << "btnPaste"
                               << "예"
                               << "rows 3";
        QTest::newRow("copy") << "btnCopy"
                              << "예"
                              << "rows 2 copied";
    }
    void questionsAnsweredOnlyByTheirButtons() {
        QFETCH(QString, button);
        QFETCH(QString, answer);
        QFETCH(QString, outcome);
        RealDialogsRun run;
        // Starts as false, so the test also fails if the box never opens and the handler never
        // runs.
        bool stayed = false;
        WhenBoxOpen(run.w.get(), [&](QMessageBox& box) {
            QTest::keyClick(&box, Qt::Key_Escape);
            box.close();
            // Gives a close that was only posted time to happen; checking at once could find the
            // box still visible although it was about to go.
            QTest::qWait(20);
            stayed = box.isVisible() && QApplication::activeModalWidget() == &box;
            ClickButton(box, answer);
        });
        run.Ask(button);
        // Checked out here because a failing QVERIFY inside the handler would return from the
        // handler only, leaving the box open and Ask waiting.
        QVERIFY(stayed);
        QCOMPARE(run.Outcome(), outcome);
    }

    // The session ends (a signal) while a question is open: the exit prompt keeps the work,
    // every other question gets the answer that changes nothing.
    void sessionEndAnswers_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("exit prompt") << "btnExit"
                                     << "rows 2 saved";
        QTest::newRow("paste") << "btnPaste"
                               << "rows 2";
        QTest::newRow("clear") << "btnClear"
                               << "rows 2";
        QTest::newRow("copy") << "btnCopy"
                              << "rows 2";
    }
    void sessionEndAnswers() {
        QFETCH(QString, button);
        QFETCH(QString, outcome);
        RealDialogsRun run;
        // The handler presses no button. Ask returns only because DismissOpenDialogs settles the
        // open question, so a question it failed to end would hang the test.
        WhenBoxOpen(run.w.get(), [&](QMessageBox&) { DismissOpenDialogs(run.w.get()); });
        run.Ask(button);
        QCOMPARE(run.Outcome(), outcome);
    }

    // A store that cannot be written at shut-down (its folder replaced by a file): reported
    // with the file's path, the report's own flag too, and the window still closes and
    // releases the database.
    void unwritableStoreAtShutDown() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        const QString file = SettingsFilePath();
        const QString folder = QFileInfo(file).absolutePath();
        // Done after Open, since start-up writes to the store as well. A plain file under the
        // folder's name blocks the writing even for a root user, whom permission bits would not
        // stop.
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        run.Close();
        QVERIFY(w.ShutDownDone());
        QVERIFY(!MapDb);
        // One report is for the failed write of the settings, the other for the error flag that
        // the first report tries to store in the same place.
        QCOMPARE(run.dialogs.shown.size(), std::size_t(2));
        for (const auto& shown : run.dialogs.shown) {
            QVERIFY(shown.request.text.startsWith("오류 번호 : 1005\n\r"));
            QVERIFY2(shown.request.text.contains(file), qPrintable(shown.request.text));
        }
    }

    void noAfterASaveKeepsMapChange() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenExisting(env, run);
        // The flag and the setting stand in for an earlier save in this run. 아니요 must then leave
        // MapChange at 1, whereas exitPrompt expects 0 because nothing was saved there.
        w.Document().SetSaved(true);
        SaveSetting("환경설정", "MapChange", "1");
        AddRow(w, 9);
        run.dialogs.answers = {MsgResult::No};
        run.Close();
        QCOMPARE(GetSetting("환경설정", "MapChange"), QString("1"));
    }

    // A save is the state 아니요 goes back to: what it wrote stays, what came after goes.
    void noKeepsWhatWasSaved() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenExisting(env, run);
        w.tbrButton[9]->trigger();
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        // This stamp becomes row 5, placed after the save that kept row 4, so 아니요 must remove 5
        // and leave 4.
        w.tbrButton[12]->trigger();
        run.dialogs.answers = {MsgResult::No};
        run.Close();
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        QCOMPARE(Seqs(env, "00042"), (std::vector<int>{1, 2, 3, 4}));
        QCOMPARE(GetSetting("환경설정", "MapChange"), QString("1"));
    }

    void unsavedClearIsUndone() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenExisting(env, run);
        // True as the first argument marks every row. SetChanged is not called, so closing asks
        // nothing and has to take the marks off by itself; if the purge ran first, all three rows
        // would be lost.
        w.Document().MapData->Delete_Check(true, true);
        w.Document().SetCleared(true);
        run.Close();
        QVERIFY(run.dialogs.shown.empty());
        const auto rows = ReadRows(env, "00042");
        QCOMPARE(rows.size(), std::size_t(3));
        for (const StoredRow& r : rows)
            QVERIFY(!r.IsDelete);
    }

    // 예 keeps a deletion and a move (the marked row is purged); 아니요 undoes both, and a
    // clear with them: the rows are as the pictures show them.
    void deletionsAndMovesFollowTheAnswer_data() {
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<std::vector<int>>("left");
        QTest::addColumn<int>("firstLeft");
        // Row 2 is purged and row 1 keeps its new left edge of 100; the two cases below expect all
        // the rows back and the old edge of 0.
        QTest::newRow("yes") << MsgResult::Yes << false << std::vector<int>{1, 3} << 100;
        QTest::newRow("no") << MsgResult::No << false << std::vector<int>{1, 2, 3} << 0;
        QTest::newRow("no after a clear") << MsgResult::No << true << std::vector<int>{1, 2, 3} << 0;
    }
    void deletionsAndMovesFollowTheAnswer() {
        QFETCH(MsgResult, answer);
        QFETCH(bool, cleared);
        QFETCH(std::vector<int>, left);
        QFETCH(int, firstLeft);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenExisting(env, run);
        w.Document().MapData->MpicIndex = 2;
        w.Document().MapData->Delete_Check(false, true);
        // MapData holds one set of fields that its calls share. Key and picture index are both
        // pointed at row 1 before Update_Value, because the index still names the row just
        // deleted. The right edge moves along: 100 + 25 is 125.
        w.Document().MapData->MSeq = 1;
        w.Document().MapData->MLeft = 100;
        w.Document().MapData->MRight = 125;
        w.Document().MapData->MpicIndex = 1;
        w.Document().MapData->Update_Value();
        if (cleared) {
            run.dialogs.answers = {MsgResult::Yes};
            QTest::mouseClick(w.btnClear, Qt::LeftButton);
        }
        w.Document().SetChanged(true);
        // Replaces the list, so the exit prompt gets this answer whether or not the clear used one
        // before it.
        run.dialogs.answers = {answer};
        run.Close();
        QCOMPARE(Seqs(env, "00042"), left);
        const std::vector<StoredRow> rows = ReadRows(env, "00042");
        QCOMPARE(rows.front().L, firstLeft);
        for (const StoredRow& r : rows)
            QVERIFY(!r.IsDelete);
    }

    void closeBoxAndButtonRunShutDownOnce() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.Document().SetChanged(true);
        run.dialogs.answers = {MsgResult::Yes};
        QTest::mouseClick(w.btnExit, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        // The button has already run the whole shut-down and hidden the window. This second close
        // must find it done: a repeat would ask again and make the count 2.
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
        // The size includes the window frame, which matches pos(), the frame's corner too. The two
        // halves are rounded separately: a frame 501 wide on a screen 800 wide goes to 400 - 250 =
        // 150, where halving the difference would give 149.
        const QSize outer = w.frameGeometry().size();
        QCOMPARE(FrmMapProbe::Of(w).WinLeft,
                 screen.left() + screen.width() / 2 - outer.width() / 2);
        QCOMPARE(FrmMapProbe::Of(w).WinTop,
                 screen.top() + screen.height() / 2 - outer.height() / 2);
        QCOMPARE(w.pos(), QPoint(FrmMapProbe::Of(w).WinLeft, FrmMapProbe::Of(w).WinTop));
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The widget's flags and those of its native window are stored apart, so both are checked.
        // Changing the flag through QWidget::setWindowFlags would hide the window, which is why
        // visibility and the window id are compared at the end.
        QVERIFY(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        w.SetFormPos(false, FrmMapProbe::Of(w).WinLeft, FrmMapProbe::Of(w).WinTop);
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        w.SetFormPos(true, FrmMapProbe::Of(w).WinLeft, FrmMapProbe::Of(w).WinTop);
        QVERIFY(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w.isVisible());
        QCOMPARE(w.winId(), native);
    }
};

// The tests use real widgets and message boxes, so they need the QApplication that QTEST_MAIN
// creates.
QTEST_MAIN(TstShutdown)
#include "tst_shutdown.moc"
