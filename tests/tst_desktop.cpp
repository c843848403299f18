// The real editor on a real X server with a window manager, driven by real input: the typed
// text is committed, the buttons take it along, tooltips show and message boxes sit where the
// user sees them.
#include "DesktopHarness.h"

#include <QThread>
#include <QtTest>

#include <algorithm>
#include <csignal>

namespace {
// The item box of a stored row, with its right and bottom edges exclusive.
QRect RowRect(const QStringList& cols) {
    return QRect(QPoint(cols[3].toInt(), cols[4].toInt()),
                 QPoint(cols[5].toInt() - 1, cols[6].toInt() - 1));
}

// The sqlite3 shell on the file, as another program reads it: a read-write connection that
// checkpoints and removes the WAL on its close when it believes it is the file's last user.
QString Sqlite(const QString& db, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, sql});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The numbers of an X property of the window (CARDINAL or _MOTIF_WM_HINTS), or its atoms' names;
// empty when the window or the property is gone.
QStringList Property(const XDesktop& desktop, qulonglong window, const char* name) {
    const QString out = desktop.Run("xprop", {"-id", QString::number(window), name});
    const qsizetype eq = out.indexOf('=');
    if (eq < 0) return {};
    QStringList values = out.mid(eq + 1).split(',', Qt::SkipEmptyParts);
    for (QString& v : values)
        v = v.trimmed();
    return values;
}

// What the program asks of the window manager in _MOTIF_WM_HINTS: no minimise and no maximise
// among the functions and the decorations it names.
QString AsksForMinOrMax(const XDesktop& desktop, qulonglong window) {
    const QStringList hints = Property(desktop, window, "_MOTIF_WM_HINTS");
    if (hints.size() < 3) return "no _MOTIF_WM_HINTS";
    bool ok = true;
    const qulonglong flags = hints[0].toULongLong(&ok, 16);
    const qulonglong functions = hints[1].toULongLong(&ok, 16);
    const qulonglong decorations = hints[2].toULongLong(&ok, 16);
    // Functions: all 1, minimise 8, maximise 16. Decorations: all 1, minimise 32, maximise 64.
    if ((flags & 1) && (functions & (1 | 8 | 16))) return "functions " + hints[1];
    if ((flags & 2) && (decorations & (1 | 32 | 64))) return "decorations " + hints[2];
    if (!(flags & 2)) return "decorations left to the window manager";
    return {};
}
bool AllowsMaximise(const XDesktop& desktop, qulonglong window) {
    return Property(desktop, window, "_NET_WM_ALLOWED_ACTIONS").join(' ').contains("MAXIMIZE");
}

} // namespace

class TstDesktop : public QObject {
    Q_OBJECT

    XDesktop desktop;

private slots:
    void initTestCase() {
        const QString error = desktop.Start(true);
        if (!error.isEmpty()) QFAIL(qPrintable(error));
    }

