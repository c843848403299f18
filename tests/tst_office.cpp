// Two machines of the office on one server: editor processes (office_editor) with application
// folders and settings stores of their own, the same server in 경로설정/DB서버 and one shared
// picture folder. The lock across machines, editors killed in a save or a paste, the server
// stopped in a save, a connection cut while editing, pictures of another save, and what the
// launcher reports for a refused start.
#include "EditorFixture.h"
#include "KillAim.h"
#include "LauncherRun.h"
#include "Settings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <optional>

namespace {
const QString kCode = "00042";

// One machine: its application folder and settings store.
struct Machine {
    QString root;
    QString App() const { return root + "/app"; }
    QString Config() const { return root + "/config"; }
    QProcessEnvironment Env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("XDG_CONFIG_HOME", Config());
        e.insert("PLANDRA_APP_DIR", App());
        return e;
    }
    // The machine's settings store, for the calls that follow.
    void UseStore() const {
        QDir().mkpath(Config());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Config());
    }
    // The launch values of customer `code` as the launcher writes them.
    void Launch(const QString& folder, const QString& server, const QString& code = "42") const {
        UseStore();
        const QString five = code.rightJustified(5, '0');
        const QString map = QFile::exists(folder + five + ".jpg") ? folder + five + ".jpg" : "";
        SaveSettings({{"환경설정", "OccurErr", "0"},
                      {"환경설정", "Plandra", "0"},
                      {"사용자", "Code", code},
                      {"사용자", "MapVal", map},
                      {"경로설정", "Map경로", folder},
                      {"경로설정", "DB서버", server}});
    }
    QString Setting(const QString& section, const QString& key) const {
        UseStore();
        return GetSetting(section, key);
    }
};

// What an editor process answered to a command.
struct Reply {
    bool error = false; // OccurErr = 1
    int boxes = 0;      // message boxes shown
    QString text;       // their texts, then what the command reports
    bool Clean() const { return !error && boxes == 0; }
};

// An editor process of a machine, driven line by line; killed at the end if still running.
class Editor {
public:
    explicit Editor(const Machine& m) {
        p.setProcessEnvironment(m.Env());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(PLANDRA_OFFICE_EDITOR, {});
        p.waitForStarted();
        opened = Next();
    }
    ~Editor() {
        if (p.state() == QProcess::NotRunning) return;
        p.kill();
        p.waitForFinished(30000);
    }
    Reply Next(int ms = 90000) {
        QDeadlineTimer deadline(ms);
        while (!p.canReadLine() && !deadline.hasExpired() && p.state() == QProcess::Running)
            p.waitForReadyRead(100);
        if (!p.canReadLine()) return {true, -1, "no answer"};
        const QString line = QString::fromUtf8(p.readLine()).trimmed();
        const QStringList w = line.split(' ');
        return {w.value(0) == "1", w.value(1).toInt(), line.section(' ', 2)};
    }
    void Send(const QString& command) { p.write(command.toUtf8() + '\n'); }
    Reply Do(const QString& command) {
        Send(command);
        return Next();
    }
    // Closes the window; what went wrong, or empty.
    QString Close(bool yes = false) {
        last = Do(yes ? "close yes" : "close no");
        if (!p.waitForFinished(60000)) return "the editor does not end: " + last.text;
        if (last.text.contains("still open")) return last.text;
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QString("the editor ended with status %1 (%2): %3")
                .arg(p.exitCode())
                .arg(p.exitStatus() == QProcess::CrashExit ? "crashed" : "normal")
                .arg(last.text);
        return {};
    }
    QProcess p;
    Reply opened, last;
};

// A start-up of the machine that must be refused with these texts; it is closed, its exit
// prompt (if any) answered 예. What went wrong, or empty.
QString RefusedStart(const Machine& m, const QStringList& texts) {
    Editor e(m);
    if (!e.opened.error) return "not refused: " + e.opened.text;
    for (const QString& t : texts)
        if (!e.opened.text.contains(t)) return "no \"" + t + "\" in: " + e.opened.text;
    return e.Close(true);
}

