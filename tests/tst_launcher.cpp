// The real launcher running the real editor as separate processes: what it writes, what it
// reports, its exit status, and the installed tree.
#include "Dao.h"
#include "EditorFixture.h"
#include "FileLock.h"
#include "GobalMod.h"
#include "LaunchLock.h"
#include "LauncherRun.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <array>
#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Starts from the test's own environment and overrides three variables. Without them the children
// would need a display and would read and write the user's own settings. The store must end up
// below env.Root(), because the tests read it back in their own process with GetSetting.
QProcessEnvironment ChildEnv(const TestEnv& env) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.insert("XDG_CONFIG_HOME", env.Root() + "/config");
    e.insert("PLANDRA_APP_DIR", env.AppDir());
    return e;
}

// The process holds a whole-file lock (the editor's lock on its customer).
bool HoldsFileLock(qint64 pid) {
    QFile locks("/proc/locks");
    if (!locks.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        // The columns are padded with spaces, so they are squeezed before the split. "1: FLOCK
        // ADVISORY WRITE 1234 ..." gives the kind in f[1] and the process in f[4]. A process still
        // waiting for a lock has "->" in f[1] and so does not count as a holder.
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 4 && f[1] == "FLOCK" && f[4].toLongLong() == pid) return true;
    }
    return false;
}

// The customer ("00042") whose editor lock the process holds, among these; empty for none.
QString HeldCustomer(qint64 pid, const TestEnv& env, const QStringList& codes) {
    QFile locks("/proc/locks");
    if (pid == 0 || !locks.open(QIODevice::ReadOnly)) return {};
    const QList<QByteArray> lines = locks.readAll().split('\n');
    for (const QString& code : codes) {
        struct stat st {};
        if (::stat(QFile::encodeName(env.DbDir() + "." + code + ".lock").constData(), &st) != 0)
            continue;
        for (const QByteArray& line : lines) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() > 5 && f[1] == "FLOCK" && f[4].toLongLong() == pid &&
                f[5].split(':').value(2).toULongLong() == st.st_ino)
                return code;
        }
    }
    return {};
}

// A customer's stored map: two stamps on a white background, in `folder` (the Maps folder by
// default).
void SeedExistingMap(const TestEnv& env, const QString& code = "00042", QString folder = {}) {
    if (folder.isEmpty()) folder = env.MapsDir();
    SeedDatabase(env, code,
                 {{.MSeq = 1, .MPriority = 9, .L = 10, .T = 10, .R = 35, .B = 35, .picIndex = 1},
                  {.MSeq = 2, .MPriority = 12, .L = 60, .T = 40, .R = 85, .B = 65, .picIndex = 2}});
    MakePicture(folder + code + "_Back.jpg", {490, 325}, Qt::white);
    MakePicture(folder + code + ".jpg", {490, 325}, Qt::white);
}

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stand-in editor that only creates `marker` when it is started; its path, empty on failure.
QString MarkerEditor(const TestEnv& env, const QString& marker) {
    const QString editor = env.Root() + "/editor.sh";
    QFile script(editor);
    if (!script.open(QIODevice::WriteOnly)) return {};
    script.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
    script.close();
    return script.setPermissions(script.permissions() | QFile::ExeOwner) ? editor : QString();
}

const QStringList kPairCodes{"00042", "00043"};