    void enterCommitsAtStartUpAndAfterSave() {
        DesktopEditor editor(desktop);
        QVERIFY2(editor.Start().isEmpty(), "start");
        editor.TypeText(QRect(60, 40, 120, 20), "first");
        editor.Key("Return");
        QVERIFY2(WaitUntil([&] { return editor.TextRow("first").has_value(); }),
                 qPrintable(editor.Rows().join(", ")));

        editor.Click(DesktopEditor::SaveButton().x(), DesktopEditor::SaveButton().y());
        QVERIFY(WaitUntil([&] { return QFile::exists(editor.MapsDir() + "00001.jpg"); }));
        // The "saved" popup closes itself; the editor must be the active window again.
        QVERIFY(WaitUntil([&] { return desktop.Boxes().empty(); }));
        QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == editor.Window(); }));

        editor.TypeText(QRect(60, 120, 120, 20), "second");
        editor.Key("Return");
        QVERIFY2(WaitUntil([&] { return editor.TextRow("second").has_value(); }),
                 qPrintable(editor.Rows().join(", ")));
        // Later typing goes to a new text box, not into the committed one.
        QVERIFY(editor.TextRow("first").has_value());
    }

    void saveClickedWhileTyping() {
        DesktopEditor editor(desktop);
        QVERIFY2(editor.Start().isEmpty(), "start");
        editor.TypeText(QRect(200, 150, 120, 24), "WWWW");
        editor.Click(DesktopEditor::SaveButton().x(), DesktopEditor::SaveButton().y());
        const QString map = editor.MapsDir() + "00001.jpg";
        const QString back = editor.MapsDir() + "00001_Back.jpg";
        QVERIFY(WaitUntil([&] { return QFile::exists(map) && QFile::exists(back); }));
        QVERIFY(WaitUntil([&] { return desktop.Boxes().empty(); }));
        const auto row = editor.TextRow("WWWW");
        QVERIFY2(row, qPrintable(editor.Rows().join(", ")));
        // The text is in the full map picture, not in the background.
        const QRect box = RowRect(*row);
        QVERIFY2(DesktopEditor::DarkPixels(map, box) > 10, qPrintable(row->join('|')));
        QCOMPARE(DesktopEditor::DarkPixels(back, box), 0);
    }

    void exitClickedWhileTypingAnsweredYes() {
        DesktopEditor editor(desktop);
        QVERIFY2(editor.Start().isEmpty(), "start");
        editor.TypeText(QRect(100, 200, 120, 20), "kept");
        editor.Click(DesktopEditor::ExitButton().x(), DesktopEditor::ExitButton().y());
        // The exit prompt asks: the text was committed before the close went on.
        QVERIFY(WaitUntil([&] { return !desktop.Boxes().empty(); }));
        const qulonglong prompt = desktop.Boxes().front();
        QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == prompt; }));
        editor.Key("Return"); // 예, the default button
        QVERIFY(editor.WaitForExit(10000));
        QCOMPARE(editor.ExitCode(), 0);
        QVERIFY2(editor.TextRow("kept").has_value(), qPrintable(editor.Rows().join(", ")));
        QCOMPARE(editor.Setting(QStringLiteral("환경설정"), "Plandra"), QString("1"));
        QCOMPARE(editor.Setting(QStringLiteral("환경설정"), "MapChange"), QString("1"));
    }

    // The exit prompt through the real message box: Escape and the window manager's close
    // (Alt+F4) leave it open; 예 then saves the map, the typed text included, without the
    // "saved" popup. A copy answered 아니요 in between saves nothing: both texts, the one typed
    // before it and the one typed after it with the still armed text tool, are saved.
    void exitPromptAnsweredOnlyByItsButtonsSaves() {
        DesktopEditor editor(desktop);
        QVERIFY2(editor.Start().isEmpty(), "start");
        editor.TypeText(QRect(60, 40, 120, 20), "first");
        editor.Key("Return");
        QVERIFY(WaitUntil([&] { return editor.TextRow("first").has_value(); }));
        editor.Click(202, 373); // 복 사
        QVERIFY(WaitUntil([&] { return !desktop.Windows(QStringLiteral("^약도복사$")).empty(); }));
        const qulonglong question = desktop.Windows(QStringLiteral("^약도복사$")).front();
        QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == question; }));
        editor.Key("n"); // 아니요
        QVERIFY(WaitUntil([&] { return desktop.Windows(QStringLiteral("^약도복사$")).empty(); }));
        QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == editor.Window(); }));
        editor.Drag(60, 120, 200, 140);
        editor.Type("second");
        editor.Key("Return");
        QVERIFY(WaitUntil([&] { return editor.TextRow("second").has_value(); }));

        editor.Click(DesktopEditor::ExitButton().x(), DesktopEditor::ExitButton().y());
        QVERIFY(WaitUntil([&] { return !desktop.Boxes().empty(); }));
        const qulonglong prompt = desktop.Boxes().front();
        QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == prompt; }));
        for (const char* key : {"Escape", "alt+F4"}) {
            editor.Key(key);
            QThread::msleep(400);
            QVERIFY2(desktop.Boxes() == std::vector<qulonglong>{prompt}, key);
            QVERIFY2(!editor.WaitForExit(0), key);
        }
        QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == prompt; }));
        editor.Key("Return"); // 예, the default button
        QVERIFY(editor.WaitForExit(10000));
        QCOMPARE(editor.ExitCode(), 0);
        const QString map = editor.MapsDir() + "00001.jpg";
        QVERIFY(QFile::exists(map));
        for (const char* text : {"first", "second"}) {
            const auto row = editor.TextRow(text);
            QVERIFY2(row, text);
            QVERIFY2(DesktopEditor::DarkPixels(map, RowRect(*row)) > 10, text);
        }
        QCOMPARE(editor.Setting(QStringLiteral("환경설정"), "MapChange"), QString("1"));
        QCOMPARE(editor.Setting(QStringLiteral("사용자"), "MapVal"), map);
    }

    // Real pointer input on an item: it follows the pointer from where it was grabbed, and a
    // Delete while the button still holds it ends the drag, so the eraser erases along its
    // whole way again.
    void itemGrabbedOffCentreThenDeletedWhileHeld() {
        DesktopEditor editor(desktop);
        QVERIFY2(editor.Start().isEmpty(), "start");
        const QPoint line = DesktopEditor::ToolButton(1);
        editor.Click(line.x(), line.y());
        editor.Drag(40, 252, 440, 252); // canvas row 250
        const QPoint stamp = DesktopEditor::ToolButton(9);
        editor.Click(stamp.x(), stamp.y());
        QVERIFY(WaitUntil([&] { return editor.Rows().size() == 1; }));
        // The stamp is at canvas (245, 162), window (246, 164); grabbed 2 pixels inside.
        editor.Drag(248, 166, 348, 216);
        QVERIFY2(WaitUntil([&] { return editor.Rows().value(0).endsWith("|345|212|370|237"); }),
                 qPrintable(editor.Rows().join(", ")));

        desktop.Xdotool({"mousemove", "--sync", "--window", QString::number(editor.Window()),
                         "358",       "226",    "sleep",    "0.1",
                         "mousedown", "1",      "sleep",    "0.1",
                         "key",       "Delete", "sleep",    "0.2",
                         "mouseup",   "1",      "sleep",    "0.1"});
        QVERIFY(WaitUntil([&] { return editor.Rows().isEmpty(); }));
        const QPoint eraser = DesktopEditor::ToolButton(8);
        editor.Click(eraser.x(), eraser.y());
        editor.Drag(100, 252, 300, 252);
        editor.Click(DesktopEditor::SaveButton().x(), DesktopEditor::SaveButton().y());
        const QString back = editor.MapsDir() + "00001_Back.jpg";
        QVERIFY(WaitUntil([&] { return QFile::exists(back); }));
        // Erased at the press, the middle and the end of its way; the rest of the line stays.
        for (const int x : {99, 199, 299})
            QCOMPARE(DesktopEditor::DarkPixels(back, QRect(x - 3, 247, 7, 7)), 0);
        QVERIFY(DesktopEditor::DarkPixels(back, QRect(400, 247, 7, 7)) > 0);
    }

    // A signal while the paste question is open: the question gets the answer that changes
    // nothing, and the exit prompt the one that keeps the work.
    void signalWhilePasteQuestionIsOpen() {
        DesktopEditor editor(desktop);
        const QString user = QStringLiteral("사용자");
        const QPoint stamp = DesktopEditor::ToolButton(9);
        // Customer 2's map of one stamp, then customer 1's of two stamps, copied.
        for (const char* code : {"2", "1"}) {
            editor.SetLaunchValue(user, "Code", code);
            editor.SetLaunchValue(user, "MapVal", QString());
            QVERIFY2(editor.Start().isEmpty(), code);
            const int stamps = QString(code) == "1" ? 2 : 1;
            for (int i = 1; i <= stamps; ++i) {
                const QPoint button = DesktopEditor::ToolButton(8 + i);
                editor.Click(button.x(), button.y());
                QVERIFY(WaitUntil([&] { return editor.Rows(QString("0000") + code).size() == i; }));
                QThread::msleep(500); // not a double click
            }
            if (QString(code) == "1") {
                // Saved, for the paste needs the pictures, and copied: no exit prompt then.
                editor.Click(DesktopEditor::SaveButton().x(), DesktopEditor::SaveButton().y());
                QVERIFY(WaitUntil([&] { return QFile::exists(editor.MapsDir() + "00001.jpg"); }));
                QVERIFY(WaitUntil([&] { return desktop.Boxes().empty(); }));
                QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == editor.Window(); }));
                editor.Click(202, 373); // 복 사
                QVERIFY(WaitUntil(
                    [&] { return !desktop.Windows(QStringLiteral("^약도복사$")).empty(); }));
                // Keys go to the question only once it has the keyboard.
                const qulonglong question = desktop.Windows(QStringLiteral("^약도복사$")).front();
                QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == question; }));
                editor.Key("y");
                QVERIFY(WaitUntil([&] { return editor.Setting("복사", "User") == "00001"; }));
                // The "copied" popup follows the setting; a click while it shows is lost.
                WaitUntil([&] { return !desktop.Boxes().empty(); }, 2000);
                QVERIFY(WaitUntil([&] { return desktop.Boxes().empty(); }));
                QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == editor.Window(); }));
            }
            editor.Click(DesktopEditor::ExitButton().x(), DesktopEditor::ExitButton().y());
            if (QString(code) == "2") {
                QVERIFY(WaitUntil([&] { return !desktop.Boxes().empty(); }));
                const qulonglong prompt = desktop.Boxes().front();
                QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == prompt; }));
                editor.Key("Return");
            }
            QVERIFY(editor.WaitForExit(10000));
        }
        QCOMPARE(editor.Rows("00002").size(), 1);
        QCOMPARE(editor.Rows("00001").size(), 2);

        editor.SetLaunchValue(user, "Code", "2");
        editor.SetLaunchValue(user, "MapVal", editor.MapsDir() + "00002.jpg");
        QVERIFY2(editor.Start().isEmpty(), "start");
        editor.Click(stamp.x(), stamp.y()); // an edit of this run: two stamps now
        QVERIFY(WaitUntil([&] { return editor.Rows("00002").size() == 2; }));
        editor.Click(269, 373); // 붙이기
        QVERIFY(
            WaitUntil([&] { return !desktop.Windows(QStringLiteral("^약도 붙여넣기$")).empty(); }));
        ::kill(pid_t(editor.Pid()), SIGTERM);
        QVERIFY(editor.WaitForExit(10000));
        QCOMPARE(editor.ExitCode(), 0);
        const QStringList rows = editor.Rows("00002");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(editor.Setting(QStringLiteral("환경설정"), "Plandra"), QString("1"));
        QCOMPARE(editor.Setting(QStringLiteral("환경설정"), "MapChange"), QString("1"));
        // Kept by the exit prompt's 예: both stamps are in the saved map picture.
        for (const QString& row : rows) {
            const QStringList cols = row.split('|');
            QVERIFY2(DesktopEditor::DarkPixels(editor.MapsDir() + "00002.jpg", RowRect(cols)) > 0,
                     qPrintable(row));
        }
    }

    // The editor offers no maximise, the message boxes neither minimise nor maximise, and the
    // timed popup has no title bar and so no button at all.
    void noMinimiseOrMaximise() {
        DesktopEditor editor(desktop);
        QVERIFY2(editor.Start().isEmpty(), "start");
        QVERIFY(!AllowsMaximise(desktop, editor.Window()));
        const QString asked = AsksForMinOrMax(desktop, editor.Window());
        QVERIFY2(asked.isEmpty(), qPrintable(asked));

        // The popup stays up for 0.7 s: read it while it is there, saving again if it went first.
        QStringList extents;
        QString popupAsked = "no popup";
        for (int attempt = 0; attempt < 5 && extents.isEmpty(); ++attempt) {
            QThread::msleep(500); // not a double click
            editor.Click(DesktopEditor::SaveButton().x(), DesktopEditor::SaveButton().y());
            if (!WaitUntil([&] { return !desktop.Boxes().empty(); })) continue;
            const std::vector<qulonglong> boxes = desktop.Boxes();
            if (boxes.empty()) continue;
            popupAsked = AsksForMinOrMax(desktop, boxes.front());
            extents = Property(desktop, boxes.front(), "_NET_FRAME_EXTENTS");
            QVERIFY(WaitUntil([&] { return desktop.Boxes().empty(); }));
        }
        QCOMPARE(extents, QStringList({"0", "0", "0", "0"}));
        QVERIFY2(popupAsked.isEmpty(), qPrintable(popupAsked));

        const QPoint stamp = DesktopEditor::ToolButton(9);
        editor.Click(stamp.x(), stamp.y());
        QVERIFY(WaitUntil([&] { return editor.Rows().size() == 1; }));
        editor.Click(DesktopEditor::ExitButton().x(), DesktopEditor::ExitButton().y());
        QVERIFY(WaitUntil([&] { return !desktop.Boxes().empty(); }));
        const qulonglong prompt = desktop.Boxes().front();
        QVERIFY(!AllowsMaximise(desktop, prompt));
        const QString promptAsked = AsksForMinOrMax(desktop, prompt);
        QVERIFY2(promptAsked.isEmpty(), qPrintable(promptAsked));
        QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == prompt; }));
        editor.Key("n"); // 아니요
        QVERIFY(editor.WaitForExit(10000));
    }

    void tooltipsShow_data() {
        QTest::addColumn<QPoint>("point");
        QTest::newRow("toolbar button 1") << DesktopEditor::ToolButton(1);
        QTest::newRow("stamp button 19") << DesktopEditor::ToolButton(19);
        QTest::newRow("foreground swatch") << QPoint(513, 309);
    }
    void tooltipsShow() {
        QFETCH(QPoint, point);
        DesktopEditor editor(desktop);
        QVERIFY2(editor.Start().isEmpty(), "start");
        editor.Hover(point.x() - 1, point.y() - 1);
        editor.Hover(point.x(), point.y());
        const bool shown = WaitUntil(
            [&] {
                for (qulonglong w : desktop.ProgramWindows())
                    if (desktop.WindowType(w).contains("_NET_WM_WINDOW_TYPE_TOOLTIP")) return true;
                return false;
            },
            4000);
        QVERIFY(shown);
    }

    void startUpErrorBoxCentredAndOnTop() {
        DesktopEditor editor(desktop);
        editor.SetLaunchValue(QStringLiteral("사용자"), "Code", "42");
        editor.SetLaunchValue(QStringLiteral("사용자"), "MapVal", editor.MapsDir() + "missing.jpg");
        QVERIFY2(editor.Start(false).isEmpty(), "start");
        QVERIFY(WaitUntil([&] { return !desktop.Boxes().empty(); }, 15000));
        const qulonglong box = desktop.Boxes().front();
        const QRect r = desktop.Geometry(box);
        const QPoint centre(desktop.ScreenSize().width() / 2, desktop.ScreenSize().height() / 2);
        // Centred on the screen, give or take the window manager's title bar.
        QVERIFY2(std::abs(r.center().x() - centre.x()) <= 30 &&
                     std::abs(r.center().y() - centre.y()) <= 30,
                 qPrintable(QString("box at %1,%2 %3x%4")
                                .arg(r.x())
                                .arg(r.y())
                                .arg(r.width())
                                .arg(r.height())));
        QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == box; }));
        // Above every other window of the program that is on screen.
        const auto stack = desktop.Stacking();
        QVERIFY(!stack.empty());
        QCOMPARE(stack.back(), box);

        editor.Key("Return");
        QVERIFY(WaitUntil([&] { return !desktop.Windows(QStringLiteral("^Plandra - ")).empty(); }));
        QVERIFY(WaitUntil([&] { return desktop.Boxes().empty(); }));
        const qulonglong window = desktop.Windows(QStringLiteral("^Plandra - ")).front();
        QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == window; }));
    }

    // Other programs read the database while the editor runs, one of them inside a transaction
    // held open across an edit; then the editor is killed. Every edit is in the file, whole.
    void otherProgramsReadBetweenEditsThenKill() {
        DesktopEditor editor(desktop);
        QVERIFY2(editor.Start().isEmpty(), "start");
        const QString db = editor.DbPath();
        int placed = 0;
        const auto placeStamp = [&](int button) {
            QThread::msleep(500); // not a double click
            const QPoint at = DesktopEditor::ToolButton(button);
            editor.Click(at.x(), at.y());
            ++placed;
            return WaitUntil([&] { return editor.Rows().size() == placed; });
        };
        QVERIFY(placeStamp(9));
        QCOMPARE(Sqlite(db, "SELECT count(*) FROM MapInfo"), QString("1"));
        QVERIFY2(placeStamp(10), qPrintable(editor.Rows().join(", ")));

        QProcess reader;
        reader.start(QStringLiteral("sqlite3"), {db});
        QVERIFY(reader.waitForStarted());
        reader.write("BEGIN;\nSELECT count(*) FROM MapInfo;\n");
        QVERIFY(WaitUntil([&] {
            reader.waitForReadyRead(100);
            return reader.readAllStandardOutput().trimmed() == "2";
        }));
        QVERIFY2(placeStamp(11), qPrintable(editor.Rows().join(", ")));
        reader.write("COMMIT;\n.quit\n");
        reader.closeWriteChannel();
        QVERIFY(reader.waitForFinished(10000));

        editor.TypeText(QRect(60, 40, 120, 20), "kept");
        editor.Key("Return");
        ++placed;
        QVERIFY2(WaitUntil([&] { return editor.TextRow("kept").has_value(); }),
                 qPrintable(editor.Rows().join(", ")));
        QCOMPARE(Sqlite(db, "SELECT count(*) FROM MapInfo"), QString("4"));
        QVERIFY2(placeStamp(12), qPrintable(editor.Rows().join(", ")));

        ::kill(pid_t(editor.Pid()), SIGKILL);
        QVERIFY(editor.WaitForExit(10000));
        QCOMPARE(Sqlite(db, "PRAGMA integrity_check"), QString("ok"));
        QCOMPARE(Sqlite(db, "SELECT group_concat(MPriority) FROM "
                            "(SELECT MPriority FROM MapInfo WHERE IsDelete = 0 ORDER BY MSeq)"),
                 QString("9,10,11,7,12"));
    }

    // Undo and redo by the keys, the edit menu by a right click; a kill after an undo leaves
    // the undone state in the file.
    void undoByKeysThenKill() {
        DesktopEditor editor(desktop);
        QVERIFY2(editor.Start().isEmpty(), "start");
        const QPoint stamp = DesktopEditor::ToolButton(9);
        editor.Click(stamp.x(), stamp.y());
        QVERIFY(WaitUntil([&] { return editor.Rows().size() == 1; }));
        editor.Key("ctrl+z");
        QVERIFY(WaitUntil([&] { return editor.Rows().isEmpty(); }));
        editor.Key("ctrl+y");
        QVERIFY(WaitUntil([&] { return editor.Rows().size() == 1; }));
        editor.Key("ctrl+shift+z");
        editor.Key("ctrl+z");
        QVERIFY(WaitUntil([&] { return editor.Rows().isEmpty(); }));

        // The menu opens over the canvas, in front, and its first entry redoes.
        editor.Click(100, 250, 3);
        const QPoint at = desktop.Geometry(editor.Window()).topLeft() + QPoint(100, 250);
        QVERIFY(WaitUntil([&] {
            for (qulonglong w : desktop.ProgramWindows())
                if (w != editor.Window() && desktop.Geometry(w).topLeft() == at) return true;
            return false;
        }));
        // The first entry that can act is 재실행 (실행 취소 has nothing to undo).
        editor.Key("Down");
        editor.Key("Return");
        QVERIFY(WaitUntil([&] { return editor.Rows().size() == 1; }));
        editor.Key("ctrl+z");
        QVERIFY(WaitUntil([&] { return editor.Rows().isEmpty(); }));

        ::kill(pid_t(editor.Pid()), SIGKILL);
        QVERIFY(editor.WaitForExit(10000));
        QCOMPARE(Sqlite(editor.DbPath(), "SELECT MSeq || ':' || IsDelete FROM MapInfo"),
                 QString("1:1"));
        QCOMPARE(Sqlite(editor.DbPath(), "PRAGMA integrity_check"), QString("ok"));
    }

    // A second editor on the customer another editor has open: its refusal shows above the
    // first, on-top editor, and after the OK it ends; the first goes on as it was.
    void secondEditorRefusedAboveTheFirst() {
        DesktopEditor first(desktop);
        first.SetLaunchValue(QStringLiteral("사용자"), "Code", "42");
        QVERIFY2(first.Start().isEmpty(), "start");
        DesktopEditor second(desktop, first);
        QVERIFY2(second.Start(false).isEmpty(), "start");
        QVERIFY(WaitUntil([&] { return !desktop.Boxes().empty(); }, 15000));
        const qulonglong box = desktop.Boxes().front();
        QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == box; }));
        const auto stack = desktop.Stacking();
        const auto at = [&](qulonglong id) { return std::find(stack.begin(), stack.end(), id); };
        QVERIFY(at(box) != stack.end() && at(first.Window()) != stack.end());
        QVERIFY(at(box) > at(first.Window()));
        // No window of its own: the only "Plandra - " window is the first editor's.
        QCOMPARE(desktop.Windows(QStringLiteral("^Plandra - ")).size(), std::size_t(1));

        second.Key("Return");
        QVERIFY(second.WaitForExit(10000));
        QCOMPARE(second.ExitCode(), 1);
        QVERIFY(WaitUntil([&] { return desktop.ActiveWindow() == first.Window(); }));
        QCOMPARE(first.Setting(QStringLiteral("환경설정"), "OccurErr"), QString("1"));
        QVERIFY(!first.WaitForExit(0));
    }

    // Without a window manager nothing keeps a dialog above the on-top editor but the program.
    void promptAboveEditorWithoutWindowManager() {
        XDesktop bare;
        const QString error = bare.Start(false);
        if (!error.isEmpty()) QFAIL(qPrintable(error));
        DesktopEditor editor(bare);
        QVERIFY2(editor.Start().isEmpty(), "start");
        const QPoint stamp = DesktopEditor::ToolButton(9);
        editor.Click(stamp.x(), stamp.y());
        QVERIFY(WaitUntil([&] { return editor.Rows().size() == 1; }));
        editor.Click(DesktopEditor::ExitButton().x(), DesktopEditor::ExitButton().y());
        QVERIFY(WaitUntil([&] { return !bare.Boxes().empty(); }));
        const qulonglong box = bare.Boxes().front();
        QThread::msleep(300);
        const auto stack = bare.Stacking();
        const auto at = [&](qulonglong id) { return std::find(stack.begin(), stack.end(), id); };
        QVERIFY(at(box) != stack.end() && at(editor.Window()) != stack.end());
        QVERIFY(at(box) > at(editor.Window()));
        editor.Key("Return");
        QVERIFY(editor.WaitForExit(10000));
        QCOMPARE(editor.ExitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TstDesktop)
#include "tst_desktop.moc"
