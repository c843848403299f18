// The tool palette: its buttons, the tools they choose, the stamps they place and the overflow
// of the counters, all through clicks on the real toolbar buttons.
#include "EditorFixture.h"
#include "FrmMapProbe.h"
#include "Images.h"
#include "Pictures.h"
#include "PlandraError.h"
#include "Settings.h"

#include <QAccessible>
#include <QDirIterator>
#include <QImageReader>
#include <QResource>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {
// Finds the button by object name, which is "tbrTool_" and the number, at whatever depth it sits
// under the form. It gives null when no child has that name; Click and some of the tests check for
// that, others use the result directly, so the index must be one of 1 to 22.
QToolButton* Button(FrmMap& w, int index) {
    return w.findChild<QToolButton*>(QString("tbrTool_%1").arg(index));
}

// A failed QVERIFY returns from this helper only: the test is marked as failed, but the calling
// function runs on after the click.
void Click(FrmMap& w, int index) {
    QToolButton* b = Button(w, index);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Brings both sides of a comparison to one format without alpha. Images of different formats do
// not compare as equal, even when they look the same.
QImage Rgb(const QImage& img) {
    return img.convertToFormat(QImage::Format_RGB32);
}

// Relative luminance as the WCAG contrast formula uses it: 0 for black, 1 for white. Each channel
// is first turned from its sRGB value into linear light; 0x2d, which is 45, gives about 0.026.
double Luminance(QRgb c) {
    const auto ch = [](int v) {
        const double f = v / 255.0;
        // Very dark values take the straight part of the sRGB curve, which here means channel
        // values up to 10; the power curve starts at 11.
        return f <= 0.03928 ? f / 12.92 : std::pow((f + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so that white comes out as exactly 1.
    return 0.2126 * ch(qRed(c)) + 0.7152 * ch(qGreen(c)) + 0.0722 * ch(qBlue(c));
}

// A dark theme's palette.
QPalette DarkPalette() {
    // With this palette, text on a button has a contrast of about 11, well over the 4.5 that the
    // tests ask of the icons' strokes.
    QPalette p;
    // Setting a role without naming a colour group sets it for active, inactive and disabled
    // widgets alike, so the look does not depend on whether the test window has the focus.
    for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
        p.setColor(role, QColor(0x2d, 0x2d, 0x30));
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(role, QColor(0xe8, 0xe8, 0xe8));
    return p;
}

// 1 for the same colour, 21 for black on white.
double Contrast(QRgb a, QRgb b) {
    // Taking the larger luminance as the numerator makes the order of the arguments irrelevant.
    // The 0.05 keeps black from dividing by zero: white against black is 1.05 / 0.05 = 21.
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot named like it with
// _data. The tests that need the editor build their own TestEnv, then an EditorRun on it, then
// open the form, so no document passes from one row to the next. The environment is declared first
// because the run refers to it and must be destroyed before it. FrmMapProbe reads, and sometimes
// sets, the form's inner state where the widgets do not show it.
class TstToolbar : public QObject {
    Q_OBJECT
private slots:
    // Under a dark palette, as a dark theme gives at start-up or switches to while the editor
    // runs, the drawing tools' strokes stand out from the button's background; under the light
    // one they keep the artwork's own ink.
    void iconsShowOnTheirBackground_data() {
        // These rows also serve armedButtonStandsOut, so a value added here must be handled in
        // both tests.
        QTest::addColumn<QString>("dark");
        QTest::newRow("light palette") << QString();
        QTest::newRow("dark palette at start-up") << "start";
        QTest::newRow("dark palette while running") << "running";
    }
    void iconsShowOnTheirBackground() {
        QFETCH(QString, dark);
        const QPalette p = DarkPalette();
        const QPalette before = QApplication::palette();
        // The application's palette outlives the test, and a failed check returns early, so only a
        // guard restores it on each way out. Being declared before the environment and the run, it
        // acts after both are gone.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        // Set before the form exists, so that the icons are made under the dark palette from the
        // start.
        if (dark == "start") QApplication::setPalette(p);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        // Set on the open form, from which it passes to the child widgets; icons already made have
        // to follow the change.
        if (dark == "running") w.setPalette(p);
        for (int i = 1; i <= 7; ++i) {
            const QImage shown = Rgb(Button(w, i)->grab().toImage());
            // No tool is armed here, so a point near the corner shows the plain background that
            // the strokes are measured against.
            const QRgb back = shown.pixel(1, 1);
            // Counts pixels with a contrast of at least 4.5, the WCAG minimum for normal text.
            // Twelve are enough, because smoothed edges and thin lines leave few pixels at full
            // strength.
            int strong = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    strong += Contrast(shown.pixel(x, y), back) >= 4.5;
            QVERIFY2(strong >= 12, qPrintable(QString("button %1: %2 pixels").arg(i).arg(strong)));
        }
        // The light palette shows the artwork as drawn.
        if (dark.isEmpty())
            QCOMPARE(w.tbrButton[1]->icon().pixmap(QSize(20, 20), 1.0).toImage().convertToFormat(
                         QImage::Format_ARGB32),
                     QImage(":/icons/tool01.png").convertToFormat(QImage::Format_ARGB32));
    }

    void buttonsFillTheToolColumn() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        QVERIFY(w.tbrTool->isVisible());
        // In the form's coordinates. Two columns and eleven rows fit only if a button is at most
        // 31 wide (62 / 2) and 24 high (266 / 11, rounded down).
        const QRect column(495, 24, 62, 266);
        for (int i = 1; i <= 22; ++i) {
            QToolButton* b = Button(w, i);
            QVERIFY(b);
            QVERIFY2(b->isVisible(), qPrintable(QString::number(i)));
            // The position is mapped to the form, since a widget's own geometry is relative to its
            // direct parent.
            const QRect r(b->mapTo(&w, QPoint(0, 0)), b->size());
            QVERIFY2(column.contains(r), qPrintable(QString::number(i)));
            // Two columns, eleven rows, in the order of the indexes.
            const QRect first(Button(w, 1)->mapTo(&w, QPoint(0, 0)), b->size());
            // Odd indexes go left and even ones right: button 5 gives column 4 % 2 = 0 and row 4 /
            // 2 = 2, button 22 gives column 1 and row 10.
            QCOMPARE(r.left(), first.left() + ((i - 1) % 2) * r.width());
            QCOMPARE(r.top(), first.top() + ((i - 1) / 2) * r.height());
        }
    }

    void buttonTexts_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("tip");
        // In button order from 1, so button i has entry i - 1. There are 19 texts; the last three
        // buttons must have an empty one.
        const char* const tips[] = {
            "선그리기",  "점선그리기", "사각형그리기", "원그리기", "채워진 사각형",
            "채워진 원", "글씨 쓰기",  "지우기",       "공원",     "관공서",
            "다리",      "버스정류소", "병원",         "공항",     "산",
            "상가",      "역",         "주택",         "학교"};
        for (int i = 1; i <= 22; ++i)
            QTest::addRow("%d", i) << i << (i <= 19 ? QString::fromUtf8(tips[i - 1]) : QString());
    }
    void buttonTexts() {
        QFETCH(int, index);
        QFETCH(QString, tip);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        QToolButton* b = Button(w, index);
        QCOMPARE(b->toolTip(), tip);
        // Reads the name that assistive software gets. The buttons show an icon only, so this name
        // is what tells them apart there.
        QCOMPARE(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name), tip);
        QCOMPARE(b->icon().isNull(), index > 19);
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }

    // The armed tool's button is pressed, one at most; a one-shot tool after its figure and
    // tool 0 show none. Steps: "bN" clicks button N, "drag" drags on the canvas, "commit" ends
    // the text box, "right" is a right press on the canvas, "save" and "clear" their buttons.
    void pressedButton_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("pressed");
        // No button has the number 0, so this value demands that none is pressed.
        QTest::newRow("no tool at start") << QStringList{} << 0;
        for (int i = 1; i <= 8; ++i)
            QTest::addRow("b%d", i) << QStringList{QString("b%1").arg(i)} << i;
        // Entry i - 1 belongs to button i: tools 3 to 6 let go after one figure, while 1, 2, 7 and
        // 8 stay armed.
        const int afterDrag[] = {1, 2, 0, 0, 0, 0, 7, 8};
        for (int i = 1; i <= 8; ++i)
            QTest::addRow("b%d drag", i)
                << QStringList{QString("b%1").arg(i), "drag"} << afterDrag[i - 1];
        QTest::newRow("b7 drag commit") << QStringList{"b7", "drag", "commit"} << 7;
        QTest::newRow("b5 b5") << QStringList{"b5", "b5"} << 5;
        QTest::newRow("b1 b4") << QStringList{"b1", "b4"} << 4;
        // The pressed button is the one of the tool armed again, 3, and not the clicked 20, which
        // cannot be checked at all.
        QTest::newRow("b3 drag b20 re-arms") << QStringList{"b3", "drag", "b20"} << 3;
        QTest::newRow("b3 drag b3") << QStringList{"b3", "drag", "b3"} << 3;
        QTest::newRow("b3 b9 stamp") << QStringList{"b3", "b9"} << 0;
        QTest::newRow("b8 right") << QStringList{"b8", "right"} << 0;
        QTest::newRow("b1 save") << QStringList{"b1", "save"} << 0;
        QTest::newRow("b8 clear") << QStringList{"b8", "clear"} << 0;
        for (int i = 1; i <= 8; ++i)
            QTest::addRow("b%d esc", i) << QStringList{QString("b%1").arg(i), "esc"} << 0;
        // Escape in the open text box drops the text and keeps the tool.
        QTest::newRow("b7 drag esc") << QStringList{"b7", "drag", "esc"} << 7;
        // The first Escape is used up by the text box, the second one reaches the tool.
        QTest::newRow("b7 drag esc esc") << QStringList{"b7", "drag", "esc", "esc"} << 0;
        QTest::newRow("b1 esc b1") << QStringList{"b1", "esc", "b1"} << 1;
    }
    void pressedButton() {
        QFETCH(QStringList, steps);
        QFETCH(int, pressed);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        for (const QString& step : steps) {
            // The first letter alone decides, before the other names are compared, so a named step
            // must not begin with "b". The rest of the step is the number: "b20" clicks button 20.
            if (step.startsWith('b'))
                Click(w, step.mid(1).toInt());
            else if (step == "drag")
                run.Drag(w.Picture1, {20, 20}, {120, 80});
            else if (step == "commit")
                w.Text1_LostFocus();
            else if (step == "right")
                QTest::mouseClick(w.Picture1, Qt::RightButton, Qt::NoModifier, {50, 50});
            else if (step == "save")
                QTest::mouseClick(w.btnSave, Qt::LeftButton);
            else if (step == "clear")
                QTest::mouseClick(w.btnClear, Qt::LeftButton);
            else if (step == "esc")
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w,
                                Qt::Key_Escape);
        }
        // Clearing brings up one dialog; the other steps must bring up none. The text of the last
        // dialog goes into the failure message.
        QVERIFY2(run.dialogs.shown.size() == (steps.contains("clear") ? 1u : 0u),
                 qPrintable(run.dialogs.LastText()));
        // Looking at each button, and not just the expected one, also proves that no second button
        // stays pressed.
        for (int i = 1; i <= 22; ++i) {
            QToolButton* b = Button(w, i);
            QCOMPARE(b->isCheckable(), i <= 8);
            QVERIFY2(b->isChecked() == (i == pressed), qPrintable(QString::number(i)));
        }
    }

    // Escape leaves the armed tool: nothing is chosen, and the canvas acts as with no tool (a
    // drag paints and stores nothing; a right click opens the edit menu). A figure dragged
    // when Escape comes is taken back, its rubber band with it.
    void escapeLeavesTheTool_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("midDrag");
        for (int i = 1; i <= 8; ++i) {
            QTest::addRow("b%d", i) << i << false;
            QTest::addRow("b%d during a drag", i) << i << true;
        }
    }
    void escapeLeavesTheTool() {
        QFETCH(int, index);
        QFETCH(bool, midDrag);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        // There is a focus widget only while a window is active, and the escape helper below sends
        // its key there.
        QTRY_VERIFY(w.isActiveWindow());
        // A picture to erase from, and for the rubber bands to invert.
        w.Picture1->Draw().BoxFilled(QPointF(0, 0), QPointF(489, 324), QColor(128, 140, 150));
        // Taken after the fill, so that later comparisons show only what the tool and the drags
        // did.
        const QImage before = w.Picture1->Image();
        Click(w, index);
        // The focus widget is looked up at each call, since choosing a tool or starting a drag may
        // move the focus.
        const auto escape = [&] {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w,
                            Qt::Key_Escape);
        };
        if (midDrag) {
            const QPoint from(40, 40), to(200, 150);
            QTest::mousePress(w.Picture1, Qt::LeftButton, Qt::NoModifier, from);
            for (int i = 1; i <= 4; ++i) {
                // Multiplied before it is divided, so the fraction is not lost: i / 4 by itself
                // would be 0 until the last step. The first point is (40, 40) + (160, 110) / 4,
                // rounded to (80, 68); the last is the end point.
                const QPoint p = from + (to - from) * i / 4;
                // Qt reports a drag as a move caused by no button while the left one is held, so
                // the two button arguments differ.
                QMouseEvent move(QEvent::MouseMove, QPointF(p), w.Picture1->mapToGlobal(QPointF(p)),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(w.Picture1, &move);
            }
            escape();
            // The release comes after Escape on purpose: it must not complete the figure that was
            // taken back. The checks of picture, rows and history below would show it.
            QTest::mouseRelease(w.Picture1, Qt::LeftButton, Qt::NoModifier, to);
        } else {
            escape();
        }
        QCOMPARE(int(FrmMapProbe::Of(w).CurTool), 0);
        QVERIFY(!FrmMapProbe::Of(w).IsArmed);
        QVERIFY(!w.Timer1->isActive());
        QVERIFY(!w.shpPointer->Visible());
        QCOMPARE(w.Picture1->cursor().shape(), Qt::ArrowCursor);
        for (int i = 1; i <= 8; ++i)
            QVERIFY2(!Button(w, i)->isChecked(), qPrintable(QString::number(i)));
        // The eraser's dabs before Escape stay (one step); every other figure is gone whole.
        QCOMPARE(w.Picture1->Image() == before, !(midDrag && index == 8));
        // A second drag, now with no tool, must change nothing. After the eraser's drag the
        // picture already differs from the saved one, so it is not compared in that case.
        run.Drag(w.Picture1, {60, 60}, {220, 170});
        if (!(midDrag && index == 8)) QCOMPARE(w.Picture1->Image(), before);
        QVERIFY(ReadRows(env, "00001").empty());
        QVERIFY(!w.Text1->isVisible());
        // Only the eraser interrupted during its drag leaves a step to undo; an Escape before any
        // drag, or one that took the figure back, leaves the history empty.
        QCOMPARE(w.Document().History().CanUndo(), midDrag && index == 8);
        // The menu opens on the press, so it is awaited and closed before the release; an open
        // popup would take the mouse events that follow.
        QTest::mousePress(w.Picture1, Qt::RightButton, {}, QPoint(100, 200));
        QTRY_VERIFY(w.mnuEdit->isVisible());
        w.mnuEdit->close();
        QTest::mouseRelease(w.Picture1, Qt::RightButton, {}, QPoint(100, 200));
        QVERIFY(run.dialogs.shown.empty());
    }

    // The armed button looks pressed: its fill differs clearly from an unarmed button's under a
    // light and a dark palette (also one switched to while running), and its icon still stands
    // out from that fill.
    void armedButtonStandsOut_data() { iconsShowOnTheirBackground_data(); }
    void armedButtonStandsOut() {
        QFETCH(QString, dark);
        const QPalette before = QApplication::palette();
        // As in iconsShowOnTheirBackground, early returns must not leave the dark palette to later
        // tests.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        if (dark == "start") QApplication::setPalette(DarkPalette());
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        for (int i : {1, 3, 7}) {
            // Triggers the toolbar's action instead of clicking; the button that belongs to it
            // must show the checked state all the same.
            w.tbrButton[i]->trigger();
            QVERIFY(Button(w, i)->isChecked());
            // Switched while a tool is armed: its look follows.
            if (dark == "running" && i == 1) w.setPalette(DarkPalette());
            const QImage armed = Rgb(Button(w, i)->grab().toImage());
            // Disarms the tool so that the same button is grabbed twice under one palette. What
            // differs between the two pictures is then the armed look, not another icon.
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(!Button(w, i)->isChecked());
            const QImage unarmed = Rgb(Button(w, i)->grab().toImage());
            QCOMPARE(armed.size(), unarmed.size());
            int differ = 0;
            for (int y = 0; y < armed.height(); ++y)
                for (int x = 0; x < armed.width(); ++x) {
                    // A pixel counts as different when its most changed channel moved by at least
                    // 40 of 255, which leaves out slight shading.
                    const QRgb a = armed.pixel(x, y), u = unarmed.pixel(x, y);
                    differ +=
                        std::max({std::abs(qRed(a) - qRed(u)), std::abs(qGreen(a) - qGreen(u)),
                                  std::abs(qBlue(a) - qBlue(u))}) >= 40;
                }
            const int all = armed.width() * armed.height();
            // At least half of the pixels must differ. Doubling the count avoids the rounding of
            // all / 2 when the number of pixels is odd.
            QVERIFY2(differ * 2 >= all,
                     qPrintable(
                         QString("button %1: %2 of %3 pixels differ").arg(i).arg(differ).arg(all)));
            // The fill inside the frame, and the icon's strokes on it (inside the frame).
            const QRgb fill = armed.pixel(3, armed.height() / 2);
            int strong = 0;
            // The same margin of three pixels on each side keeps the frame from being counted as
            // strokes.
            for (int y = 3; y < armed.height() - 3; ++y)
                for (int x = 3; x < armed.width() - 3; ++x)
                    strong += Contrast(armed.pixel(x, y), fill) >= 4.5;
            QVERIFY2(strong >= 12, qPrintable(QString("button %1: %2 pixels").arg(i).arg(strong)));
        }
    }

    // The text tool is not among the rows because it sets neither the crosshair nor the timer;
    // textToolAnchorsAtTheCentre covers it.
    void toolChoice_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("crosshair");
        QTest::addColumn<bool>("timer");
        for (int i = 1; i <= 6; ++i)
            QTest::addRow("%d", i) << i << i << true << false;
        QTest::newRow("8 eraser") << 8 << 8 << false << true;
    }
    void toolChoice() {
        QFETCH(int, index);
        QFETCH(int, tool);
        QFETCH(bool, crosshair);
        QFETCH(bool, timer);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        // A width other than 1, so that the check below proves the click resets it.
        w.Picture1->Draw().DrawWidth = 7;
        Click(w, index);
        QCOMPARE(int(FrmMapProbe::Of(w).CurTool), tool);
        QCOMPARE(int(FrmMapProbe::Of(w).CurButton), index);
        // Choosing a tool already marks the document as changed, before anything is drawn.
        QVERIFY(w.Document().IsChanged());
        QVERIFY(FrmMapProbe::Of(w).IsArmed);
        QCOMPARE(w.Picture1->Draw().DrawWidth, 1);
        QCOMPARE(w.Picture1->cursor().shape() == Qt::CrossCursor, crosshair);
        QCOMPARE(w.Timer1->isActive(), timer);
        QVERIFY(run.dialogs.shown.empty());
    }

    void lineAfterEraserStopsItsTimer() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        Click(w, 8);
        QVERIFY(w.Timer1->isActive());
        // Shown by hand, since no mouse has moved over the canvas; otherwise the check that the
        // line tool hides it would prove nothing.
        w.shpPointer->SetVisible(true);
        Click(w, 1);
        QVERIFY(!w.Timer1->isActive());
        QVERIFY(!w.shpPointer->Visible());
        Click(w, 8);
        QVERIFY(w.Timer1->isActive());
    }

    void textToolAnchorsAtTheCentre() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        // Remembered before the click, because the text tool must leave the cursor as it was.
        const auto cursor = w.Picture1->cursor().shape();
        Click(w, 7);
        QCOMPARE(int(FrmMapProbe::Of(w).CurTool), 7);
        // The same point at which stampTwice expects the left top corner of a new stamp. Whole
        // numbers of this size are exact in a float, so comparing for equality is fine.
        QCOMPARE(FrmMapProbe::Of(w).Stroke.StartX, 245.0f);
        QCOMPARE(FrmMapProbe::Of(w).Stroke.StartY, 162.0f);
        QCOMPARE(w.Picture1->cursor().shape(), cursor);
    }

    // A one-shot tool that has drawn its figure is disarmed; 20 to 22 arm it again.
    void emptyButtonsRearm_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("20") << 20;
        QTest::newRow("21") << 21;
        QTest::newRow("22") << 22;
    }
    void emptyButtonsRearm() {
        QFETCH(int, index);
        TestEnv env;
        // One stored box, loaded with the form as box 1, gives the test something to select.
        SeedDatabase(env, "00001", {{.MSeq = 1, .MPriority = 9, .L = 100, .T = 40, .picIndex = 1}});
        EditorRun run(env);
        FrmMap& w = run.Open();
        Click(w, 3);
        // With a figure tool armed, a click on a box still selects the box.
        QTest::mouseClick(w.Picture1, Qt::LeftButton, {}, (*w.Picture2)(1).geometry().center());
        QCOMPARE(int(FrmMapProbe::Of(w).SelPicIndex), 1);
        // Sets the state a one-shot tool is in after its figure, without drawing one, so that the
        // row count at the end still tells about the seeded box alone.
        FrmMapProbe::Of(w).IsArmed = false;
        w.Picture1->Draw().DrawWidth = 4;
        Click(w, index);
        QCOMPARE(int(FrmMapProbe::Of(w).CurTool), 3);
        QVERIFY(FrmMapProbe::Of(w).IsArmed);
        // The clicked button and the current tool part here: the button becomes 20 to 22 while the
        // tool stays 3.
        QCOMPARE(int(FrmMapProbe::Of(w).CurButton), index);
        QCOMPARE(int(FrmMapProbe::Of(w).SelPicIndex), 0);
        QCOMPARE(w.Picture1->Draw().DrawWidth, 1);
        // The selection goes with its eight dots, but the box itself and its row must remain.
        for (int i = 0; i < 8; ++i)
            QVERIFY(!w.shpDot(i).Visible());
        QCOMPARE(w.Picture2->Indexes(), std::vector<int>{1});
        QCOMPARE(ReadRows(env, "00001").size(), std::size_t(1));
    }

    // Two clicks on one stamp button: two boxes on the same spot, consecutive numbers.
    void stampTwice_data() {
        QTest::addColumn<int>("index");
        for (int i = 9; i <= 19; ++i)
            QTest::addRow("%d", i) << i;
    }
    void stampTwice() {
        QFETCH(int, index);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        // Two colours with different bytes throughout, so that swapped fields or a changed byte
        // order would show in the stored rows.
        w.picFore->SetBackColor(0x102030);
        w.picBack->SetBackColor(0x405060);
        Click(w, index);
        Click(w, index);
        QVERIFY(run.dialogs.shown.empty());
        QCOMPARE(int(FrmMapProbe::Of(w).CurTool), 0);
        QCOMPARE(w.Picture1->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(int(w.Document().CurSeq), 2);
        QCOMPARE(int(w.Document().CurPicIndex), 2);
        QCOMPARE(w.Picture2->Indexes(), (std::vector<int>{1, 2}));
        // The stamp's picture has the button's number plus 1000: button 13 places picture 1013.
        const QImage stamp = Rgb(LoadResPicture(index + 1000));
        for (int n = 1; n <= 2; ++n) {
            const ItemBox& box = (*w.Picture2)(n);
            QVERIFY(box.isVisible());
            QCOMPARE(box.geometry(), QRect(245, 162, 25, 25));
            QCOMPARE(Rgb(box.Image()), stamp);
        }
        const auto rows = ReadRows(env, "00001");
        QCOMPARE(rows.size(), std::size_t(2));
        for (int n = 1; n <= 2; ++n) {
            const StoredRow& r = rows[n - 1];
            QCOMPARE(r.MSeq, n);
            QCOMPARE(r.picIndex, n);
            QCOMPARE(r.MPriority, index);
            // Right and bottom are stored as left plus width and top plus height, 245 + 25 = 270
            // and 162 + 25 = 187, not as QRect's right() and bottom(), which would be one less.
            QCOMPARE((QList<int>{r.L, r.T, r.R, r.B}), (QList<int>{245, 162, 270, 187}));
            QCOMPARE(r.Fore, 0x102030);
            QCOMPARE(r.Back, 0x405060);
            QCOMPARE(r.MString, QString());
            QCOMPARE(r.FontWidth, 0);
            QCOMPARE(r.Width, 0);
            QVERIFY(!r.IsDelete);
        }
    }

    // A full counter ends the click with the overflow report; what was done before stays.
    void counterOverflow_data() {
        QTest::addColumn<int>("seq");
        QTest::addColumn<int>("pic");
        QTest::addColumn<int>("seqAfter");
        // 32767 is the largest 16-bit signed number, so the next one does not fit and the sequence
        // stays where it was.
        QTest::newRow("sequence") << 32767 << 1 << 32767;
        // The sequence is advanced before the box number: it goes from 1 to 2, then the box number
        // fails at 32767, and the 2 is kept.
        QTest::newRow("box number") << 1 << 32767 << 2;
    }
    void counterOverflow() {
        QFETCH(int, seq);
        QFETCH(int, pic);
        QFETCH(int, seqAfter);
        TestEnv env;
        SeedDatabase(env, "00001",
                     {{.MSeq = std::int16_t(seq), .MPriority = 9, .picIndex = std::int16_t(pic)}});
        EditorRun run(env);
        FrmMap& w = run.Open();
        QCOMPARE(int(w.Document().CurSeq), seq);
        // Set beforehand to show that the click clears it even though it ends in an error.
        w.Document().SetPasted(true);
        Click(w, 13);
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        QCOMPARE(run.dialogs.LastText(),
                 QString("오류 번호 : 6\n\r오류 내용 : ") + ErrDescription(ErrNo::Overflow));
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString("1"));
        QVERIFY(!w.Document().IsPasted());
        QCOMPARE(int(w.Document().CurSeq), seqAfter);
        QCOMPARE(int(w.Document().CurPicIndex), pic);
        // The failed click must leave neither a new box on the canvas nor a new row in the
        // database.
        QCOMPARE(w.Picture2->Indexes(), std::vector<int>{pic});
        QCOMPARE(ReadRows(env, "00001").size(), std::size_t(1));
    }

    // The pictures compiled in as ready pixels read as the same images as their files do, with
    // the same format, colours, resolution and density; each one the editor reads is packed.
    void packedPicturesAreTheirFiles() {
        int packed = 0;
        // Walks the compiled-in resources. The packed copies themselves, Qt's own resources and
        // one named picture are passed over.
        for (QDirIterator it(":/", {"*.png", "*.bmp"}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            if (path.startsWith(":/packed/") || path.startsWith(":/qt-project.org/") ||
                path.endsWith("plandra-256.png"))
                continue;
            QImageReader reader(path, path.endsWith(".bmp") ? "bmp" : "png");
            // Without this the reader could settle on another format than the one named from the
            // file's ending.
            reader.setAutoDetectImageFormat(false);
            const QImage decoded = reader.read();
            QVERIFY2(!decoded.isNull(), qPrintable(path));
            // Kept uncompressed, so that it is read in place and not decoded.
            const QResource packedFile(":/packed/" + path.mid(2));
            QVERIFY2(packedFile.isValid(), qPrintable(path));
            QCOMPARE(packedFile.compressionAlgorithm(), QResource::NoCompression);
            const QImage ready = ReadImageAs(path, "png");
            QCOMPARE(ready.format(), decoded.format());
            QCOMPARE(ready, decoded);
            // Compared separately, as equal pixels do not prove an equal colour table, resolution
            // or density.
            QCOMPARE(ready.colorTable(), decoded.colorTable());
            QCOMPARE(ready.dotsPerMeterX(), decoded.dotsPerMeterX());
            QCOMPARE(ready.dotsPerMeterY(), decoded.dotsPerMeterY());
            QCOMPARE(ready.devicePixelRatio(), decoded.devicePixelRatio());
            ++packed;
        }
        // The total of 65 also guards the loop, which would pass without checking anything if it
        // found no files. It has to change when a picture is added or removed.
        QCOMPARE(packed, 2 * 19 + 4 + 2 * 11 + 1);
        // What is not a packed picture is not taken for one.
        QVERIFY(PackedImage(QByteArrayView("PLP1 too short")).isNull());
    }
};

// Supplies main() with a QApplication, which the widgets need. The include after it is required
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstToolbar)
#include "tst_toolbar.moc"
