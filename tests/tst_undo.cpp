// Undo and redo: each kind of edit taken back and done again, on the canvas pixels and in the
// rows at once; the saved pictures after it; 아니요 after undoing past a save; the edit menu.
#include "Colors.h"
#include "Dao.h"
#include "EditorFixture.h"
#include "FrmMapProbe.h"
#include "GobalMod.h"
#include "Settings.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {
// The live rows as the screen should show them.
QStringList LiveRows(const TestEnv& env, const QString& code = "00042") {
    QStringList out;
    for (const StoredRow& r : ReadRows(env, code))
        if (!r.IsDelete)
            out << QString("%1 %2 %3,%4,%5,%6 %7 %8")
                       .arg(r.MSeq)
                       .arg(r.MPriority)
                       .arg(r.L)
                       .arg(r.T)
                       .arg(r.R)
                       .arg(r.B)
                       .arg(r.picIndex)
                       .arg(r.MString);
    return out;
}

std::vector<int> Boxes(const FrmMap& w) {
    return w.Picture2->Indexes();
}

int MaxDiff(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// Customer 42: a stamp and a text on a background with a red band, saved.
FrmMap& OpenMap(const TestEnv& env, EditorRun& run) {
    SeedDatabase(env, "00042",
                 {{.MSeq = 1, .MPriority = 9, .L = 40, .T = 40, .R = 65, .B = 65, .picIndex = 1},
                  {.MSeq = 2,
                   .MPriority = 7,
                   .L = 200,
                   .T = 200,
                   .R = 260,
                   .B = 215,
                   .MString = "약국",
                   .picIndex = 2,
                   .FontWidth = 9,
                   .FontKind = "NanumGothic"}});
    MakePicture(env.MapsDir() + "00042_Back.jpg", QSize(490, 325), Qt::white);
    MakePicture(env.MapsDir() + "00042.jpg", QSize(490, 325), Qt::white);
    run.Launch("42", env.MapsDir() + "00042.jpg");
    FrmMap& w = run.Open();
    // Something for the eraser and the white fills to take away.
    w.Picture1->Draw().BoxFilled(QPointF(0, 100), QPointF(489, 119), Qt::red);
    w.Picture1->Refresh();
    return w;
}

using Edit = std::function<void(EditorRun&, FrmMap&)>;

void Tool(FrmMap& w, int index) {
    w.tbrTool_ButtonClick(index);
}

void TypeText(EditorRun& run, FrmMap& w, const QString& text) {
    Tool(w, 7);
    run.Drag(w.Picture1, {300, 30}, {420, 50});
    QTest::keyClicks(w.Text1, text);
    QTest::keyClick(w.Text1, Qt::Key_Return);
}

// Presses the item's box at its corner, drags it by (dx, dy) and lets go.
void MoveItem(FrmMap& w, int n, int dx, int dy) {
    w.Picture2_MouseDown(n, 1, 0, 2, 2);
    w.Picture2_MouseMove(n, 1, 0, 2 + dx, 2 + dy);
    w.Picture2_MouseUp(n, 1, 0, 2 + dx, 2 + dy);
}

// What the shown boxes show, back to front: number, place and pixels.
struct ShownBox {
    int n;
    QRect at;
    QImage image;
    bool operator==(const ShownBox&) const = default;
};
std::vector<ShownBox> ShownBoxes(const FrmMap& w) {
    std::vector<ShownBox> out;
    w.Picture2->ForEachShown([&](const ItemBox& box) {
        out.push_back({box.Index(), box.geometry(), box.Image()});
    });
    return out;
}

// The boxes as a walk over the whole map builds them from the rows now stored.
std::vector<ShownBox> BuiltFromTheRows(FrmMap& w) {
    w.Screen_Clear();
    w.Map_Redraw(nullptr, FrmMap::Background::Shown);
    return ShownBoxes(w);
}
} // namespace

