// Typing Hangul through a real input method (ibus with its Hangul engine) into the real editor
// on Xvfb with openbox: what only a real input method does, such as committing the syllable
// being composed once more when a click resets it.
#include "DesktopHarness.h"

#include <QtTest>

namespace {
// The texts of the stored text items, in key order.
QStringList Texts(const DesktopEditor& editor) {
    QStringList texts;
    for (const QStringList& cols : editor.TextRows())
        texts << cols[2];
    return texts;
}
} // namespace

class TstDesktopIme : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_desktop = std::make_unique<XDesktop>();
        const QString error = m_desktop->Start(true);
        if (!error.isEmpty()) QFAIL(qPrintable(error));
        m_ime = std::make_unique<ImeSession>();
        const QString imeError = m_ime->Start(*m_desktop);
        if (!imeError.isEmpty()) QFAIL(qPrintable(imeError));
        m_editor = std::make_unique<DesktopEditor>(*m_desktop);
        m_editor->AddEnvironment(m_ime->Environment());
        const QString started = m_editor->Start();
        if (!started.isEmpty()) QFAIL(qPrintable(started));
    }
    void cleanup() {
        m_editor.reset();
        m_ime.reset();
        m_desktop.reset();
    }

    // A click elsewhere while the last syllable is composed commits it once, to the text it was
    // typed in; the box the click opens starts empty, and committing it stores nothing.
    void clickWhileComposing_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::newRow("안녕") << "dkssud"
                              << "안녕";
        QTest::newRow("한글") << "gksrmf"
                              << "한글";
    }
    void clickWhileComposing() {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        DesktopEditor& e = *m_editor;
        e.TypeText(QRect(40, 40, 120, 20), keys);
        e.Click(60, 200);
        QVERIFY2(WaitUntil([&] { return !Texts(e).isEmpty(); }), qPrintable(e.Output()));
        // The copy the engine sends after the click's reset has had its time to come.
        QTest::qWait(1000);
        e.Key("Return");
        QTest::qWait(1000);
        QCOMPARE(Texts(e).join(u','), text);
    }

    // A placed text corrected through the input method: a double click (no drawing tool armed)
    // opens it, the old syllables are rubbed out, new ones typed, and a click elsewhere while
    // the last one is composed writes the whole new text into the item's row, once.
    void correctWithInputMethod() {
        DesktopEditor& e = *m_editor;
        e.TypeText(QRect(40, 40, 120, 20), "dkssud");
        e.Key("Return");
        QVERIFY(WaitUntil([&] { return Texts(e) == QStringList{"안녕"}; }));
        // A stamp leaves no tool armed; it lands at the canvas's centre, far from the text.
        const QPoint stamp = DesktopEditor::ToolButton(9);
        e.Click(stamp.x(), stamp.y());
        QVERIFY(WaitUntil([&] { return e.Rows().size() == 2; }));
        const QStringList before = e.Rows().front().split('|');
        e.DoubleClick(46, 46);
        QTest::qWait(500);
        e.Key("BackSpace");
        e.Key("BackSpace");
        e.Type("gksrmf");
        e.Click(300, 250);
        QVERIFY2(WaitUntil([&] { return Texts(e) != QStringList{"안녕"}; }),
                 qPrintable(e.Rows().join('\n')));
        QTest::qWait(1000);
        QCOMPARE(Texts(e).join(u','), QString("한글"));
        // The text keeps its row and its place.
        const QStringList row = e.Rows().front().split('|');
        QCOMPARE(row.value(0), before.value(0));
        QCOMPARE(row.mid(3, 2), before.mid(3, 2));
    }

private:
    std::unique_ptr<XDesktop> m_desktop;
    std::unique_ptr<ImeSession> m_ime;
    std::unique_ptr<DesktopEditor> m_editor;
};

QTEST_GUILESS_MAIN(TstDesktopIme)
#include "tst_desktop_ime.moc"
