// Start-up of the editor: the launch contract, the preferences, the database file, and the
// failures that end start-up under the error convention with the window still usable.
#include "EditorFixture.h"
#include "FileLock.h"
#include "Fonts.h"
#include "FrmMapProbe.h"
#include "GobalMod.h"
#include "Settings.h"

#include <QDirIterator>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <turbojpeg.h>

#include <csignal>
#include <vector>

namespace {
// A map of two stamps, loaded as the program loads it: the boxes wait for the first frame.
// Untitled, or the customer's own map picture.
FrmMap& LoadTwoStampsForFirstFrame(const TestEnv& env, EditorRun& run, bool titled = false) {
    if (titled) {
        run.Launch("1", env.MapsDir() + "00001.jpg");
        MakePicture(env.MapsDir() + "00001_Back.jpg", QSize(490, 325), Qt::white);
    }
    SeedDatabase(env, "00001",
                 {{.MSeq = 1, .MPriority = 9, .L = 10, .T = 20, .R = 35, .B = 45, .picIndex = 1},
                  {.MSeq = 2, .MPriority = 10, .L = 50, .T = 20, .R = 75, .B = 45, .picIndex = 2}});
    RegisterFontSubstitutes();
    run.w = std::make_unique<FrmMap>(&run.dialogs);
    run.w->Form_Load(FrmMap::MapBuild::AfterFirstFrame);
    return *run.w;
}

// Labels and stamps in turn, the labels in the text tool's font columns, the stamps without.
std::vector<SeedRow> LabelsAndStamps(int count) {
    std::vector<SeedRow> rows;
    for (int i = 1; i <= count; ++i) {
        const int x = (i * 37) % 440, y = (i * 53) % 280;
        if (i % 2 == 1)
            rows.push_back({.MSeq = std::int16_t(i),
                            .MPriority = 7,
                            .L = x,
                            .T = y,
                            .R = x + 40,
                            .B = y + 14,
                            .MString = QString("가게 %1호").arg(i),
                            .picIndex = std::int16_t(i),
                            .FontWidth = 9,
                            .FontType = "보통",
                            .FontKind = "NanumGothic"});
        else
            rows.push_back({.MSeq = std::int16_t(i),
                            .MPriority = std::int16_t(9 + i % 11),
                            .L = x,
                            .T = y,
                            .R = x + 25,
                            .B = y + 25,
                            .picIndex = std::int16_t(i)});
    }
    return rows;
}

QString CacheSize(Database& db) {
    return db.OpenRecordset("PRAGMA cache_size")->Fields(0).toString();
}

// Every value of the settings store but the error flag, and every file with its bytes.
QMap<QString, QString> Everything(const TestEnv& env) {
    // The prefixes "setting " and "file " keep the two kinds of key apart in one map. Comparing
    // two such maps therefore shows an entry that was added, removed or changed.
    QMap<QString, QString> out;
    QSettings store(SettingsFilePath(), QSettings::IniFormat);
    // The error flag is left out because a refused start-up sets it to "1" itself, which would
    // make the comparison fail even when nothing else had changed.
    for (const QString& key : store.allKeys())
        if (key != "환경설정/OccurErr") out["setting " + key] = store.value(key).toString();
    // Hidden entries must be asked for because the customer lock files have names that start with
    // a dot. Without Subdirectories the files in folders below the program's own would not be
    // listed.
    QDirIterator it(env.AppDir(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // Base64 carries arbitrary bytes through a QString without loss. A file that cannot be
        // opened gives "?", which is not a Base64 character, so it differs from real content and
        // also from an empty file.
        out["file " + f.fileName()] = f.open(QIODevice::ReadOnly) ? f.readAll().toBase64() : "?";
    }
    return out;
}
} // namespace

class TstStartup : public QObject {
    Q_OBJECT
private slots:
    // held: the customer whose lock another editor holds ("" none); stale: a lock file left by
    // an editor that crashed; removed: the held lock's file deleted since. Only the customer's
    // own lock, while held, refuses the start-up, whatever became of its file.
    void customerLock_data() {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same customer open in another editor") << "00042" << false << false << true;
        QTest::newRow("same customer, its lock file deleted") << "00042" << false << true << true;
        QTest::newRow("another customer open in another editor")
            << "00007" << false << false << false;
        QTest::newRow("lock file left by a crashed editor") << "" << true << false << false;
    }
    void customerLock() {
        QFETCH(QString, held);
        QFETCH(bool, stale);
        QFETCH(bool, removed);
        QFETCH(bool, refused);
        TestEnv env;
        SeedDatabase(
            env, "00042",
            {{.MSeq = 1, .MPriority = 9, .L = 10, .T = 10, .R = 35, .B = 35, .picIndex = 1},
             {.MSeq = 2,
              .MPriority = 9,
              .L = 50,
              .T = 10,
              .R = 75,
              .B = 35,
              .picIndex = 2,
              .IsDelete = true}});
        MakePicture(env.MapsDir() + "00042_Back.jpg", QSize(490, 325), Qt::white);
        MakePicture(env.MapsDir() + "00042.jpg", QSize(490, 325), Qt::white);
        EditorRun run(env);
        run.Launch("42", env.MapsDir() + "00042.jpg");
        // What the other editor's run has left in the store so far.
        SaveSetting("환경설정", "Plandra", "0");
        SaveSetting("환경설정", "MapChange", "1");
        SaveSetting("환경설정", "글꼴크기", "5");
        std::unique_ptr<FileLock> other;
        if (!held.isEmpty()) other = FileLock::TryLock(env.DbDir() + "." + held + ".lock");
        if (stale) QFile(env.DbDir() + ".00042.lock").open(QIODevice::WriteOnly);
        if (removed) QVERIFY(QFile::remove(env.DbDir() + "." + held + ".lock"));
        const auto before = Everything(env);

        FrmMap& w = run.Open();
        QCOMPARE(w.Refused(), refused);
        if (!refused) {
            QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
            QCOMPARE(w.Picture2->Count(), 2); // the template and the live stamp
            // Held for the whole run: a second start-up on the customer is refused.
            QVERIFY(!FileLock::TryLock(env.DbDir() + ".00042.lock"));
            run.Close();
            QVERIFY(FileLock::TryLock(env.DbDir() + ".00042.lock"));
            return;
        }
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        const MsgBoxRequest& r = run.dialogs.shown[0].request;
        QCOMPARE(r.text,
                 QString("오류 번호 : 1006\n\r오류 내용 : 이 고객의 약도를 다른 약도 편집기에서 "
                         "편집하고 있습니다. 그 편집기를 닫은 뒤 다시 여십시오. (00042)"));
        QCOMPARE(r.title, QString("Plandra"));
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString("1"));
        QVERIFY(!MapDb);
        run.Close();
        run.w.reset();
        // Nothing of the other run's is touched: rows (the marked one too), pictures, settings.
        QCOMPARE(Everything(env), before);
    }