// Launchers for 00042 and 00043, the second started `gapMs` after the first (43 first when
// `reversed`); whatever is still running at the end is ended.
struct LauncherPair {
    LauncherPair(const TestEnv& env, bool reversed, int gapMs) : env(env) {
        const std::array order = reversed ? std::array{1, 0} : std::array{0, 1};
        for (const int i : order) {
            if (i == order[1]) std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
            launchers[i].setProgram(PLANDRA_LAUNCH_EXE);
            launchers[i].setArguments({"--code", kPairCodes[i], "--map",
                                       env.MapsDir() + kPairCodes[i] + ".jpg", "--name",
                                       "고객 " + kPairCodes[i]});
            launchers[i].setProcessEnvironment(ChildEnv(env));
            launchers[i].start();
        }
    }
    ~LauncherPair() {
        for (int i = 0; i < 2; ++i) {
            if (launchers[i].state() == QProcess::NotRunning) continue;
            // An editor not found yet is ended through its launcher.
            if (editors[i] != 0) ::kill(pid_t(editors[i]), SIGKILL);
            launchers[i].terminate();
            if (!launchers[i].waitForFinished(30000)) launchers[i].kill();
            launchers[i].waitForFinished();
        }
    }
    // Waits until each editor holds its own customer; what went wrong, or empty.
    QString WaitForEditors() {
        std::array<QString, 2> held;
        QDeadlineTimer deadline(30000);
        const auto settled = [&] {
            for (int i = 0; i < 2; ++i)
                if (!held[i].isEmpty() && held[i] != kPairCodes[i]) return true; // wrong already
            return held[0] == kPairCodes[0] && held[1] == kPairCodes[1];
        };
        while (!deadline.hasExpired() && !settled()) {
            for (int i = 0; i < 2; ++i) {
                if (editors[i] == 0)
                    editors[i] = ReadyEditor(launchers[i].processId(), PLANDRA_EDITOR_EXE);
                held[i] = HeldCustomer(editors[i], env, kPairCodes);
            }
            QTest::qWait(5);
        }
        if (held[0] == kPairCodes[0] && held[1] == kPairCodes[1]) return {};
        return QString("editors have %1, %2").arg(held[0], held[1]);
    }

    const TestEnv& env;
    std::array<QProcess, 2> launchers;
    std::array<qint64, 2> editors{};
};
} // namespace

