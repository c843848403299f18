// Drawing on the canvas with real drags: the figures, the rubber band and what it leaves
// behind, the one-shot tools, and the eraser with its pointer.
#include "EditorFixture.h"
#include "FrmMapProbe.h"
#include "Settings.h"

#include <QtTest>

namespace {
using Samples = QList<QPair<QPoint, QColor>>;

// The tests pass 0x00FF00 to picBack for kGreen; with only the middle byte set, it is green
// whether red or blue comes first.
const QColor kWhite(Qt::white), kBlack(Qt::black), kGreen(0, 255, 0);

// Pixels that differ between two images of the same size.
int Changed(const QImage& a, const QImage& b) {
    // The loops run over a's size, so b must be at least as large. Whole QRgb values are compared,
    // alpha included, which is why images built here for comparison use Format_RGB32, whose alpha
    // reads as opaque.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The colour is built without alpha, so the result compares equal to the opaque constants above.
QColor At(const FrmMap& w, QPoint p) {
    return QColor(w.Picture1->Image().pixel(p));
}

// A canvas where a stray inverted pixel cannot hide: every pixel differs from its neighbours.
void Pattern(FrmMap& w) {
    // Writes straight into the canvas's image, past the drawing calls. One step right adds 7 to
    // red and one step down adds 5 to green (modulo 256): (0, 0) is 0,0,0 and (1, 0) is 7,0,3.
    QImage& img = w.Picture1->Draw().Image();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255));
}

void Press(FrmMap& w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mousePress(w.Picture1, b, Qt::NoModifier, p);
}
// The event is built by hand so that a test chooses which buttons are held; Qt carries them in
// buttons(), while button() is NoButton for a move. sendEvent returns after delivery, so the
// canvas can be checked on the next line.
void Move(FrmMap& w, QPoint p, Qt::MouseButtons held = Qt::LeftButton) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w.Picture1->mapToGlobal(QPointF(p)), Qt::NoButton,
                  held, Qt::NoModifier);
    QApplication::sendEvent(w.Picture1, &e);
}
void Release(FrmMap& w, QPoint p) {
    QTest::mouseRelease(w.Picture1, Qt::LeftButton, Qt::NoModifier, p);
}
} // namespace

// Each test builds its own TestEnv and then an EditorRun on it, in that order, because the run
// takes the environment and must be destroyed first. Drags go through the canvas's mouse events,
// and results are read from the picture, the stored rows, the shown dialogs and, through
// FrmMapProbe, the window's inner state.
class TstDrawing : public QObject {
    Q_OBJECT
private slots:
    void lineIsPaintedNotStored() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.tbrTool_ButtonClick(1);
        const std::int16_t seq = w.Document().CurSeq;
        const QImage before = w.Picture1->Image();
        run.Drag(w.Picture1, {10, 10}, {50, 30});