    // A machine of map files never loads the server's client library (it costs every start-up
    // and its memory); the map is opened, a stamp stored, and the window closed first.
    void mapFilesLoadNoServerLibrary() {
        TestEnv env;
        {
            EditorRun run(env);
            FrmMap& w = run.Open();
            QVERIFY(w.Document().MapData);
            w.tbrTool_ButtonClick(9);
            QCOMPARE(w.Document().MapData->LiveCount(), 1);
        }
        QFile maps("/proc/self/maps");
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY2(!maps.readAll().contains("libpq.so"), "libpq is loaded");
    }

    void emptyStoreGivesDefaults() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        QVERIFY(run.dialogs.shown.empty());
        QCOMPARE(CustCode, QString("00001"));
        QCOMPARE(w.Document().MapFile, env.MapsDir() + "Utitle.jpg");
        QVERIFY(IsNewMap);
        QVERIFY(w.Document().BackFile.isEmpty());
        QCOMPARE(w.picFore->BackColor(), 0);
        QCOMPARE(w.picBack->BackColor(), 16777215);
        QCOMPARE(w.Combo1[1]->currentText(), QString("보통"));
        QCOMPARE(w.Combo1[2]->currentText(), QString("9"));
        QCOMPARE(w.Combo1[0]->currentText(), QString("NanumGothicCoding"));
        QCOMPARE(w.Combo1[2]->count(), 20);
        QVERIFY(QFileInfo(env.MapsDir()).isDir());
        QVERIFY(QFileInfo::exists(env.DbDir() + "00001.mdb"));
        QCOMPARE(w.windowTitle(), "Plandra - " + w.Document().MapFile);
        QVERIFY(!FrmMapProbe::Of(w).IsLoading);
        QCOMPARE(FrmMapProbe::Of(w).CanvasHwnd, static_cast<QWidget*>(w.Picture1));
        QCOMPARE(GetSetting("환경설정", "Plandra"), QString("0"));
        QCOMPARE(GetSetting("환경설정", "MapChange"), QString("0"));
        run.Close();
        QCOMPARE(GetSetting("환경설정", "Plandra"), QString("1"));
        QCOMPARE(GetSetting("사용자", "MapVal"), env.MapsDir() + "Utitle.jpg");
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString());
    }

    void launchValues_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("mapVal");
        QTest::addColumn<QString>("custCode");
        QTest::addColumn<QString>("backFile");
        QTest::newRow("code 42") << "42"
                                 << "/m/00042.jpg"
                                 << "00042"
                                 << "/m/00042_Back.jpg";
        QTest::newRow("six digits") << "123456"
                                    << "/m/a.jpg"
                                    << "123456"
                                    << "/m/a_Back.jpg";
        QTest::newRow("leading zeros") << "007"
                                       << "/m/x.jpg"
                                       << "00007"
                                       << "/m/x_Back.jpg";
        QTest::newRow("dot in a folder") << "5"
                                         << "/home/a/.local/x/00042.jpg"
                                         << "00005"
                                         << "/home/a/.local/x/00042_Back.jpg";
        QTest::newRow("dots in the name") << "5"
                                          << "/m/old.data.jpg"
                                          << "00005"
                                          << "/m/old.data_Back.jpg";
    }
    void launchValues() {
        QFETCH(QString, code);
        QFETCH(QString, mapVal);
        QFETCH(QString, custCode);
        QFETCH(QString, backFile);
        TestEnv env;
        EditorRun run(env);
        run.Launch(code, mapVal);
        FrmMap& w = run.Open();
        // The background file does not exist: start-up reports it at the picture step.
        QCOMPARE(CustCode, custCode);
        QCOMPARE(w.Document().BackFile, backFile);
        QCOMPARE(w.Document().MapFile, mapVal);
        QVERIFY(!IsNewMap);
        QVERIFY(QFileInfo::exists(env.DbDir() + custCode + ".mdb"));
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        QVERIFY(run.dialogs.LastText().startsWith("오류 번호 : 53\n\r"));
    }

    void mapFolderFromSettings() {
        TestEnv env;
        EditorRun run(env);
        run.Launch("", "", env.Root() + "/pics/");
        FrmMap& w = run.Open();
        QCOMPARE(MapFolder, env.Root() + "/pics/");
        QCOMPARE(w.Document().MapFile, env.Root() + "/pics/Utitle.jpg");
    }

    // Two runs share one TestEnv: the first stores its choices at Close and the second reads them
    // at start-up. The inner block destroys the first window before the second run begins.
    void storedPreferencesRestored() {
        TestEnv env;
        {
            EditorRun first(env);
            FrmMap& w = first.Open();
            w.Combo1[0]->setCurrentIndex(2);
            w.Combo1[1]->setCurrentIndex(3);
            w.Combo1[2]->setCurrentIndex(10);
            // Both colours differ from the defaults 0 and 16777215, so the second run cannot pass
            // by falling back to defaults.
            w.picFore->SetBackColor(255);
            w.picBack->SetBackColor(0x00FF00);
            first.Close();
        }
        EditorRun second(env);
        FrmMap& w = second.Open();
        QCOMPARE(w.Combo1[0]->currentIndex(), 2);
        QCOMPARE(w.Combo1[1]->currentText(), QString("굵게 기울임꼴"));
        // The stored value is a position in the list, not a size: entry 10, counted from 0, is the
        // text "18".
        QCOMPARE(w.Combo1[2]->currentText(), QString("18"));
        QCOMPARE(w.picFore->BackColor(), 255);
        QCOMPARE(w.picBack->BackColor(), 0x00FF00);
    }

    void minusOneMeansDefault() {
        TestEnv env;
        for (const char* key : {"글꼴", "글꼴유형", "글꼴크기", "Fore", "Back"})
            SaveSetting("환경설정", key, "-1");
        EditorRun run(env);
        FrmMap& w = run.Open();
        QVERIFY(run.dialogs.shown.empty());
        QCOMPARE(w.Combo1[0]->currentIndex(), int(FrmMapProbe::Of(w).DefFontIndex));
        QCOMPARE(w.Combo1[2]->currentText(), QString("9"));
        QCOMPARE(w.picBack->BackColor(), 16777215);
    }

    // Each of these ends start-up under the error convention; the window stays open.
    void badInputEndsStartup_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("number");
        QTest::newRow("font not a number") << "환경설정"
                                           << "글꼴"
                                           << "abc" << 13;
        QTest::newRow("size outside list") << "환경설정"
                                           << "글꼴크기"
                                           << "20" << 380;
        QTest::newRow("style negative") << "환경설정"
                                        << "글꼴유형"
                                        << "-2" << 380;
        QTest::newRow("colour not a number") << "환경설정"
                                             << "Fore"
                                             << "red" << 13;
        QTest::newRow("colour out of range") << "환경설정"
                                             << "Back"
                                             << "16777216" << 380;
        QTest::newRow("code with path characters") << "사용자"
                                                   << "Code"
                                                   << "../../etc" << 1001;
        QTest::newRow("code with letters") << "사용자"
                                           << "Code"
                                           << "42a" << 1001;
        QTest::newRow("map value without dot") << "사용자"
                                               << "MapVal"
                                               << "/m/noext" << 1002;
    }
    void badInputEndsStartup() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, number);
        TestEnv env;
        SaveSetting(section, key, value);
        EditorRun run(env);
        FrmMap& w = run.Open();
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        QVERIFY2(run.dialogs.LastText().startsWith(
                     QString("오류 번호 : %1\n\r오류 내용 : ").arg(number)),
                 qPrintable(run.dialogs.LastText()));
        QCOMPARE(run.dialogs.shown[0].request.title, QString("Plandra"));
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString("1"));
        QVERIFY(FrmMapProbe::Of(w).IsLoading);
        QVERIFY(w.isVisible());
        if (key == "Code") {
            // A refused code opens and creates nothing.
            QVERIFY(QDir(env.DbDir()).entryList(QDir::Files).isEmpty());
            QVERIFY(!MapDb);
        }
        run.Close();
        QVERIFY(!w.isVisible());
    }

    void damagedDatabaseIsReportedAndUntouched_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("random bytes") << QByteArray(4096, 'x');
        // The length is given because the bytes contain a NUL, at which a plain C string would
        // end. Fifteen characters, \0, \x10 and the literal's own terminator make 18 bytes, far
        // fewer than the 100 of a full SQLite header.
        QTest::newRow("truncated header") << QByteArray("SQLite format 3\0\x10", 18);
    }
    void damagedDatabaseIsReportedAndUntouched() {
        QFETCH(QByteArray, content);
        TestEnv env;
        QDir().mkpath(env.DbDir());
        const QString path = env.DbDir() + "00042.mdb";
        {
            // The block closes the file, so its bytes have reached the disk before the editor
            // opens it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        EditorRun run(env);
        run.Launch("42");
        FrmMap& w = run.Open();
        // Further dialogs may follow the first, so only a lower bound is checked; the database
        // error has to come first.
        QVERIFY(run.dialogs.shown.size() >= 1);
        QVERIFY(run.dialogs.shown[0].request.text.startsWith(
            "데이터베이스 파일을 오픈하는 중 오류발생\n"));
        QVERIFY(w.isVisible());
        run.Close();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }

    // Objects in the place of the editor's own tables beside MapInfo: CREATE TABLE IF NOT
    // EXISTS would pass over a view and record no pending clear. Start-up reports such a file
    // as damaged and leaves it as it was; the tables as the editor makes them open.
    void ownTablesOfAnotherKind_data() {
        QTest::addColumn<QStringList>("schema");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("view named ClearPending")
            << QStringList{"CREATE VIEW ClearPending AS SELECT 1 AS Cleared"} << true;
        QTest::newRow("view named PasteState")
            << QStringList{"CREATE VIEW PasteState AS SELECT 1 AS Id"} << true;
        QTest::newRow("view named in other letter case")
            << QStringList{"CREATE VIEW clearpending AS SELECT 1 AS Cleared"} << true;
        QTest::newRow("ClearPending with other columns")
            << QStringList{"CREATE TABLE ClearPending (Cleared INTEGER, Note TEXT)"} << true;
        QTest::newRow("PasteState of another type")
            << QStringList{"CREATE TABLE PasteState (Id TEXT)"} << true;
        QTest::newRow("index named PasteState")
            << QStringList{"CREATE INDEX PasteState ON MapInfo (MPriority)"} << true;
        QTest::newRow("trigger named PasteState")
            << QStringList{"CREATE TRIGGER PasteState AFTER UPDATE ON MapInfo BEGIN SELECT 1; END"}
            << true;
        QTest::newRow("trigger on PasteState")
            << QStringList{"CREATE TABLE PasteState (Id INTEGER)",
                           "CREATE TRIGGER Keep BEFORE DELETE ON PasteState BEGIN "
                           "SELECT RAISE(ABORT, 'kept'); END"}
            << true;
        QTest::newRow("both tables as the editor makes them")
            << QStringList{"CREATE TABLE ClearPending (Cleared INTEGER)",
                           "CREATE TABLE PasteState (Id INTEGER)"}
            << false;
    }
    void ownTablesOfAnotherKind() {
        QFETCH(QStringList, schema);
        QFETCH(bool, damaged);
        TestEnv env;
        SeedDatabase(env, "00042",
                     {{.MSeq = 1,
                       .MPriority = 9,
                       .L = 10,
                       .T = 10,
                       .R = 35,
                       .B = 35,
                       .picIndex = 1,
                       .IsDelete = !damaged}});
        const QString path = env.DbDir() + "00042.mdb";
        {
            auto db = Workspace::Default().OpenDatabase(path);
            // One file, so its bytes say everything.
            db->Execute("PRAGMA journal_mode=DELETE");
            for (const QString& sql : schema)
                db->Execute(sql);
        }
        const QByteArray bytes = ReadBytes(path);
        EditorRun run(env);
        run.Launch("42");
        FrmMap& w = run.Open();
        if (!damaged) {
            QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
            // The pending clear recorded in the file is undone.
            QCOMPARE(w.Picture2->Count(), 2);
            run.Close();
            QVERIFY(!ReadRows(env, "00042")[0].IsDelete);
            return;
        }
        QVERIFY(!run.dialogs.shown.empty());
        QCOMPARE(run.dialogs.shown[0].request.text,
                 QString("데이터베이스 파일을 오픈하는 중 오류발생\n오류 번호 : 1\n"
                         "오류 내용 : 데이터베이스 파일의 형식이 맞지 않습니다. (%1)")
                     .arg(path));
        QVERIFY(!MapDb);
        run.Close();
        QCOMPARE(ReadBytes(path), bytes);
        QCOMPARE(QDir(env.DbDir()).entryList({"00042.mdb*"}, QDir::Files),
                 QStringList{"00042.mdb"});
    }

    // A start-up that stopped after the database was opened has not drawn the map: saving or
    // previewing would write the blank canvas over the map's pictures, and 아니요 at the exit
    // prompt must not take rows that were stored before the run.
    void failedStartupKeepsTheStoredMap_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("untitled");
        QTest::newRow("missing background") << "missing" << false;
        QTest::newRow("unreadable background") << "garbage" << false;
        QTest::newRow("bad preference") << "preference" << false;
        QTest::newRow("bad preference, untitled") << "preference" << true;
    }
    void failedStartupKeepsTheStoredMap() {
        QFETCH(QString, fault);
        QFETCH(bool, untitled);
        TestEnv env;
        SeedDatabase(
            env, "00042",
            {{.MSeq = 1, .MPriority = 9, .L = 10, .T = 10, .R = 35, .B = 35, .picIndex = 1},
             {.MSeq = 2, .MPriority = 10, .L = 60, .T = 10, .R = 85, .B = 35, .picIndex = 2}});
        MakePicture(env.MapsDir() + "00042.jpg", QSize(490, 325), Qt::green);
        if (fault != "missing")
            MakePicture(env.MapsDir() + "00042_Back.jpg", QSize(490, 325), Qt::green);
        if (fault == "garbage") {
            QFile f(env.MapsDir() + "00042_Back.jpg");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(2000, 'x'));
        }
        if (fault == "preference") SaveSetting("환경설정", "글꼴", "abc");
        QMap<QString, QByteArray> before;
        for (const QString& name : QDir(env.MapsDir()).entryList(QDir::Files)) {
            QFile f(env.MapsDir() + name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            before[name] = f.readAll();
        }
        EditorRun run(env);
        run.Launch("42", untitled ? QString() : env.MapsDir() + "00042.jpg");
        FrmMap& w = run.Open();
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        QVERIFY(FrmMapProbe::Of(w).IsLoading);

        run.dialogs.shown.clear();
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QTest::mouseClick(w.btnPrint, Qt::LeftButton);
        QCOMPARE(run.dialogs.shown.size(), std::size_t(2));
        for (const auto& shown : run.dialogs.shown)
            QVERIFY2(shown.request.text.startsWith("오류 번호 : 1004\n\r"),
                     qPrintable(shown.request.text));
        QCOMPARE(run.dialogs.previews, 0);
        QVERIFY(run.dialogs.popups.empty());

        // An item placed now takes a key above the stored ones; 아니요 takes only it.
        run.dialogs.shown.clear();
        w.tbrButton[9]->trigger();
        if (fault != "preference") {
            QVERIFY(run.dialogs.shown.empty());
            QCOMPARE(ReadRows(env, "00042").size(), std::size_t(3));
            QCOMPARE(ReadRows(env, "00042").back().MSeq, 3);
        }
        run.dialogs.shown.clear();
        run.dialogs.answers = {MsgResult::No};
        run.Close();
        const auto rows = ReadRows(env, "00042");
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(rows[0].MSeq, 1);
        QCOMPARE(rows[1].MSeq, 2);
        QVERIFY(!rows[0].IsDelete && !rows[1].IsDelete);
        QCOMPARE(QDir(env.MapsDir()).entryList(QDir::Files), before.keys());
        for (auto it = before.begin(); it != before.end(); ++it) {
            QFile f(env.MapsDir() + it.key());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(f.readAll() == it.value(), qPrintable(it.key()));
        }
        if (fault == "preference") {
            // The lists were never restored: nothing selected is stored, not the first entry.
            for (const char* key : {"글꼴", "글꼴유형", "글꼴크기"})
                QCOMPARE(GetSetting("환경설정", key), QString("-1"));
        }
    }

    // A launcher that writes the store itself, a comma in the map's folder name: the map opens
    // from that folder and the same path is written back at shut-down.
    void mapValueWithACommaFromAnotherProgram() {
        TestEnv env;
        const QString folder = env.Root() + "/kim, lee/";
        MakePicture(folder + "00042_Back.jpg", QSize(490, 325), Qt::blue);
        QDir().mkpath(QFileInfo(SettingsFilePath()).absolutePath());
        QFile f(SettingsFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("[사용자]\nCode=42\nMapVal=" + folder + "00042.jpg\n").toUtf8());
        f.close();
        EditorRun run(env);
        FrmMap& w = run.Open();
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        QCOMPARE(w.Document().MapFile, folder + "00042.jpg");
        QVERIFY(w.Picture1->Image().pixelColor(100, 100).blue() > 200);
        run.Close();
        QCOMPARE(GetSetting("사용자", "MapVal"), folder + "00042.jpg");
    }

    // A second start without a launcher: the first run left the untitled picture's name in
    // "MapVal", which opens an untitled map again.
    void untitledNameOpensAnUntitledMap() {
        TestEnv env;
        {
            EditorRun first(env);
            first.Open();
            first.Close();
        }
        QCOMPARE(GetSetting("사용자", "MapVal"), env.MapsDir() + "Utitle.jpg");
        EditorRun second(env);
        FrmMap& w = second.Open();
        QVERIFY(second.dialogs.shown.empty());
        QVERIFY(!FrmMapProbe::Of(w).IsLoading);
        QVERIFY(IsNewMap);
        QVERIFY(w.Document().BackFile.isEmpty());
        QCOMPARE(w.Document().MapFile, env.MapsDir() + "Utitle.jpg");
        second.Close();
        QCOMPARE(GetSetting("사용자", "MapVal"), env.MapsDir() + "Utitle.jpg");
    }

    // A background picture in CMYK, as a print shop sends it: Qt reads it, and so must the
    // completeness check.
    void cmykBackgroundIsRead() {
        TestEnv env;
        const int width = 490, height = 325;
        // Cyan on the left half, white on the right, stored inverted as print programs store
        // CMYK (255 is no ink).
        std::vector<unsigned char> cmyk(std::size_t(width) * height * 4, 255);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width / 2; ++x)
                cmyk[(std::size_t(y) * width + x) * 4] = 0;
        tjhandle tj = tjInitCompress();
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        QCOMPARE(tjCompress2(tj, cmyk.data(), width, 0, height, TJPF_CMYK, &jpeg, &size, TJSAMP_444,
                             95, 0),
                 0);
        QDir().mkpath(env.MapsDir());
        QFile f(env.MapsDir() + "00042_Back.jpg");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(jpeg), qint64(size));
        f.close();
        tjFree(jpeg);
        tjDestroy(tj);
        EditorRun run(env);
        run.Launch("42", env.MapsDir() + "00042.jpg");
        FrmMap& w = run.Open();
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        QVERIFY(!FrmMapProbe::Of(w).IsLoading);
        const QColor left = w.Picture1->Image().pixelColor(50, 100);
        const QColor right = w.Picture1->Image().pixelColor(400, 100);
        QVERIFY2(left.red() < 60 && left.green() > 200 && left.blue() > 200,
                 qPrintable(left.name()));
        QVERIFY2(right.red() > 230 && right.green() > 230 && right.blue() > 230,
                 qPrintable(right.name()));
    }

    // The program's start-up: the window paints its first frame before the boxes are built;
    // when Form_Shown returns the map is complete and the load's last steps have run.
    void mapBuiltAfterTheFirstFrame() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = LoadTwoStampsForFirstFrame(env, run);
        QVERIFY(FrmMapProbe::Of(w).IsLoading);
        QVERIFY(w.Picture2->Indexes().empty());
        // The boxes there are at the window's first paint.
        class FirstPaint : public QObject {
        public:
            explicit FirstPaint(const ItemBoxArray& boxes) : m_boxes(boxes) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint && boxes < 0) boxes = int(m_boxes.Indexes().size());
                return false;
            }
            int boxes = -1;

        private:
            const ItemBoxArray& m_boxes;
        } first(*w.Picture2);
        w.installEventFilter(&first);
        w.show();
        QVERIFY(w.Form_Shown());
        QVERIFY(QSignalSpy(&w, &FrmMap::MapCompleted).wait());
        w.removeEventFilter(&first);
        QCOMPARE(first.boxes, 0);
        QCOMPARE(w.Picture2->Indexes(), (std::vector<int>{1, 2}));
        QVERIFY(!FrmMapProbe::Of(w).IsLoading);
        QCOMPARE(w.Document().CurSeq, std::int16_t(2));
        QCOMPARE(w.Document().CurPicIndex, std::int16_t(2));
        QVERIFY(run.dialogs.shown.empty());
        QVERIFY(!w.Form_Shown()); // nothing left to build
    }

    // Input reaches the window before its first frame: the map is completed first, so what the
    // input does acts on it whole. A stamp button places the next key and box number; 아니요 at
    // the exit prompt then brings back the rows of the opening.
    void inputBeforeTheBuildActsOnTheCompleteMap() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = LoadTwoStampsForFirstFrame(env, run, true);
        const std::vector<StoredRow> opened = ReadRows(env, "00001");
        w.show();
        auto* stamp = w.findChild<QToolButton*>("tbrTool_9");
        QVERIFY(stamp);
        QTest::mouseClick(stamp, Qt::LeftButton);
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        QCOMPARE(w.Picture2->Indexes(), (std::vector<int>{1, 2, 3}));
        const std::vector<StoredRow> rows = ReadRows(env, "00001");
        QCOMPARE(int(rows.size()), 3);
        QCOMPARE(rows[2].MSeq, 3);
        QCOMPARE(rows[2].picIndex, 3);
        QVERIFY(!FrmMapProbe::Of(w).IsLoading);
        QVERIFY(!w.Form_Shown()); // nothing left to build

        run.dialogs.answers = {MsgResult::No};
        w.close();
        QVERIFY(w.ShutDownDone());
        const std::vector<StoredRow> closed = ReadRows(env, "00001");
        QCOMPARE(closed.size(), opened.size());
        for (std::size_t i = 0; i < closed.size(); ++i) {
            QCOMPARE(closed[i].MSeq, opened[i].MSeq);
            QCOMPARE(closed[i].IsDelete, opened[i].IsDelete);
        }
    }

    // The build after the first frame reads the rows as they are then, whatever was written to
    // the map since the load, through any connection.
    void rowsWrittenBeforeTheBuildAreRead_data() {
        QTest::addColumn<int>("via");
        QTest::newRow("another connection") << 0;
        QTest::newRow("the store's own") << 1;
        QTest::newRow("the shared one") << 2;
    }
    void rowsWrittenBeforeTheBuildAreRead() {
        QFETCH(int, via);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = LoadTwoStampsForFirstFrame(env, run);
        const QString move = "UPDATE MapInfo SET MLeft = 200 WHERE MSeq = 2";
        const SeedRow add{.MSeq = 3, .MPriority = 11, .L = 300, .T = 100, .picIndex = 3};
        if (via == 0) {
            auto db = Workspace::Default().OpenDatabase(DbPathOf(env.DbDir(), "00001"));
            db->Execute(move);
            InsertSeedRow(*db, add);
        } else {
            Database& db = via == 1 ? w.Document().MapData->MDb() : *MapDb;
            db.Execute(move);
            InsertSeedRow(db, add);
        }
        w.show();
        QVERIFY(w.Form_Shown());
        QVERIFY(QSignalSpy(&w, &FrmMap::MapCompleted).wait());
        QCOMPARE(w.Picture2->Indexes(), (std::vector<int>{1, 2, 3}));
        QCOMPARE((*w.Picture2)(2).pos(), QPoint(200, 20));
        QCOMPARE((*w.Picture2)(3).pos(), QPoint(300, 100));
        QCOMPARE(w.Document().CurSeq, std::int16_t(3));
        QVERIFY(run.dialogs.shown.empty());
    }

    // The build after the first frame keeps the background the load decoded: the canvas
    // shows it, and it is not decoded (and put in place) a second time.
    void backgroundDecodedOnceAtStartUp() {
        TestEnv env;
        MakePicture(env.MapsDir() + "00042_Back.jpg", QSize(490, 325), QColor(0, 0, 255));
        SeedDatabase(
            env, "00042",
            {{.MSeq = 3, .MPriority = 9, .L = 10, .T = 20, .R = 35, .B = 45, .picIndex = 1}});
        EditorRun run(env);
        run.Launch("42", env.MapsDir() + "00042.jpg");
        RegisterFontSubstitutes();
        run.w = std::make_unique<FrmMap>(&run.dialogs);
        FrmMap& w = *run.w;
        w.Form_Load(FrmMap::MapBuild::AfterFirstFrame);
        // Every decode of the background puts a new image on the canvas.
        const qint64 loaded = w.Picture1->Image().cacheKey();
        w.show();
        QVERIFY(w.Form_Shown());
        QVERIFY(QSignalSpy(&w, &FrmMap::MapCompleted).wait());
        QVERIFY(run.dialogs.shown.empty());
        QCOMPARE(w.Picture2->Indexes(), (std::vector<int>{1}));
        QCOMPARE(w.Picture1->Image().cacheKey(), loaded);
        const QColor c = w.Picture1->Image().pixelColor(200, 200);
        QVERIFY(c.blue() > 240 && c.red() < 20);
    }

    void existingMapIsOpened() {
        TestEnv env;
        MakePicture(env.MapsDir() + "00042_Back.jpg", QSize(490, 325), QColor(0, 0, 255));
        SeedDatabase(
            env, "00042",
            {{.MSeq = 3, .MPriority = 9, .L = 10, .T = 20, .R = 35, .B = 45, .picIndex = 1},
             {.MSeq = 7, .MPriority = 0, .L = 1, .T = 1, .R = 5, .B = 5, .picIndex = 1}});
        EditorRun run(env);
        run.Launch("42", env.MapsDir() + "00042.jpg");
        FrmMap& w = run.Open();
        QVERIFY(run.dialogs.shown.empty());
        QCOMPARE(w.Document().BaseCount, 2);
        QCOMPARE(w.Document().BaseSeq, std::int16_t(7));
        QCOMPARE(w.Document().CurSeq, std::int16_t(7));
        QCOMPARE(w.Document().CurPicIndex, std::int16_t(1));
        const QColor c = w.Picture1->Image().pixelColor(200, 200);
        QVERIFY(c.blue() > 240 && c.red() < 20);
    }

    // The opening reads through a few cached pages; afterwards the connection caches as any
    // other does, every row was read, and what is placed next is stored beside them.
    void openingLeavesTheUsualCache() {
        TestEnv env;
        SeedDatabase(env, "00001", LabelsAndStamps(600));
        EditorRun run(env);
        FrmMap& w = run.Open();
        QVERIFY(run.dialogs.shown.empty());
        QVERIFY(MapDb);
        const std::unique_ptr<Database> fresh =
            Workspace::Default().OpenDatabase(env.DbDir() + "00001.mdb");
        QCOMPARE(CacheSize(*MapDb), CacheSize(*fresh));
        QVERIFY(CacheSize(*MapDb) != "16");
        QCOMPARE(w.Document().BaseCount, 600);
        QCOMPARE(int(w.Picture2->Indexes().size()), 600);
        w.tbrTool_ButtonClick(9);
        QCOMPARE(w.Document().MapData->LiveCount(), 601);
        const std::vector<StoredRow> rows = ReadRows(env, "00001");
        QCOMPARE(rows.size(), std::size_t(601));
        QCOMPARE(rows[0].MString, QString("가게 1호"));
        QCOMPARE(rows[0].FontKind, QString("NanumGothic"));
        QCOMPARE(rows[1].FontKind, QString());
        QCOMPARE(rows[598].MString, QString("가게 599호"));
    }

    // The real editor killed while it opens a large map (reading it, building it, giving back
    // memory after its first paint, or idle after): the file is whole and holds every row as
    // before, and the next editor opens it.
    void killedWhileOpening() {
        TestEnv env;
        SeedDatabase(env, "00001", LabelsAndStamps(4000));
        const QString db = env.DbDir() + "00001.mdb";
        const auto before = ReadRows(env, "00001");
        QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
        penv.insert("QT_QPA_PLATFORM", "offscreen");
        penv.insert("XDG_CONFIG_HOME", env.Root() + "/config");
        penv.insert("PLANDRA_APP_DIR", env.AppDir());
        for (int delayMs : {0, 10, 20, 30, 40, 60, 250, 1000}) {
            QProcess editor;
            editor.setProcessEnvironment(penv);
            editor.start(PLANDRA_EDITOR_EXE, QStringList());
            QVERIFY(editor.waitForStarted());
            QTest::qWait(delayMs);
            ::kill(pid_t(editor.processId()), SIGKILL);
            QVERIFY(editor.waitForFinished(20000));
            const std::unique_ptr<Database> check = Workspace::Default().OpenDatabase(db);
            QCOMPARE(check->OpenRecordset("PRAGMA integrity_check")->Fields(0).toString(),
                     QString("ok"));
            check->Close();
            const auto after = ReadRows(env, "00001");
            QCOMPARE(after.size(), before.size());
            for (std::size_t i = 0; i < after.size(); ++i)
                QVERIFY2(after[i].MSeq == before[i].MSeq && after[i].L == before[i].L &&
                             after[i].MString == before[i].MString &&
                             after[i].FontKind == before[i].FontKind &&
                             after[i].IsDelete == before[i].IsDelete,
                         qPrintable(QString("row %1 after a kill at %2 ms").arg(i).arg(delayMs)));
        }
        EditorRun run(env);
        FrmMap& w = run.Open();
        QCOMPARE(w.Document().BaseCount, 4000);
    }
};

// The tests create real windows, so they need the application object that QTEST_MAIN sets up.
QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