Q_DECLARE_METATYPE(Edit)
// An edit's strokes live in the canvas image, its items in the rows.
enum class Changes { Canvas, Rows, Both };
Q_DECLARE_METATYPE(Changes)

class TstUndo : public QObject {
    Q_OBJECT
private slots:
    void undoRedo_data() {
        QTest::addColumn<Edit>("edit");
        // What the edit changes: what its undo must bring back.
        QTest::addColumn<Changes>("changes");
        const auto shape = [](int tool, QPoint from, QPoint to) {
            return Edit([=](EditorRun& run, FrmMap& w) {
                Tool(w, tool);
                run.Drag(w.Picture1, from, to);
            });
        };
        QTest::newRow("line") << shape(1, {10, 10}, {480, 300}) << Changes::Canvas;
        QTest::newRow("dotted line") << shape(2, {10, 300}, {480, 20}) << Changes::Canvas;
        QTest::newRow("rectangle") << shape(3, {20, 20}, {200, 150}) << Changes::Canvas;
        QTest::newRow("filled rectangle") << shape(5, {50, 60}, {300, 250}) << Changes::Rows;
        QTest::newRow("circle") << shape(4, {245, 160}, {300, 200}) << Changes::Canvas;
        QTest::newRow("filled circle") << shape(6, {245, 160}, {300, 200}) << Changes::Canvas;
        QTest::newRow("eraser drag") << Edit([](EditorRun& run, FrmMap& w) {
            Tool(w, 8);
            run.Drag(w.Picture1, {20, 110}, {400, 112}, 20);
        }) << Changes::Canvas;
        QTest::newRow("text") << Edit([](EditorRun& run, FrmMap& w) { TypeText(run, w, "bank"); })
                              << Changes::Rows;
        QTest::newRow("stamp") << Edit([](EditorRun&, FrmMap& w) { Tool(w, 12); }) << Changes::Rows;
        QTest::newRow("move") << Edit([](EditorRun&, FrmMap& w) { MoveItem(w, 1, 100, 50); })
                              << Changes::Rows;
        QTest::newRow("delete") << Edit([](EditorRun&, FrmMap& w) {
            MoveItem(w, 2, 0, 0);
            w.Picture2_KeyDown(2, 46, 0);
        }) << Changes::Rows;
        // The text of item 2 corrected in its box (all of it typed over), or emptied.
        const auto correct = [](const QString& typed) {
            return Edit([=](EditorRun&, FrmMap& w) {
                w.Text_Edit(2);
                w.Text1->selectAll();
                if (typed.isEmpty())
                    QTest::keyClick(w.Text1, Qt::Key_Backspace);
                else
                    QTest::keyClicks(w.Text1, typed);
                QTest::keyClick(w.Text1, Qt::Key_Return);
            });
        };
        QTest::newRow("corrected text") << correct("Bank") << Changes::Rows;
        QTest::newRow("emptied text") << correct(QString()) << Changes::Rows;
        QTest::newRow("clear") << Edit([](EditorRun& run, FrmMap& w) {
            run.dialogs.answers = {MsgResult::Yes};
            QTest::mouseClick(w.btnClear, Qt::LeftButton);
        }) << Changes::Both;
    }
    void undoRedo() {
        QFETCH(Edit, edit);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenMap(env, run);
        const QImage canvasBefore = w.Picture1->Image();
        const QStringList rowsBefore = LiveRows(env);
        const std::vector<int> boxesBefore = Boxes(w);
        QVERIFY(!w.Document().History().CanUndo());
        QVERIFY(!w.mnuUndo->isEnabled());

        edit(run, w);
        const QImage canvasAfter = w.Picture1->Image();
        const QStringList rowsAfter = LiveRows(env);
        const std::vector<int> boxesAfter = Boxes(w);
        QFETCH(Changes, changes);
        QCOMPARE(canvasAfter != canvasBefore, changes != Changes::Rows);
        QCOMPARE(rowsAfter != rowsBefore, changes != Changes::Canvas);
        QCOMPARE(w.Document().History().Count(), std::size_t(1));

        w.mnuUndo->trigger();
        QCOMPARE(w.Picture1->Image(), canvasBefore);
        QCOMPARE(LiveRows(env), rowsBefore);
        QCOMPARE(Boxes(w), boxesBefore);
        QVERIFY(!w.Document().IsChanged());

        w.mnuRedo->trigger();
        QCOMPARE(w.Picture1->Image(), canvasAfter);
        QCOMPARE(LiveRows(env), rowsAfter);
        QCOMPARE(Boxes(w), boxesAfter);
        QVERIFY(w.Document().IsChanged());
        QVERIFY2(run.dialogs.shown.size() <= 1, qPrintable(run.dialogs.LastText()));

        // The saved pictures show the map done again: the background the canvas, the map picture
        // the same with the items drawn in.
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QVERIFY(
            MaxDiff(QImage(env.MapsDir() + "00042_Back.jpg").convertToFormat(QImage::Format_RGB32),
                    canvasAfter) <= 8);
        // A save after a clear removes the cleared rows for good: it cannot be undone then.
        if (QTest::currentDataTag() == QLatin1String("clear")) {
            QVERIFY(!w.Document().History().CanUndo());
            return;
        }
        // Undone again after the save, the rows and boxes go back; 아니요 keeps the save.
        w.mnuUndo->trigger();
        QCOMPARE(LiveRows(env), rowsBefore);
        QCOMPARE(Boxes(w), boxesBefore);
        QVERIFY(w.Document().IsChanged());
        run.dialogs.answers = {MsgResult::No};
        run.Close();
        QCOMPARE(LiveRows(env), rowsAfter);
    }