// The customer's rows on the server, one text a row, and its state row.
QStringList ServerRows(const QString& conninfo, const QString& code = kCode) {
    const auto out = TestServer_Sql(
        conninfo, QString("SELECT m::text FROM plandra.map_rows m WHERE custcode = '%1' "
                          "ORDER BY mseq")
                      .arg(code));
    return out ? out->split('\n', Qt::SkipEmptyParts) : QStringList{"(psql failed)"};
}
QSet<int> LiveSeqs(const QString& conninfo) {
    const auto out = TestServer_Sql(
        conninfo, QString("SELECT mseq FROM plandra.map_rows WHERE custcode = '%1' AND NOT "
                          "isdelete")
                      .arg(kCode));
    QSet<int> seqs;
    for (const QString& s : out.value_or("").split('\n', Qt::SkipEmptyParts))
        seqs << s.toInt();
    return seqs;
}
QString CustomerState(const QString& conninfo) {
    return TestServer_Sql(conninfo,
                          QString("SELECT revision, writer, clear_pending, pictures_mark, "
                                  "pictures_sig FROM plandra.customers WHERE code = '%1'")
                              .arg(kCode))
        .value_or("(psql failed)");
}

// Every file of a folder by name, with its bytes.
QMap<QString, QByteArray> Files(const QString& dir) {
    QMap<QString, QByteArray> out;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden))
        out.insert(f.fileName(), ReadBytes(f.filePath()));
    return out;
}

// The share of pixels that differ by more than a JPEG's rounding; 1 when the sizes differ.
double Differing(const QImage& a, const QImage& b) {
    if (a.isNull() || a.size() != b.size()) return 1;
    qint64 off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor c = a.pixelColor(x, y), d = b.pixelColor(x, y);
            if (std::abs(c.red() - d.red()) > 24 || std::abs(c.green() - d.green()) > 24 ||
                std::abs(c.blue() - d.blue()) > 24)
                ++off;
        }
    return double(off) / (a.width() * a.height());
}

// Which save a picture is: each paints a box of a colour of its own (read where no item lies).
QColor LabelColour(int label) {
    return QColor(40 + 16 * (label % 12), 200, 40 + 16 * (label / 12));
}
std::optional<int> LabelOf(const QString& path) {
    const QImage img(path);
    if (img.isNull()) return std::nullopt;
    const QColor c = img.pixelColor(30, 110);
    for (int l = 0; l < 144; ++l) {
        const QColor e = LabelColour(l);
        if (std::abs(c.red() - e.red()) <= 6 && std::abs(c.green() - e.green()) <= 6 &&
            std::abs(c.blue() - e.blue()) <= 6)
            return l;
    }
    return std::nullopt;
}
} // namespace

class TstOffice : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    Machine A, B;
    QString shared, server;

    // Machine `m`'s editor of customer `code` on the shared folder.
    std::unique_ptr<Editor> Start(const Machine& m, const QString& code = "42") {
        m.Launch(shared, server, code);
        return std::make_unique<Editor>(m);
    }
    // A's first save of a customer: a stamp (or `stamps`) on a box of `label`'s colour.
    void FirstSave(const QString& code, int label, int stamps = 1) {
        auto a = Start(A, code);
        QVERIFY2(a->opened.Clean(), qPrintable(a->opened.text));
        for (int i = 0; i < stamps; ++i)
            QVERIFY(a->Do("stamp").Clean());
        QVERIFY(a->Do("paint " + LabelColour(label).name()).Clean());
        const Reply saved = a->Do("save");
        QVERIFY2(saved.Clean(), qPrintable(saved.text));
        QCOMPARE(a->Close(), QString());
    }
    // The pair in the shared folder is of one save; its label.
    std::optional<int> PairLabel() {
        const auto back = LabelOf(shared + kCode + "_Back.jpg");
        const auto map = LabelOf(shared + kCode + ".jpg");
        if (back != map) return std::nullopt;
        return back;
    }

