// Saves cut off by SIGKILL at random moments: after every kill the customer's database is
// sound and each picture is whole, the one of the previous save or of the new one; a kill may
// leave the save's staged pictures behind, and the next start finishes or drops them, the
// next save removes an older build's temporaries, and nothing else goes.
#include "Dao.h"
#include "EditorFixture.h"
#include "JpegWriter.h"
#include "KillAim.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QtTest>

#include <optional>

#include <signal.h>

namespace {
constexpr int kMaxKills = 300;
constexpr qint64 kBudgetMs = 40000;

QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QString IntegrityCheck(const QString& path) {
    auto db = Workspace::Default().OpenDatabase(path);
    auto rs = db->OpenRecordset("PRAGMA integrity_check");
    const QString result = rs->Fields(0).toString();
    db->Close();
    return result;
}

// Whole: ends with the end-of-image marker, decodes without a warning, at the canvas size.
// Which save it is: the box the helper fills alternately red and blue.
QString PictureProblem(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "missing";
    const QByteArray bytes = f.readAll();
    if (!bytes.endsWith("\xFF\xD9")) return "no end-of-image marker";
    if (!JpegIsWhole(bytes)) return "does not decode whole";
    const QImage img = QImage::fromData(bytes, "JPG");
    if (img.size() != QSize(490, 325)) return "wrong size";
    const QColor c = img.pixelColor(120, 90);
    const bool red = c.red() > 200 && c.blue()<50, blue = c.blue()> 200 && c.red() < 50;
    return red || blue ? QString() : "neither save's content";
}
// The map a customer's rows and pictures are: the stamp kind of its rows (all alike) and the
// colour of both pictures; empty when they do not agree.
QString MapOf(const TestEnv& env, const QString& code) {
    QSet<int> kinds;
    for (const StoredRow& r : ReadRows(env, code))
        kinds << r.MPriority;
    QStringList colours;
    for (const QString& name : {code + "_Back.jpg", code + ".jpg"}) {
        const QImage img(env.MapsDir() + name);
        if (img.isNull()) return QString();
        colours << img.pixelColor(100, 100).name();
    }
    if (kinds.size() != 1 || colours[0] != colours[1]) return QString();
    return QString("%1 %2 rows, %3")
        .arg(*kinds.begin())
        .arg(ReadRows(env, code).size())
        .arg(colours[0]);
}

QProcessEnvironment HelperEnv(const TestEnv& env) {
    QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
    penv.insert("XDG_CONFIG_HOME", env.Root() + "/config");
    penv.insert("PLANDRA_APP_DIR", env.AppDir());
    penv.insert("QT_QPA_PLATFORM", "offscreen");
    return penv;
}

std::vector<SeedRow> Stamps(int kind, int count) {
    std::vector<SeedRow> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({.MSeq = std::int16_t(i),
                        .MPriority = std::int16_t(kind),
                        .L = 30 * i,
                        .T = 40,
                        .R = 30 * i + 25,
                        .B = 65,
                        .picIndex = std::int16_t(i)});
    return rows;
}

// Which save a picture is: each fills a box with a colour of its own.
QColor LabelColour(int label) {
    return QColor(40 + 8 * (label % 25), 80, 40 + 8 * (label / 25));
}
std::optional<int> LabelOf(const QString& path) {
    const QImage img(path);
    if (img.isNull()) return std::nullopt;
    const QColor c = img.pixelColor(80, 70);
    if (std::abs(c.green() - 80) > 3) return std::nullopt;
    const int low = qRound((c.red() - 40) / 8.0), high = qRound((c.blue() - 40) / 8.0);
    if (low < 0 || low >= 25 || high < 0 || std::abs(c.red() - LabelColour(low).red()) > 3 ||
        std::abs(c.blue() - LabelColour(25 * high).blue()) > 3)
        return std::nullopt;
    return 25 * high + low;
}

QStringList LiveSeqsText(const QSet<int>& seqs) {
    QList<int> sorted = seqs.values();
    std::sort(sorted.begin(), sorted.end());
    QStringList text;
    for (int s : sorted)
        text << QString::number(s);
    return text;
}

QSet<int> LiveSeqs(const TestEnv& env) {
    QSet<int> seqs;
    for (const StoredRow& r : ReadRows(env, "00042"))
        if (!r.IsDelete) seqs << r.MSeq;
    return seqs;
}

QByteArray ReadLine(QProcess& p) {
    while (!p.canReadLine())
        if (!p.waitForReadyRead(60000)) return p.readAll();
    return p.readLine().trimmed();
}
} // namespace

