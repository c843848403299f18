// Copying a map in customer A's run and pasting it in customer B's run, through the settings
// store; a paste that is refused or fails leaves B's rows, pictures and screen as they were.
#include "Dao.h"
#include "EditorFixture.h"
#include "Settings.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QToolButton>
#include <QtTest>

#include <csignal>

#include <sys/stat.h>

namespace {
// Drives whole editor runs to check that a map copied for one customer arrives complete in
// another's, or not at all. The setting 복사/User carries the copied customer's code from one run to
// the next, and rows and pictures are then read from that customer's files. Tests seed databases
// and pictures first, launch a run, click the buttons, and compare rows, files, canvas and
// counters. Refusals are judged against snapshots taken just before the click. The last test
// plants the remains of an interrupted paste and checks what the next start makes of them.
const QString kA = "00011";
const QString kB = "00022";

// Turns each row into one line of text with its stored values, so that whole tables can be
// compared or searched as string lists. The three texts go into one arg call, which keeps a "%1"
// inside one of them from being taken as a place marker for the next.
QStringList Dump(const std::vector<StoredRow>& rows) {
    QStringList out;
    for (const StoredRow& r : rows)
        out << QString("%1 %2 %3,%4,%5,%6 %7 %8 %9 %10 %11 %12 [%13] [%14] [%15]")
                   .arg(r.MSeq)
                   .arg(r.MPriority)
                   .arg(r.L)
                   .arg(r.T)
                   .arg(r.R)
                   .arg(r.B)
                   .arg(r.Fore)
                   .arg(r.Back)
                   .arg(r.picIndex)
                   .arg(r.Width)
                   .arg(r.FontWidth)
                   .arg(r.IsDelete)
                   .arg(r.MString, r.FontType, r.FontKind);
    return out;
}

// Rows marked as deleted are included, so a caller that cares about the mark has to look at
// IsDelete itself.
QList<int> Seqs(const std::vector<StoredRow>& rows) {
    QList<int> out;
    for (const StoredRow& r : rows)
        out << r.MSeq;
    return out;
}

// Every file and folder under the application folder, with a digest of each picture. Database
// files are compared by their rows: the engine may rewrite pages without changing a row.
QMap<QString, QByteArray> Files(const TestEnv& env) {
    QMap<QString, QByteArray> out;
    // Hidden entries are needed because staged pictures have names starting with a dot; one left
    // behind by a failed paste must show up as a difference.
    QDirIterator it(env.AppDir(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(env.AppDir().size());
        // A name containing ".mdb-" is not that of a database itself, such as 00011.mdb. Leaving
        // it out lets such a file come, change or go between two snapshots.
        if (name.contains(".mdb-")) continue;
        // The isFile test matters because one case creates a folder whose name ends in .jpg; a
        // folder is recorded by name with an empty value.
        if (name.endsWith(".jpg") && it.fileInfo().isFile())
            out[name] = QCryptographicHash::hash(ReadBytes(path), QCryptographicHash::Sha1).toHex();
        else
            out[name] = QByteArray();
    }
    return out;
}

// Customer A: a stamp and a text item (or nothing) on a red background.
void SeedA(const TestEnv& env, bool withRows = true) {
    // The two pictures differ in their green part, 0 against 128, so a later look at B's screen
    // can tell the background from the finished map.
    MakePicture(env.MapsDir() + kA + "_Back.jpg", QSize(490, 325), Qt::red);
    MakePicture(env.MapsDir() + kA + ".jpg", QSize(490, 325), QColor(255, 128, 0));
    if (!withRows) {
        SeedDatabase(env, kA, {});
        return;
    }
    // The numbers 3 and 5 leave gaps, so the row count (2) and the highest number (5) cannot be
    // confused. The row values also survive into the comparison of pasted rows.
    SeedDatabase(env, kA,
                 {{.MSeq = 3, .MPriority = 9, .L = 10, .T = 20, .R = 35, .B = 45, .picIndex = 1},
                  {.MSeq = 5,
                   .MPriority = 7,
                   .L = 100,
                   .T = 100,
                   .R = 160,
                   .B = 120,
                   .MString = "약국",
                   .picIndex = 2,
                   .FontWidth = 9,
                   .FontType = "보통",
                   .FontKind = "굴림체",
                   .Fore = 255}});
}

// Customer B: an existing map launched under a name of its own, or an untitled map; each row a
// stamp numbered by its MSeq, with box numbers boxBase + MSeq (beside A's, or the same as A's).
void LaunchB(EditorRun& run, const TestEnv& env, bool untitled, const QList<int>& seqs,
             int boxBase = 10) {
    // With the default boxBase, rows 1 and 2 become stamps at x = 30 and 60 with box numbers 11
    // and 12, clear of A's boxes 1 and 2. A boxBase of 0 makes them collide on purpose.
    std::vector<SeedRow> rows;
    for (int s : seqs)
        rows.push_back({.MSeq = std::int16_t(s),
                        .MPriority = 12,
                        .L = 30 * s,
                        .T = 200,
                        .R = 30 * s + 25,
                        .B = 225,
                        .picIndex = std::int16_t(s + boxBase)});
    SeedDatabase(env, kB, rows);
    // An untitled map is launched without a picture path and gets no picture files, though its
    // rows are already in the database.
    if (untitled) {
        run.Launch("22");
        return;
    }
    // The picture is named b-map and not after the customer code, so the switch to 00022.jpg after
    // a paste can be seen.
    MakePicture(env.MapsDir() + "b-map_Back.jpg", QSize(490, 325), Qt::blue);
    MakePicture(env.MapsDir() + "b-map.jpg", QSize(490, 325), Qt::cyan);
    run.Launch("22", env.MapsDir() + "b-map.jpg");
}

std::vector<int> Boxes(const FrmMap& w) {
    return w.Picture2->Indexes();
}

// Says what is broken before a refused paste. The value travels through an int column, and the
// switch in the test carries out the damage.
enum Damage { None, NoSourceBack, NoSourceMap, BadSourceDb, NoSourceDb, BlockedDestMap };
} // namespace

// QtTest runs a slot once for each row that its _data slot adds.
class TstCopyPaste : public QObject {
    Q_OBJECT
private slots:
    // The copy only records the customer: lines drawn before it are still asked about at the
    // exit, and 예 there saves them; an unchanged map closes without a question.
    void copy_data() {
        // The answer is the one given to the copy question. A refused copy must leave both
        // settings empty and show no popup.
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("copyVal");
        QTest::addColumn<int>("popups");
        QTest::newRow("drawn, yes") << MsgResult::Yes << true << kA << "1" << 1;
        QTest::newRow("drawn, no") << MsgResult::No << true << ""
                                   << "" << 0;
        QTest::newRow("unchanged, yes") << MsgResult::Yes << false << kA << "1" << 1;
    }
    void copy() {
        QFETCH(MsgResult, answer);
        QFETCH(bool, drawn);
        QFETCH(QString, user);
        QFETCH(QString, copyVal);
        QFETCH(int, popups);
        TestEnv env;
        SeedA(env);
        EditorRun a(env);
        a.Launch("11", env.MapsDir() + kA + ".jpg");
        FrmMap& w = a.Open();
        if (drawn) {
            auto* line = w.findChild<QToolButton*>("tbrTool_1");
            QVERIFY(line);
            QTest::mouseClick(line, Qt::LeftButton);
            a.Drag(w.Picture1, {20, 200}, {200, 200});
            a.Drag(w.Picture1, {20, 260}, {200, 260});
        }
        QCOMPARE(w.Document().IsChanged(), drawn);
        // The first answer is for the copy question, the second for the save question at the exit.
        // With an unchanged map the second is not asked for.
        a.dialogs.answers = {answer, MsgResult::Yes};
        QTest::mouseClick(w.btnCopy, Qt::LeftButton);
        QCOMPARE(a.dialogs.shown.size(), std::size_t(1));
        const MsgBoxRequest& q = a.dialogs.shown[0].request;
        QCOMPARE(q.text, QString("약도를 복사하시겠습니까?"));
        QCOMPARE(q.title, QString("약도복사"));
        QCOMPARE(q.buttons, MsgButtons::YesNo);
        QCOMPARE(q.icon, MsgIcon::Question);
        // The copy neither saves the map nor clears its changed state, which is why the exit still
        // asks.
        QCOMPARE(w.Document().IsChanged(), drawn);
        QCOMPARE(GetSetting("복사", "User"), user);
        QCOMPARE(GetSetting("복사", "CopyVal"), copyVal);
        QCOMPARE(int(a.dialogs.popups.size()), popups);
        if (popups)
            QCOMPARE(a.dialogs.popups[0], std::make_pair(QString("약도를 복사하였습니다."), 500L));

        QTest::mouseClick(w.btnExit, Qt::LeftButton);
        QVERIFY(w.ShutDownDone());
        // Nothing was drawn, so the copy question remains the only one shown.
        if (!drawn) {
            QCOMPARE(a.dialogs.shown.size(), std::size_t(1));
            return;
        }
        QCOMPARE(a.dialogs.shown.size(), std::size_t(2));
        QCOMPARE(a.dialogs.shown[1].request.text, kA + ".jpg를 저장하시겠습니까?");
        // 예 kept both lines: the saved background shows them in black on A's red.
        const QImage back =
            QImage(env.MapsDir() + kA + "_Back.jpg").convertToFormat(QImage::Format_RGB32);
        QVERIFY(!back.isNull());
        for (const QPoint p : {QPoint(110, 200), QPoint(110, 260)})
            QVERIFY2(qRed(back.pixel(p)) < 100, qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
        // Black has almost no red and the background is full of it, so the red channel alone
        // separates line from ground. The point at y = 230 lies between the lines at 200 and 260,
        // and the limits 100 and 200 leave room for JPEG losses.
        QVERIFY(qRed(back.pixel(110, 230)) > 200);
    }

    // On an existing map A's rows replace B's and keep their box numbers. On an untitled map B's
    // rows stay and A's boxes move up by B's highest box number: with 11 and 12 in use, 1 and 2
    // become 13 and 14 (shift 12); with 1 and 2 in use they become 3 and 4 (shift 2). The sequence
    // numbers do not move, so lastSeq is 5 in each case with source rows.
    void pasteTakesTheCopiedMap_data() {
        QTest::addColumn<bool>("untitled");
        QTest::addColumn<bool>("sourceRows");
        QTest::addColumn<QList<int>>("seqs");
        QTest::addColumn<std::vector<int>>("boxes");
        QTest::addColumn<int>("lastSeq");
        QTest::addColumn<int>("boxBase");  // B's box numbers: boxBase + MSeq
        QTest::addColumn<int>("picShift"); // how far A's box numbers move up in B
        QTest::newRow("existing map: replaced")
            << false << true << QList<int>{3, 5} << std::vector<int>{1, 2} << 5 << 10 << 0;
        // Kept rows keep their boxes; the pasted ones get numbers after them.
        QTest::newRow("untitled map: added") << true << true << QList<int>{1, 2, 3, 5}
                                             << std::vector<int>{11, 12, 13, 14} << 5 << 10 << 12;
        QTest::newRow("untitled map whose box numbers are the source's")
            << true << true << QList<int>{1, 2, 3, 5} << std::vector<int>{1, 2, 3, 4} << 5 << 0
            << 2;
        // The empty map pasted is the baseline too: the exit prompt counts from nothing.
        QTest::newRow("existing map: empty map pasted")
            << false << false << QList<int>{} << std::vector<int>{} << 0 << 10 << 0;
    }
    void pasteTakesTheCopiedMap() {
        QFETCH(bool, untitled);
        QFETCH(bool, sourceRows);
        QFETCH(QList<int>, seqs);
        QFETCH(std::vector<int>, boxes);
        QFETCH(int, lastSeq);
        QFETCH(int, boxBase);
        QFETCH(int, picShift);
        TestEnv env;
        SeedA(env, sourceRows);
        {
            // A's run is closed and destroyed before B's begins, since a paste from a customer who
            // is still open elsewhere is refused.
            EditorRun a(env);
            a.Launch("11", env.MapsDir() + kA + ".jpg");
            FrmMap& w = a.Open();
            a.dialogs.answers = {MsgResult::Yes};
            QTest::mouseClick(w.btnCopy, Qt::LeftButton);
            a.Close();
        }
        // Read after A has shut down, so the expectation is built from what the run left in the
        // database. The box numbers are then shifted as the paste should shift them.
        std::vector<StoredRow> pastedRows = ReadRows(env, kA);
        for (StoredRow& r : pastedRows)
            r.picIndex += picShift;
        const QStringList rowsOfA = Dump(pastedRows);

        EditorRun b(env);
        LaunchB(b, env, untitled, {1, 2}, boxBase);
        FrmMap& w = b.Open();
        QVERIFY(b.dialogs.shown.empty());
        // The count taken at opening covers B's own two rows; the checks after the paste show that
        // it is taken anew.
        QCOMPARE(w.Document().BaseCount, 2);
        // No answer is scripted here, so where the question appears its default button decides,
        // and the paste must go ahead on it.
        QTest::mouseClick(w.btnPaste, Qt::LeftButton);

        // Replacing an existing map needs consent; adding to an untitled one goes ahead without a
        // question.
        QCOMPARE(b.dialogs.shown.size(), std::size_t(untitled ? 0 : 1));
        if (!untitled) {
            const MsgBoxRequest& q = b.dialogs.shown[0].request;
            QCOMPARE(q.text, QString("복사하신 약도를 붙이겠습니까?"));
            QCOMPARE(q.title, QString("약도 붙여넣기"));
            QCOMPARE(q.buttons, MsgButtons::YesNo);
            QCOMPARE(q.icon, MsgIcon::Question);
        }
        QCOMPARE(b.dialogs.popups.size(), std::size_t(1));
        QCOMPARE(b.dialogs.popups[0], std::make_pair(QString("약도를 붙였습니다."), 700L));
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString());
        // The customer's pictures were replaced.
        QCOMPARE(GetSetting("환경설정", "MapChange"), QString("1"));

        const auto rows = ReadRows(env, kB);
        QCOMPARE(Seqs(rows), seqs);
        const QStringList rowsOfB = Dump(rows);
        // Containment is tested and not equality, because an untitled map also holds B's own rows.
        // The sequence numbers compared above already rule out extra ones.
        for (const QString& r : rowsOfA)
            QVERIFY2(rowsOfB.contains(r), qPrintable(r));
        // Equal bytes mean that the pictures were copied as files; decoding and encoding them
        // again as JPEG would be likely to alter them.
        QCOMPARE(ReadBytes(env.MapsDir() + kB + "_Back.jpg"),
                 ReadBytes(env.MapsDir() + kA + "_Back.jpg"));
        QCOMPARE(ReadBytes(env.MapsDir() + kB + ".jpg"), ReadBytes(env.MapsDir() + kA + ".jpg"));

        // The document now points to files named after the customer code, whatever picture it was
        // launched with.
        QCOMPARE(w.Document().MapFile, env.MapsDir() + kB + ".jpg");
        QCOMPARE(w.Document().BackFile, env.MapsDir() + kB + "_Back.jpg");
        QCOMPARE(w.windowTitle(), "Plandra - " + w.Document().MapFile);
        const QColor c = w.Picture1->Image().pixelColor(300, 60);
        // The point lies clear of the seeded items. Low green proves that the red background is
        // shown and not the orange map picture.
        QVERIFY2(c.red() > 240 && c.green() < 20 && c.blue() < 20, qPrintable(c.name()));
        QCOMPARE(Boxes(w), boxes);
        for (int n : boxes)
            QVERIFY((*w.Picture2)(n).isVisible());
        // Count and highest number are separate baselines: the untitled case ends with 4 rows but
        // a last number of 5.
        QCOMPARE(w.Document().BaseCount, std::int32_t(seqs.size()));
        QCOMPARE(w.Document().BaseSeq, std::int16_t(lastSeq));
        QCOMPARE(w.Document().CurSeq, std::int16_t(lastSeq));
        QVERIFY(w.Document().IsPasted());

        // Every item is drawn into the saved map.
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QCOMPARE(b.dialogs.shown.size(), std::size_t(untitled ? 0 : 1));
        // Saving draws the items into the picture but leaves their boxes in place for further
        // editing.
        QCOMPARE(Boxes(w), boxes);

        // An unedited paste stays without a question.
        b.Close();
        // The paste and the save together leave nothing to ask about at the close.
        QCOMPARE(b.dialogs.shown.size(), std::size_t(untitled ? 0 : 1));
        QCOMPARE(GetSetting("사용자", "MapVal"), env.MapsDir() + kB + ".jpg");
        QCOMPARE(Seqs(ReadRows(env, kB)), seqs);
    }