private slots:
    void init() {
        QVERIFY(m_tmp.isValid());
        const QString root = m_tmp.path() + "/" + QTest::currentTestFunction() + "-" +
                             QString(QTest::currentDataTag()).replace(' ', '_');
        A = {root + "/a"};
        B = {root + "/b"};
        shared = root + "/shared/";
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(QDir().mkpath(A.App()) && QDir().mkpath(B.App()));
        const auto db = TestServer_Database("tst_office");
        QVERIFY(db);
        server = *db;
    }

    // A has customer 42 open: B's start-up is refused and writes nothing; once A has closed,
    // B opens what A saved, rows and pictures.
    void lockAcrossMachines() {
        FirstSave("42", 1);
        auto a = Start(A);
        QVERIFY2(a->opened.Clean(), qPrintable(a->opened.text));
        QVERIFY(a->Do("stamp").Clean());
        QVERIFY(a->Do("paint " + LabelColour(2).name()).Clean());
        QVERIFY(a->Do("save").Clean());
        const QString aItems = a->Do("items").text;
        QVERIFY(a->Do("grab " + A.root + "/a.png").Clean());
        const QStringList rows = ServerRows(server);
        QCOMPARE(rows.size(), 2);
        const auto pictures = Files(shared);

        B.Launch(shared, server);
        QCOMPARE(RefusedStart(B, {"오류 번호 : 1006", "다른 약도 편집기에서 편집하고 있습니다"}),
                 QString());
        QCOMPARE(ServerRows(server), rows);
        QCOMPARE(Files(shared), pictures);
        // The refused start leaves the store's preferences and the normal end unwritten.
        QCOMPARE(B.Setting("환경설정", "Plandra"), QString("0"));
        QCOMPARE(B.Setting("환경설정", "Fore"), QString());
        QCOMPARE(B.Setting("사용자", "MapVal"), shared + kCode + ".jpg");
        QVERIFY(!QFile::exists(B.App() + "/MapDb/00042.mdb"));

        QCOMPARE(a->Close(), QString());
        auto b = Start(B);
        QVERIFY2(b->opened.Clean(), qPrintable(b->opened.text));
        QCOMPARE(b->Do("items").text, aItems);
        QVERIFY(b->Do("grab " + B.root + "/b.png").Clean());
        const double off = Differing(QImage(A.root + "/a.png"), QImage(B.root + "/b.png"));
        QVERIFY2(off < 0.005, qPrintable(QString("%1 of the pixels differ").arg(off)));
        QCOMPARE(*PairLabel(), 2);
        QCOMPARE(b->Close(), QString());
        QCOMPARE(ServerRows(server), rows);
    }

    // An editor killed at a step of a save or a paste: the other machine's start-up opens
    // (the lock went with the killed editor) the rows and the pictures of one save.
    void killedEditor_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Step>("step");
        QTest::newRow("save, staging") << "save" << Step::Staging;
        QTest::newRow("save, both staged") << "save" << Step::Staged;
        QTest::newRow("save, first rename") << "save" << Step::FirstRename;
        QTest::newRow("save, second rename") << "save" << Step::SecondRename;
        QTest::newRow("paste, both staged") << "paste" << Step::Staged;
        QTest::newRow("paste, first rename") << "paste" << Step::FirstRename;
    }
    void killedEditor() {
        QFETCH(QString, action);
        QFETCH(Step, step);
        constexpr int kRounds = 3;
        const bool paste = action == "paste";
        if (paste) {
            FirstSave("11", 11, 1);
            FirstSave("12", 12, 2);
        }
        FirstSave("42", 0, 3);
        // What a map is: its live row count and the label of its pair.
        const auto mapOf = [&] {
            const std::optional<int> label = PairLabel();
            return label ? QString("%1 rows, %2").arg(LiveSeqs(server).size()).arg(*label)
                         : QString("mixed pair");
        };
        QSet<QString> maps{mapOf()};
        if (paste)
            maps << "1 rows, 11"
                 << "2 rows, 12";
        int label = 0, fired = 0;
        QSet<int> rows = LiveSeqs(server);
        for (int round = 1; round <= kRounds; ++round) {
            auto a = Start(A);
            QVERIFY2(a->opened.Clean(), qPrintable(a->opened.text));
            int added = 0;
            if (!paste) {
                added = a->Do("stamp").text.section("seq=", 1).toInt();
                QVERIFY(a->Do("paint " + LabelColour(20 + round).name()).Clean());
            }
            {
                KillAim aim(shared, QString(), kCode, step, a->p.processId());
                QVERIFY(aim.Ready());
                a->Send(paste ? QString("paste %1").arg(round % 2 ? 11 : 12) : action);
                // A save that ends before the step is killed after it.
                if (!a->p.waitForFinished(60000)) a->p.kill();
                a->p.waitForFinished(30000);
                if (aim.Fired()) ++fired;
            }
            QCOMPARE(a->p.exitStatus(), QProcess::CrashExit);

            auto b = Start(B);
            QVERIFY2(b->opened.Clean(),
                     qPrintable(QString("round %1: %2").arg(round).arg(b->opened.text)));
            QCOMPARE(b->Close(), QString());
            // No staged picture is left once the start-up has run.
            QCOMPARE(Files(shared).keys().filter(QRegularExpression("^\\.")), QStringList());
            const std::optional<int> now = PairLabel();
            QVERIFY2(now, qPrintable(QString("round %1: a mixed pair").arg(round)));
            if (paste) {
                QVERIFY2(maps.contains(mapOf()),
                         qPrintable(QString("round %1: %2; %3")
                                        .arg(round)
                                        .arg(mapOf(), ServerRows(server).join(" / "))));
                maps << mapOf();
                continue;
            }
            QVERIFY2(*now == label || *now == 20 + round,
                     qPrintable(QString("round %1: pictures of save %2").arg(round).arg(*now)));
            label = *now;
            // The stamp was stored when placed; the pictures show it once the save is made.
            rows << added;
            QCOMPARE(LiveSeqs(server), rows);
        }
        QVERIFY(fired > 0);
    }

    // The server stopped at once in a save, its commit still to come: a clear error, the screen
    // and the folder as they were; once it is back, the next save reconnects by itself, and the
    // other machine opens that save. On a server of this test's own: stopping the run's server
    // would cut every other test's editors.
    void serverStoppedInASave() {
        QTemporaryDir own(QDir::tempPath() + "/tst_office-pg-XXXXXX");
        QVERIFY(own.isValid());
        const QString dir = own.path() + "/cluster";
        QProcess start;
        start.setProcessChannelMode(QProcess::MergedChannels);
        start.start("bash", {PLANDRA_PG_CLUSTER, "start", dir});
        QVERIFY(start.waitForFinished(120000));
        QVERIFY2(start.exitCode() == 0, start.readAll().constData());
        const QByteArray before = qgetenv("PLANDRA_TEST_PG_DIR");
        qputenv("PLANDRA_TEST_PG_DIR", dir.toUtf8());
        const auto stop = qScopeGuard([&] {
            qputenv("PLANDRA_TEST_PG_DIR", before);
            QProcess::execute("bash", {PLANDRA_PG_CLUSTER, "stop", dir});
        });
        const std::optional<TestServer> ownServer = RequireTestServer();
        QVERIFY(ownServer);
        server = ownServer->socketConninfo;

        FirstSave("42", 1);
        auto a = Start(A);
        QVERIFY2(a->opened.Clean(), qPrintable(a->opened.text));
        QVERIFY(a->Do("paint " + LabelColour(2).name()).Clean());
        QVERIFY(a->Do("grab " + A.root + "/before.png").Clean());
        const QStringList rows = ServerRows(server);
        const auto pictures = Files(shared);
        {
            // Held at the step, while the server goes.
            KillAim aim(shared, QString(), kCode, Step::Staged, a->p.processId(), SIGSTOP);
            QVERIFY(aim.Ready());
            a->Send("save");
            QDeadlineTimer deadline(60000);
            while (!aim.Fired() && !deadline.hasExpired())
                QTest::qWait(5);
            QVERIFY(aim.Fired());
        }
        const bool killed = TestServer_Kill();
        ::kill(pid_t(a->p.processId()), SIGCONT);
        QVERIFY(killed);
        const Reply failed = a->Next();
        QVERIFY(failed.error);
        QVERIFY2(failed.text.contains("오류 번호 : 1009"), qPrintable(failed.text));
        // Lost in the statement, or found gone before it.
        QVERIFY2(failed.text.contains("데이터베이스 서버와의 연결이 끊어졌습니다") ||
                     failed.text.contains("데이터베이스 서버에 연결할 수 없습니다"),
                 qPrintable(failed.text));
        QCOMPARE(Files(shared), pictures);
        QVERIFY(a->Do("grab " + A.root + "/failed.png").Clean());
        QCOMPARE(Differing(QImage(A.root + "/before.png"), QImage(A.root + "/failed.png")), 0.0);

        QVERIFY(TestServer_Restart());
        QCOMPARE(ServerRows(server), rows);
        const Reply saved = a->Do("save");
        QVERIFY2(saved.Clean(), qPrintable(saved.text));
        QVERIFY(a->Do("grab " + A.root + "/saved.png").Clean());
        QCOMPARE(a->Close(), QString());
        auto b = Start(B);
        QVERIFY2(b->opened.Clean(), qPrintable(b->opened.text));
        QVERIFY(b->Do("grab " + B.root + "/b.png").Clean());
        QCOMPARE(*PairLabel(), 2);
        const double off = Differing(QImage(A.root + "/saved.png"), QImage(B.root + "/b.png"));
        QVERIFY2(off < 0.005, qPrintable(QString("%1 of the pixels differ").arg(off)));
        QCOMPARE(b->Close(), QString());
        QCOMPARE(ServerRows(server), rows);
    }

    // A's connections cut while it edits. When B changed the map meanwhile, A's next action is
    // refused for good, and neither it nor A's shut-down (its exit prompt answered 예) writes
    // over B's rows or pictures. Without B, A reconnects and goes on.
    void cutWhileEditing_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("other"); // what B does meanwhile: "saves", "looks", ""
        for (const QString action : {"move", "stamp", "save"}) {
            QTest::newRow(qPrintable(action + ", B saved meanwhile")) << action << "saves";
            QTest::newRow(qPrintable(action + ", B only looked")) << action << "looks";
            QTest::newRow(qPrintable(action + ", nobody else")) << action << "";
        }
    }
    void cutWhileEditing() {
        QFETCH(QString, action);
        QFETCH(QString, other);
        const bool otherWrote = other == "saves";
        FirstSave("42", 1);
        auto a = Start(A);
        QVERIFY2(a->opened.Clean(), qPrintable(a->opened.text));
        QVERIFY(a->Do("paint " + LabelColour(2).name()).Clean());
        QVERIFY(a->Do("grab " + A.root + "/before.png").Clean());
        const QString items = a->Do("items").text;
        QString error;
        QVERIFY2(TestServer_Sql(server,
                                "SELECT count(pg_terminate_backend(pid)) FROM "
                                "pg_stat_activity WHERE datname = current_database() "
                                "AND pid <> pg_backend_pid()",
                                &error)
                         .value_or("0")
                         .toInt() > 0,
                 qPrintable(error));
        // Gone, as they are by the time a user acts.
        QDeadlineTimer gone(30000);
        while (TestServer_Sql(server, "SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                      "current_database() AND pid <> pg_backend_pid()")
                       .value_or("1") != "0" &&
               !gone.hasExpired())
            QTest::qWait(20);
        if (!otherWrote) {
            if (other == "looks") {
                auto b = Start(B);
                QVERIFY2(b->opened.Clean(), qPrintable(b->opened.text));
                QCOMPARE(b->Close(), QString());
            }
            const Reply r = a->Do(action);
            QVERIFY2(r.Clean(), qPrintable(r.text));
            QCOMPARE(a->Close(true), QString());
            QVERIFY2(!a->last.error && !a->last.text.contains("오류"), qPrintable(a->last.text));
            auto b = Start(B);
            QVERIFY2(b->opened.Clean(), qPrintable(b->opened.text));
            QCOMPARE(*PairLabel(), 2);
            QCOMPARE(b->Close(), QString());
            return;
        }
        {
            auto b = Start(B);
            QVERIFY2(b->opened.Clean(), qPrintable(b->opened.text));
            QVERIFY(b->Do("stamp").Clean());
            QVERIFY(b->Do("paint " + LabelColour(3).name()).Clean());
            QVERIFY(b->Do("save").Clean());
            QCOMPARE(b->Close(), QString());
        }
        const QStringList rows = ServerRows(server);
        const auto pictures = Files(shared);
        QCOMPARE(*PairLabel(), 3);

        const Reply r = a->Do(action);
        // A new row's insert reports through the store's own box, without OccurErr, as for a
        // map file.
        QVERIFY2(r.error || action == "stamp", qPrintable(r.text));
        QVERIFY2(r.boxes == 1 && r.text.contains(QRegularExpression("오류 ?번호 : 1010")),
                 qPrintable(r.text));
        QVERIFY2(r.text.contains("다른 편집기에서 이 고객의 약도를 바꾸었습니다"),
                 qPrintable(r.text));
        QVERIFY(a->Do("grab " + A.root + "/after.png").Clean());
        QCOMPARE(Differing(QImage(A.root + "/before.png"), QImage(A.root + "/after.png")), 0.0);
        QCOMPARE(a->Do("items").text, items);
        QCOMPARE(ServerRows(server), rows);
        QCOMPARE(Files(shared), pictures);
        // Every later write is refused as well, the exit prompt's save among them.
        QCOMPARE(a->Close(true), QString());
        QVERIFY2(a->last.text.contains("오류 번호 : 1010"), qPrintable(a->last.text));
        QCOMPARE(ServerRows(server), rows);
        QCOMPARE(Files(shared), pictures);
        auto b = Start(B);
        QVERIFY2(b->opened.Clean(), qPrintable(b->opened.text));
        QCOMPARE(b->Close(), QString());
    }

    // A start-up on a machine whose picture folder holds pictures of another save than the
    // server's rows (B on a folder of its own) is refused, and writes nothing.
    void picturesOfAnotherSave_data() {
        QTest::addColumn<bool>("olderPictures");
        QTest::addColumn<bool>("cutOff"); // A's save killed between its renames
        QTest::newRow("an older save's pictures") << true << false;
        QTest::newRow("no pictures") << false << false;
        QTest::newRow("no pictures, a save cut off between its renames") << false << true;
    }
    void picturesOfAnotherSave() {
        QFETCH(bool, olderPictures);
        QFETCH(bool, cutOff);
        FirstSave("42", 1);
        const QString local = B.root + "/local/";
        QVERIFY(QDir().mkpath(local));
        if (olderPictures)
            for (const QString& name : {kCode + ".jpg", kCode + "_Back.jpg"})
                QVERIFY(QFile::copy(shared + name, local + name));
        {
            auto a = Start(A);
            QVERIFY(a->Do("stamp").Clean());
            QVERIFY(a->Do("paint " + LabelColour(2).name()).Clean());
            if (cutOff) {
                KillAim aim(shared, QString(), kCode, Step::FirstRename, a->p.processId());
                QVERIFY(aim.Ready());
                a->Send("save");
                QVERIFY(a->p.waitForFinished(60000));
                QVERIFY(aim.Fired());
            } else {
                QVERIFY(a->Do("save").Clean());
                QCOMPARE(a->Close(), QString());
            }
        }
        const QStringList rows = ServerRows(server);
        const QString state = CustomerState(server);
        const auto pictures = Files(shared), own = Files(local);
        B.Launch(local, server);
        QCOMPARE(RefusedStart(
                     B, {"오류 번호 : 1012", "다른 컴퓨터에서 저장한 그림이 이 폴더에 없습니다"}),
                 QString());
        QCOMPARE(ServerRows(server), rows);
        QCOMPARE(CustomerState(server), state);
        QCOMPARE(Files(shared), pictures);
        QCOMPARE(Files(local), own);
        QCOMPARE(B.Setting("환경설정", "Plandra"), QString("0"));
        QCOMPARE(B.Setting("환경설정", "Fore"), QString());
        // A machine on the shared folder still finishes the cut-off save.
        auto a = Start(A);
        QVERIFY2(a->opened.Clean(), qPrintable(a->opened.text));
        QCOMPARE(*PairLabel(), 2);
        QCOMPARE(a->Close(), QString());
    }

    // What the launcher reports for a start the editor refuses.
    void launcherRefusedStart_data() {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("error");
        QTest::newRow("customer in use") << true << "오류 번호 : 1006";
        QTest::newRow("server unreachable") << false << "오류 번호 : 1009";
    }
    void launcherRefusedStart() {
        QFETCH(bool, reachable);
        QFETCH(QString, error);
        FirstSave("42", 1);
        std::unique_ptr<Editor> a;
        if (reachable) {
            a = Start(A);
            QVERIFY2(a->opened.Clean(), qPrintable(a->opened.text));
        }
        const QStringList rows = ServerRows(server);
        const auto pictures = Files(shared);
        // A socket folder where no server listens.
        const QString address =
            reachable ? server : "host=" + m_tmp.path() + " dbname=plandra connect_timeout=5";
        QProcess launcher;
        launcher.setProgram(PLANDRA_LAUNCH_EXE);
        launcher.setArguments({"--code", "42", "--db-server", address, "--map-folder", shared});
        launcher.setProcessEnvironment(B.Env());
        Run r;
        LaunchAndTerminate(launcher, PLANDRA_EDITOR_EXE, false, false, r);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(r.status, 2);
        QCOMPARE(r.values["Plandra"], QString("0"));
        QCOMPARE(r.values["OccurErr"], QString("1"));
        QVERIFY2(r.err.contains(error.toUtf8()), r.err.constData());
        QCOMPARE(ServerRows(server), rows);
        QCOMPARE(Files(shared), pictures);
        if (a) QCOMPARE(a->Close(), QString());
    }
};

QTEST_MAIN(TstOffice)
#include "tst_office.moc"