    // A text placed in the swatches' colours comes back as it was shown: an undone Delete or
    // move, a commit done again. Built again from its row alone, the box showed its text on
    // the canvas's white.
    void textComesBackAsShown_data() {
        QTest::addColumn<QString>("edit");
        QTest::newRow("delete undone") << "delete";
        QTest::newRow("move undone") << "move";
        QTest::newRow("commit redone") << "commit";
    }
    void textComesBackAsShown() {
        QFETCH(QString, edit);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenMap(env, run);
        const QColor back(255, 255, 160), fore(0, 0, 160);
        w.picBack->SetBackColor(FromQColor(back));
        w.picFore->SetBackColor(FromQColor(fore));
        TypeText(run, w, "bank");
        const int n = w.Document().CurPicIndex;
        QVERIFY(w.Picture2->Exists(n));
        const ItemBox& placed = (*w.Picture2)(n);
        const QImage shown = placed.Image().convertToFormat(QImage::Format_RGB32);
        const QRect where = placed.geometry();
        QCOMPARE(shown.pixelColor(0, 0), back);

        if (edit == "delete") {
            MoveItem(w, n, 0, 0);
            w.Picture2_KeyDown(n, 46, 0);
            QVERIFY(!w.Picture2->Exists(n));
            w.mnuUndo->trigger();
        } else if (edit == "move") {
            MoveItem(w, n, 60, 40);
            QVERIFY((*w.Picture2)(n).pos() != where.topLeft());
            w.mnuUndo->trigger();
        } else {
            w.mnuUndo->trigger();
            QVERIFY(!w.Picture2->Exists(n));
            w.mnuRedo->trigger();
        }
        QVERIFY(w.Picture2->Exists(n));
        const ItemBox& again = (*w.Picture2)(n);
        QCOMPARE(again.geometry(), where);
        const QImage now = again.Image().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(now.size(), shown.size());
        QVERIFY2(MaxDiff(now, shown) <= 8, qPrintable(now.pixelColor(0, 0).name()));
        // And so on the canvas, where the box is drawn.
        const QImage screen = w.Picture1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal dpr = screen.devicePixelRatio();
        QCOMPARE(screen.pixelColor((QPointF(where.topLeft()) * dpr).toPoint()), back);
    }

