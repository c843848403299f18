#include "StoreFixture.h"

#include <QElapsedTimer>

// The server stops as a crash stops it, while a store is open, and starts again. Runs on a
// server of its own (tests/CMakeLists.txt): the other suites share theirs and must not see it
// stop.
class TstServerStop : public QObject, StoreFixture {
    Q_OBJECT

    QString db;

private slots:
    void initTestCase() {
        if (const std::optional<QString> made = TestServer_Database("tst_server_stop")) db = *made;
    }

    void init() {
        QVERIFY(!db.isEmpty());
        Begin();
        DbServer = db;
    }

    void cleanup() {
        End();
        DbServer.clear();
    }

    // Every operation while it is away fails at once with the lost server, none hangs; once it
    // is back, the next one connects again and finds the rows as they were.
    void serverStopsAndStartsAgain() {
        NewMap();
        PutSeqs(1, 3);
        const auto lock = LockCustomerOnServer("00001", ErrNo::CustomerInUse);
        QVERIFY(TestServer_Kill());
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 2; ++i) {
            try {
                store->LastSeq();
                QFAIL("a read with the server stopped succeeded");
            } catch (const PlandraError& e) {
                QCOMPARE(e.Number(), long(ErrNo::ServerUnreachable));
                QVERIFY2(e.Description().startsWith(ErrDescription(ErrNo::ServerUnreachable)),
                         qPrintable(e.Description()));
            }
        }
        store->MSeq = 4;
        QVERIFY(!store->Insert_NewValue());
        QVERIFY(dialogs.LastText().startsWith("오류번호 : 1009\n오류 내용 : "));
        QVERIFY2(t.elapsed() < 30000, qPrintable(QString::number(t.elapsed())));

        QVERIFY(TestServer_Restart());
        QCOMPARE(store->LastSeq(), std::int16_t(3));
        PutSeqs(4, 4);
        QCOMPARE(Seqs(), QList<int>({1, 2, 3, 4}));
    }
};

QTEST_GUILESS_MAIN(TstServerStop)
#include "tst_server_stop.moc"