class TstInterrupt : public QObject {
    Q_OBJECT
private slots:
    void killedSaves() {
        TestEnv env;
        SeedDatabase(
            env, "00042",
            {{.MSeq = 1,
              .MPriority = 7,
              .L = 250,
              .T = 20,
              .R = 400,
              .B = 45,
              .MString = "약도 저장",
              .picIndex = 1,
              .FontWidth = 12,
              .FontKind = "NanumGothic"},
             {.MSeq = 2, .MPriority = 9, .L = 300, .T = 100, .R = 325, .B = 125, .picIndex = 2}});
        MakePicture(env.MapsDir() + "00042_Back.jpg", QSize(490, 325), Qt::white);
        EditorRun(env).Launch("42", env.MapsDir() + "00042.jpg");
        QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
        penv.insert("XDG_CONFIG_HOME", env.Root() + "/config");
        penv.insert("PLANDRA_APP_DIR", env.AppDir());
        penv.insert("QT_QPA_PLATFORM", "offscreen");
        auto run = [&](const QStringList& args) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(penv);
            p->start(PLANDRA_SAVE_LOOP, args);
            return p;
        };
        const QString db = env.DbDir() + "00042.mdb";
        const QStringList pictures{"00042.jpg", "00042_Back.jpg"};
        // What a cut-off save may leave: its staged pictures.
        const QRegularExpression leftover(R"(^\.plandra-paste\.[0-9a-f]{8}\.00042(_Back)?\.jpg$)");

        QElapsedTimer budget;
        budget.start();
        int kills = 0, leftovers = 0;
        while (kills < kMaxKills && budget.elapsed() < kBudgetMs) {
            const quint32 seed = QRandomGenerator::global()->generate();
            auto p = run({"kill", QString::number(seed)});
            QVERIFY2(p->waitForFinished(60000), "the helper hangs");
            const QByteArray out = p->readAllStandardOutput();
            QVERIFY2(p->exitStatus() == QProcess::CrashExit,
                     qPrintable(QString("seed %1: %2").arg(seed).arg(p->readAllStandardError())));
            QVERIFY2(out.startsWith("ready"), qPrintable(QString("seed %1").arg(seed)));
            ++kills;
            QCOMPARE(IntegrityCheck(db), QString("ok"));
            for (const QString& name : pictures) {
                const QString problem = PictureProblem(env.MapsDir() + name);
                QVERIFY2(problem.isEmpty(),
                         qPrintable(QString("seed %1: %2 %3").arg(seed).arg(name, problem)));
            }
            for (const QString& name : Entries(env.MapsDir())) {
                if (pictures.contains(name)) continue;
                QVERIFY2(leftover.match(name).hasMatch(), qPrintable("stray file " + name));
                ++leftovers;
            }
        }
        qInfo("%d kills in %lld ms, %d leftover files seen", kills, budget.elapsed(), leftovers);
        QVERIFY(kills > 0);

        // The next save clears whatever the kills left, as it would these, and nothing else:
        // the user's own files beside the pictures stay, whatever their names.
        const QStringList userFiles{"00042.bmp", "00042.jpg.Ab12Cd", "00042.jpg.backup",
                                    "00042_Back.jpg.orig01"};
        for (const QString& name :
             userFiles + QStringList{".plandra-tmp.00042.jpg.0123456789ab",
                                     ".plandra-tmp.00042_Back.jpg.00000000cafe"}) {
            QFile f(env.MapsDir() + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        auto p = run({"once"});
        QVERIFY(p->waitForFinished(60000));
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                 p->readAllStandardError().constData());
        QStringList expected = userFiles + pictures;
        expected.sort();
        QVERIFY2(Entries(env.MapsDir()) == expected, qPrintable(Entries(env.MapsDir()).join(' ')));
        QCOMPARE(Entries(env.DbDir()), QStringList{"00042.mdb"});
        QCOMPARE(IntegrityCheck(db), QString("ok"));
        QCOMPARE(ReadRows(env, "00042").size(), std::size_t(2));
    }

