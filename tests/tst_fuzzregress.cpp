// Every seed and every kept failure of the map fuzzer, replayed through the fuzz target's own
// procedure: decode, open, redraw, save and close with nothing lost and no sanitizer report.
#include "FuzzMap.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TstFuzzRegress : public QObject {
    Q_OBJECT
private slots:
    void replay_data() {
        QTest::addColumn<QString>("path");
        for (const char* folder : {"corpus", "regressions"}) {
            const QDir dir(QStringLiteral(PLANDRA_FUZZ_DIR "/") + QLatin1String(folder));
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
                if (name.startsWith('.') || name.endsWith(QStringLiteral(".md"))) continue;
                QTest::newRow(qPrintable(QLatin1String(folder) + '/' + name)) << dir.filePath(name);
            }
        }
    }
    void replay() {
        QFETCH(QString, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString problems = FuzzMap_Run(f.readAll());
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }
};

QTEST_MAIN(TstFuzzRegress)
#include "tst_fuzzregress.moc"
