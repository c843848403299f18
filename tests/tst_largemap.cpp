// Maps up to the 16-bit limit of the counters: 32,767 items open, drag, save and close.
#include "EditorFixture.h"
#include "GobalMod.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {
// Stamps of every kind spread over the canvas, the last one on its own at a known place.
std::vector<SeedRow> Stamps(int count) {
    std::vector<SeedRow> rows;
    rows.reserve(std::size_t(count));
    for (int i = 1; i <= count; ++i) {
        const int L = (i * 37) % 440, T = (i * 53) % 280;
        rows.push_back({.MSeq = std::int16_t(i),
                        .MPriority = std::int16_t(9 + i % 11),
                        .L = L,
                        .T = T,
                        .R = L + 25,
                        .B = T + 25,
                        .picIndex = std::int16_t(i)});
    }
    return rows;
}
} // namespace

class TstLargeMap : public QObject {
    Q_OBJECT
private slots:
    void largeMap_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("30,000 items") << 30000;
        QTest::newRow("32,767 items, the limit") << 32767;
    }

    void largeMap() {
        QFETCH(int, count);
        TestEnv env;
        SeedDatabase(env, "00042", Stamps(count));
        MakePicture(env.MapsDir() + "00042_Back.jpg", QSize(490, 325), Qt::white);
        EditorRun run(env);
        run.Launch("42", env.MapsDir() + "00042.jpg");
        QElapsedTimer t;
        t.start();
        FrmMap& w = run.Open();
        // The first paint of every box.
        w.repaint();
        QCoreApplication::processEvents();
        qInfo("open and first paint: %lld ms", t.restart());
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        QCOMPARE(int(w.Picture2->Indexes().size()), count);
        QCOMPARE(int(w.Document().CurSeq), count);
        QCOMPARE(int(w.Document().CurPicIndex), count);

        // The last box is on top: drag it; it follows the pointer and its row follows it.
        ItemBox& last = (*w.Picture2)(count);
        const QPoint from = last.pos();
        run.Drag(w.Picture1, from + QPoint(12, 12), from + QPoint(52, 32));
        QVERIFY(last.pos() != from);
        const std::vector<StoredRow> rows = ReadRows(env, "00042");
        QCOMPARE(int(rows.size()), count);
        QCOMPARE(QPoint(rows.back().L, rows.back().T), last.pos());
        qInfo("drag: %lld ms", t.restart());

        // The move undone and done again: the box and its row go back and forth.
        const QPoint to = last.pos();
        w.mnuUndo->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(last.pos(), from);
        QCOMPARE(QPoint(ReadRows(env, "00042").back().L, ReadRows(env, "00042").back().T), from);
        w.mnuRedo->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(last.pos(), to);
        QCOMPARE(int(w.Picture2->Indexes().size()), count);
        qInfo("undo and redo: %lld ms", t.restart());

        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        QCOMPARE(run.dialogs.popups.size(), std::size_t(1));
        QCOMPARE(int(w.Picture2->Indexes().size()), count);
        w.repaint();
        qInfo("save: %lld ms", t.restart());
        const QImage map(env.MapsDir() + "00042.jpg");
        QCOMPARE(map.size(), QSize(490, 325));

        run.Close();
        QVERIFY(w.ShutDownDone());
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        qInfo("close: %lld ms", t.restart());
        QCOMPARE(int(ReadRows(env, "00042").size()), count);
    }
};

QTEST_MAIN(TstLargeMap)
#include "tst_largemap.moc"