    // Each of these shows what it says (or nothing) and leaves both customers as they were.
    void pasteRefusedChangesNothing_data() {
        // The texts are the beginnings of the expected messages, in order. Their order also shows
        // when a check happens: an unusable customer code or the customer's own code ends the
        // paste before the question, while missing or damaged source files are reported after it.
        // Rows with an untitled map have no question.
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("untitled");
        QTest::addColumn<QList<int>>("ownSeqs");
        QTest::addColumn<int>("damage");
        QTest::addColumn<bool>("answerNo");
        QTest::addColumn<QStringList>("texts");
        const QString ask = "복사하신 약도를 붙이겠습니까?";
        const QList<int> own{1, 2};
        // Refusing by hand counts as a normal end: the question is the only text and no error is
        // recorded.
        QTest::newRow("answered no") << kA << false << own << int(None) << true << QStringList{ask};
        QTest::newRow("nothing copied") << "" << false << own << int(None) << false
                                        << QStringList{"이전에 복사한 약도가 없습니다."};
        // Pasting a customer's map onto itself does nothing and says nothing, and the short code
        // "22" must be recognised as 00022.
        QTest::newRow("same customer") << kB << false << own << int(None) << false << QStringList{};
        QTest::newRow("same customer, short")
            << "22" << false << own << int(None) << false << QStringList{};
        QTest::newRow("code with path characters")
            << "../x" << false << own << int(None) << false << QStringList{"오류 번호 : 1001\n\r"};
        QTest::newRow("code with letters")
            << "1a" << true << own << int(None) << false << QStringList{"오류 번호 : 1001\n\r"};
        QTest::newRow("source background missing")
            << kA << false << own << int(NoSourceBack) << false
            << QStringList{ask, "오류 번호 : 53\n\r"};
        QTest::newRow("source map picture missing")
            << kA << true << own << int(NoSourceMap) << false << QStringList{"오류 번호 : 53\n\r"};
        QTest::newRow("source database damaged") << kA << false << own << int(BadSourceDb) << false
                                                 << QStringList{ask, "오류 번호 : 26\n\r"};
        QTest::newRow("source database missing") << kA << false << own << int(NoSourceDb) << false
                                                 << QStringList{ask, "오류 번호 : 53\n\r"};
        // An untitled map keeps its own rows 2 and 3, and A brings 3 and 5, so number 3 would
        // exist twice. The message has to name it.
        QTest::newRow("sequence numbers collide")
            << kA << true << QList<int>{2, 3} << int(None) << false
            << QStringList{"오류 번호 : 1555\n\r"
                           "오류 내용 : 일련번호가 같은 자료가 이미 있습니다. (MSeq 3)"};
        // The text stops before the number, so the row accepts whatever error the failed write
        // reports.
        QTest::newRow("destination picture cannot be written")
            << kA << false << own << int(BlockedDestMap) << false
            << QStringList{ask, "오류 번호 : "};
    }
    void pasteRefusedChangesNothing() {
        QFETCH(QString, user);
        QFETCH(bool, untitled);
        QFETCH(QList<int>, ownSeqs);
        QFETCH(int, damage);
        QFETCH(bool, answerNo);
        QFETCH(QStringList, texts);
        TestEnv env;
        SeedA(env);
        const QStringList rowsOfA = Dump(ReadRows(env, kA));
        // The setting is written directly and no copy is made, which allows codes that a real copy
        // would not leave there.
        SaveSetting("복사", "User", user);
        switch (damage) {
        case NoSourceBack: QVERIFY(QFile::remove(env.MapsDir() + kA + "_Back.jpg")); break;
        case NoSourceMap: QVERIFY(QFile::remove(env.MapsDir() + kA + ".jpg")); break;
        case NoSourceDb: QVERIFY(QFile::remove(env.DbDir() + kA + ".mdb")); break;
        case BadSourceDb: {
            QFile f(env.DbDir() + kA + ".mdb");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file still exists but has no usable database content, which separates this case
            // (error 26) from a missing file (error 53).
            f.write(QByteArray(4096, 'x'));
            break;
        }
        case BlockedDestMap:
            // The background copy goes through, the map picture cannot: the first is put back.
            MakePicture(env.MapsDir() + kB + "_Back.jpg", QSize(490, 325), Qt::green);
            // A folder with the picture's name blocks the second write, so the paste fails
            // halfway, after the background has been replaced.
            QVERIFY(QDir().mkpath(env.MapsDir() + kB + ".jpg"));
            break;
        }
        EditorRun b(env);
        LaunchB(b, env, untitled, ownSeqs);
        FrmMap& w = b.Open();
        QVERIFY(b.dialogs.shown.empty());
        // Unsaved strokes are part of what the screen must show again.
        w.Picture1->Draw().BoxFilled(QPointF(200, 100), QPointF(260, 140), Qt::magenta);

        // The snapshots are taken after the window has opened and the stroke is drawn, so whatever
        // opening itself changes is not blamed on the paste.
        const auto files = Files(env);
        const QStringList rowsOfB = Dump(ReadRows(env, kB));
        const QImage canvas = w.Picture1->Image();
        const auto boxes = Boxes(w);
        const QString caption = w.windowTitle(), mapFile = w.Document().MapFile,
                      backFile = w.Document().BackFile;
        // The four counters are compared as one tuple. CurPicIndex is among them because a failed
        // paste must not use up box numbers either.
        const auto counters = std::make_tuple(w.Document().BaseCount, w.Document().BaseSeq,
                                              w.Document().CurSeq, w.Document().CurPicIndex);

        // In the other rows that show a question its default button is taken, so the paste runs on
        // to the failure being tested.
        if (answerNo) b.dialogs.answers = {MsgResult::No};
        QTest::mouseClick(w.btnPaste, Qt::LeftButton);

        // QCOMPARE leaves the function on a mismatch, so the loop below cannot index past the
        // dialogs that were shown.
        QCOMPARE(int(b.dialogs.shown.size()), int(texts.size()));
        for (int i = 0; i < texts.size(); ++i) {
            const MsgBoxRequest& r = b.dialogs.shown[std::size_t(i)].request;
            QVERIFY2(r.text.startsWith(texts[i]), qPrintable(r.text));
            if (r.buttons == MsgButtons::OkOnly) {
                QCOMPARE(r.title, QString("Plandra"));
                QCOMPARE(r.icon, MsgIcon::None);
            }
        }
        // Only a final text that starts as an error message counts as an error. "Nothing copied"
        // is a plain notice, and the empty list of the same-customer rows is tested before last()
        // is called.
        const bool error = !texts.isEmpty() && texts.last().startsWith("오류 번호");
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString(error ? "1" : ""));
        QVERIFY(b.dialogs.popups.empty());
        QVERIFY(!w.Document().IsPasted());

