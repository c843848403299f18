// Placed items under the mouse and the keyboard: selecting, moving and deleting item boxes, with
// events delivered through the window as the platform delivers them (the pressed box keeps the
// moves and the release), and the rows read back from the database file.
#include "EditorFixture.h"
#include "FrmMapProbe.h"
#include "Settings.h"

#include <QtTest>

namespace {
// Mouse events at canvas pixels, entering through the window.
class Pointer {
public:
    // Keeps a reference to the window, so the window must outlive the pointer. It must also be
    // open already, because windowHandle() is null until Qt has created the native window.
    explicit Pointer(FrmMap& w) : m_w(w) {}
    // The point is in canvas pixels, and At turns it into window coordinates before the event is
    // sent. Qt then finds the widget under it, so the same call reaches an item box or the bare
    // canvas depending only on where the point lies.
    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mousePress(m_w.windowHandle(), b, Qt::NoModifier, At(p));
    }
    void Move(QPoint p) { QTest::mouseMove(m_w.windowHandle(), At(p)); }
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(m_w.windowHandle(), b, Qt::NoModifier, At(p));
    }
    // Press and release at one point with no move between them, so a click selects a box without
    // dragging it.
    void Click(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        Press(p, b);
        Release(p, b);
    }

private:
    // The offset is worked out afresh for each event, so it follows the canvas if the layout
    // shifts. mapTo does not clip, which lets the drag tests aim at points outside the canvas,
    // such as (-200, -150).
    QPoint At(QPoint canvas) const { return m_w.Picture1->mapTo(&m_w, canvas); }
    FrmMap& m_w;
};

// The box geometry is used directly as canvas pixels. QRect::center rounds down: a 25 pixel box at
// 100 spans 100 to 124 and gives 112, which is 12 pixels in from its left edge.
QPoint CentreOf(const ItemBox& box) {
    return box.geometry().center();
}

// Right and bottom are stored one past the last pixel, unlike QRect::right() and bottom().
// Expected values built from a QRect therefore add 1 to those two.
QList<int> Edges(const StoredRow& r) {
    return {r.L, r.T, r.R, r.B};
}

// seq becomes the row key MSeq and pic the number of the box that shows the row. The two are
// separate so that a test can give one box several rows.
SeedRow Stamp(int seq, int pic, int left, int top) {
    return {.MSeq = std::int16_t(seq),
            .MPriority = 9,
            .L = left,
            .T = top,
            .R = left + 25,
            .B = top + 25,
            .picIndex = std::int16_t(pic)};
}

// The edges come from left plus width and top plus height, not from right() and bottom(), which
// would be one less. QRect(50, 60, 81, 21) is stored as 50, 60, 131, 81.
SeedRow Text(int seq, int pic, QRect r) {
    return {.MSeq = std::int16_t(seq),
            .MPriority = 7,
            .L = r.left(),
            .T = r.top(),
            .R = r.left() + r.width(),
            .B = r.top() + r.height(),
            .MString = "약도 글씨",
            .picIndex = std::int16_t(pic),
            .FontWidth = 12,
            .FontType = "보통",
            .FontKind = "굴림체"};
}

// The button is looked up by its object name, tbrTool_ plus the index. A failing QVERIFY returns
// from this helper only: the failure is recorded, but the calling test runs on without the click.
void ClickTool(FrmMap& w, int index) {
    auto* b = w.findChild<QToolButton*>(QString("tbrTool_%1").arg(index));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}
} // namespace

// QtTest runs each private slot as a test, once per row of the slot with the same name plus _data.
// Each run builds its own TestEnv and seeds the database before the window opens, because the
// boxes are made from the rows found then. Many tests also check that no dialog was shown, so that
// an error message cannot go unnoticed.
class TstItems : public QObject {
    Q_OBJECT
private slots:
    // Handles touch the pressed box from outside: a 25 x 25 stamp at (100, 40).
    void handlesAroundPressedBox_data() {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPoint>("at");
        // The handles run clockwise from the top-left corner, so 0 is top-left and 4 is
        // bottom-right. Each is 5 pixels square: left of the box is 100 - 5 = 95, the middle is
        // 100 + (25 - 5) / 2 = 110, and right of it is 100 + 25 = 125.
        const QPoint at[] = {{95, 35},  {110, 35}, {125, 35}, {125, 50},
                             {125, 65}, {110, 65}, {95, 65},  {95, 50}};
        for (int i = 0; i < 8; ++i)
            QTest::addRow("shpDot(%d)", i) << i << at[i];
    }
    void handlesAroundPressedBox() {
        QFETCH(int, handle);
        QFETCH(QPoint, at);
        TestEnv env;
        SeedDatabase(env, "00001", {Stamp(1, 1, 100, 40)});
        EditorRun run(env);
        FrmMap& w = run.Open();
        // Checked before the click, so that the visible handle afterwards is known to come from
        // the press and not from opening the window.
        QVERIFY(!w.shpDot(handle).Visible());
        Pointer(w).Click(CentreOf((*w.Picture2)(1)));
        QVERIFY(w.shpDot(handle).Visible());
        QCOMPARE(w.shpDot(handle).Rect(), QRect(at, QSize(5, 5)));
    }