    // Undo past a save, then 아니요: the rows of the save come back, the pictures are the save's.
    // The undo and redo of a step of one item touch that item's box alone: another box, here
    // a text just placed in the swatches' colours, stays the very box it was, showing what it
    // showed; a box brought back is stacked where its row puts it among the others.
    void anItemStepTouchesThatItemOnly() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenMap(env, run);
        const QColor back(255, 255, 160);
        w.picBack->SetBackColor(FromQColor(back));
        TypeText(run, w, "bank");
        const int placed = w.Document().CurPicIndex;
        const ItemBox* text = w.Picture2->Find(placed);
        QVERIFY(text);
        QCOMPARE(text->Image().pixelColor(0, 0), back);
        const auto stacking = [&] {
            std::vector<int> order;
            w.Picture2->ForEachShown([&](const ItemBox& box) { order.push_back(box.Index()); });
            return order;
        };
        const std::vector<int> byRows{1, 2, placed};
        QCOMPARE(stacking(), byRows);

        const QPoint from = (*w.Picture2)(1).pos();
        MoveItem(w, 1, 100, 50);
        w.mnuUndo->trigger();
        QCOMPARE((*w.Picture2)(1).pos(), from);
        w.mnuRedo->trigger();
        QCOMPARE((*w.Picture2)(1).pos(), from + QPoint(100, 50));
        QCOMPARE(w.Picture2->Find(placed), text);
        QCOMPARE(text->Image().pixelColor(0, 0), back);