        // Covers leftovers as well as changes: the first picture must have its old content back
        // and no staged file may remain.
        QCOMPARE(Files(env), files);
        QCOMPARE(Dump(ReadRows(env, kB)), rowsOfB);
        // With the source database overwritten or removed there are no rows of A to read back.
        if (damage != BadSourceDb && damage != NoSourceDb)
            QCOMPARE(Dump(ReadRows(env, kA)), rowsOfA);
        // The canvas includes the unsaved magenta stroke, so reloading the picture from disk would
        // not be enough to pass.
        QVERIFY(w.Picture1->Image() == canvas);
        QCOMPARE(Boxes(w), boxes);
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(w.Document().MapFile, mapFile);
        QCOMPARE(w.Document().BackFile, backFile);
        QVERIFY(std::make_tuple(w.Document().BaseCount, w.Document().BaseSeq, w.Document().CurSeq,
                                w.Document().CurPicIndex) == counters);
    }

    // The copied customer is open in another editor (its own process): the paste is refused,
    // naming that customer, and changes nothing; once that editor has closed, it goes ahead.
    void pasteFromACustomerOpenElsewhere() {
        TestEnv env;
        SeedA(env);
        // The second editor is started without arguments and learns its customer from these
        // settings, so they must be stored before the process starts.
        SaveSetting("사용자", "Code", "11");
        SaveSetting("사용자", "MapVal", env.MapsDir() + kA + ".jpg");
        QProcess other;
        QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the second process run without a display. The next two
        // variables point it at this test's settings and application folder, so both editors work
        // on the same customers.
        penv.insert("QT_QPA_PLATFORM", "offscreen");
        penv.insert("XDG_CONFIG_HOME", env.Root() + "/config");
        penv.insert("PLANDRA_APP_DIR", env.AppDir());
        other.setProcessEnvironment(penv);
        other.start(PLANDRA_EDITOR_EXE, QStringList());
        QVERIFY(other.waitForStarted());
        // Open once it has written its start-up flags after taking its lock.
        QVERIFY(QTest::qWaitFor([&] { return GetSetting("환경설정", "Plandra") == "0"; }, 20000));
        SaveSetting("복사", "User", kA);

        EditorRun b(env);
        LaunchB(b, env, false, {1, 2});
        FrmMap& w = b.Open();
        const auto rowsBefore = Dump(ReadRows(env, kB));
        const auto filesBefore = Files(env);
        b.dialogs.answers = {MsgResult::Yes};
        QTest::mouseClick(w.btnPaste, Qt::LeftButton);
        // The question comes first and the refusal second, so the other editor is noticed only
        // after the user has agreed.
        QCOMPARE(b.dialogs.shown.size(), std::size_t(2));
        const QString refusal = b.dialogs.LastText();
        QVERIFY2(refusal.startsWith("오류 번호 : 1007\n\r") && refusal.contains(kA),
                 qPrintable(refusal));
        QCOMPARE(Dump(ReadRows(env, kB)), rowsBefore);
        QCOMPARE(Files(env), filesBefore);
        QCOMPARE(Boxes(w), (std::vector<int>{11, 12}));

        ::kill(pid_t(other.processId()), SIGTERM);
        // Waiting for the process to end matters: until it is gone the customer may still count as
        // open and the second paste would be refused.
        QVERIFY(other.waitForFinished(20000));
        b.dialogs.answers = {MsgResult::Yes};
        QTest::mouseClick(w.btnPaste, Qt::LeftButton);
        // One more dialog than before, the question itself; an error would have made it four.
        QCOMPARE(b.dialogs.shown.size(), std::size_t(3));
        // B's rows 1 and 2 were replaced by A's, which shows that the earlier refusal left the
        // paste usable.
        QCOMPARE(Seqs(ReadRows(env, kB)), (QList<int>{3, 5}));
    }