    // A press and release without a move: the row gets the measured edges and the swatch
    // colours, the item is selected, and the release has dropped it.
    void pressWithoutMove_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<int>("fontWidth");
        // The stored right and bottom are 0 here, yet the box must still open at 25 x 25. The
        // press then has to replace the zeros with 125 and 65.
        QTest::newRow("stamp with stale edges")
            << 9 << QRect(100, 40, 25, 25) << QList<int>{100, 40, 0, 0} << 0;
        QTest::newRow("text item")
            << 7 << QRect(50, 60, 81, 21) << QList<int>{50, 60, 131, 81} << 12;
    }
    void pressWithoutMove() {
        QFETCH(int, kind);
        QFETCH(QRect, box);
        QFETCH(QList<int>, stored);
        QFETCH(int, fontWidth);
        TestEnv env;
        SeedRow row = kind == 7 ? Text(1, 1, box) : Stamp(1, 1, box.left(), box.top());
        // The edges are overwritten after the row is built, so the stored values can disagree with
        // the box the test expects to see.
        row.L = stored[0], row.T = stored[1], row.R = stored[2], row.B = stored[3];
        // The second stamp is a control: its edges and colour must come through the press on the
        // first one unchanged.
        SeedDatabase(env, "00001", {row, Stamp(2, 2, 300, 200)});
        EditorRun run(env);
        FrmMap& w = run.Open();
        // The swatches are set after opening and differ from the seeded colours, so finding them
        // in the row proves that the press wrote them.
        w.picFore->SetBackColor(0x0000FF);
        w.picBack->SetBackColor(0x00FF00);
        ItemBox& b = (*w.Picture2)(1);
        QCOMPARE(b.geometry(), box);
        Pointer mouse(w);
        mouse.Press(CentreOf(b));
        QVERIFY(FrmMapProbe::Of(w).IsDragging);
        mouse.Release(CentreOf(b));
        QVERIFY(!FrmMapProbe::Of(w).IsDragging);
        QCOMPARE(int(FrmMapProbe::Of(w).SelPicIndex), 1);
        // DragPicIndex keeps the number of the box after the release. Only IsDragging tells
        // whether a drag is still going on.
        QCOMPARE(int(FrmMapProbe::Of(w).DragPicIndex), 1);
        QCOMPARE(b.geometry(), box);
        for (int i = 0; i < 8; ++i)
            QVERIFY(w.shpDot(i).Visible());
        const auto rows = ReadRows(env, "00001");
        // QRect::right() and bottom() name the last pixel inside the box, hence the + 1 to match
        // the stored edges.
        const QList<int> measured{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
        QCOMPARE(Edges(rows[0]), measured);
        QCOMPARE(rows[0].Fore, 0x0000FF);
        QCOMPARE(rows[0].Back, 0x00FF00);
        // The press rewrites edges and colours but must leave the other columns alone: the text
        // item keeps its width of 12 and the stamp its 0.
        QCOMPARE(rows[0].FontWidth, fontWidth);
        QCOMPARE(rows[0].MPriority, kind);
        QCOMPARE(Edges(rows[1]), (QList<int>{300, 200, 325, 225}));
        QCOMPARE(rows[1].Fore, 0);
        // Dropped: a later move without the button leaves the box where it is.
        mouse.Move(CentreOf(b) + QPoint(40, 30));
        QCOMPARE(b.geometry(), box);
        QVERIFY(run.dialogs.shown.empty());
    }

    // The held box centres itself under the pointer on every move, and every move stores it.
    void drag_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPoint>("topLeft");
        // The press is at the centre, 12 pixels into the stamp each way, so a pointer at (300,
        // 150) puts the top-left corner at (288, 138). The text item is held at 40 and 10 pixels
        // in, which gives (110, 190).
        QTest::newRow("stamp") << 9 << QRect(100, 40, 25, 25) << QPoint(300, 150)
                               << QPoint(288, 138);
        QTest::newRow("text item")
            << 7 << QRect(50, 60, 81, 21) << QPoint(150, 200) << QPoint(110, 190);
        // Past the edge but still within the limit: 485 - 12 = 473 and 320 - 12 = 308 leave more
        // than 10 pixels of the box showing, so nothing is clamped.
        QTest::newRow("partly off the canvas")
            << 9 << QRect(100, 40, 25, 25) << QPoint(485, 320) << QPoint(473, 308);
        // Dragged out of the canvas, a box keeps a corner of 10 pixels on it, to be grabbed again.
        QTest::newRow("past the right edge")
            << 9 << QRect(100, 40, 25, 25) << QPoint(700, 150) << QPoint(480, 138);
        // On the left and top the limit depends on the size of the box: 10 - 25 = -15 keeps the
        // last 10 pixels of the stamp on the canvas.
        QTest::newRow("past the top-left corner")
            << 9 << QRect(100, 40, 25, 25) << QPoint(-200, -150) << QPoint(-15, -15);
        // Both kinds of limit at once: 10 - 81 = -71 on the left, from the width of the text box,
        // and 325 - 10 = 315 at the bottom.
        QTest::newRow("text past the bottom-left corner")
            << 7 << QRect(50, 60, 81, 21) << QPoint(-300, 400) << QPoint(-71, 315);
    }
    void drag() {
        QFETCH(int, kind);
        QFETCH(QRect, box);
        QFETCH(QPoint, to);
        QFETCH(QPoint, topLeft);
        TestEnv env;
        SeedDatabase(env, "00001",
                     {kind == 7 ? Text(1, 1, box) : Stamp(1, 1, box.left(), box.top())});
        const QRect moved(topLeft, box.size());
        const QList<int> edges{moved.left(), moved.top(), moved.right() + 1, moved.bottom() + 1};
        {
            // The inner scope destroys the first run before a second one opens on the same
            // environment, so the final check reads what was stored and not what is still in
            // memory.
            EditorRun run(env);
            FrmMap& w = run.Open();
            ItemBox& b = (*w.Picture2)(1);
            Pointer mouse(w);
            const QPoint from = CentreOf(b);
            mouse.Press(from);
            // Four moves in equal steps, the last landing exactly on the target. From (112, 52) to
            // (300, 150), the second step is at (206, 101). Multiplying before dividing keeps the
            // last step exact.
            for (int i = 1; i <= 4; ++i)
                mouse.Move(from + (to - from) * i / 4);
            QCOMPARE(b.geometry(), moved);
            // Read while the button is still down: the row must already hold the new edges,
            // without waiting for the release.
            QCOMPARE(Edges(ReadRows(env, "00001")[0]), edges);
            mouse.Release(to);
            QVERIFY(!FrmMapProbe::Of(w).IsDragging);
            QCOMPARE(b.geometry(), moved);
            // The handles must have followed the box. Handle 0 sits 5 pixels up and left of it,
            // and handle 4 starts just past its last pixel, hence the + 1.
            QCOMPARE(w.shpDot(0).Rect().topLeft(), moved.topLeft() - QPoint(5, 5));
            QCOMPARE(w.shpDot(4).Rect().topLeft(), moved.bottomRight() + QPoint(1, 1));
            const StoredRow r = ReadRows(env, "00001")[0];
            QCOMPARE(Edges(r), edges);
            QCOMPARE(r.FontWidth, kind == 7 ? 12 : 0);
            QCOMPARE(r.MString, kind == 7 ? QString("약도 글씨") : QString());
            QVERIFY(run.dialogs.shown.empty());
            run.Close();
        }
        // Opened again, the item comes back where it was left, at its size.
        EditorRun again(env);
        again.Launch("00001");
        FrmMap& w = again.Open();
        // This also covers boxes left partly outside the canvas: negative edges must survive being
        // stored and loaded.
        QCOMPARE((*w.Picture2)(1).geometry(), moved);
    }

    // Delete removes the focused box's item, and only while an item is selected.
    void deleteKey_data() {
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("focused");
        QTest::addColumn<int>("removed");
        QTest::newRow("selected box") << 3 << 3 << 3;
        // Box 3 has the focus but was never pressed, so the key must do nothing. The 0 in the last
        // column matches no box, as numbering starts at 1.
        QTest::newRow("nothing selected") << 0 << 3 << 0;
        // Box 2 is selected and box 4 has the focus. The selection decides whether the key
        // deletes, the focus decides which box goes.
        QTest::newRow("focus on another box") << 2 << 4 << 4;
    }
    void deleteKey() {
        QFETCH(int, pressed);
        QFETCH(int, focused);
        QFETCH(int, removed);
        TestEnv env;
        std::vector<SeedRow> rows;
        for (int n = 1; n <= 5; ++n)
            rows.push_back(Stamp(n, n, 40 * n, 50));
        SeedDatabase(env, "00001", rows);
        {
            EditorRun run(env);
            FrmMap& w = run.Open();
            if (pressed) Pointer(w).Click(CentreOf((*w.Picture2)(pressed)));
            ItemBox& target = (*w.Picture2)(focused);
            if (focused != pressed) target.setFocus(Qt::OtherFocusReason);
            // For the window, the focus is on the canvas as a whole. Which item box has it is
            // known only to the canvas, through FocusedItem, so both are checked before the key is
            // sent.
            QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.Picture1));
            QCOMPARE(w.Picture1->FocusedItem(), target.Index());
            QTest::keyClick(w.windowHandle(), Qt::Key_Delete);
            QVERIFY(run.dialogs.shown.empty());
            for (int n = 1; n <= 5; ++n)
                QCOMPARE(w.Picture2->Exists(n), n != removed);
            // Deleting leaves the row in the table and only sets its mark, so the other rows are
            // checked to be still unmarked.
            for (const StoredRow& r : ReadRows(env, "00001"))
                QCOMPARE(r.IsDelete, r.picIndex == removed);
            // The handles must go even when the deleted box is not the one they surrounded, as in
            // the row where 2 is pressed and 4 removed.
            if (removed)
                for (int i = 0; i < 8; ++i)
                    QVERIFY(!w.shpDot(i).Visible());
            run.Close();
        }
        EditorRun again(env);
        again.Launch("00001");
        FrmMap& w = again.Open();
        for (int n = 1; n <= 5; ++n)
            QCOMPARE(w.Picture2->Exists(n), n != removed);
    }

    // Pressing box 2 of 1 to 5 changes no numbering: the next stamp is box 6.
    void numbersContinueAfterPress() {
        TestEnv env;
        std::vector<SeedRow> rows;
        for (int n = 1; n <= 5; ++n)
            rows.push_back(Stamp(n, n, 40 * n, 50));
        SeedDatabase(env, "00001", rows);
        EditorRun run(env);
        FrmMap& w = run.Open();
        Pointer(w).Click(CentreOf((*w.Picture2)(2)));
        QCOMPARE(int(FrmMapProbe::Of(w).SelPicIndex), 2);
        // Clicking the tool places a stamp at once, with no click on the canvas. It also clears
        // the selection made just before, so SelPicIndex returns to 0 and the handles disappear.
        ClickTool(w, 9);
        QCOMPARE(int(FrmMapProbe::Of(w).SelPicIndex), 0);
        for (int i = 0; i < 8; ++i)
            QVERIFY(!w.shpDot(i).Visible());
        QCOMPARE(int(w.Document().CurPicIndex), 6);
        QCOMPARE(w.Picture2->Indexes(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
        const auto stored = ReadRows(env, "00001");
        QCOMPARE(stored.size(), std::size_t(6));
        QCOMPARE(stored.back().MSeq, 6);
        QCOMPARE(stored.back().picIndex, 6);
    }

    void rightPressChangesNothing() {
        TestEnv env;
        SeedDatabase(env, "00001", {Stamp(1, 1, 100, 40)});
        EditorRun run(env);
        FrmMap& w = run.Open();
        // A colour unlike the seeded one, so that a right press which stored the swatches would
        // show up in the Fore check below.
        w.picFore->SetBackColor(0x0000FF);
        ItemBox& b = (*w.Picture2)(1);
        Pointer mouse(w);
        mouse.Press(CentreOf(b), Qt::RightButton);
        mouse.Move(CentreOf(b) + QPoint(50, 50));
        mouse.Release(CentreOf(b) + QPoint(50, 50), Qt::RightButton);
        QCOMPARE(b.geometry(), QRect(100, 40, 25, 25));
        QCOMPARE(int(FrmMapProbe::Of(w).SelPicIndex), 0);
        QVERIFY(!FrmMapProbe::Of(w).IsDragging);
        for (int i = 0; i < 8; ++i)
            QVERIFY(!w.shpDot(i).Visible());
        const StoredRow r = ReadRows(env, "00001")[0];
        QCOMPARE(Edges(r), (QList<int>{100, 40, 125, 65}));
        QCOMPARE(r.Fore, 0);
        QVERIFY(run.dialogs.shown.empty());
    }

    // Of two rows of one box, the press updates the live one only.
    void pressUpdatesTheLiveRow() {
        TestEnv env;
        // Both rows name box 1 and differ in key, position and deletion mark. An update that
        // looked for the box number alone would change the two of them.
        SeedRow marked = Stamp(1, 1, 10, 10);
        marked.IsDelete = true;
        SeedDatabase(env, "00001", {marked, Stamp(2, 1, 100, 40)});
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.picBack->SetBackColor(0x123456);
        Pointer(w).Click(CentreOf((*w.Picture2)(1)));
        const auto rows = ReadRows(env, "00001");
        // 16777215 is 0xFFFFFF, the background the row had from the start. Together with the old
        // edges it shows that the press left the marked row untouched.
        QCOMPARE(rows[0].Back, 16777215);
        QCOMPARE(Edges(rows[0]), (QList<int>{10, 10, 35, 35}));
        QCOMPARE(rows[1].Back, 0x123456);
        QVERIFY(run.dialogs.shown.empty());
    }

    // A box without a live row (an insertion that failed) is selected and moved, and no row
    // is written in its place.
    void boxWithoutRowStoresNothing() {
        TestEnv env;
        SeedDatabase(env, "00001", {Stamp(1, 1, 100, 40)});
        EditorRun run(env);
        FrmMap& w = run.Open();
        // Load makes the box directly, without the insertion that normally gives it a row. It is
        // placed and shown by hand so that the pointer can hit it.
        ItemBox& orphan = w.Picture2->Load(7);
        orphan.Move(200, 100);
        orphan.show();
        Pointer mouse(w);
        mouse.Press(CentreOf(orphan));
        mouse.Move(QPoint(300, 200));
        mouse.Release(QPoint(300, 200));
        QCOMPARE(int(FrmMapProbe::Of(w).SelPicIndex), 7);
        // Held at its centre, 12 pixels in, the box ends at 300 - 12 = 288 and 200 - 12 = 188: it
        // moves like any other although nothing is stored.
        QCOMPARE(orphan.geometry(), QRect(288, 188, 25, 25));
        const auto rows = ReadRows(env, "00001");
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(Edges(rows[0]), (QList<int>{100, 40, 125, 65}));
        QVERIFY(run.dialogs.shown.empty());
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString());
    }

    // The point where the box was grabbed stays under the pointer: the box does not jump to
    // centre itself on the first move.
    void dragKeepsTheGrabbedPoint_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QPoint>("grab"); // in the box
        QTest::addColumn<QPoint>("by");
        QTest::newRow("stamp by its corner")
            << 9 << QRect(100, 40, 25, 25) << QPoint(1, 1) << QPoint(3, 2);
        QTest::newRow("stamp by its right edge")
            << 9 << QRect(100, 40, 25, 25) << QPoint(23, 12) << QPoint(120, 80);
        QTest::newRow("text item by its left end")
            << 7 << QRect(50, 60, 81, 21) << QPoint(4, 10) << QPoint(-30, 100);
    }
    void dragKeepsTheGrabbedPoint() {
        QFETCH(int, kind);
        QFETCH(QRect, box);
        QFETCH(QPoint, grab);
        QFETCH(QPoint, by);
        TestEnv env;
        SeedDatabase(env, "00001",
                     {kind == 7 ? Text(1, 1, box) : Stamp(1, 1, box.left(), box.top())});
        EditorRun run(env);
        FrmMap& w = run.Open();
        ItemBox& b = (*w.Picture2)(1);
        Pointer mouse(w);
        const QPoint from = box.topLeft() + grab;
        mouse.Press(from);
        // One pixel is enough to tell the two behaviours apart. Held at (1, 1), the stamp must go
        // to (101, 40), while centring it under the pointer at (102, 41) would throw it to (90,
        // 29).
        mouse.Move(from + QPoint(1, 0));
        QCOMPARE(b.geometry(), box.translated(1, 0));
        mouse.Move(from + by);
        mouse.Release(from + by);
        // The total shift is counted from the press, so the first one-pixel move must not be added
        // to it: a shift of (3, 2) ends at (103, 42), not (104, 42).
        QCOMPARE(b.geometry(), box.translated(by));
        const StoredRow r = ReadRows(env, "00001")[0];
        const QRect moved = box.translated(by);
        QCOMPARE(Edges(r),
                 (QList<int>{moved.left(), moved.top(), moved.right() + 1, moved.bottom() + 1}));
    }

    // Delete while the button still holds the item: the drag ends with the item, so the canvas
    // draws again at once (here the eraser, whose every move erases).
    void deleteWhileHeldEndsTheDrag() {
        TestEnv env;
        // A black background makes the eraser's white visible. On a white picture the pixel checks
        // at the end would pass without any erasing.
        MakePicture(env.MapsDir() + "00001_Back.jpg", QSize(490, 325), Qt::black);
        SeedDatabase(env, "00001", {Stamp(1, 1, 100, 40)});
        EditorRun run(env);
        run.Launch("1", env.MapsDir() + "00001.jpg");
        FrmMap& w = run.Open();
        Pointer mouse(w);
        mouse.Press(CentreOf((*w.Picture2)(1)));
        QVERIFY(FrmMapProbe::Of(w).IsDragging);
        QTest::keyClick(w.windowHandle(), Qt::Key_Delete);
        QVERIFY(!w.Picture2->Exists(1));
        QVERIFY(!FrmMapProbe::Of(w).IsDragging);
        // The point is written out because the box no longer exists to be asked for its centre.
        // The button still has to come up before the next tool is used.
        mouse.Release(QPoint(112, 52));
        ClickTool(w, 8);
        run.Drag(w.Picture1, QPoint(100, 200), QPoint(300, 200), 10);
        const QImage img = w.Picture1->Image();
        // Start, middle and end of the stroke are all checked, so moves swallowed by a drag that
        // had not ended would leave black pixels here.
        QCOMPARE(img.pixelColor(100, 200), QColor(Qt::white));
        QCOMPARE(img.pixelColor(200, 200), QColor(Qt::white));
        QCOMPARE(img.pixelColor(300, 200), QColor(Qt::white));
        QVERIFY(run.dialogs.shown.empty());
    }

    // Every edit marks the map changed, so the exit prompt asks whenever the pictures are
    // behind.
    void everyEditMarksTheMapChanged_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("asked");
        QTest::newRow("item moved") << "move" << true;
        QTest::newRow("item deleted") << "delete" << true;
        QTest::newRow("text committed") << "text" << true;
        QTest::newRow("line drawn") << "line" << true;
        QTest::newRow("erased") << "erase" << true;
        QTest::newRow("item pressed, not moved") << "press" << false;
    }
    void everyEditMarksTheMapChanged() {
        QFETCH(QString, edit);
        QFETCH(bool, asked);
        TestEnv env;
        SeedDatabase(env, "00001", {Stamp(1, 1, 100, 40)});
        EditorRun run(env);
        FrmMap& w = run.Open();
        Pointer mouse(w);
        // 0 stands for the edits that work on the existing item and need no tool.
        const int tool = edit == "text" ? 7 : edit == "line" ? 1 : edit == "erase" ? 8 : 0;
        if (edit == "text") {
            // The text box commits on losing the focus: focus events need the window activated
            // by the window system, after another one.
            QWidget other;
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
        }
        if (tool) ClickTool(w, tool);
        // The tool click itself marks the map changed; only the edit after it counts here.
        w.Document().SetChanged(false);
        const QPoint item = CentreOf((*w.Picture2)(1));
        if (edit == "move") {
            mouse.Press(item);
            mouse.Move(item + QPoint(40, 30));
            mouse.Release(item + QPoint(40, 30));
        } else if (edit == "delete" || edit == "press") {
            mouse.Click(item);
            if (edit == "delete") QTest::keyClick(w.windowHandle(), Qt::Key_Delete);
        } else if (edit == "text") {
            // The text tool stays armed: another box is dragged open and typed into.
            run.Drag(w.Picture1, QPoint(200, 200), QPoint(300, 230));
            // Opening the text box is not yet an edit. With the flag still clear here, the final
            // check can only be met by committing the text.
            QVERIFY(!w.Document().IsChanged());
            QTest::keyClicks(w.Text1, "ab");
            QTest::keyClick(w.Text1, Qt::Key_Return);
            // The seeded stamp plus one new row: the typed text has reached the database.
            QCOMPARE(ReadRows(env, "00001").size(), std::size_t(2));
        } else {
            // Shared by the line and the eraser. The stroke at y = 250 stays well below the stamp,
            // which ends at 65, so it starts on the bare canvas and cannot grab the item.
            run.Drag(w.Picture1, QPoint(50, 250), QPoint(300, 250));
        }
        QCOMPARE(w.Document().IsChanged(), asked);
        // The answer has to be ready before Close, which is what raises the prompt. In the row
        // that only presses the item no prompt may appear, and the answer goes unused.
        run.dialogs.answers = {MsgResult::Yes};
        run.Close();
        QCOMPARE(run.dialogs.shown.size(), std::size_t(asked ? 1 : 0));
        if (asked)
            QCOMPARE(run.dialogs.shown[0].request.text, QString("Utitle.jpg를 저장하시겠습니까?"));
    }

    // Every item deleted, then saved: the marked rows keep their keys until the shut-down, so
    // the next item's key lies above them instead of colliding.
    void keyAfterASaveWithoutLiveRows() {
        TestEnv env;
        SeedDatabase(env, "00001", {Stamp(1, 1, 100, 40), Stamp(2, 2, 200, 40)});
        EditorRun run(env);
        FrmMap& w = run.Open();
        for (int n : {1, 2}) {
            Pointer(w).Click(CentreOf((*w.Picture2)(n)));
            QTest::keyClick(w.windowHandle(), Qt::Key_Delete);
        }
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        // Placed after the save, when only marked rows with keys 1 and 2 are left. Numbering from
        // the live rows alone would start again at 1 and clash with a marked row.
        ClickTool(w, 12);
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        const auto rows = ReadRows(env, "00001");
        QCOMPARE(rows.size(), std::size_t(3));
        QCOMPARE(rows.back().MSeq, 3);
        QCOMPARE(rows.back().MPriority, 12);
        // The item added after the save has changed the map again, so closing asks once more.
        run.dialogs.answers = {MsgResult::Yes};
        run.Close();
        const auto left = ReadRows(env, "00001");
        // Closing removes the marked rows for good, and the remaining row keeps key 3 instead of
        // being renumbered.
        QCOMPARE(left.size(), std::size_t(1));
        QCOMPARE(left[0].MSeq, 3);
    }

    // Deleted while held: the moves and the release that follow, from another box, do nothing.
    void heldBoxDeleted() {
        TestEnv env;
        SeedDatabase(env, "00001", {Stamp(1, 1, 100, 40), Stamp(2, 2, 300, 200)});
        EditorRun run(env);
        FrmMap& w = run.Open();
        // The handlers are called directly because events sent through the window would keep going
        // to the pressed box. This way the move and the release can name box 2 although box 1 was
        // pressed. The 12, 12 is a point inside the box, here its centre.
        w.Picture2_MouseDown(1, 1, 0, 12, 12);
        QVERIFY(FrmMapProbe::Of(w).IsDragging);
        w.Picture2_KeyDown(1, 46, 0);
        QVERIFY(!w.Picture2->Exists(1));
        w.Picture2_MouseMove(2, 1, 0, 3, 3);
        w.Picture2_MouseUp(2, 1, 0, 3, 3);
        QVERIFY(!FrmMapProbe::Of(w).IsDragging);
        QCOMPARE((*w.Picture2)(2).geometry(), QRect(300, 200, 25, 25));
        const auto rows = ReadRows(env, "00001");
        QVERIFY(rows[0].IsDelete);
        // The deleted row keeps its last edges. A later move that still wrote to the held item
        // would change them, or those of box 2 checked next.
        QCOMPARE(Edges(rows[0]), (QList<int>{100, 40, 125, 65}));
        QCOMPARE(Edges(rows[1]), (QList<int>{300, 200, 325, 225}));
        QVERIFY(run.dialogs.shown.empty());
    }
};

// Supplies main() with the application object that widgets need. The test class is declared in
// this source file and uses Q_OBJECT, so its moc output has to be included here, after the class.
QTEST_MAIN(TstItems)
#include "tst_items.moc"
