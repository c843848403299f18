// Clearing the map: tentative until a save; a shut-down without a save brings every row back.
#include "EditorFixture.h"
#include "FrmMapProbe.h"
#include "Settings.h"

#include <QtTest>

namespace {
const QString kCode = "00042";

// Two stamps and a text item on a blue background.
void SeedMap(const TestEnv& env, EditorRun& run) {
    MakePicture(env.MapsDir() + kCode + "_Back.jpg", QSize(490, 325), Qt::blue);
    MakePicture(env.MapsDir() + kCode + ".jpg", QSize(490, 325), Qt::cyan);
    SeedDatabase(env, kCode,
                 {{.MSeq = 1, .MPriority = 9, .L = 10, .T = 20, .R = 35, .B = 45, .picIndex = 1},
                  {.MSeq = 2, .MPriority = 10, .L = 60, .T = 20, .R = 85, .B = 45, .picIndex = 2},
                  {.MSeq = 3,
                   .MPriority = 7,
                   .L = 100,
                   .T = 100,
                   .R = 160,
                   .B = 120,
                   .MString = "약국",
                   .picIndex = 3,
                   .FontWidth = 9,
                   .FontType = "보통",
                   .FontKind = "굴림체"}});
    run.Launch("42", env.MapsDir() + kCode + ".jpg");
}

QList<int> Seqs(const std::vector<StoredRow>& rows, std::optional<bool> marked = std::nullopt) {
    QList<int> out;
    for (const StoredRow& r : rows)
        if (!marked || r.IsDelete == *marked) out << r.MSeq;
    return out;
}

QImage Plain(const FrmMap& w) {
    QImage img(w.Picture1->Image().size(), w.Picture1->Image().format());
    img.fill(w.Picture1->Draw().BackColor);
    return img;
}

bool NearlyEqual(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
           std::abs(a.blue() - b.blue()) < 12;
}
} // namespace