    // Saves killed at each of their steps, the kill aimed by watching the folders: after every
    // kill the next start shows the pair of one save, the new one or the one before, and rows
    // that match it: a clear the save made permanent is gone with the old pictures' rows, one
    // it did not make is undone. By 저 장 and by 예 at the exit prompt; a stamp, a clear, both.
    void aimedSaveKills_data() {
        QTest::addColumn<Step>("step");
        QTest::newRow("staging") << Step::Staging;
        QTest::newRow("both staged") << Step::Staged;
        QTest::newRow("the record") << Step::Record;
        QTest::newRow("after the first rename") << Step::FirstRename;
        QTest::newRow("after the second rename") << Step::SecondRename;
    }
    void aimedSaveKills() {
        QFETCH(Step, step);
        constexpr int kRounds = 20;
        TestEnv env;
        SeedDatabase(env, "00042", Stamps(10, 2));
        MakePicture(env.MapsDir() + "00042_Back.jpg", QSize(490, 325), Qt::white);
        MakePicture(env.MapsDir() + "00042.jpg", QSize(490, 325), Qt::white);
        EditorRun(env).Launch("42", env.MapsDir() + "00042.jpg");
        const QStringList pictures{"00042.jpg", "00042_Back.jpg"};
        const QStringList edits{"stamp", "clear+stamp", "clear"};

        // What the next start must show: the pair and rows of the save before, or of the last.
        std::optional<int> pairLabel;
        QSet<int> rows{1, 2};
        struct Last {
            int label;
            int added;
            bool cleared;
        };
        std::optional<Last> last;
        int fired = 0, landed = 0, saved = 0;
        // Round 0 saves without a kill aimed (its helper is killed once saved); the last start
        // only shows what the round before left.
        for (int round = 0; round <= kRounds + 1; ++round) {
            const QString edit = edits[round % 3];
            const QString how = (round / 3) % 2 ? "exit" : "button";
            QProcess p;
            p.setProcessEnvironment(HelperEnv(env));
            p.start(PLANDRA_SAVE_LOOP, {"aim", LabelColour(round).name(), edit, how});
            // A failed check returns with the helper waiting.
            const auto end = qScopeGuard([&] {
                p.kill();
                p.waitForFinished(60000);
            });
            const QByteArray ready = ReadLine(p);
            QVERIFY2(
                ready == "ready",
                qPrintable(
                    QString("round %1: %2 %3").arg(round).arg(ready, p.readAllStandardError())));
            if (last) {
                const std::optional<int> back = LabelOf(env.MapsDir() + "00042_Back.jpg");
                const std::optional<int> map = LabelOf(env.MapsDir() + "00042.jpg");
                const auto text = [](std::optional<int> l) {
                    return l ? QString::number(*l) : QString("none");
                };
                QVERIFY2(back == map, qPrintable(QString("round %1: the background is of save "
                                                         "%2, the map picture of save %3")
                                                     .arg(round - 1)
                                                     .arg(text(back), text(map))));
                const bool committed = back == last->label;
                QVERIFY2(
                    committed || back == pairLabel,
                    qPrintable(
                        QString("round %1: pictures of save %2").arg(round - 1).arg(text(back))));
                if (committed) {
                    ++saved;
                    pairLabel = last->label;
                    if (last->cleared) rows.clear();
                }
                if (last->added) rows << last->added;
                QVERIFY2(LiveSeqs(env) == rows,
                         qPrintable(QString("round %1, save %2: rows %3, expected %4")
                                        .arg(round - 1)
                                        .arg(text(back))
                                        .arg(LiveSeqsText(LiveSeqs(env)).join(','),
                                             LiveSeqsText(rows).join(','))));
                QCOMPARE(Entries(env.MapsDir()), pictures);
                QCOMPARE(IntegrityCheck(env.DbDir() + "00042.mdb"), QString("ok"));
            }
            if (round > kRounds) break;

            std::optional<KillAim> aim;
            if (round > 0) {
                aim.emplace(env.MapsDir(), env.DbDir(), "00042", step, p.processId());
                QVERIFY(aim->Ready());
            }
            p.write("go\n");
            const QByteArray added = ReadLine(p);
            QVERIFY2(
                added.startsWith("added "),
                qPrintable(
                    QString("round %1: %2 %3").arg(round).arg(added, p.readAllStandardError())));
            last = Last{round, added.mid(6).toInt(), edit.contains("clear")};
            // A save that ends before the step shows (none is left to show) is killed after it.
            QElapsedTimer waited;
            waited.start();
            while (p.state() != QProcess::NotRunning) {
                QVERIFY2(waited.elapsed() < 60000, "the helper hangs");
                if (p.canReadLine() || p.waitForReadyRead(100)) {
                    const QByteArray line = ReadLine(p);
                    QVERIFY2(line == "saved", qPrintable(QString("round %1: %2 %3")
                                                             .arg(round)
                                                             .arg(line, p.readAllStandardError())));
                    p.kill();
                }
            }
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);
            if (aim && aim->Fired()) ++fired;
            // Killed between the two renames: the map picture still waits beside its name.
            if (aim && aim->Fired() && step == Step::FirstRename) {
                for (const QString& name : Entries(env.MapsDir()))
                    if (name.startsWith('.') && name.endsWith("00042.jpg")) ++landed;
            }
        }
        qInfo("%d of %d kills aimed, %d landed between the renames; %d saves kept", fired, kRounds,
              landed, saved);
        QVERIFY(fired > 0);
        if (step == Step::FirstRename) QVERIFY(landed > 0);
    }

    // Pastes cut off by SIGKILL at random moments: at the next start the target is its own
    // map, or one of the two pasted maps, whole: rows and pictures of the same map, and no
    // staged picture left.
    void killedPastes() {
        TestEnv env;
        const std::vector<std::pair<QString, QColor>> sources{{"00011", Qt::red},
                                                              {"00012", Qt::blue}};
        SeedDatabase(env, "00011", Stamps(9, 3));
        SeedDatabase(env, "00012", Stamps(12, 5));
        SeedDatabase(env, "00042", Stamps(10, 2));
        for (const auto& [code, colour] : sources) {
            MakePicture(env.MapsDir() + code + "_Back.jpg", QSize(490, 325), colour);
            MakePicture(env.MapsDir() + code + ".jpg", QSize(490, 325), colour);
        }
        MakePicture(env.MapsDir() + "00042_Back.jpg", QSize(490, 325), Qt::green);
        MakePicture(env.MapsDir() + "00042.jpg", QSize(490, 325), Qt::green);
        const QStringList maps{MapOf(env, "00042"), MapOf(env, "00011"), MapOf(env, "00012")};
        for (const QString& m : maps)
            QVERIFY(!m.isEmpty());
        const QStringList files{"00011.jpg",      "00011_Back.jpg", "00012.jpg",
                                "00012_Back.jpg", "00042.jpg",      "00042_Back.jpg"};

        QElapsedTimer budget;
        budget.start();
        int kills = 0;
        QSet<QString> seen;
        while (kills < kMaxKills && budget.elapsed() < kBudgetMs / 2) {
            EditorRun(env).Launch("42", env.MapsDir() + "00042.jpg");
            const quint32 seed = QRandomGenerator::global()->generate();
            QProcess p;
            p.setProcessEnvironment(HelperEnv(env));
            p.start(PLANDRA_SAVE_LOOP, {"paste", QString::number(seed)});
            QVERIFY2(p.waitForFinished(60000), "the helper hangs");
            QVERIFY2(p.exitStatus() == QProcess::CrashExit,
                     qPrintable(QString("seed %1: %2").arg(seed).arg(p.readAllStandardError())));
            ++kills;
            {
                // The next start of the customer.
                EditorRun run(env);
                run.Launch("42", env.MapsDir() + "00042.jpg");
                run.Open();
                QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
                run.Close();
            }
            const QString now = MapOf(env, "00042");
            QVERIFY2(maps.contains(now), qPrintable(QString("seed %1: %2").arg(seed).arg(now)));
            seen << now;
            QCOMPARE(Entries(env.MapsDir()), files);
            QCOMPARE(IntegrityCheck(env.DbDir() + "00042.mdb"), QString("ok"));
        }
        qInfo("%d kills in %lld ms, %lld different maps seen", kills, budget.elapsed(),
              qint64(seen.size()));
        QVERIFY(kills > 0);
    }
};

QTEST_MAIN(TstInterrupt)
#include "tst_interrupt.moc"
