// The colour swatches through the colour dialog, and the line-width box.
#include "DialogService.h"
#include "EditorFixture.h"
#include "FrmMapProbe.h"
#include "Settings.h"

#include <QColorDialog>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QMenu>
#include <QtTest>

// Follows colours and line widths from a click or a typed text to swatch values, pixels, icons and
// palettes. Slots that drive a map window put the dialog's answer in run.dialogs.colors before the
// click. Slots that need Qt's real dialog queue a timer first and steer the dialog from inside its
// modal loop. Swatch colours are integers with red in the low byte, so red is 255 and blue is
// 0xFF0000. A slot ending in _data supplies the rows that the slot of the same name fetches.
class TstColors : public QObject {
    Q_OBJECT
private slots:
    // An empty optional stands for a cancelled dialog. Those rows expect 0x336699, the colour the
    // test sets beforehand, while a chosen colour is expected in swatch order: QColor(0, 0, 255)
    // becomes 0xFF0000.
    void swatchDialog_data() {
        QTest::addColumn<bool>("fore");
        QTest::addColumn<std::optional<QColor>>("answer");
        QTest::addColumn<int>("expected");
        QTest::newRow("fore cancelled") << true << std::optional<QColor>() << 0x336699;
        QTest::newRow("back cancelled") << false << std::optional<QColor>() << 0x336699;
        QTest::newRow("fore red") << true << std::optional<QColor>(QColor(255, 0, 0)) << 255;
        QTest::newRow("back blue") << false << std::optional<QColor>(QColor(0, 0, 255)) << 0xFF0000;
    }
    void swatchDialog() {
        QFETCH(bool, fore);
        QFETCH(std::optional<QColor>, answer);
        QFETCH(int, expected);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        Swatch* swatch = fore ? w.picFore : w.picBack;
        Swatch* other = fore ? w.picBack : w.picFore;
        const int otherColor = other->BackColor();
        // A known colour that differs from both choices lets a cancelled dialog show up as
        // "nothing changed".
        swatch->SetBackColor(0x336699);
        run.dialogs.colors = {answer};
        QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, {5, 5});
        QCOMPARE(run.dialogs.colorDialogs, 1);
        QCOMPARE(swatch->BackColor(), expected);
        QCOMPARE(other->BackColor(), otherColor);
        // The painted colour must agree with the stored integer, unpacked from the low byte up:
        // 0x336699 gives red 0x99, green 0x66 and blue 0x33.
        QCOMPARE(swatch->palette().color(QPalette::Window).rgb(),
                 QColor(expected & 0xFF, (expected >> 8) & 0xFF, expected >> 16).rgb());
    }

    // Red chosen for the background: the next filled rectangle and the next text box are red.
    void backgroundRedIsUsed() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        run.dialogs.colors = {QColor(255, 0, 0)};
        QTest::mouseClick(w.picBack, Qt::LeftButton, Qt::NoModifier, {5, 5});
        QCOMPARE(w.picBack->BackColor(), 255);
        w.tbrTool_ButtonClick(5);
        run.Drag(w.Picture1, {10, 10}, {40, 30});
        // (25, 20) is the centre of the dragged rectangle, well away from its outline, so it shows
        // the fill.
        QCOMPARE(QColor(w.Picture1->Image().pixel(25, 20)), QColor(255, 0, 0));
        w.tbrTool_ButtonClick(7);
        run.Drag(w.Picture1, {100, 100}, {200, 120});
        QCOMPARE(w.Text1->palette().color(QPalette::Base), QColor(255, 0, 0));
    }

    // The filled shapes' icons show the colour they fill with, from the stored preference on
    // and after each choice, at both icon densities; the outline stays dark around it.
    void filledIconsShowTheFill() {
        TestEnv env;
        // The preference has to be stored before the window opens, because the first check expects
        // blue icons without a swatch having been touched. It is saved as decimal text in the
        // swatch's byte order.
        SaveSetting("환경설정", "Back", QString::number(0xFF0000)); // blue
        EditorRun run(env);
        FrmMap& w = run.Open();
        // Samples the centre for the fill and a point near the top for the outline. The positions
        // scale with the density: a 20 pixel icon is read at (10, 10) and (10, 3), a 40 pixel one
        // at (20, 20) and (20, 6).
        auto check = [&](QColor fill) {
            for (int i : {5, 6}) {
                for (qreal dpr : {1.0, 2.0}) {
                    const QImage icon = w.tbrButton[i]->icon().pixmap(QSize(20, 20), dpr).toImage();
                    QCOMPARE(icon.size(), QSize(20, 20) * dpr);
                    QCOMPARE(icon.pixelColor(icon.width() / 2, icon.height() / 2).rgb(),
                             fill.rgb());
                    // Pure red and pure blue have a lightness of about 127, so a limit of 80 fails
                    // if the fill has spread over the outline.
                    QVERIFY(icon.pixelColor(icon.width() / 2, int(3 * dpr)).lightness() < 80);
                }
            }
        };
        check(Qt::blue);
        run.dialogs.colors = {QColor(255, 0, 0)};
        QTest::mouseClick(w.picBack, Qt::LeftButton, Qt::NoModifier, {5, 5});
        check(Qt::red);
        // The foreground swatch fills nothing.
        run.dialogs.colors = {QColor(0, 255, 0)};
        QTest::mouseClick(w.picFore, Qt::LeftButton, Qt::NoModifier, {5, 5});
        check(Qt::red);
    }

    // The real dialog starts with sixteen white custom colours, whatever was defined before.
    void realDialogCustomSlotsAreWhite() {
        QWidget owner;
        QtDialogService service(&owner);
        // Custom colours are static in QColorDialog and outlive a single dialog, so a non-white
        // value in each slot proves that ChooseColor resets them.
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, QColor(10, 20, 30));
        QList<QColor> seen;
        // ChooseColor blocks until the dialog is closed, so the inspection is queued first and
        // runs from the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            QColorDialog* dialog = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QColorDialog*>(t); d && d->isVisible()) dialog = d;
            if (!dialog) return;
            for (int i = 0; i < QColorDialog::customCount(); ++i)
                seen << QColorDialog::customColor(i);
            // Closing the dialog lets ChooseColor return, with an empty optional as its answer.
            dialog->reject();
        });
        QCOMPARE(service.ChooseColor(), std::optional<QColor>());
        // The count comes first because the loop below would pass on an empty list if the timer
        // had found no dialog.
        QCOMPARE(seen.size(), 16);
        for (const QColor& c : seen)
            QCOMPARE(c, QColor(Qt::white));
    }

    // The real dialog opens in its short form, the basic and custom colours alone; its button
    // opens the full form with the spectrum and the value boxes. A colour chosen there is the
    // answer.
    void realDialogOpensShortForm() {
        QWidget owner;
        QtDialogService service(&owner);
        QStringList shortForm, fullForm;
        int shortWidth = 0, fullWidth = 0;
        // Describes a form by the class names of its visible direct children. Sorting and removing
        // duplicates makes the result independent of child order and of how many widgets share a
        // class.
        const auto shown = [](QColorDialog* d) {
            QStringList kinds;
            for (QWidget* w : d->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w->isVisible()) kinds << w->metaObject()->className();
            kinds.sort();
            kinds.removeDuplicates();
            return kinds;
        };
        QTimer::singleShot(0, [&] {
            QColorDialog* dialog = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QColorDialog*>(t); d && d->isVisible()) dialog = d;
            if (!dialog) return;
            shortForm = shown(dialog);
            shortWidth = dialog->width();
            // The button is found by its object name, so the test does not depend on its caption.
            auto* more = dialog->findChild<QPushButton*>("fullForm");
            // Without the button the dialog is rejected, so ChooseColor returns and the comparison
            // below fails instead of the test hanging.
            if (!more) return dialog->reject();
            QTest::mouseClick(more, Qt::LeftButton);
            // Pending events are handled first, so the form is read after the click has taken
            // effect.
            QApplication::processEvents();
            fullForm = shown(dialog);
            fullWidth = dialog->sizeHint().width();
            // An unusual colour that is neither a default nor a basic one, so getting it back
            // shows that the answer came from the accepted dialog.
            dialog->setCurrentColor(QColor(12, 34, 56));
            dialog->accept();
        });
        QCOMPARE(service.ChooseColor(), std::optional<QColor>(QColor(12, 34, 56)));
        QVERIFY2(shortForm.contains("QWellArray") && !shortForm.contains("QColorPicker") &&
                     !shortForm.contains("QColorShower"),
                 qPrintable(shortForm.join(' ')));
        QVERIFY2(fullForm.contains("QColorPicker") && fullForm.contains("QColorShower"),
                 qPrintable(fullForm.join(' ')));
        QVERIFY(shortWidth < fullWidth);
    }

    // Qt's own texts are Korean in the editor: the colour dialog the swatches open, and the
    // text box's context menu.
    void qtTextsAreKorean() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        QtDialogService service(&w);
        QString title;
        QStringList buttons;
        // The service was given the window as owner, so the dialog is looked up among the window's
        // children.
        QTimer::singleShot(0, [&] {
            auto* dialog = w.findChild<QColorDialog*>();
            if (!dialog) return;
            title = dialog->windowTitle();
            // The ampersand that marks a keyboard mnemonic is removed before the captions are
            // compared.
            if (auto* box = dialog->findChild<QDialogButtonBox*>())
                for (QAbstractButton* b : box->buttons())
                    buttons << b->text().remove('&');
            dialog->reject();
        });
        service.ChooseColor();
        QCOMPARE(title, QString("색 선택"));
        // Button order differs between platforms, so both sides are compared in sorted order.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"취소", "확인"}));

        // The caller owns the menu that createStandardContextMenu returns, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(w.Text1->createStandardContextMenu());
        QStringList entries;
        for (QAction* a : menu->actions())
            entries << a->text();
        QVERIFY2(entries.join(' ').contains("붙여넣기"), qPrintable(entries.join(' ')));
    }

    // The box is read at every press; a text that is not a width fails the press.
    void lineWidthAtPress_data() {
        // Error 0 marks an accepted text. Halves round to the even neighbour, so 2.5 gives 2 and
        // 3.5 gives 4. Zero and a negative number expect 380, texts that are not numbers 13, and
        // 40000, above the largest accepted 32767, expects 6. The width of an error row is not
        // checked.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("error");
        QTest::newRow("spaces around") << " 3 " << 3 << 0;
        QTest::newRow("half to even down") << "2.5" << 2 << 0;
        QTest::newRow("half to even up") << "3.5" << 4 << 0;
        QTest::newRow("largest") << "32767" << 32767 << 0;
        QTest::newRow("zero") << "0" << 0 << 380;
        QTest::newRow("negative") << "-4" << 0 << 380;
        QTest::newRow("empty") << "" << 0 << 13;
        QTest::newRow("minus alone") << "-" << 0 << 13;
        QTest::newRow("words") << "abc" << 0 << 13;
        QTest::newRow("too large") << "40000" << 0 << 6;
    }
    void lineWidthAtPress() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, error);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.tbrTool_ButtonClick(3);
        w.txtinput->setText(text);
        // The text is already in the box, yet with this tool the width must still be 1: the press
        // is what reads it.
        QCOMPARE(w.Picture1->Draw().DrawWidth, 1);
        QTest::mousePress(w.Picture1, Qt::LeftButton, Qt::NoModifier, {50, 60});
        if (error == 0) {
            QCOMPARE(w.Picture1->Draw().DrawWidth, width);
            // The start point is recorded only when the width was accepted, so it tells whether
            // the press ran on past that step.
            QCOMPARE(FrmMapProbe::Of(w).Stroke.StartX, 50.f);
            QVERIFY(run.dialogs.shown.empty());
        } else {
            QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
            QVERIFY(run.dialogs.LastText().startsWith(
                QString("오류 번호 : %1\n\r오류 내용 : ").arg(error)));
            QCOMPARE(GetSetting("환경설정", "OccurErr"), QString("1"));
            // The rest of the press is skipped.
            QCOMPARE(FrmMapProbe::Of(w).Stroke.StartX, 0.f);
            // A refused text leaves the previous width in force.
            QCOMPARE(w.Picture1->Draw().DrawWidth, 1);
        }
        QTest::mouseRelease(w.Picture1, Qt::LeftButton, Qt::NoModifier, {50, 60});
    }

    // With a line tool the box applies as it is typed; half-typed texts keep the last width.
    void lineWidthWhileTyping_data() {
        // The typed list holds the successive contents of the box, and width is what must apply
        // after the last one. With "5" and then "" the 5 stays; with "6", "", "2" the 2 takes
        // over. Tools 3 and 8 stay at the initial 1.
        QTest::addColumn<int>("tool");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("width");
        QTest::newRow("line") << 1 << QStringList{"5"} << 5;
        QTest::newRow("dotted line") << 2 << QStringList{"7"} << 7;
        QTest::newRow("line, emptied") << 1 << QStringList{"5", ""} << 5;
        QTest::newRow("line, minus") << 1 << QStringList{"5", "-"} << 5;
        QTest::newRow("line, zero") << 1 << QStringList{"6", "0"} << 6;
        QTest::newRow("line, retyped") << 1 << QStringList{"6", "", "2"} << 2;
        QTest::newRow("rectangle waits for the press") << 3 << QStringList{"5"} << 1;
        QTest::newRow("eraser waits too") << 8 << QStringList{"5"} << 1;
    }
    void lineWidthWhileTyping() {
        QFETCH(int, tool);
        QFETCH(QStringList, typed);
        QFETCH(int, width);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.tbrTool_ButtonClick(tool);
        for (const QString& t : typed)
            w.txtinput->setText(t);
        QCOMPARE(w.Picture1->Draw().DrawWidth, width);
        // Unlike at a press, an unusable text raises no message while it is being typed.
        QVERIFY(run.dialogs.shown.empty());
    }

    // A line drawn with width 3 is three pixels thick.
    void wideLine() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.tbrTool_ButtonClick(1);
        w.txtinput->setText("3");
        run.Drag(w.Picture1, {20, 50}, {120, 50});
        int thick = 0;
        // Counts black pixels down the column x = 70, halfway along the horizontal line at y = 50.
        // Eleven rows are scanned, so a line that is too thick is noticed as well as one that is
        // too thin.
        for (int y = 45; y <= 55; ++y)
            thick += QColor(w.Picture1->Image().pixel(70, y)) == Qt::black;
        QCOMPARE(thick, 3);
    }
};

// Generates a main function that creates the QApplication these widgets need. The moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstColors)
#include "tst_colors.moc"
