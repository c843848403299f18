// The help window: F1 and the edit menu open it beside the editor without a modal hold, text
// being typed stays open, Escape closes it, and it shows the toolbar's own icons. Its text and
// the README's "Using the editor" name the same keys.
#include "EditorFixture.h"
#include "HelpWindow.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

namespace {
const char* const kTips[] = {"선그리기",  "점선그리기", "사각형그리기", "원그리기", "채워진 사각형",
                             "채워진 원", "글씨 쓰기",  "지우기",       "공원",     "관공서",
                             "다리",      "버스정류소", "병원",         "공항",     "산",
                             "상가",      "역",         "주택",         "학교"};

// The images the document shows, by name, in their order.
QStringList Images(const QTextDocument& doc) {
    QStringList names;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) names << f.toImageFormat().name();
        }
    return names;
}

// The section of the README between its heading and the next one.
QString ReadmeSection(const QString& heading) {
    QFile f(QStringLiteral(PLANDRA_SOURCE_DIR "/README.md"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString all = QString::fromUtf8(f.readAll());
    const qsizetype start = all.indexOf("## " + heading + "\n");
    if (start < 0) return {};
    const qsizetype end = all.indexOf("\n## ", start + 1);
    return all.mid(start, end < 0 ? -1 : end - start);
}

void Key(QWidget* to, Qt::Key key) {
    QTest::keyClick(to, key);
}
} // namespace

class TstHelp : public QObject {
    Q_OBJECT
private slots:
    // F1 opens it from the canvas and from the open text box, whose text stays typed; F1 again
    // raises the same window; Escape closes it; the menu entry shows F1 and opens it too.
    void f1OpensEscapeCloses() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        QTRY_VERIFY(w.isActiveWindow());
        QVERIFY(!w.Help());
        QCOMPARE(w.mnuHelp->text(), QString("도움말"));
        QCOMPARE(w.mnuHelp->shortcut(), QKeySequence(Qt::Key_F1));
        QVERIFY(w.mnuEdit->actions().contains(w.mnuHelp));

        Key(&w, Qt::Key_F1);
        HelpWindow* help = w.Help();
        QVERIFY(help);
        QTRY_VERIFY(help->isVisible());
        QCOMPARE(help->windowTitle(), QString("Plandra 도움말"));
        QCOMPARE(help->parentWidget(), &w);
        QVERIFY(help->isWindow());
        QVERIFY(!help->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        QTRY_VERIFY(help->isActiveWindow());
        Key(help->Text(), Qt::Key_F1);
        Key(help->Text(), Qt::Key_Escape);
        QTRY_VERIFY(!help->isVisible());

        // While a text is typed: the help opens, the text box stays open with its text.
        w.activateWindow();
        QTRY_VERIFY(w.isActiveWindow());
        w.tbrButton[7]->trigger();
        run.Drag(w.Picture1, {40, 40}, {160, 60});
        QTRY_VERIFY(w.Text1->hasFocus());
        QTest::keyClicks(w.Text1, "ABC");
        Key(w.Text1, Qt::Key_F1);
        QTRY_VERIFY(help->isVisible());
        QCOMPARE(w.findChildren<HelpWindow*>().size(), 1);
        QVERIFY(w.Text1->isVisible());
        QCOMPARE(w.Text1->text(), QString("ABC"));
        QVERIFY(ReadRows(env, "00001").empty());
        Key(help->Text(), Qt::Key_Escape);
        QTRY_VERIFY(!help->isVisible());
        w.activateWindow();
        QTRY_VERIFY(w.Text1->hasFocus());
        QTest::keyClicks(w.Text1, "DEF");
        Key(w.Text1, Qt::Key_Return);
        const auto rows = ReadRows(env, "00001");
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows[0].MString, QString("ABCDEF"));

        // The menu entry.
        w.mnuHelp->trigger();
        QTRY_VERIFY(help->isVisible());
        QCOMPARE(w.Help(), help);
        QVERIFY(run.dialogs.shown.empty());
    }

    // Every tool and stamp is there with the icon its button shows (the drawing tools in the
    // palette's ink, the filled ones in the fill colour), and its name.
    void showsTheToolbarsIcons() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.picBack->SetBackColor(0x00ff00);
        w.mnuHelp->trigger();
        QTextDocument* doc = w.Help()->Text()->document();
        QStringList expected;
        for (int i = 1; i <= 19; ++i)
            expected << QString("qrc:/icons/tool%1.png").arg(i, 2, 10, QChar('0'));
        QCOMPARE(Images(*doc), expected);
        const qreal dpr = w.Help()->devicePixelRatioF();
        for (int i = 1; i <= 19; ++i) {
            const QVariant shown =
                doc->resource(QTextDocument::ImageResource, QUrl(expected[i - 1]));
            QVERIFY2(shown.canConvert<QPixmap>(), qPrintable(expected[i - 1]));
            const QImage want = w.tbrButton[i]->icon().pixmap(QSize(20, 20), dpr).toImage();
            const QImage got = shown.value<QPixmap>().toImage();
            QCOMPARE(got.devicePixelRatio(), want.devicePixelRatio());
            QCOMPARE(got.convertToFormat(QImage::Format_ARGB32),
                     want.convertToFormat(QImage::Format_ARGB32));
            QVERIFY2(doc->toPlainText().contains(QString::fromUtf8(kTips[i - 1])), kTips[i - 1]);
        }
        for (const char* caption : {"복 사", "붙이기", "미리보기", "화면소거", "저 장", "닫 기",
                                    "약도가 저장되었습니다", "예", "아니요"})
            QVERIFY2(doc->toPlainText().contains(QString::fromUtf8(caption)), caption);
    }

    // The keys the help names are the ones the README's section on using the editor names.
    void helpAndReadmeNameTheSameKeys() {
        const QString readme = ReadmeSection("Using the editor");
        QVERIFY(!readme.isEmpty());
        QTextDocument doc;
        doc.setHtml(HelpWindow::Html());
        const QString help = doc.toPlainText();
        QVERIFY(!help.isEmpty());
        for (const char* key :
             {"F1", "Ctrl+Z", "Ctrl+Y", "Ctrl+Shift+Z", "Ctrl+S", "Delete", "Enter", "Shift+F10"}) {
            QVERIFY2(help.contains(key), key);
            QVERIFY2(readme.contains(key), key);
        }
        QVERIFY(help.contains("Esc"));
        QVERIFY(readme.contains("Escape"));
        QVERIFY(help.contains("메뉴 키"));
        QVERIFY(readme.contains("Menu key"));
    }
};

QTEST_MAIN(TstHelp)
#include "tst_help.moc"