        // Both ends are painted, and so is the middle: the line falls 20 rows over 40 columns, so
        // at x = 30 it is at y = 20.
        QCOMPARE(At(w, {10, 10}), kBlack);
        QCOMPARE(At(w, {30, 20}), kBlack);
        QCOMPARE(At(w, {50, 30}), kBlack);
        // One pixel per column, nothing else touched.
        QCOMPARE(Changed(before, w.Picture1->Image()), 41);
        // The sequence number advances although no row is stored. The cast is needed because seq +
        // 1 is an int and QCOMPARE wants both sides of one type.
        QCOMPARE(w.Document().CurSeq, std::int16_t(seq + 1));
        // The line tool stays armed after its drag, unlike the figures tested below.
        QVERIFY(FrmMapProbe::Of(w).IsArmed);
        QVERIFY(ReadRows(env, "00001").empty());
        QVERIFY(run.dialogs.shown.empty());
    }

    void figures_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<Samples>("samples");
        QTest::addColumn<int>("changed");
        // Both corners are inclusive: 60 - 20 + 1 = 41 wide and 21 high. Two sides of each length
        // count the four corners twice, so 2 * (41 + 21) - 4 = 120 pixels change.
        QTest::newRow("rectangle")
            << 3 << QPoint(20, 20) << QPoint(60, 40)
            << Samples{{{20, 20}, kBlack}, {{60, 40}, kBlack}, {{60, 20}, kBlack},
                       {{20, 40}, kBlack}, {{40, 30}, kWhite}, {{61, 40}, kWhite}}
            << 2 * (41 + 21) - 4;
        QTest::newRow("rectangle dragged backwards")
            << 3 << QPoint(60, 40) << QPoint(20, 20)
            << Samples{{{20, 20}, kBlack}, {{60, 40}, kBlack}, {{40, 30}, kWhite}}
            << 2 * (41 + 21) - 4;
        // The fill reaches the corners and has no black outline: all 41 * 21 = 861 pixels take the
        // swatch colour.
        QTest::newRow("filled rectangle in the background swatch colour")
            << 5 << QPoint(20, 20) << QPoint(60, 40)
            << Samples{{{20, 20}, kGreen},
                       {{60, 40}, kGreen},
                       {{40, 30}, kGreen},
                       {{61, 40}, kWhite},
                       {{19, 20}, kWhite}}
            << 41 * 21;
        // The drag runs from the centre to a point on the circle: 3 across and 4 down give a
        // radius of 5, hence 95 and 105 on the axes. The -1 leaves the count of changed pixels
        // unchecked.
        QTest::newRow("circle of radius 5")
            << 4 << QPoint(100, 100) << QPoint(103, 104)
            << Samples{{{95, 100}, kBlack},  {{105, 100}, kBlack}, {{100, 95}, kBlack},
                       {{100, 105}, kBlack}, {{100, 100}, kWhite}, {{106, 100}, kWhite}}
            << -1;
        // (104, 104) is inside the bounding square but about 5.66 from the centre, so it must stay
        // white; a filled square would fail here.
        QTest::newRow("filled circle") << 6 << QPoint(100, 100) << QPoint(103, 104)
                                       << Samples{{{100, 100}, kGreen},
                                                  {{95, 100}, kGreen},
                                                  {{105, 100}, kGreen},
                                                  {{106, 100}, kWhite},
                                                  {{104, 104}, kWhite}}
                                       << -1;
        // A click without movement still paints one pixel. The outline formula does not hold here,
        // as 2 * (1 + 1) - 4 would give 0.
        QTest::newRow("rectangle of one point")
            << 3 << QPoint(70, 70) << QPoint(70, 70) << Samples{{{70, 70}, kBlack}} << 1;
    }
    void figures() {
        QFETCH(int, tool);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(Samples, samples);
        QFETCH(int, changed);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        // Set for every row, though only the filled figures show it; the outlines must stay black
        // all the same.
        w.picBack->SetBackColor(0x00FF00);
        w.tbrTool_ButtonClick(tool);
        const QImage before = w.Picture1->Image();
        run.Drag(w.Picture1, from, to);
        for (const auto& [p, c] : samples)
            QVERIFY2(
                At(w, p) == c,
                qPrintable(QString("(%1, %2) is %3").arg(p.x()).arg(p.y()).arg(At(w, p).name())));
        // A negative count means the row checks its sample points only.
        if (changed >= 0) QCOMPARE(Changed(before, w.Picture1->Image()), changed);
        // One figure, then the tool waits for the next toolbar click.
        QVERIFY(!FrmMapProbe::Of(w).IsArmed);
        QVERIFY(ReadRows(env, "00001").empty());
    }

    void dottedLineIsDotted() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.tbrTool_ButtonClick(2);
        Press(w, {10, 50});
        Move(w, {60, 50});
        // The second move makes the band replace its earlier, shorter self, so the count below
        // also covers a redrawn band.
        Move(w, {100, 50});
        // Reads the canvas anew at each call, so the same check serves the band and, after the
        // release, the final line. The row has 91 columns, so a solid line would give 91 and fail
        // the upper limit of 60.
        auto count = [&] {
            int black = 0;
            for (int x = 10; x <= 100; ++x)
                black += At(w, {x, 50}) == kBlack;
            return black;
        };
        // The rubber band is dotted already...
        QVERIFY(count() > 20 && count() < 60);
        Release(w, {100, 50});
        // ... and so is the line: about one pixel in three, none off the line.
        QVERIFY2(count() > 20 && count() < 60, qPrintable(QString::number(count())));
        QImage white(w.Picture1->Image().size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        // The whole canvas may differ from white only in the black pixels counted on row 50; a
        // grey pixel or one on another row would make the two numbers differ.
        QCOMPARE(Changed(white, w.Picture1->Image()), count());
    }

    // After its figure a one-shot tool neither previews nor paints, until the next click.
    void disarmedToolLeavesNothing_data() {
        QTest::addColumn<int>("tool");
        for (int tool : {3, 4, 5, 6})
            QTest::addRow("tool %d", tool) << tool;
    }
    void disarmedToolLeavesNothing() {
        QFETCH(int, tool);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.picBack->SetBackColor(0x00FF00);
        w.tbrTool_ButtonClick(tool);
        run.Drag(w.Picture1, {20, 20}, {60, 50});
        QVERIFY(!FrmMapProbe::Of(w).IsArmed);
        const QImage before = w.Picture1->Image();
        const std::int16_t seq = w.Document().CurSeq;
        // The drag is sent step by step so the canvas can be compared while the button is still
        // down, when a preview would show.
        Press(w, {100, 100});
        Move(w, {150, 130});
        QCOMPARE(w.Picture1->Image(), before);
        Move(w, {180, 160});
        Release(w, {180, 160});
        QCOMPARE(w.Picture1->Image(), before);
        // Nor does the ignored drag use up a sequence number.
        QCOMPARE(w.Document().CurSeq, seq);
        // Button 20 re-arms the same tool.
        w.tbrTool_ButtonClick(20);
        run.Drag(w.Picture1, {100, 100}, {150, 130});
        QVERIFY(w.Picture1->Image() != before);
    }

    // The rubber band leaves no trace: the canvas ends as it was plus the final figure, on a
    // canvas where any stray inverted pixel shows.
    void previewLeavesNoTrace_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QList<QPoint>>("moves");
        QTest::addColumn<QPoint>("release");
        // The first move is repeated on purpose: a band drawn by inverting pixels would vanish or
        // be left behind if a second event at the same point were handled as only half an erase
        // and redraw.
        const QList<QPoint> around{{80, 60},   {80, 60},   {40, 90},
                                   {100, 100}, {100, 140}, {120, 100}};
        // Ends on the anchor after a step of one pixel, so the band shrinks to nothing and the
        // figure to a single point, with radius 0 for the circles.
        const QList<QPoint> back{{80, 60}, {40, 90}, {100, 100}, {100, 101}, {100, 100}};
        for (int tool = 1; tool <= 7; ++tool) {
            QTest::addRow("tool %d, several moves", tool) << tool << around << QPoint(120, 100);
            QTest::addRow("tool %d, back to the anchor", tool) << tool << back << QPoint(100, 100);
            // The release is away from the last move at (120, 100), so the final figure must take
            // its end from the release, while the band to be removed still ends at the move.
            QTest::addRow("tool %d, released off the last move", tool)
                << tool << around << QPoint(130, 70);
        }
    }
    void previewLeavesNoTrace() {
        QFETCH(int, tool);
        QFETCH(QList<QPoint>, moves);
        QFETCH(QPoint, release);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.picBack->SetBackColor(0x00FF00);
        // The width must be in the box before the press, and it matches expected.DrawWidth below.
        w.txtinput->setText("3");
        Pattern(w);
        w.tbrTool_ButtonClick(tool);
        const QPoint anchor(100, 100);
        // The expected canvas: the picture with only the final figure painted on it.
        Surface expected(w.Picture1->Image().size());
        expected.SetPicture(w.Picture1->Image());
        expected.DrawWidth = 3;
        expected.Style = tool == 2 ? DrawStyle::Dot : DrawStyle::Solid;
        // The distance from anchor to release: (120, 100) gives 20, and (130, 70) gives about
        // 42.4.
        const double r = std::hypot(release.x() - anchor.x(), release.y() - anchor.y());
        switch (tool) {
        case 1:
        case 2: expected.Line(anchor, release); break;
        case 3: expected.Box(anchor, release); break;
        case 4: expected.Circle(anchor, r); break;
        case 5: expected.BoxFilled(anchor, release, kGreen); break;
        case 6: expected.CircleFilled(anchor, r, kGreen); break;
        // Tool 7 paints no figure of its own on release, so the canvas must return to the bare
        // pattern.
        default: break;
        }

        Press(w, anchor);
        for (QPoint p : moves)
            Move(w, p);
        // Shows that a preview was really there, so that the final comparison means something. It
        // is left out when the last move is back on the anchor, where there may be nothing to see.
        if (moves.last() != anchor) QVERIFY(w.Picture1->Image() != expected.Image());
        Release(w, release);
        QCOMPARE(Changed(expected.Image(), w.Picture1->Image()), 0);
        QVERIFY(run.dialogs.shown.empty());
    }

    void bothButtonsShowNoPreviewButStillComplete() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.tbrTool_ButtonClick(3);
        const QImage before = w.Picture1->Image();
        Press(w, {20, 20});
        // With the right button held as well the move draws no band, yet the release still
        // completes the rectangle from the anchor: the same 41 by 21 outline, 120 pixels.
        Move(w, {60, 40}, Qt::LeftButton | Qt::RightButton);
        QCOMPARE(w.Picture1->Image(), before);
        Release(w, {60, 40});
        QCOMPARE(At(w, {60, 40}), kBlack);
        QCOMPARE(Changed(before, w.Picture1->Image()), 2 * (41 + 21) - 4);
    }

    // Tool 0 (after a stamp, a save, a clear): a click stores a plain rectangle record.
    void plainRecordWithoutTool() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.picFore->SetBackColor(0x0000FF);
        w.tbrTool_ButtonClick(20);
        // Cleared first, so the IsChanged check below can only be met by the drag.
        w.Document().SetChanged(false);
        const QImage before = w.Picture1->Image();
        run.Drag(w.Picture1, {30, 40}, {10, 20});
        const auto rows = ReadRows(env, "00001");
        QCOMPARE(rows.size(), std::size_t(1));
        const StoredRow& row = rows.front();
        QCOMPARE(row.MSeq, int(w.Document().CurSeq));
        QCOMPARE(row.MPriority, 0);
        // The corners are stored as dragged, not sorted: L and T are the press (30, 40), R and B
        // the release (10, 20). QRect built from two points keeps that order, so the comparison
        // would catch a swap.
        QCOMPARE(QRect(QPoint(row.L, row.T), QPoint(row.R, row.B)),
                 QRect(QPoint(30, 40), QPoint(10, 20)));
        QCOMPARE(row.Fore, 0x0000FF);
        QCOMPARE(row.Back, 16777215);
        QCOMPARE(row.FontWidth, 0);
        QVERIFY(!row.IsDelete);
        QVERIFY(w.Document().IsChanged());
        // Storing a record does not disarm, and the picture itself is left alone.
        QVERIFY(FrmMapProbe::Of(w).IsArmed);
        QCOMPARE(w.Picture1->Image(), before);
    }

    // A press that failed leaves a stale anchor: its drag neither previews nor completes.
    void failedPressDrawsNothing() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.tbrTool_ButtonClick(3);
        // This good drag leaves (10, 10) as the anchor. The next press fails on the width "abc"
        // before it sets a new one, so a drag that went on would draw from that old point.
        run.Drag(w.Picture1, {10, 10}, {20, 20});
        w.tbrTool_ButtonClick(3);
        w.txtinput->setText("abc");
        const QImage before = w.Picture1->Image();
        const std::int16_t seq = w.Document().CurSeq;
        run.Drag(w.Picture1, {100, 100}, {150, 150});
        // Exactly one message for the whole drag: the press reports the error, and the move and
        // release after it stay silent.
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        QVERIFY(run.dialogs.LastText().startsWith("오류 번호 : 13\n\r오류 내용 : "));
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString("1"));
        QCOMPARE(w.Picture1->Image(), before);
        QCOMPARE(w.Document().CurSeq, seq);
    }

    void pressDeselectsAndClickHidesHandles() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.tbrTool_ButtonClick(1);
        // The selection and the eight handles are set by hand, without a real item, so the click
        // alone has to clear them.
        FrmMapProbe::Of(w).SelPicIndex = 3;
        for (int i = 0; i < 8; ++i)
            w.shpDot(i).SetVisible(true);
        QTest::mouseClick(w.Picture1, Qt::LeftButton, Qt::NoModifier, {40, 40});
        QCOMPARE(FrmMapProbe::Of(w).SelPicIndex, std::int16_t(0));
        for (int i = 0; i < 8; ++i)
            QVERIFY(!w.shpDot(i).Visible());
    }

    void eraserDots_data() {
        QTest::addColumn<QList<QPoint>>("moves");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<QList<QPoint>>("dots");
        QTest::newRow("press and release")
            << QList<QPoint>{} << QPoint(100, 100) << QList<QPoint>{{100, 100}};
        // A fast drag: one dot per event, nothing between them, none at the release.
        QTest::newRow("fast drag")
            << QList<QPoint>{{150, 100}, {200, 100}, {250, 100}} << QPoint(300, 100)
            << QList<QPoint>{{100, 100}, {150, 100}, {200, 100}, {250, 100}};
    }
    void eraserDots() {
        QFETCH(QList<QPoint>, moves);
        QFETCH(QPoint, release);
        QFETCH(QList<QPoint>, dots);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.txtinput->setText("3");
        // The eraser paints white, which would not show on the empty canvas.
        w.Picture1->Draw().Image().fill(Qt::black);
        w.tbrTool_ButtonClick(8);
        Press(w, {100, 100});
        for (QPoint p : moves)
            Move(w, p);
        Release(w, release);
        QImage expected(w.Picture1->Image().size(), QImage::Format_RGB32);
        expected.fill(Qt::black);
        // A dot is a square of 12 by 12 that reaches 6 before its point and 5 past it: the one at
        // (100, 100) covers 94 to 105 both ways.
        for (QPoint d : dots)
            for (int y = d.y() - 6; y < d.y() + 6; ++y)
                for (int x = d.x() - 6; x < d.x() + 6; ++x)
                    expected.setPixel(x, y, qRgb(255, 255, 255));
        QCOMPARE(Changed(expected, w.Picture1->Image()), 0);
        QCOMPARE(w.Picture1->Draw().DrawWidth, 12);
        QVERIFY(ReadRows(env, "00001").empty());
    }

    void rightPressEndsEraser() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.tbrTool_ButtonClick(8);
        // A move with no button held is enough to show the pointer; the right press must then both
        // drop the tool and hide it.
        Move(w, {50, 50}, Qt::NoButton);
        QVERIFY(w.shpPointer->Visible());
        Press(w, {50, 50}, Qt::RightButton);
        QTest::mouseRelease(w.Picture1, Qt::RightButton, Qt::NoModifier, {50, 50});
        QCOMPARE(FrmMapProbe::Of(w).CurTool, std::uint8_t(0));
        QVERIFY(!w.shpPointer->Visible());
        const QImage before = w.Picture1->Image();
        run.Drag(w.Picture1, {60, 60}, {120, 90});
        QCOMPARE(w.Picture1->Image(), before);
        QVERIFY(!w.shpPointer->Visible());
    }

    // The pointer follows the mouse and shows only over the canvas itself, through the real
    // window's enter and leave events and the timer.
    void eraserPointerOnlyOverCanvas() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.tbrTool_ButtonClick(9);
        // Fetched while CurPicIndex still names the stamp just placed; the reference is used again
        // after the tool changes.
        ItemBox& stamp = (*w.Picture2)(w.Document().CurPicIndex);
        w.tbrTool_ButtonClick(8);
        QVERIFY(w.Timer1->isActive());
        QTest::mouseMove(w.Picture1, {100, 80});
        // The pointer is also driven by the timer, so these checks wait and retry instead of
        // reading the state at once.
        QTRY_VERIFY(w.shpPointer->Visible());
        // The 12 by 12 pointer is centred on the mouse: (100, 80) less 6 each way gives (94, 74).
        QTRY_COMPARE(w.shpPointer->Rect(), QRect(94, 74, 12, 12));
        // A point just inside the stamp's box: the pointer must hide there although the mouse is
        // still within the canvas's outline.
        QTest::mouseMove(w.Picture1, stamp.pos() + QPoint(5, 5));
        QTRY_VERIFY(!w.shpPointer->Visible());
        QTest::mouseMove(w.Picture1, {30, 30});
        QTRY_VERIFY(w.shpPointer->Visible());
        QTRY_COMPARE(w.shpPointer->Rect(), QRect(24, 24, 12, 12));
        QTest::mouseMove(w.btnSave, {5, 5});
        QTRY_VERIFY(!w.shpPointer->Visible());
        // The stamp is not erased by a drag that crosses it.
        const QImage stampBefore = stamp.Image();
        run.Drag(w.Picture1, {200, 170}, {300, 170});
        QCOMPARE(stamp.Image(), stampBefore);
    }
};

// Supplies the QApplication that the widgets and sendEvent need.
QTEST_MAIN(TstDrawing)
#include "tst_drawing.moc"