        // The text of the middle row deleted and brought back: behind the placed one again.
        MoveItem(w, 2, 0, 0);
        w.Picture2_KeyDown(2, 46, 0);
        QVERIFY(!w.Picture2->Exists(2));
        w.mnuUndo->trigger();
        QCOMPARE(stacking(), byRows);
        QCOMPARE(w.Picture2->Find(placed), text);
        QCOMPARE(w.Document().CurPicIndex, std::int16_t(placed));
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
    }

    void undoPastASaveThenNo() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenMap(env, run);
        Tool(w, 10);
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        const QStringList saved = LiveRows(env);
        const QByteArray map = ReadBytes(env.MapsDir() + "00042.jpg");
        Tool(w, 11);
        w.mnuUndo->trigger();
        // Back at the save: nothing to ask.
        QVERIFY(!w.Document().IsChanged());
        w.mnuUndo->trigger();
        QVERIFY(w.Document().IsChanged());
        QCOMPARE(LiveRows(env).size(), 2);
        run.dialogs.answers = {MsgResult::No};
        run.Close();
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        QCOMPARE(LiveRows(env), saved);
        QCOMPARE(ReadBytes(env.MapsDir() + "00042.jpg"), map);
    }

    // Back at the opening by undo, the editor closes without asking.
    void undoneToTheOpeningAsksNothing() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenMap(env, run);
        const QStringList opened = LiveRows(env);
        Tool(w, 10);
        MoveItem(w, 1, 30, 0);
        w.mnuUndo->trigger();
        w.mnuUndo->trigger();
        QVERIFY(!w.Document().IsChanged());
        run.Close();
        QVERIFY(run.dialogs.shown.empty());
        QCOMPARE(LiveRows(env), opened);
    }

    // A new edit after an undo drops what could be redone; the keys do what the menu does.
    void newEditDropsRedoAndKeysWork() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenMap(env, run);
        QTRY_VERIFY(w.isActiveWindow());
        Tool(w, 10);
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(w.Document().History().CanRedo());
        QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(LiveRows(env).size(), 3);
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(LiveRows(env).size(), 3);
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        Tool(w, 11);
        QVERIFY(!w.Document().History().CanRedo());
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(w.Document().IsSaved());
        QVERIFY(QFileInfo::exists(env.MapsDir() + "00042.jpg"));
    }

    // A step the file refuses (its row is gone) is reported; nothing moves, on screen or in
    // the history.
    void undoRefusedByTheFile() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenMap(env, run);
        Tool(w, 10);
        const QStringList rows = LiveRows(env);
        {
            auto db = Workspace::Default().OpenDatabase(env.DbDir() + "00042.mdb");
            db->Execute("DELETE FROM MapInfo WHERE MSeq = 3");
            db->Close();
        }
        const std::vector<int> boxes = Boxes(w);
        w.mnuUndo->trigger();
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        QVERIFY(run.dialogs.LastText().startsWith("오류 번호 : "));
        QVERIFY(w.Document().History().CanUndo());
        QCOMPARE(Boxes(w), boxes);
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString("1"));
    }

    // Another program changes an item's row between the move and its undo: the undo, which
    // reads back that item's rows alone, shows what a walk over the whole map shows.
    void undoShowsRowsChangedElsewhere_data() {
        QTest::addColumn<int>("moved");
        QTest::addColumn<QString>("elsewhere");
        QTest::newRow("text corrected")
            << 2 << "UPDATE MapInfo SET MString = '은행' WHERE MSeq = 2";
        QTest::newRow("font enlarged") << 2 << "UPDATE MapInfo SET FontWidth = 14 WHERE MSeq = 2";
        QTest::newRow("another stamp") << 1 << "UPDATE MapInfo SET MPriority = 10 WHERE MSeq = 1";
        QTest::newRow("stamp made a text")
            << 1
            << "UPDATE MapInfo SET MPriority = 7, MString = '문', FontWidth = 9 WHERE MSeq = 1";
    }
    void undoShowsRowsChangedElsewhere() {
        QFETCH(int, moved);
        QFETCH(QString, elsewhere);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenMap(env, run);
        MoveItem(w, moved, 60, 40);
        {
            auto db = Workspace::Default().OpenDatabase(env.DbDir() + "00042.mdb");
            db->Execute(elsewhere);
            db->Close();
        }
        w.mnuUndo->trigger();
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        const std::vector<ShownBox> undone = ShownBoxes(w);
        QVERIFY(undone == BuiltFromTheRows(w));
        w.mnuRedo->trigger();
        const std::vector<ShownBox> redone = ShownBoxes(w);
        QVERIFY(redone == BuiltFromTheRows(w));
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
    }

    // The rows cannot be read back after the undo wrote them: the failure is reported, and
    // once the file reads again, the next undo brings the screen to the rows.
    void undoWhoseReadBackFails() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenMap(env, run);
        const QPoint from = (*w.Picture2)(1).pos();
        MoveItem(w, 1, 60, 40);
        // On the editor's reading connection the table reads through a view that fails at
        // every row; its writing connection still writes the table.
        MapDb->Execute("CREATE TEMP VIEW MapInfo AS SELECT * FROM main.MapInfo "
                       "WHERE abs(-9223372036854775807 - 1) > 0");
        w.mnuUndo->trigger();
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        QVERIFY(run.dialogs.LastText().startsWith("오류 번호 : "));
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString("1"));
        QVERIFY(w.Document().History().CanUndo());
        MapDb->Execute("DROP VIEW temp.MapInfo");
        w.mnuUndo->trigger();
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        QCOMPARE((*w.Picture2)(1).pos(), from);
        QVERIFY(!w.Document().IsChanged());
        const std::vector<ShownBox> undone = ShownBoxes(w);
        QVERIFY(undone == BuiltFromTheRows(w));
    }

    // The canvas's context menu: its entries, enabled as there is something to do.
    void editMenu() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenMap(env, run);
        QStringList captions;
        for (QAction* a : w.mnuEdit->actions())
            if (!a->isSeparator()) captions << a->text();
        QCOMPARE(captions,
                 (QStringList{"실행 취소", "재실행", "삭제하기", "글씨 고치기", "선그리기",
                              "점선그리기", "사각형그리기", "원그리기", "글씨 쓰기", "도움말"}));
        // A right click on the canvas without a tool opens it.
        QTest::mousePress(w.Picture1, Qt::RightButton, {}, QPoint(100, 200));
        QTRY_VERIFY(w.mnuEdit->isVisible());
        QVERIFY(!w.mnuUndo->isEnabled());
        QVERIFY(!w.mnuRedo->isEnabled());
        QVERIFY(!w.mnuDelete->isEnabled());
        QVERIFY(!w.mnuTextEdit->isEnabled());
        w.mnuEdit->close();
        QTest::mouseRelease(w.Picture1, Qt::RightButton, {}, QPoint(100, 200));

        // Only a selected text can be corrected: the stamp cannot, the text can.
        for (const auto& [n, text] : {std::pair{1, false}, std::pair{2, true}}) {
            MoveItem(w, n, 0, 0);
            w.mnuEdit_Popup(w.Picture1->mapToGlobal(QPoint(100, 200)));
            QTRY_VERIFY(w.mnuEdit->isVisible());
            QCOMPARE(w.mnuTextEdit->isEnabled(), text);
            w.mnuEdit->close();
        }
        w.mnuTextEdit->trigger();
        QVERIFY(w.Text1->isVisible());
        QCOMPARE(w.Text1->text(), QString("약국"));
        QTest::keyClick(w.Text1, Qt::Key_Escape);
        QVERIFY(!w.Text1->isVisible());

        MoveItem(w, 1, 0, 0); // selected
        Tool(w, 10);
        MoveItem(w, 1, 0, 0);
        // Shortcuts go to the active window: the closed menu gives the activation back.
        w.activateWindow();
        QTRY_VERIFY(w.isActiveWindow());
        QTest::keyClick(&w, Qt::Key_Menu);
        QTRY_VERIFY(w.mnuEdit->isVisible());
        QVERIFY(w.mnuUndo->isEnabled());
        QVERIFY(w.mnuDelete->isEnabled());
        w.mnuEdit->close();
        w.mnuDelete->trigger();
        QVERIFY(!w.Picture2->Exists(1));
        QCOMPARE(LiveRows(env).size(), 2);

        // A drawing tool keeps its right press: no menu.
        w.mnuLine->trigger();
        QCOMPARE(int(FrmMapProbe::Of(w).CurTool), 1);
        QTest::mousePress(w.Picture1, Qt::RightButton, {}, QPoint(100, 200));
        QTest::qWait(50);
        QVERIFY(!w.mnuEdit->isVisible());
        QTest::mouseRelease(w.Picture1, Qt::RightButton, {}, QPoint(100, 200));
        for (const auto& [action, tool] : {std::pair{w.mnuDotLine, 2}, std::pair{w.mnuRect, 3},
                                           std::pair{w.mnuCircle, 4}, std::pair{w.mnuText, 7}}) {
            action->trigger();
            QCOMPARE(int(FrmMapProbe::Of(w).CurTool), tool);
        }
    }

    // A hundred strokes are kept, and undone one by one back to the opening.
    void hundredSteps() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenMap(env, run);
        const QImage opened = w.Picture1->Image();
        for (int i = 0; i < 100; ++i) {
            Tool(w, 1);
            run.Drag(w.Picture1, {5, 3 * i + 2}, {485, 320 - 3 * i}, 1);
        }
        QCOMPARE(w.Document().History().Count(), std::size_t(100));
        for (int i = 0; i < 100; ++i)
            w.mnuUndo->trigger();
        QCOMPARE(w.Picture1->Image(), opened);
        QVERIFY(!w.Document().History().CanUndo());
    }
};

QTEST_MAIN(TstUndo)
#include "tst_undo.moc"
