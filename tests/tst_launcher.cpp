// The real launcher running the real editor as separate processes: what it writes, what it
// reports, its exit status, and the installed tree.
#include "EditorFixture.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <grp.h>
#include <unistd.h>

namespace {
using Values = QMap<QString, QString>;

QProcessEnvironment ChildEnv(const TestEnv& env) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.insert("XDG_CONFIG_HOME", env.Root() + "/config");
    e.insert("PLANDRA_APP_DIR", env.AppDir());
    return e;
}

// The editor child of the launcher once it catches SIGTERM, that is once its handlers are in
// place; 0 before.
qint64 ReadyEditor(qint64 launcherPid, const QString& editorExe) {
    const QString exe = QFileInfo(editorExe).canonicalFilePath();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || QFileInfo("/proc/" + entry + "/exe").symLinkTarget() != exe) continue;
        QFile status("/proc/" + entry + "/status");
        if (!status.open(QIODevice::ReadOnly)) continue;
        qint64 parent = 0;
        quint64 caught = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("PPid:")) parent = line.mid(5).trimmed().toLongLong();
            if (line.startsWith("SigCgt:")) caught = line.mid(7).trimmed().toULongLong(nullptr, 16);
        }
        if (parent == launcherPid && (caught & (quint64(1) << (SIGTERM - 1)))) return pid;
    }
    return 0;
}

// The process holds a whole-file lock (the editor's lock on its customer).
bool HoldsFileLock(qint64 pid) {
    QFile locks("/proc/locks");
    if (!locks.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 4 && f[1] == "FLOCK" && f[4].toLongLong() == pid) return true;
    }
    return false;
}

// Customer 42's stored map: two stamps on a white background.
void SeedExistingMap(const TestEnv& env) {
    SeedDatabase(env, "00042",
                 {{.MSeq = 1, .MPriority = 9, .L = 10, .T = 10, .R = 35, .B = 35, .picIndex = 1},
                  {.MSeq = 2, .MPriority = 12, .L = 60, .T = 40, .R = 85, .B = 65, .picIndex = 2}});
    MakePicture(env.MapsDir() + "00042_Back.jpg", {490, 325}, Qt::white);
    MakePicture(env.MapsDir() + "00042.jpg", {490, 325}, Qt::white);
}

Values Parse(const QByteArray& out, bool json) {
    Values v;
    if (json) {
        QJsonParseError err{};
        const QJsonObject obj = QJsonDocument::fromJson(out, &err).object();
        if (err.error != QJsonParseError::NoError) qWarning("bad JSON: %s", out.constData());
        for (auto it = obj.begin(); it != obj.end(); ++it)
            v[it.key()] = it.value().toString();
        return v;
    }
    for (const QString& line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf('=');
        v[line.left(eq)] = line.mid(eq + 1);
    }
    return v;
}

struct Run {
    int status = -1;
    Values values;
    QByteArray err;
};

// Starts the launcher, waits until its editor is ready, ends the editor (or the launcher) with
// SIGTERM and collects the report.
void LaunchAndTerminate(QProcess& launcher, const QString& editorExe, bool signalLauncher,
                        bool json, Run& r) {
    launcher.start();
    QVERIFY(launcher.waitForStarted());
    qint64 editor = 0;
    // A failed check leaves no editor behind.
    const auto cleanup = qScopeGuard([&] {
        if (launcher.state() == QProcess::NotRunning) return;
        if (editor != 0) ::kill(pid_t(editor), SIGKILL);
        launcher.kill();
        launcher.waitForFinished();
    });
    QDeadlineTimer deadline(30000);
    while (launcher.state() == QProcess::Running && !deadline.hasExpired() &&
           (editor = ReadyEditor(launcher.processId(), editorExe)) == 0)
        QTest::qWait(10);
    QVERIFY2(editor != 0, launcher.readAllStandardError().constData());
    ::kill(pid_t(signalLauncher ? launcher.processId() : editor), SIGTERM);
    QVERIFY(launcher.waitForFinished(30000));
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    r.status = launcher.exitCode();
    r.values = Parse(launcher.readAllStandardOutput(), json);
    r.err = launcher.readAllStandardError();
}
} // namespace

class tst_launcher : public QObject {
    Q_OBJECT
private slots:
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
            args << "--map" << env.Root() + "/noext";
        }
        QProcess launcher;
        launcher.setProgram(PLANDRA_LAUNCH_EXE);
        launcher.setArguments(args);
        launcher.setProcessEnvironment(ChildEnv(env));
        Run r;
        LaunchAndTerminate(launcher, PLANDRA_EDITOR_EXE, signalLauncher, json, r);
        if (QTest::currentTestFailed()) return;

        QCOMPARE(r.status, status);
        QCOMPARE(r.values.keys(),
                 QStringList({"CopyVal", "MapChange", "MapVal", "OccurErr", "Plandra", "User"}));
        QCOMPARE(r.values["Plandra"], QString("1"));
        QCOMPARE(r.values["MapChange"], QString("0"));
        QCOMPARE(r.values["OccurErr"], occurErr);
        if (!mapVal.isNull()) QCOMPARE(r.values["MapVal"], mapVal);
        QCOMPARE(GetSetting("인쇄", "Cust"), name);
        QCOMPARE(GetSetting("인쇄", "Addr"), QString("서울시 중구"));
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

        // The first editor crashes: its lock goes with it.
        ::kill(pid_t(editor), SIGKILL);
        editor = 0;
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 2);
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
        const QString editor = env.Root() + "/editor.sh";
        QFile script(editor);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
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
        QTest::addColumn<QString>("printed");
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
            QVERIFY(!launcher.readAllStandardError().isEmpty());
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
        if (validator.isEmpty()) QSKIP("desktop-file-validate is not installed");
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
                     QStringList({"plandra", "plandra-launch"}));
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