class tst_launcher : public QObject {
    Q_OBJECT
private slots:
    // The rows also vary who receives the signal and which report format is asked for, so both
    // signal targets and both formats are covered without a row for each combination.
    void reportsWhatTheEditorLeft_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("signalLauncher");
        QTest::addColumn<bool>("json");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("occurErr");
        QTest::newRow("fresh customer, untitled") << "untitled" << false << true << 0 << "0";
        QTest::newRow("existing map, launcher signalled")
            << "existing" << true << false << 0 << "0";
        QTest::newRow("start-up error") << "error" << false << false << 1 << "1";
    }
    void reportsWhatTheEditorLeft() {
        QFETCH(QString, kind);
        QFETCH(bool, signalLauncher);
        QFETCH(bool, json);
        QFETCH(int, status);
        QFETCH(QString, occurErr);
        TestEnv env;
        // Left by an earlier run: the launcher must reset it.
        SaveSetting("환경설정", "OccurErr", "1");
        // Hangul, spaces and double quotes must survive the command line and the quoting in the
        // settings file; the check further down compares the stored name with this one.
        const QString name = QStringLiteral("김 \"철수\" 부동산");
        QStringList args{"--code",  "42",          "--name", name,
                         "--phone", "02-123-4567", "--addr", "서울시 중구"};
        if (json) args << "--json";
        QString mapVal; // expected in the report; null: not checked
        if (kind == "untitled") {
            // A folder with Hangul and quotes, without its trailing separator.
            const QString folder = env.Root() + "/지도 \"A\"";
            QDir().mkpath(folder);
            args << "--map-folder" << folder;
            mapVal = folder + "/Utitle.jpg";
        } else if (kind == "existing") {
            SeedExistingMap(env);
            mapVal = env.MapsDir() + "00042.jpg";
            args << "--map" << mapVal;
        } else {
            // A map path without an extension is what brings about the start-up error in this row.
            // mapVal stays null, so the reported path is not compared.
            args << "--map" << env.Root() + "/noext";
        }
        QProcess launcher;
        launcher.setProgram(PLANDRA_LAUNCH_EXE);
        launcher.setArguments(args);
        launcher.setProcessEnvironment(ChildEnv(env));
        Run r;
        LaunchAndTerminate(launcher, PLANDRA_EDITOR_EXE, signalLauncher, json, r);
        // The checks inside the helper cannot end this function, and r would still hold its
        // initial values.
        if (QTest::currentTestFailed()) return;

        QCOMPARE(r.status, status);
        // QMap returns its keys sorted, hence the alphabetical list. Comparing the whole list also
        // catches a key too many.
        QCOMPARE(r.values.keys(),
                 QStringList({"CopyVal", "MapChange", "MapVal", "OccurErr", "Plandra", "User"}));
        // "1" is expected in the error row too: that editor still went through its shut-down. "0"
        // is left for an editor that was refused or died, as in the next test.
        QCOMPARE(r.values["Plandra"], QString("1"));
        QCOMPARE(r.values["MapChange"], QString("0"));
        QCOMPARE(r.values["OccurErr"], occurErr);
        if (!mapVal.isNull()) QCOMPARE(r.values["MapVal"], mapVal);
        QCOMPARE(GetSetting("인쇄", "Cust"), name);
        QCOMPARE(GetSetting("인쇄", "Addr"), QString("서울시 중구"));
        // The folder was passed without its last separator and has to be stored with one.
        if (kind == "untitled")
            QCOMPARE(GetSetting("경로설정", "Map경로"), env.Root() + "/지도 \"A\"/");
        if (kind == "existing") {
            // Closed by a signal with nothing changed: the stored map is as it was.
            const auto rows = ReadRows(env, "00042");
            QCOMPARE(rows.size(), std::size_t(2));
            QVERIFY(!rows[0].IsDelete && !rows[1].IsDelete);
        }
        if (kind == "error") QVERIFY2(r.err.contains("오류 번호 : "), r.err.constData());
    }

    // Without --map the customer's own picture is opened when there is one, from the editor's
    // Maps folder or --map-folder; a customer without pictures gets an untitled map.
    void reopensTheCustomersPicture_data() {
        QTest::addColumn<QString>("pictures"); // where the pictures are: "maps", "other", ""
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mapVal"); // the folder's name and file the editor opened
        QTest::newRow("saved pictures") << "maps" << QStringList() << "maps/00042.jpg";
        QTest::newRow("no pictures") << "" << QStringList() << "maps/Utitle.jpg";
        QTest::newRow("--new, nothing stored") << "" << QStringList{"--new"} << "maps/Utitle.jpg";
        QTest::newRow("--map-folder with pictures there")
            << "other" << QStringList{"--map-folder", "other"} << "other/00042.jpg";
    }
    void reopensTheCustomersPicture() {
        QFETCH(QString, pictures);
        QFETCH(QStringList, args);
        QFETCH(QString, mapVal);
        TestEnv env;
        const QString other = env.Root() + "/다른 폴더/";
        QDir().mkpath(other);
        const auto folderOf = [&](const QString& name) {
            return name == "maps" ? env.MapsDir() : other;
        };
        if (!pictures.isEmpty()) SeedExistingMap(env, "00042", folderOf(pictures));
        const QByteArray picture = Contents(folderOf(pictures) + "00042.jpg");
        args.replaceInStrings(QRegularExpression("^other$"), other);
        QProcess launcher;
        launcher.setProgram(PLANDRA_LAUNCH_EXE);
        launcher.setArguments(QStringList{"--code", "42"} + args);
        launcher.setProcessEnvironment(ChildEnv(env));
        Run r;
        LaunchAndTerminate(launcher, PLANDRA_EDITOR_EXE, false, false, r);
        if (QTest::currentTestFailed()) return;

        QCOMPARE(r.status, 0);
        const qsizetype slash = mapVal.indexOf('/');
        QCOMPARE(r.values["MapVal"], folderOf(mapVal.left(slash)) + mapVal.mid(slash + 1));
        if (mapVal.endsWith("00042.jpg")) {
            // Opened whole and closed unchanged: the picture and the rows are as they were.
            QCOMPARE(Contents(folderOf(pictures) + "00042.jpg"), picture);
            const auto rows = ReadRows(env, "00042");
            QCOMPARE(rows.size(), std::size_t(2));
            QVERIFY(!rows[0].IsDelete && !rows[1].IsDelete);
        }
    }

    // --new for a customer who has a map is refused: its items would show on a blank background
    // and a close without saving would delete them. Nothing is written or started, and the
    // database is only read. Marked rows alone are no map.
    void newRefusedForAStoredMap_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("named"); // in the message
        QTest::newRow("picture") << "picture" << true << "Maps/00042.jpg";
        QTest::newRow("live rows") << "live" << true << "1 item(s) in ";
        QTest::newRow("only deleted rows") << "deleted" << false << "";
        QTest::newRow("nothing") << "" << false << "";
        QTest::newRow("not a map database") << "garbage" << true << "cannot be read as a map";
    }
    void newRefusedForAStoredMap() {
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        QFETCH(QString, named);
        TestEnv env;
        QDir().mkpath(env.MapsDir());
        QDir().mkpath(env.DbDir());
        const SeedRow stamp{
            .MSeq = 1, .MPriority = 9, .L = 10, .T = 10, .R = 35, .B = 35, .picIndex = 1};
        SeedRow deleted = stamp;
        deleted.MSeq = 2;
        deleted.IsDelete = true;
        if (stored == "picture") MakePicture(env.MapsDir() + "00042.jpg", {490, 325}, Qt::white);
        if (stored == "live") SeedDatabase(env, "00042", {stamp, deleted});
        if (stored == "deleted") SeedDatabase(env, "00042", {deleted});
        if (stored == "garbage") {
            QFile f(DbPathOf(env.DbDir(), "00042"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database, but maybe the customer's");
        }
        const auto files = [&] {
            QStringList out;
            for (const QString& dir : {env.DbDir(), env.MapsDir()})
                for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden))
                    out << f.fileName() + ReadBytes(f.filePath()).toBase64() +
                               f.lastModified().toString(Qt::ISODateWithMs);
            return out;
        };
        const QStringList before = files();
        const QString marker = env.Root() + "/started";
        const QString editor = MarkerEditor(env, marker);
        QVERIFY(!editor.isEmpty());

        QProcess launcher;
        launcher.setProcessEnvironment(ChildEnv(env));
        launcher.start(PLANDRA_LAUNCH_EXE, {"--code", "42", "--new", "--editor", editor});
        QVERIFY(launcher.waitForFinished(60000));
        const QString err = QString::fromUtf8(launcher.readAllStandardError());
        const QByteArray out = launcher.readAllStandardOutput();
        QCOMPARE(files(), before);
        if (refused) {
            QCOMPARE(launcher.exitCode(), 64);
            QVERIFY(out.isEmpty());
            QVERIFY2(err.contains("plandra-launch: --new refused: customer 00042 has a map"),
                     qPrintable(err));
            QVERIFY2(err.contains(named), qPrintable(err));
            QVERIFY2(err.contains("run without --new") && err.contains("화면소거"),
                     qPrintable(err));
            QVERIFY(!QFile::exists(SettingsFilePath()));
            QVERIFY(!QFile::exists(marker));
        } else {
            // Started on an untitled map; the stand-in editor leaves no normal end.
            QCOMPARE(launcher.exitCode(), 2);
            QVERIFY(QFile::exists(marker));
            QCOMPARE(Parse(out, false)["MapVal"], QString());
            QCOMPARE(GetSetting("사용자", "Code"), QString("42"));
        }
    }

    // Two launchers started together: the second waits until the first one's editor has read
    // its values, so each editor opens its own customer and neither is refused.
    void twoLaunchersTakeTurns() {
        TestEnv env;
        for (const QString& code : kPairCodes)
            SeedExistingMap(env, code);
        for (int round = 0; round < 6; ++round) {
            // Either may be first; the second follows after 0 to 25 ms, while the first writes
            // or its editor starts.
            LauncherPair pair(env, round % 2 == 1, 5 * round);
            const QString where = pair.WaitForEditors();
            QVERIFY2(where.isEmpty(), qPrintable(QString("round %1: %2").arg(round).arg(where)));
            // Ended one after the other.
            for (int i = 0; i < 2; ++i) {
                ::kill(pid_t(pair.editors[i]), SIGTERM);
                QVERIFY(pair.launchers[i].waitForFinished(30000));
                const QByteArray err = pair.launchers[i].readAllStandardError();
                const Values v = Parse(pair.launchers[i].readAllStandardOutput(), false);
                QVERIFY2(pair.launchers[i].exitCode() == 0, err.constData());
                QVERIFY2(!err.contains("1006"), err.constData());
                QCOMPARE(v["MapVal"], env.MapsDir() + kPairCodes[i] + ".jpg");
            }
        }
    }

    // Two editors that end together (the session ends, a program closes both): each launcher
    // reports its own editor's values, whichever editor wrote the store last. In every other
    // round another program holds both databases for a moment, as a backup would, so that each
    // editor's purge waits after its shut-down has written the store and both have written it
    // before either launcher reports; on a fast machine the plain rounds rarely overlap so.
    void editorsEndingTogetherAnswerTheirOwn() {
        TestEnv env;
        for (const QString& code : kPairCodes)
            SeedExistingMap(env, code);
        for (int round = 0; round < 6; ++round) {
            LauncherPair pair(env, false, 20);
            const QString where = pair.WaitForEditors();
            QVERIFY2(where.isEmpty(), qPrintable(QString("round %1: %2").arg(round).arg(where)));
            // Both editors idle with their maps complete, as a session that ends finds them.
            QTest::qWait(1500);
            std::vector<std::unique_ptr<Database>> held;
            if (round % 2 == 1) {
                for (const QString& code : kPairCodes) {
                    held.push_back(Workspace::Default().OpenDatabase(DbPathOf(env.DbDir(), code)));
                    held.back()->Execute("BEGIN IMMEDIATE");
                }
            }
            for (QProcess& launcher : pair.launchers)
                ::kill(pid_t(launcher.processId()), SIGTERM);
            if (!held.empty()) {
                // Well inside the editors' wait for a busy database.
                QTest::qWait(700);
                for (auto& db : held)
                    db->Execute("ROLLBACK");
                held.clear();
            }
            for (int i = 0; i < 2; ++i) {
                QVERIFY(pair.launchers[i].waitForFinished(30000));
                const QByteArray err = pair.launchers[i].readAllStandardError();
                const Values v = Parse(pair.launchers[i].readAllStandardOutput(), false);
                QVERIFY2(pair.launchers[i].exitCode() == 0, err.constData());
                QCOMPARE(v["Plandra"], QString("1"));
                QCOMPARE(v["OccurErr"], QString("0"));
                QVERIFY2(v["MapVal"] == env.MapsDir() + kPairCodes[i] + ".jpg",
                         qPrintable(QString("round %1, launcher of %2: MapVal=%3")
                                        .arg(round)
                                        .arg(kPairCodes[i], v["MapVal"])));
            }
            // The store is written as before: one of the two map paths, the last editor's.
            QVERIFY(GetSetting("사용자", "MapVal").startsWith(env.MapsDir() + "0004"));
        }
    }

    // A launch lock held elsewhere for good: a launcher gives up after the bounded wait, or at
    // once when it is told to end; an editor started by hand reports it and reads nothing.
    void launchLockWaitIsBounded() {
        TestEnv env;
        QDir().mkpath(QFileInfo(SettingsFilePath()).absolutePath());
        auto held = FileLock::TryLock(LaunchLockPath());
        QVERIFY(held);
        QProcess waiting, ended, editor;
        for (QProcess* p : {&waiting, &ended, &editor})
            p->setProcessEnvironment(ChildEnv(env));
        const auto cleanup = qScopeGuard([&] {
            for (QProcess* p : {&waiting, &ended, &editor}) {
                p->kill();
                p->waitForFinished();
            }
        });
        waiting.start(PLANDRA_LAUNCH_EXE, {"--code", "42"});
        ended.start(PLANDRA_LAUNCH_EXE, {"--code", "43"});
        editor.start(PLANDRA_EDITOR_EXE, {});
        QVERIFY(waiting.waitForStarted() && ended.waitForStarted() && editor.waitForStarted());

        // Signalled once it catches the signal: the wait ends at once, nothing is written.
        QTRY_VERIFY_WITH_TIMEOUT(CatchesTerm(ended.processId()) && CatchesTerm(editor.processId()),
                                 30000);
        ::kill(pid_t(ended.processId()), SIGTERM);
        ::kill(pid_t(editor.processId()), SIGTERM);
        QVERIFY(ended.waitForFinished(30000));
        QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ended.exitCode(), 2);
        QVERIFY(ended.readAllStandardOutput().isEmpty());
        QVERIFY(ended.readAllStandardError().contains("waiting for the launch lock"));

        QVERIFY(waiting.waitForFinished(60000));
        QCOMPARE(waiting.exitCode(), 2);
        QVERIFY(waiting.readAllStandardOutput().isEmpty());
        const QString err = QString::fromUtf8(waiting.readAllStandardError());
        QVERIFY2(err.contains(LaunchLockPath()), qPrintable(err));
        QCOMPARE(GetSetting("사용자", "Code"), QString());
        // The editor's wait runs out too; its shut-down writes once the lock is free.
        QByteArray editorErr;
        QTRY_VERIFY_WITH_TIMEOUT((editorErr += editor.readAllStandardError()).contains("1008") ||
                                     editor.state() == QProcess::NotRunning,
                                 60000);
        held.reset();
        QVERIFY(editor.waitForFinished(60000));
        editorErr += editor.readAllStandardError();
        QVERIFY2(editorErr.contains("오류 번호 : 1008"), editorErr.constData());
        // Read nothing: no customer's database was opened.
        QVERIFY(QDir(env.DbDir()).entryList({"*.mdb"}).isEmpty());
    }

    // A second editor on a customer that another editor has open is refused with a message and
    // changes nothing, also when a cleaner of hidden files has deleted every dot-file of the
    // folders meanwhile, the lock file included; the launcher reports it as an editor that did
    // not start. A crashed editor's lock does not stand in the way of the next run.
    void secondEditorOnTheSameCustomer_data() {
        QTest::addColumn<bool>("hiddenRemoved");
        QTest::newRow("lock file in place") << false;
        QTest::newRow("hidden files deleted") << true;
    }
    void secondEditorOnTheSameCustomer() {
        QFETCH(bool, hiddenRemoved);
        TestEnv env;
        SeedExistingMap(env);
        const QStringList args{"--code", "42", "--map", env.MapsDir() + "00042.jpg"};
        auto launcher = [&](QProcess& p) {
            p.setProgram(PLANDRA_LAUNCH_EXE);
            p.setArguments(args);
            p.setProcessEnvironment(ChildEnv(env));
        };

        QProcess first;
        launcher(first);
        first.start();
        QVERIFY(first.waitForStarted());
        qint64 editor = 0;
        const auto cleanup = qScopeGuard([&] {
            if (editor != 0) ::kill(pid_t(editor), SIGKILL);
            first.waitForFinished();
        });
        // The first editor is up once it holds its lock.
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && !(editor != 0 && HoldsFileLock(editor))) {
            if (editor == 0) editor = ReadyEditor(first.processId(), PLANDRA_EDITOR_EXE);
            QTest::qWait(10);
        }
        QVERIFY2(editor != 0 && HoldsFileLock(editor), first.readAllStandardError().constData());
        if (hiddenRemoved) {
            for (const QString& dir : {env.DbDir(), env.MapsDir()})
                for (const QFileInfo& f :
                     QDir(dir).entryInfoList({".*"}, QDir::Files | QDir::Hidden))
                    QVERIFY(QFile::remove(f.filePath()));
            QVERIFY(!QFile::exists(env.DbDir() + ".00042.lock"));
        }
        // Every file by name, the pictures with their bytes; the first editor's engine files
        // come and go with its start-up.
        const auto files = [&] {
            QStringList out;
            for (const QString& dir : {env.DbDir(), env.MapsDir()})
                for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden)) {
                    if (f.fileName().endsWith("-wal") || f.fileName().endsWith("-shm")) continue;
                    out << f.fileName() + (f.suffix() == "jpg" ? ReadBytes(f.filePath()).toBase64()
                                                               : QByteArray());
                }
            return out;
        };
        const QStringList before = files();

        QProcess second;
        launcher(second);
        Run r;
        LaunchAndTerminate(second, PLANDRA_EDITOR_EXE, false, false, r);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(r.status, 2);
        QCOMPARE(r.values["Plandra"], QString("0"));
        QCOMPARE(r.values["OccurErr"], QString("1"));
        QVERIFY2(r.err.contains("오류 번호 : 1006"), r.err.constData());
        QVERIFY2(r.err.contains("다른 약도 편집기에서 편집하고 있습니다"), r.err.constData());
        QCOMPARE(ReadRows(env, "00042").size(), std::size_t(2));
        QCOMPARE(files(), before);
        QCOMPARE(first.state(), QProcess::Running);

        // The first editor crashes, after another editor's shut-down wrote the store: its lock
        // goes with it, and its launcher reports no normal end and its own map.
        SaveSettings(
            {{"환경설정", "Plandra", "1"}, {"사용자", "MapVal", env.MapsDir() + "00043.jpg"}});
        ::kill(pid_t(editor), SIGKILL);
        editor = 0;
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 2);
        const Values crashed = Parse(first.readAllStandardOutput(), false);
        QCOMPARE(crashed["Plandra"], QString("0"));
        QCOMPARE(crashed["MapVal"], env.MapsDir() + "00042.jpg");
        QProcess third;
        launcher(third);
        LaunchAndTerminate(third, PLANDRA_EDITOR_EXE, false, false, r);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(r.status, 0);
        QCOMPARE(r.values["OccurErr"], QString("0"));
        QCOMPARE(ReadRows(env, "00042").size(), std::size_t(2));
    }

    // An editor that ends without its shut-down is reported as such, whatever an earlier run
    // left in the store.
    void editorWithoutShutDownGivesTwo() {
        TestEnv env;
        SaveSetting("환경설정", "Plandra", "1");
        SaveSetting("환경설정", "MapChange", "1");
        QProcess launcher;
        launcher.setProcessEnvironment(ChildEnv(env));
        // /bin/true exits at once with status 0, so the 2 expected below cannot come from the
        // editor's own exit status.
        launcher.start(PLANDRA_LAUNCH_EXE, {"--code", "7", "--editor", "/bin/true"});
        QVERIFY(launcher.waitForFinished(60000));
        QCOMPARE(launcher.exitCode(), 2);
        const Values v = Parse(launcher.readAllStandardOutput(), false);
        QCOMPARE(v["Plandra"], QString("0"));
        QCOMPARE(v["MapChange"], QString("0"));
    }

    // A store that cannot be written: no editor on the previous customer, no report of values
    // that were never stored.
    void unwritableStoreStartsNoEditor() {
        TestEnv env;
        const QString marker = env.Root() + "/started";
        const QString editor = MarkerEditor(env, marker);
        QVERIFY(!editor.isEmpty());
        // The store's folder is a file.
        const QString folder = env.Root() + "/config/Plandra";
        QDir().mkpath(env.Root() + "/config");
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QProcess launcher;
        launcher.setProcessEnvironment(ChildEnv(env));
        launcher.start(PLANDRA_LAUNCH_EXE, {"--code", "42", "--editor", editor});
        QVERIFY(launcher.waitForFinished(60000));
        QCOMPARE(launcher.exitCode(), 2);
        QVERIFY(launcher.readAllStandardOutput().isEmpty());
        const QString err = QString::fromUtf8(launcher.readAllStandardError());
        QVERIFY2(err.contains(folder + "/약도.ini"), qPrintable(err));
        QVERIFY(!QFile::exists(marker));
    }

    void arguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("printed"); // on standard output, or the error stream
        QTest::newRow("help") << QStringList{"--help"} << 0 << "환경설정/OccurErr";
        QTest::newRow("no code") << QStringList{"--name", "x"} << 64 << "";
        QTest::newRow("empty code") << QStringList{"--code", ""} << 64 << "";
        QTest::newRow("code with letters") << QStringList{"--code", "42a"} << 64 << "";
        QTest::newRow("negative code") << QStringList{"--code", "-5"} << 64 << "";
        QTest::newRow("code with a path") << QStringList{"--code", "../1"} << 64 << "";
        QTest::newRow("code missing its value") << QStringList{"--code"} << 64 << "";
        QTest::newRow("map missing its value") << QStringList{"--code", "1", "--map"} << 64 << "";
        QTest::newRow("unknown option")
            << QStringList{"--code", "1", "--colour", "red"} << 64 << "";
        QTest::newRow("stray argument") << QStringList{"--code", "1", "extra"} << 64 << "";
        QTest::newRow("code twice") << QStringList{"--code", "1", "--code", "2"} << 64 << "";
        QTest::newRow("--new with --map")
            << QStringList{"--code", "1", "--new", "--map", "x.jpg"} << 64 << "--new and --map";
        QTest::newRow("editor missing")
            << QStringList{"--code", "1", "--editor", "/nonexistent/plandra"} << 64 << "";
    }
    void arguments() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, printed);
        TestEnv env;
        QProcess launcher;
        launcher.setProcessEnvironment(ChildEnv(env));
        launcher.start(PLANDRA_LAUNCH_EXE, args);
        QVERIFY(launcher.waitForFinished(60000));
        QCOMPARE(launcher.exitCode(), status);
        const QString out = QString::fromUtf8(launcher.readAllStandardOutput());
        if (status == 64) {
            QVERIFY(out.isEmpty());
            const QString err = QString::fromUtf8(launcher.readAllStandardError());
            QVERIFY(!err.isEmpty());
            QVERIFY2(err.contains(printed), qPrintable(err));
        } else {
            QVERIFY2(out.contains(printed), qPrintable(out));
        }
        // Nothing written, nothing started.
        QVERIFY(!QFile::exists(SettingsFilePath()));
        QVERIFY(!QFile::exists(env.DbDir()));
    }

    // The installed tree: a valid desktop entry, the icons, and an editor that keeps its files
    // in the per-user data folder, also where its own folder can be written; beside itself only
    // when its folder is made portable.
    void installedTree() {
        TestEnv env;
        const QString prefix = env.Root() + "/prefix";
        QProcess install;
        install.start(PLANDRA_CMAKE, {"--install", PLANDRA_BUILD_DIR, "--prefix", prefix});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());

        const QString desktop = prefix + "/share/applications/plandra.desktop";
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate is not installed");
        QProcess validate;
        validate.start(validator, {desktop});
        QVERIFY(validate.waitForFinished(60000));
        QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());
        for (const int size : {48, 256}) {
            const QImage icon(prefix +
                              QString("/share/icons/hicolor/%1x%1/apps/plandra.png").arg(size));
            QCOMPARE(icon.size(), QSize(size, size));
        }

        // Root writes anywhere: the launcher and the editor run as "nobody", and the folders
        // they may write are open to everyone.
        const QString bin = prefix + "/bin";
        const QFile::Permissions before = QFile::permissions(bin);
        const auto restore = qScopeGuard([&] { QFile::setPermissions(bin, before); });
        const QString home = env.Root() + "/home";
        const QString data = env.Root() + "/data";
        const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        for (const QString& dir : {env.Root(), env.Root() + "/config", home, data}) {
            QDir().mkpath(dir);
            QVERIFY(QFile::setPermissions(dir, all));
        }
        const auto launch = [&](const QString& code) {
            QProcessEnvironment e = ChildEnv(env);
            e.remove("PLANDRA_APP_DIR");
            e.insert("HOME", home);
            e.insert("XDG_DATA_HOME", data);
            QProcess launcher;
            launcher.setProcessEnvironment(e);
            launcher.setProgram(bin + "/plandra-launch");
            launcher.setArguments({"--code", code});
            launcher.setChildProcessModifier([] {
                if (::geteuid() != 0) return;
                const gid_t nobody = 65534;
                if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                    ::_exit(99);
            });
            Run r;
            LaunchAndTerminate(launcher, bin + "/plandra", false, false, r);
            return r;
        };
        const QString folder = data + "/Plandra/약도";
        for (const bool writable : {true, false}) {
            QVERIFY(QFile::setPermissions(bin, writable ? all : readOnly));
            const QString code = writable ? "7" : "8";
            const Run r = launch(code);
            if (QTest::currentTestFailed()) return;
            QVERIFY2(r.status == 0, r.err.constData());
            QCOMPARE(r.values["MapVal"], folder + "/Maps/Utitle.jpg");
            QVERIFY(QFileInfo(folder + "/Maps").isDir());
            QVERIFY(QFileInfo(folder + "/MapDb/0000" + code + ".mdb").isFile());
            QCOMPARE(QDir(bin).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                     QStringList({"plandra", "plandra-launch", "plandra-store"}));
        }

        // The customer has pictures now: the launcher finds them where the installed editor
        // keeps them, and the editor opens them.
        MakePicture(folder + "/Maps/00007_Back.jpg", {490, 325}, Qt::white);
        MakePicture(folder + "/Maps/00007.jpg", {490, 325}, Qt::white);
        {
            const Run again = launch("7");
            if (QTest::currentTestFailed()) return;
            QCOMPARE(again.status, 0);
            QCOMPARE(again.values["MapVal"], folder + "/Maps/00007.jpg");
        }

        // A portable folder: the marker beside the program keeps the files there.
        QVERIFY(QFile::setPermissions(bin, all));
        QFile marker(bin + "/plandra.portable");
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        const Run r = launch("9");
        if (QTest::currentTestFailed()) return;
        QVERIFY2(r.status == 0, r.err.constData());
        QCOMPARE(r.values["MapVal"], bin + "/Maps/Utitle.jpg");
        QVERIFY(QFileInfo(bin + "/MapDb/00009.mdb").isFile());
        QVERIFY(!QFileInfo::exists(folder + "/MapDb/00009.mdb"));
    }
};

QTEST_MAIN(tst_launcher)
#include "tst_launcher.moc"