    // A paste of a map whose rows are all marked deleted (cleared and not saved): the items
    // placed next take keys above the marked ones, and the pasted pictures stay the
    // customer's whatever the exit prompt's answer.
    void pasteOfAClearedMap() {
        TestEnv env;
        MakePicture(env.MapsDir() + kA + "_Back.jpg", QSize(490, 325), Qt::red);
        MakePicture(env.MapsDir() + kA + ".jpg", QSize(490, 325), Qt::red);
        std::vector<SeedRow> marked;
        // Four rows, all marked, so the customer has keys in use but no visible item.
        for (std::int16_t s = 1; s <= 4; ++s)
            marked.push_back({.MSeq = s, .MPriority = 9, .picIndex = s, .IsDelete = true});
        SeedDatabase(env, kA, marked);
        // The customer code alone is enough for a paste; CopyVal is not set here.
        SaveSetting("복사", "User", kA);
        EditorRun b(env);
        LaunchB(b, env, false, {1, 2});
        FrmMap& w = b.Open();
        b.dialogs.answers = {MsgResult::Yes};
        QTest::mouseClick(w.btnPaste, Qt::LeftButton);
        // The two baselines part ways: marked rows do not count as items, so the count is 0, yet
        // their keys are still taken, so the last number is 4.
        QCOMPARE(w.Document().BaseCount, 0);
        QCOMPARE(w.Document().BaseSeq, std::int16_t(4));
        QCOMPARE(w.Document().CurSeq, std::int16_t(4));

        w.tbrButton[9]->trigger();
        // The paste question is the only dialog so far. Numbering from the count would have given
        // the new stamp key 1, which a marked row still holds.
        QVERIFY2(b.dialogs.shown.size() == 1, qPrintable(b.dialogs.LastText()));
        std::vector<StoredRow> rows = ReadRows(env, kB);
        QCOMPARE(Seqs(rows), (QList<int>{1, 2, 3, 4, 5}));
        // The last row is the new one, key 5, and the only one in the list expected to be live.
        QVERIFY(!rows.back().IsDelete);

        b.dialogs.answers = {MsgResult::No};
        b.Close();
        QCOMPARE(b.dialogs.shown.size(), std::size_t(2));
        // Answering No drops the added stamp, and the marked rows are purged at shut-down, so
        // nothing remains.
        QCOMPARE(Seqs(ReadRows(env, kB)), QList<int>{});
        QCOMPARE(GetSetting("환경설정", "MapChange"), QString("1"));
        // No takes back the edits made since the paste but not the paste's pictures, which still
        // equal A's.
        QCOMPARE(ReadBytes(env.MapsDir() + kB + ".jpg"), ReadBytes(env.MapsDir() + kA + ".jpg"));
    }