class TstClear : public QObject {
    Q_OBJECT
private slots:
    // Yes clears; without a scripted answer the default button (No) is taken. Either way the
    // tool is dropped, and closing without other edits asks nothing: an unsaved clear is undone.
    void clearThenClose_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<QList<int>>("afterClose");
        // Cleared: the item deleted on its own before the clear comes back too.
        QTest::newRow("yes") << true << QList<int>{1, 2, 3} << QList<int>{1, 2, 3};
        // Not cleared: the item deleted on its own is purged as usual.
        QTest::newRow("default no") << false << QList<int>{2} << QList<int>{1, 3};
    }
    void clearThenClose() {
        QFETCH(bool, yes);
        QFETCH(QList<int>, marked);
        QFETCH(QList<int>, afterClose);
        TestEnv env;
        EditorRun run(env);
        SeedMap(env, run);
        FrmMap& w = run.Open();
        QVERIFY(run.dialogs.shown.empty());
        // One item deleted on its own first, with the Delete key.
        ItemBox& box = (*w.Picture2)(2);
        QTest::mouseClick(w.Picture1, Qt::LeftButton, Qt::NoModifier, box.geometry().center());
        QTest::keyClick(w.windowHandle(), Qt::Key_Delete);
        QVERIFY(!w.Picture2->Exists(2));
        // The delete is an edit; what follows is about the clear alone.
        QVERIFY(w.Document().IsChanged());
        w.Document().SetChanged(false);
        const QByteArray back = ReadBytes(w.Document().BackFile),
                         map = ReadBytes(w.Document().MapFile);
        const QImage canvas = w.Picture1->Image();
        const auto boxes = w.Picture2->Indexes();
        FrmMapProbe::Of(w).CurTool = 8;
        w.shpPointer->Move(200, 150);
        w.shpPointer->SetVisible(true);
        if (yes) run.dialogs.answers = {MsgResult::Yes};

        QTest::mouseClick(w.btnClear, Qt::LeftButton);

        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        const MsgBoxRequest& q = run.dialogs.shown[0].request;
        QCOMPARE(q.text, QString("약도를 다시 그리겠습니까?"));
        QCOMPARE(q.title, QString("화면 소거"));
        QCOMPARE(q.buttons, MsgButtons::YesNo);
        QCOMPARE(q.icon, MsgIcon::Question);
        QVERIFY(q.defaultButton == MsgResult::No);
        QCOMPARE(int(FrmMapProbe::Of(w).CurTool), 0);
        QVERIFY(!w.shpPointer->Visible());
        QCOMPARE(w.shpPointer->Left(), 435);
        QCOMPARE(w.shpPointer->Top(), 331);
        QCOMPARE(w.Document().IsCleared(), yes);
        QVERIFY(!w.Document().IsChanged());
        QVERIFY(w.Picture1->Image() == (yes ? Plain(w) : canvas));
        QCOMPARE(w.Picture2->Indexes(), yes ? std::vector<int>{} : boxes);
        QCOMPARE(Seqs(ReadRows(env, kCode), true), marked);
        if (yes) {
            QCOMPARE(w.Document().BaseSeq, std::int16_t(3));
            QCOMPARE(w.Document().CurSeq, std::int16_t(3));
        }

        run.Close();
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString());
        const auto kept = ReadRows(env, kCode);
        QCOMPARE(Seqs(kept), afterClose);
        QVERIFY(Seqs(kept, true).isEmpty());
        QCOMPARE(ReadBytes(env.MapsDir() + kCode + "_Back.jpg"), back);
        QCOMPARE(ReadBytes(env.MapsDir() + kCode + ".jpg"), map);
    }

    // A save after the clear makes it permanent: the old rows are gone and the pictures show
    // only what was drawn since.
    void clearThenSave() {
        TestEnv env;
        EditorRun run(env);
        SeedMap(env, run);
        FrmMap& w = run.Open();
        run.dialogs.answers = {MsgResult::Yes};
        QTest::mouseClick(w.btnClear, Qt::LeftButton);
        w.Picture1->Draw().BoxFilled(QPointF(200, 200), QPointF(240, 240), Qt::red);
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QVERIFY(!w.Document().IsCleared());
        QVERIFY(ReadRows(env, kCode).empty());
        run.Close();
        QVERIFY(ReadRows(env, kCode).empty());
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString());

        for (const QString& file : {kCode + "_Back.jpg", kCode + ".jpg"}) {
            const QImage saved(env.MapsDir() + file);
            QVERIFY2(!saved.isNull(), qPrintable(file));
            QVERIFY(NearlyEqual(saved.pixelColor(220, 220), Qt::red));
            // Where the old background and the old stamp were: plain white now.
            QVERIFY(NearlyEqual(saved.pixelColor(400, 300), Qt::white));
            QVERIFY(NearlyEqual(saved.pixelColor(20, 30), Qt::white));
        }
    }

    // A run that ends without its shut-down after a clear (killed, crashed; here the window is
    // destroyed without closing, which leaves the file as a kill would): the next run shows the
    // map again, as a close without saving would have left it, and its shut-down purges nothing.
    void clearSurvivesAnEndWithoutShutDown_data() {
        QTest::addColumn<bool>("addAfter");
        QTest::addColumn<bool>("saveAfter");
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("cleared") << false << false << QList<int>{1, 2, 3};
        QTest::newRow("cleared, a stamp added") << true << false << QList<int>{1, 2, 3, 4};
        QTest::newRow("cleared and saved: for good") << true << true << QList<int>{4};
    }
    void clearSurvivesAnEndWithoutShutDown() {
        QFETCH(bool, addAfter);
        QFETCH(bool, saveAfter);
        QFETCH(QList<int>, left);
        TestEnv env;
        {
            EditorRun run(env);
            SeedMap(env, run);
            FrmMap& w = run.Open();
            run.dialogs.answers = {MsgResult::Yes};
            QTest::mouseClick(w.btnClear, Qt::LeftButton);
            QCOMPARE(Seqs(ReadRows(env, kCode), true), (QList<int>{1, 2, 3}));
            if (addAfter) w.tbrButton[9]->trigger();
            if (saveAfter) QTest::mouseClick(w.btnSave, Qt::LeftButton);
            run.w.reset();
        }
        EditorRun next(env);
        next.Launch("42", env.MapsDir() + kCode + ".jpg");
        FrmMap& w = next.Open();
        QVERIFY(next.dialogs.shown.empty());
        QCOMPARE(Seqs(ReadRows(env, kCode), false), left);
        QCOMPARE(w.Picture2->Indexes().size(), std::size_t(left.size()));
        next.Close();
        QCOMPARE(Seqs(ReadRows(env, kCode)), left);
    }
};

QTEST_MAIN(TstClear)
#include "tst_clear.moc"
