// The help window, Escape and Ctrl+S on a real X server with a window manager, driven by real
// keys: the help opens beside the editor and above it, takes the keyboard and gives it back,
// leaves a text being typed open; Escape leaves the armed tool; Ctrl+S saves as 저 장 does.
#include "DesktopHarness.h"

#include <QtTest>

#include <algorithm>

namespace {
std::vector<qulonglong> HelpWindows(const XDesktop& desktop) {
    return desktop.Windows(QStringLiteral("^Plandra 도움말$"));
}

// The help window, once it is the only one and has the keyboard.
qulonglong OpenHelp(const XDesktop& desktop) {
    qulonglong help = 0;
    WaitUntil([&] {
        const auto ids = HelpWindows(desktop);
        help = ids.size() == 1 ? ids[0] : 0;
        return help != 0 && desktop.ActiveWindow() == help;
    });
    return help;
}

qsizetype StackPlace(const XDesktop& desktop, qulonglong window) {
    const auto order = desktop.Stacking();
    return std::find(order.begin(), order.end(), window) - order.begin();
}

} // namespace

class TstDesktopHelp : public QObject {
    Q_OBJECT

    XDesktop desktop;

private slots:
    void initTestCase() {
        const QString error = desktop.Start(true);
        if (!error.isEmpty()) QFAIL(qPrintable(error));
    }

    // F1 opens the help beside the editor (the screen has room on one side), above it, with
    // the keyboard; F1 again raises the same window; Escape closes it and the editor has the
    // keyboard again.
    void f1OpensTheHelpBesideTheEditor() {
        DesktopEditor editor(desktop);
        QVERIFY2(editor.Start().isEmpty(), "start");
        editor.Click(200, 200);
        editor.Key("F1");
        const qulonglong help = OpenHelp(desktop);
        QVERIFY2(help, qPrintable(QString("help windows: %1, active %2")
                                      .arg(HelpWindows(desktop).size())
                                      .arg(desktop.ActiveWindow())));
        const QRect shown = desktop.Geometry(help);
        const QRect beside = desktop.Geometry(editor.Window());
        QVERIFY2(!shown.intersects(beside),
                 qPrintable(QString("help %1,%2 %3x%4 over the editor %5,%6 %7x%8")
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(beside.x())
                                .arg(beside.y())
                                .arg(beside.width())
                                .arg(beside.height())));
        QVERIFY(QRect(QPoint(0, 0), desktop.ScreenSize()).contains(shown));
        QVERIFY(shown.width() >= 300 && shown.height() >= 400);
        QVERIFY(StackPlace(desktop, help) > StackPlace(desktop, editor.Window()));

        // Back in the editor (a click elsewhere on the canvas), the help stays above it; F1
        // brings up the same window.
        editor.Click(250, 220);
        QVERIFY2(WaitUntil([&] { return desktop.ActiveWindow() == editor.Window(); }),
                 qPrintable(QString("active %1, editor %2, help %3")
                                .arg(desktop.ActiveWindow())
                                .arg(editor.Window())
                                .arg(help)));
        QVERIFY(StackPlace(desktop, help) > StackPlace(desktop, editor.Window()));
        editor.Key("F1");
        QCOMPARE(OpenHelp(desktop), help);

        desktop.Xdotool({"key", "Escape"});
        QVERIFY(WaitUntil([&] { return HelpWindows(desktop).empty(); }));
        QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == editor.Window(); }));
        // Reopened where it was placed (the window system may give it a new window).
        editor.Key("F1");
        const qulonglong again = OpenHelp(desktop);
        QVERIFY(again);
        QVERIFY(WaitUntil([&] { return desktop.Geometry(again) == shown; }));
    }

    // F1 while a text is typed: the text box stays open, and the typing goes on after Escape.
    void f1WhileTypingKeepsTheText() {
        DesktopEditor editor(desktop);
        QVERIFY2(editor.Start().isEmpty(), "start");
        editor.TypeText(QRect(60, 40, 160, 24), "abc");
        editor.Key("F1");
        QVERIFY(OpenHelp(desktop));
        QVERIFY2(!editor.TextRow("abc").has_value(), qPrintable(editor.Rows().join(", ")));
        desktop.Xdotool({"key", "Escape"});
        QVERIFY(WaitUntil([&] { return HelpWindows(desktop).empty(); }));
        QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == editor.Window(); }));
        editor.Type("def");
        editor.Key("Return");
        QVERIFY2(
            WaitUntil([&] { return HelpWindows(desktop).empty() && editor.TextRow("abcdef").has_value(); }),
            qPrintable(editor.Rows().join(", ")));
    }

    // The edit menu's last entry, from the Menu key.
    void helpFromTheEditMenu() {
        DesktopEditor editor(desktop);
        QVERIFY2(editor.Start().isEmpty(), "start");
        editor.Click(200, 200);
        const std::size_t windows = desktop.ProgramWindows().size();
        editor.Key("Menu");
        QVERIFY(WaitUntil([&] { return desktop.ProgramWindows().size() > windows; }));
        editor.Key("Up");
        editor.Key("Return");
        QVERIFY(OpenHelp(desktop));
    }

    // Escape leaves the armed rectangle tool: a drag then draws nothing, while the line drawn
    // before does; Ctrl+S saves both pictures with the popup and the caption of 저 장.
    void escapeLeavesTheToolAndCtrlSSaves() {
        DesktopEditor editor(desktop);
        QVERIFY2(editor.Start().isEmpty(), "start");
        const QPoint line = DesktopEditor::ToolButton(1), rect = DesktopEditor::ToolButton(3);
        editor.Click(line.x(), line.y());
        editor.Drag(60, 250, 300, 250);
        editor.Click(rect.x(), rect.y());
        editor.Key("Escape");
        editor.Drag(100, 100, 200, 180);
        editor.Key("ctrl+s");
        QVERIFY2(WaitUntil([&] { return !desktop.Boxes().empty(); }), "no popup");
        QVERIFY(WaitUntil([&] { return desktop.Boxes().empty(); }));
        const QString map = editor.MapsDir() + "00001.jpg";
        QVERIFY(QFile::exists(map) && QFile::exists(editor.MapsDir() + "00001_Back.jpg"));
        QVERIFY(WaitUntil([&] {
            return desktop.Xdotool({"getwindowname", QString::number(editor.Window())}).trimmed() ==
                   "Plandra - " + map;
        }));
        QVERIFY(DesktopEditor::DarkPixels(map, QRect(60, 247, 240, 7)) > 100);
        QCOMPARE(DesktopEditor::DarkPixels(map, QRect(90, 90, 120, 100)), 0);
        QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == editor.Window(); }));
    }
};

QTEST_MAIN(TstDesktopHelp)
#include "tst_desktop_help.moc"