    // A paste cut off by a crash, as the next start of the customer finds it: pictures staged
    // under the paste's number, and the number the database holds (-1: no record at all).
    // Only a committed paste's own plain files are put in place; the record goes with them.
    void cutOffPasteAtNextStart_data() {
        // The number is the part of the file name that must match the record, written as eight
        // lower-case hex digits: 0xabcd belongs to 0000abcd. The column staged is the customer in
        // the name, kept says whether the staged files still exist after the start, and shown is
        // the colour expected afterwards, red for the staged pictures and blue for the old ones.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("staged");
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QColor>("shown");
        QTest::newRow("rows committed: the pictures are put in place")
            << "0000abcd"
            << "00022" << 0xabcd << "file" << false << QColor(Qt::red);
        // The database holds 0x1234, which does not match 0000abcd, so the rows of that paste
        // never arrived and its pictures must not be used.
        QTest::newRow("rows not committed: the staged pictures are dropped")
            << "0000abcd"
            << "00022" << 0x1234 << "file" << false << QColor(Qt::blue);
        QTest::newRow("another customer's paste is left alone")
            << "0000abcd"
            << "00033" << 0xabcd << "file" << true << QColor(Qt::blue);
        // Names a paste never writes are no staged pictures.
        QTest::newRow("upper-case number: left alone")
            << "0000ABCD"
            << "00022" << 0xabcd << "file" << true << QColor(Qt::blue);
        QTest::newRow("short number: left alone")
            << "abcd"
            << "00022" << 0xabcd << "file" << true << QColor(Qt::blue);
        // Left by someone else: no paste of this database wrote them.
        QTest::newRow("no paste recorded: dropped")
            << "00000000"
            << "00022" << -1 << "file" << false << QColor(Qt::blue);
        // Here the number in the name and the record agree, both being 0, and still the pictures
        // are dropped: 0 means that no paste is pending.
        QTest::newRow("a record that reads as 0: dropped")
            << "00000000"
            << "00022" << 0 << "file" << false << QColor(Qt::blue);
        // A matching number is not enough; the staged entry must also be a plain file. Otherwise a
        // link could put a picture from another place into the map.
        QTest::newRow("links under the committed number: dropped")
            << "0000abcd"
            << "00022" << 0xabcd << "link" << false << QColor(Qt::blue);
        QTest::newRow("FIFOs under the committed number: dropped")
            << "0000abcd"
            << "00022" << 0xabcd << "fifo" << false << QColor(Qt::blue);
    }
    void cutOffPasteAtNextStart() {
        QFETCH(QString, number);
        QFETCH(QString, staged);
        QFETCH(int, record);
        QFETCH(QString, kind);
        QFETCH(bool, kept);
        QFETCH(QColor, shown);
        TestEnv env;
        SeedDatabase(env, kB, {});
        MakePicture(env.MapsDir() + kB + "_Back.jpg", QSize(490, 325), Qt::blue);
        MakePicture(env.MapsDir() + kB + ".jpg", QSize(490, 325), Qt::blue);
        // Background and map picture are staged as a pair under the same number and customer.
        const QStringList names{".plandra-paste." + number + "." + staged + "_Back.jpg",
                                ".plandra-paste." + number + "." + staged + ".jpg"};
        // The link's target lies outside the map folder, so the test can check that dropping the
        // link leaves the target alone.
        const QString planted = env.Root() + "/planted.jpg";
        MakePicture(planted, QSize(490, 325), Qt::red);
        for (const QString& name : names) {
            const QString path = env.MapsDir() + name;
            // Opening a FIFO for reading blocks until something writes to it, so the start must
            // recognise its kind before reading it, or the fifo row would hang.
            if (kind == "link")
                QVERIFY(QFile::link(planted, path));
            else if (kind == "fifo")
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            else
                MakePicture(path, QSize(490, 325), Qt::red);
        }
        // The table is created only when there is a record, so -1 also covers a database that has
        // no PasteState table.
        if (record >= 0) {
            auto db = Workspace::Default().OpenDatabase(env.DbDir() + kB + ".mdb");
            db->Execute("CREATE TABLE PasteState (Id INTEGER)");
            db->Execute("INSERT INTO PasteState (Id) VALUES (?)", {record});
            // Closed before the editor is launched, so the record is in the file and no second
            // connection is open on it.
            db->Close();
        }
        EditorRun b(env);
        b.Launch("22", env.MapsDir() + kB + ".jpg");
        FrmMap& w = b.Open();
        QVERIFY2(b.dialogs.shown.empty(), qPrintable(b.dialogs.LastText()));
        for (const QString& name : names)
            QCOMPARE(QFile::exists(env.MapsDir() + name), kept);
        // JPEG colours, near enough.
        auto near = [&](QColor c) {
            // Green is left out because the pictures are either red or blue; a tolerance of 8
            // absorbs JPEG rounding.
            return std::abs(c.red() - shown.red()) < 8 && std::abs(c.blue() - shown.blue()) < 8;
        };
        for (const QString& picture : {kB + "_Back.jpg", kB + ".jpg"}) {
            const QFileInfo info(env.MapsDir() + picture);
            // isFile follows a link to its target, so the link test is needed as well to prove
            // that a real file is in place.
            QVERIFY(info.isFile() && !info.isSymLink());
            QVERIFY(near(QImage(info.filePath()).pixelColor(50, 50)));
        }
        // The canvas must show the same result as the files, so the staged pictures have to be
        // settled before the map is loaded.
        QVERIFY(near(w.Picture1->Image().pixelColor(50, 50)));
        // Removing a staged link must remove the link itself and not the picture it points to.
        QVERIFY(QFileInfo(planted).isFile());
        // Nothing is left for a later start to finish.
        QCOMPARE(w.Document().MapData->PicturesMark(), 0);
    }
};

QTEST_MAIN(TstCopyPaste)
#include "tst_copypaste.moc"
