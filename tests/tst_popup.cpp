// The timed popup: it shows its line, closes itself, and offers no way to close it early.
#include "DialogService.h"
#include "frmMsgBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QtTest>

namespace {
// Far beyond any display time used here: the popup is closed by force and the test fails.
constexpr int kWatchdogMs = 10000;

enum class Attempt { None, Escape, CloseRequest, Reject };
} // namespace

Q_DECLARE_METATYPE(Attempt)

class TstPopup : public QObject {
    Q_OBJECT
private slots:
    void closesOnlyByItself_data() {
        QTest::addColumn<Attempt>("attempt");
        QTest::newRow("left alone") << Attempt::None;
        QTest::newRow("escape key") << Attempt::Escape;
        QTest::newRow("close request") << Attempt::CloseRequest;
        QTest::newRow("reject") << Attempt::Reject;
    }

    void closesOnlyByItself() {
        QFETCH(Attempt, attempt);
        QWidget owner;
        owner.show();
        frmMsgBox box(&owner);
        const Qt::WindowFlags flags = box.windowFlags();
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinMaxButtonsHint));
        box.InitForm(QStringLiteral("약도가 저장되었습니다"), 50);

        bool openAfterAttempt = false, forced = false;
        QTimer::singleShot(0, &box, [&] {
            switch (attempt) {
            case Attempt::None: break;
            case Attempt::Escape: QTest::keyClick(&box, Qt::Key_Escape); break;
            case Attempt::CloseRequest: box.close(); break;
            case Attempt::Reject: static_cast<QDialog&>(box).reject(); break;
            }
            openAfterAttempt = box.isVisible();
        });
        QTimer::singleShot(kWatchdogMs, &box, [&] {
            forced = true;
            box.hide();
        });
        QElapsedTimer shown;
        shown.start();
        box.exec();
        QVERIFY(openAfterAttempt);
        QVERIFY2(!forced, qPrintable(QString("still open after %1 ms").arg(shown.elapsed())));
        QVERIFY(!box.isVisible());
        QCOMPARE(box.pnlComment->text(), QStringLiteral("약도가 저장되었습니다"));
    }

    // The real service opens a fresh popup over its owner and returns once it has gone; a
    // negative display time closes it at once instead of leaving it open.
    void serviceWaitsForThePopup_data() {
        QTest::addColumn<long>("milliseconds");
        QTest::newRow("50 ms") << 50L;
        QTest::newRow("negative") << -1L;
    }

    void serviceWaitsForThePopup() {
        QFETCH(long, milliseconds);
        QWidget owner;
        owner.show();
        QtDialogService service(&owner);
        QString shownText;
        QWidget* shownOwner = nullptr;
        bool forced = false;
        QTimer::singleShot(0, &owner, [&] {
            if (auto* popup = qobject_cast<frmMsgBox*>(QApplication::activeModalWidget())) {
                shownText = popup->pnlComment->text();
                shownOwner = popup->parentWidget();
            }
        });
        QTimer::singleShot(kWatchdogMs, &owner, [&] {
            forced = true;
            if (QWidget* modal = QApplication::activeModalWidget()) modal->hide();
        });
        service.Popup(QStringLiteral("약도를 붙였습니다."), milliseconds);
        QVERIFY(!forced);
        if (milliseconds > 0) {
            QCOMPARE(shownText, QStringLiteral("약도를 붙였습니다."));
            QCOMPARE(shownOwner, &owner);
        }
        QVERIFY(owner.findChildren<frmMsgBox*>().isEmpty());
    }
};

QTEST_MAIN(TstPopup)
#include "tst_popup.moc"
