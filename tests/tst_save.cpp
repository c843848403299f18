// Saving a map: the two JPEG pictures written and read back, the items drawn into the full map,
// the flags of the save button, and what a failing save leaves behind.
#include "EditorFixture.h"
#include "FrmMapProbe.h"
#include "GobalMod.h"
#include "Pictures.h"
#include "Settings.h"

#include <QFile>
#include <QGuiApplication>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {
// Per-channel error allowed in the quality-100, 4:4:4 pictures (about 3 is seen next to sharp
// edges; subsampled chroma or a lower quality gives far more).
constexpr int kTol = 8;

// The distance is the largest single-channel difference, not a sum, and alpha is left out: (255,
// 0, 0) against (250, 4, 0) gives 5. So kTol bounds red, green and blue each on its own.
int Dist(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// A file that is absent or cannot be decoded gives a null image rather than an error. Compare the
// size before the pixels: on a null image AllColour and ShowsStamp have nothing to look at and
// return true.
QImage ReadPicture(const QString& path) {
    const QImage img(path);
    return img.convertToFormat(QImage::Format_RGB32);
}

// Some pixel of the area has the colour (solid strokes of letters or lines).
bool HasColour(const QImage& img, QRect area, QColor c) {
    // Clipping keeps pixel() inside the image. An area wholly outside becomes empty, the loops do
    // not run and the answer is false.
    area &= img.rect();
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <= in
    // these loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Dist(img.pixel(x, y), c.rgb()) < 40) return true;
    return false;
}

// Every pixel of the area is the colour.
bool AllColour(const QImage& img, QRect area, QColor c) {
    // With the area clipped to nothing no pixel can disagree, so the result is true; callers have
    // to pass areas that lie in the picture.
    area &= img.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Dist(img.pixel(x, y), c.rgb()) > kTol) return false;
    return true;
}

// The area shows the stamp picture placed with its top-left corner at origin.
bool ShowsStamp(const QImage& img, QRect area, int id, QPoint origin) {
    // The stamp is looked up at the image position minus origin, so the clipped area must lie
    // within the stamp as placed there. For area (200, 150, 10, 25) and origin (200, 150) the
    // stamp's columns 0 to 9 are compared, which allows checking just the part another stamp
    // leaves uncovered.
    const QImage stamp = LoadResPicture(id).convertToFormat(QImage::Format_RGB32);
    area &= img.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Dist(img.pixel(x, y), stamp.pixel(x - origin.x(), y - origin.y())) > kTol)
                return false;
    return true;
}

// Hidden and System bring in dot files, FIFOs and links whose target does not exist, so a leftover
// of any such kind makes a comparison with the expected names fail. Sorting by name puts
// "00042.jpg" before "00042_Back.jpg", as '.' comes before '_'.
QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// One expectation about an area of the saved map: Ink needs some pixel near the row's fore colour,
// Blank needs white throughout, Stamp needs the given picture placed at origin. The rows fill it
// by position, so the order of the fields matters; stamp and origin are read for Stamp alone.
struct Probe {
    enum Kind { Ink, Blank, Stamp } kind;
    QRect area;
    int stamp = 0;
    QPoint origin;
};

const SeedRow kText{.MSeq = 1,
                    .MPriority = 7,
                    .L = 20,
                    .T = 20,
                    .R = 200,
                    .B = 50,
                    .MString = "약도 Map",
                    .picIndex = 1,
                    .FontWidth = 12,
                    .FontKind = "NanumGothic"};
const SeedRow kStamp{
    .MSeq = 2, .MPriority = 9, .L = 300, .T = 100, .R = 325, .B = 125, .picIndex = 2};
// A stamp deleted and not yet purged: its key stays taken.
const SeedRow kMarked{
    .MSeq = 3, .MPriority = 10, .L = 50, .T = 200, .picIndex = 3, .IsDelete = true};

// What hostileNames puts at a file name: a link to an existing file, a link to a file that does
// not exist, a FIFO, or a folder.
enum class Hostile { Link, Dangling, Fifo, Folder };

// Ends the test process when a step does not finish in time.
class Watchdog {
public:
    // The waiting runs on a second thread because the guarded step may block the thread that made
    // this object. The destructor ends the watch, so the object's scope should hold just the step
    // being timed.
    Watchdog(int seconds, const char* what)
        : m_thread([this, seconds, what] {
              std::unique_lock lock(m_mutex);
              // The predicate form returns false only if the time is up and m_over is still unset.
              // It also ignores spurious wake-ups and does not sleep at all when the destructor
              // has already set the flag.
              if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_over; }))
                  qFatal("%s", what);
          }) {}
    ~Watchdog() {
        {
            // The flag is set under the mutex so that it cannot change between the waiting
            // thread's check of it and its going to sleep; the notification would otherwise be
            // missed and the full time waited out.
            std::lock_guard lock(m_mutex);
            m_over = true;
        }
        m_done.notify_one();
        // Destroying a std::thread that is still joinable terminates the program, and the thread
        // uses the members of this object until it returns.
        m_thread.join();
    }
    // The thread's lambda holds this, so the object has to stay where it was built.
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    // Declared last on purpose: members are initialised in declaration order, and the thread uses
    // the mutex, the condition and the flag as soon as it starts.
    std::thread m_thread;
};
} // namespace

// QTest columns carry their values in QVariant, which needs these types registered. The macro has
// to stand at global scope, after the types and before the first addColumn or QFETCH that names
// them.
Q_DECLARE_METATYPE(Hostile)
Q_DECLARE_METATYPE(std::vector<SeedRow>)
Q_DECLARE_METATYPE(std::vector<Probe>)

class TstSave : public QObject {
    Q_OBJECT
private slots:
    void saveButtonWritesBothPictures() {
        TestEnv env;
        SeedDatabase(env, "00042", {kText, kStamp});
        EditorRun run(env);
        run.Launch("42"); // untitled
        FrmMap& w = run.Open();
        QVERIFY(IsNewMap);
        Surface& canvas = w.Picture1->Draw();
        canvas.DrawWidth = 5;
        canvas.Line(QPointF(10, 300), QPointF(480, 300), QColor(0, 0, 255));
        w.Document().SetChanged(true);
        FrmMapProbe::Of(w).CurTool = 8;
        w.shpPointer->SetVisible(true);
        w.shpDot(3).SetVisible(true);

        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        QCOMPARE(run.dialogs.popups.size(), std::size_t(1));
        QCOMPARE(run.dialogs.popups[0].first, QString("약도가 저장되었습니다"));
        QCOMPARE(run.dialogs.popups[0].second, 700L);
        QCOMPARE(Entries(env.MapsDir()), (QStringList{"00042.jpg", "00042_Back.jpg"}));

        const QImage back = ReadPicture(env.MapsDir() + "00042_Back.jpg");
        const QImage map = ReadPicture(env.MapsDir() + "00042.jpg");
        QCOMPARE(back.size(), QSize(490, 325));
        QCOMPARE(map.size(), QSize(490, 325));
        const QRect stroke(10, 299, 470, 3), text(20, 20, 180, 30), stamp(300, 100, 25, 25);
        for (const QImage* img : {&back, &map})
            QVERIFY(AllColour(*img, stroke.adjusted(2, 0, -2, 0), QColor(0, 0, 255)));
        QVERIFY(AllColour(back, text, Qt::white));
        QVERIFY(AllColour(back, stamp, Qt::white));
        QVERIFY(HasColour(map, text, Qt::black));
        QVERIFY(ShowsStamp(map, stamp, 1009, stamp.topLeft()));

        QVERIFY(!IsNewMap);
        QVERIFY(!w.Document().IsChanged());
        QVERIFY(w.Document().IsSaved());
        QCOMPARE(GetSetting("환경설정", "MapChange"), QString("1"));
        QCOMPARE(FrmMapProbe::Of(w).CurTool, std::uint8_t(0));
        QVERIFY(!w.shpPointer->Visible());
        QCOMPARE(w.shpPointer->Rect().topLeft(), QPoint(435, 331));
        for (int i = 0; i < 8; ++i)
            QVERIFY(!w.shpDot(i).Visible());
        QVERIFY(!QGuiApplication::overrideCursor());
        // The map is on screen again: boxes rebuilt over the new background picture.
        QCOMPARE(w.Picture2->Indexes(), (std::vector<int>{1, 2}));
        QVERIFY((*w.Picture2)(1).isVisible() && (*w.Picture2)(2).isVisible());
        QVERIFY(w.Picture1->Image().convertToFormat(QImage::Format_RGB32) == back);
        QCOMPARE(w.Document().CurSeq, std::int16_t(2));

        // Saving again writes the same pictures, and nothing else.
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QCOMPARE(run.dialogs.popups.size(), std::size_t(2));
        QCOMPARE(Entries(env.MapsDir()), (QStringList{"00042.jpg", "00042_Back.jpg"}));
        for (const auto& [name, first] :
             {std::pair{"00042_Back.jpg", back}, std::pair{"00042.jpg", map}}) {
            const QImage again = ReadPicture(env.MapsDir() + name);
            int worst = 0;
            for (int y = 0; y < again.height(); ++y)
                for (int x = 0; x < again.width(); ++x)
                    worst = std::max(worst, Dist(again.pixel(x, y), first.pixel(x, y)));
            QVERIFY2(worst <= 8, qPrintable(QString("%1 differs by %2").arg(name).arg(worst)));
        }

        // The untitled map now has its canonical name, which the launcher reads at shut-down.
        QCOMPARE(w.Document().MapFile, env.MapsDir() + "00042.jpg");
        run.Close();
        QVERIFY(run.dialogs.shown.empty());
        QCOMPARE(GetSetting("사용자", "MapVal"), env.MapsDir() + "00042.jpg");
        QCOMPARE(ReadRows(env, "00042").size(), std::size_t(2));
    }

    // The caption names the map picture the save wrote, as the exit prompt does; a print
    // preview writes none and leaves both as they were. Ctrl+S is the save button, also while
    // a text is typed (the text is saved with the map).
    void captionFollowsTheSave_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("save") << "btnSave" << "00042.jpg";
        QTest::newRow("Ctrl+S") << "Ctrl+S"
                                << "00042.jpg";
        QTest::newRow("Ctrl+S while typing") << "Ctrl+S typing"
                                             << "00042.jpg";
        QTest::newRow("print preview, which does not save") << "btnPrint" << "Utitle.jpg";
    }
    void captionFollowsTheSave() {
        QFETCH(QString, button);
        QFETCH(QString, name);
        TestEnv env;
        EditorRun run(env);
        run.Launch("42"); // untitled
        FrmMap& w = run.Open();
        QCOMPARE(w.windowTitle(), "Plandra - " + env.MapsDir() + "Utitle.jpg");
        // The document tells that it was saved, once, and that its flags moved.
        QSignalSpy saved(&w.Document(), &MapDocument::saved);
        QSignalSpy changed(&w.Document(), &MapDocument::changed);
        const bool typing = button.endsWith("typing");
        if (typing) {
            QTRY_VERIFY(w.isActiveWindow());
            w.tbrButton[7]->trigger();
            run.Drag(w.Picture1, {40, 40}, {160, 60});
            QTRY_VERIFY(w.Text1->hasFocus());
            QTest::keyClicks(w.Text1, "ABC");
        }
        if (button.startsWith("Ctrl+S")) {
            QTRY_VERIFY(w.isActiveWindow());
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w,
                            Qt::Key_S, Qt::ControlModifier);
        } else {
            QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton);
        }
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        QCOMPARE(w.windowTitle(), "Plandra - " + env.MapsDir() + name);
        QCOMPARE(saved.count(), button == "btnPrint" ? 0 : 1);
        QCOMPARE(changed.isEmpty(), button == "btnPrint");
        if (button != "btnPrint") {
            QCOMPARE(run.dialogs.popups.size(), std::size_t(1));
            QCOMPARE(run.dialogs.popups[0].first, QString("약도가 저장되었습니다"));
            QCOMPARE(run.dialogs.popups[0].second, 700L);
            QVERIFY(w.Document().IsSaved());
            QVERIFY(!w.Document().IsChanged());
            QCOMPARE(GetSetting("환경설정", "MapChange"), QString("1"));
            QCOMPARE(ReadRows(env, "00042").size(), std::size_t(typing ? 1 : 0));
            if (typing) {
                QVERIFY(!w.Text1->isVisible());
                QVERIFY(HasColour(ReadPicture(env.MapsDir() + "00042.jpg"), QRect(40, 40, 60, 20),
                                  Qt::black));
            }
        }
        w.Document().SetChanged(true);
        run.Close();
        QCOMPARE(run.dialogs.LastText(), name + "를 저장하시겠습니까?");
    }

    // Each row gives the stored items, the canvas's font and fore colour, and the areas to check
    // in the saved map. The colours are set on the canvas and not in the rows, as drawing the
    // items uses the canvas's own settings.
    void flattening_data() {
        QTest::addColumn<std::vector<SeedRow>>("rows");
        QTest::addColumn<QFont>("canvasFont");
        QTest::addColumn<QColor>("fore");
        QTest::addColumn<std::vector<Probe>>("probes");
        const QFont big("DejaVu Sans", 20);
        const QColor red(255, 0, 0), blue(0, 0, 255);
        // The sequence number also serves as the box number here.
        auto text = [](QString s, int L, int T, int R, int B, int seq = 1, int fontSize = 12) {
            return SeedRow{.MSeq = std::int16_t(seq),
                           .MPriority = 7,
                           .L = L,
                           .T = T,
                           .R = R,
                           .B = B,
                           .MString = s,
                           .picIndex = std::int16_t(seq),
                           .FontWidth = std::int16_t(fontSize),
                           .FontKind = "DejaVu Sans"};
        };
        // kind goes into MPriority and picks the picture. Sequence and box number are given
        // separately, so a row can set the drawing order against the box order.
        auto stamp = [](int kind, int L, int T, int seq, int pic, bool deleted = false) {
            return SeedRow{.MSeq = std::int16_t(seq),
                           .MPriority = std::int16_t(kind),
                           .L = L,
                           .T = T,
                           .R = L + 25,
                           .B = T + 25,
                           .picIndex = std::int16_t(pic),
                           .IsDelete = deleted};
        };
        // The box spans x = 40 to 89 and the string is far wider. The blank area starts at x = 90,
        // the first column outside, and reaches above and below the box as well.
        QTest::newRow("text cut at its right edge")
            << std::vector{text("WWWWWWWWWW", 40, 40, 90, 90)} << big << red
            << std::vector<Probe>{{Probe::Ink, QRect(40, 40, 50, 50)},
                                  {Probe::Blank, QRect(90, 30, 300, 70)},
                                  {Probe::Blank, QRect(0, 0, 40, 325)}};
        // Only 14 pixels high, rows 40 to 53, which is less than a 20-point line needs; nothing
        // may appear from row 54 on.
        QTest::newRow("text cut at its bottom edge")
            << std::vector{text("WgWgWg", 40, 40, 400, 54)} << big << red
            << std::vector<Probe>{{Probe::Ink, QRect(40, 40, 360, 14)},
                                  {Probe::Blank, QRect(30, 54, 400, 60)}};
        // The item asks for 8 points and the canvas has 20. The probe starts 45 pixels into the
        // box, beyond where three letters end at 8 points, so ink there means the canvas's font
        // was used.
        QTest::newRow("text in the canvas's font and colour, not the item's")
            << std::vector{text("WWW", 40, 40, 400, 120, 1, 8)} << big << blue
            << std::vector<Probe>{{Probe::Ink, QRect(85, 40, 30, 60)}};
        // A default QFont tells the test to leave the canvas's font alone.
        QTest::newRow("korean text in the canvas's own font")
            << std::vector{text("가나다라", 40, 40, 300, 80)} << QFont() << QColor(Qt::black)
            << std::vector<Probe>{{Probe::Ink, QRect(40, 40, 260, 40)}};
        // 478 + 25 = 503 passes the canvas width of 490, so the stamp's first 12 columns, x = 478
        // to 489, are what can be seen.
        QTest::newRow("stamp half beyond the right edge")
            << std::vector{stamp(9, 478, 100, 1, 1)} << big << red
            << std::vector<Probe>{{Probe::Stamp, QRect(478, 100, 12, 25), 1009, QPoint(478, 100)}};
        // The first row has box 2 and the second box 1, so drawing by box number would give the
        // opposite result. The stamps share x = 210 to 224 and y = 160 to 174; the later one must
        // be whole, and the earlier one is checked on its free strip, x = 200 to 209.
        QTest::newRow("later sequence number drawn over the earlier")
            << std::vector{stamp(9, 200, 150, 1, 2), stamp(12, 210, 160, 2, 1)} << big << red
            << std::vector<Probe>{{Probe::Stamp, QRect(210, 160, 25, 25), 1012, QPoint(210, 160)},
                                  {Probe::Stamp, QRect(200, 150, 10, 25), 1009, QPoint(200, 150)}};
        // Three rows must leave no trace: MPriority 0, MPriority 4 and a row marked deleted. They
        // all lie above y = 200, where everything has to be white; the last row shows that drawing
        // carries on past them.
        QTest::newRow("records without a box left alone")
            << std::vector{SeedRow{.MSeq = 1,
                                   .MPriority = 0,
                                   .L = 10,
                                   .T = 10,
                                   .R = 60,
                                   .B = 60,
                                   .MString = "x",
                                   .picIndex = 1},
                           stamp(4, 100, 100, 2, 2), stamp(11, 150, 100, 3, 3, true),
                           stamp(10, 300, 200, 4, 4)}
            << big << red
            << std::vector<Probe>{{Probe::Blank, QRect(0, 0, 490, 200)},
                                  {Probe::Stamp, QRect(300, 200, 25, 25), 1010, QPoint(300, 200)}};
    }

    void flattening() {
        QFETCH(std::vector<SeedRow>, rows);
        QFETCH(QFont, canvasFont);
        QFETCH(QColor, fore);
        QFETCH(std::vector<Probe>, probes);
        TestEnv env;
        SeedDatabase(env, "00007", rows);
        EditorRun run(env);
        run.Launch("7");
        FrmMap& w = run.Open();
        // Has to come after Open and before Map_Save, since it is the open window's canvas that
        // the items are drawn with.
        if (canvasFont != QFont()) w.Picture1->setFont(canvasFont);
        w.Picture1->Draw().ForeColor = fore;
        // Called directly, without the button, as only the written picture matters here.
        w.Map_Save();
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        const QImage map = ReadPicture(env.MapsDir() + "00007.jpg");
        QCOMPARE(map.size(), QSize(490, 325));
        for (const Probe& p : probes) {
            // The area goes into the failure message, because a row can have several probes and
            // the row's name does not tell which one failed.
            const QString where = QString("%1,%2 %3x%4")
                                      .arg(p.area.x())
                                      .arg(p.area.y())
                                      .arg(p.area.width())
                                      .arg(p.area.height());
            switch (p.kind) {
            case Probe::Ink: QVERIFY2(HasColour(map, p.area, fore), qPrintable(where)); break;
            case Probe::Blank:
                QVERIFY2(AllColour(map, p.area, Qt::white), qPrintable(where));
                break;
            case Probe::Stamp:
                QVERIFY2(ShowsStamp(map, p.area, p.stamp, p.origin), qPrintable(where));
                break;
            }
        }
    }

    // After a save the window shows exactly what building the map again from the new pictures
    // and the rows shows, whatever was done to the boxes: a text typed in the swatch colours (a
    // build gives it the template's), a stamp dragged, a box stacked out of its row order, the
    // keyboard focus on a box.
    void saveShowsWhatARedrawShows() {
        TestEnv env;
        SeedDatabase(
            env, "00001",
            {kText,
             kStamp,
             {.MSeq = 3, .MPriority = 12, .L = 30, .T = 25, .R = 55, .B = 50, .picIndex = 3}});
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QTRY_VERIFY(w.isActiveWindow());
        Surface& canvas = w.Picture1->Draw();
        canvas.DrawWidth = 3;
        canvas.Line(QPointF(5, 60), QPointF(480, 40), QColor(200, 30, 30));
        // The text under the stamp that overlaps it comes to the front: a build stacks by rows.
        (*w.Picture2)(1).raise();
        // A new text in the swatch colours.
        w.picFore->SetBackColor(0x0000FF);
        w.picBack->SetBackColor(0xFFFF00);
        w.tbrTool_ButtonClick(7);
        run.Drag(w.Picture1, {100, 200}, {220, 225});
        QTest::keyClicks(w.Text1, "new one");
        QTest::keyClick(w.Text1, Qt::Key_Return);
        QCOMPARE(w.Picture2->Indexes(), (std::vector<int>{1, 2, 3, 4}));
        // The stamp dragged somewhere else.
        w.Picture2_MouseDown(2, 1, 0, 12, 12);
        w.Picture2_MouseMove(2, 1, 0, -100, 40);
        w.Picture2_MouseUp(2, 1, 0, -100, 40);
        (*w.Picture2)(3).setFocus();
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));

        const QImage saved = w.grab().toImage();
        const std::vector<int> boxes = w.Picture2->Indexes();
        const std::int16_t seq = w.Document().CurSeq, pic = w.Document().CurPicIndex;
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(!w.Picture1->isAncestorOf(focus));
        // As a redraw from the files and rows builds the map.
        w.Screen_Clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w.Document().CurSeq = 0;
        w.Map_Redraw();
        QCOMPARE(w.grab().toImage(), saved);
        QCOMPARE(w.Picture2->Indexes(), boxes);
        QCOMPARE(w.Document().CurSeq, seq);
        QCOMPARE(w.Document().CurPicIndex, pic);
    }

    void saveAfterClearPurgesMarkedRows() {
        TestEnv env;
        SeedDatabase(env, "00042", {kText, kStamp});
        EditorRun run(env);
        run.Launch("42");
        FrmMap& w = run.Open();
        // What the clear button leaves: every row marked, the screen empty.
        w.Document().MapData->Delete_Check(true, true);
        w.Screen_Clear();
        w.Document().SetCleared(true);
        w.Document().SetChanged(true);
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        QVERIFY(!w.Document().IsCleared());
        QVERIFY(ReadRows(env, "00042").empty());
        QVERIFY(
            AllColour(ReadPicture(env.MapsDir() + "00042.jpg"), QRect(0, 0, 490, 325), Qt::white));
        // Closing no longer brings the elements back.
        run.Close();
        QVERIFY(ReadRows(env, "00042").empty());
    }

    // After a save the exit prompt's 아니요 keeps what the save wrote: the baseline is every row
    // as a read after the commit finds it (a row moved since the opening, a row marked deleted,
    // the rows a clear marked purged by the commit, the highest key left).
    void baselineIsTheSavedRows_data() {
        QTest::addColumn<bool>("cleared");
        QTest::newRow("an item moved, a marked row kept") << false;
        QTest::newRow("after a clear, every row purged") << true;
    }

    void baselineIsTheSavedRows() {
        QFETCH(bool, cleared);
        TestEnv env;
        SeedDatabase(env, "00042", {kText, kStamp, kMarked});
        EditorRun run(env);
        run.Launch("42");
        FrmMap& w = run.Open();
        w.Picture2_MouseDown(2, 1, 0, 12, 12);
        w.Picture2_MouseMove(2, 1, 0, 40, 30);
        w.Picture2_MouseUp(2, 1, 0, 40, 30);
        if (cleared) {
            w.Document().MapData->Delete_Check(true, true);
            w.Screen_Clear();
            w.Document().SetCleared(true);
        }
        w.Document().SetChanged(true);
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        const RowsSnapshot read = w.Document().MapData->Rows_Snapshot();
        QCOMPARE(read.Rows.size(), cleared ? std::size_t(0) : std::size_t(3));
        QVERIFY(w.Document().Baseline());
        QVERIFY(w.Document().Baseline()->Rows == read.Rows);
        QCOMPARE(w.Document().Baseline()->LastSeq, read.LastSeq);
        QCOMPARE(w.Document().BaseSeq, read.LastSeq);
        QCOMPARE(w.Document().BaseCount, cleared ? 0 : 2);
        // The next item's keys lie above what the commit left.
        QCOMPARE(w.Document().CurSeq, read.LastSeq);
        QCOMPARE(w.Document().CurPicIndex, std::int16_t(cleared ? 0 : 2));
    }

    // Something placed at one of the pictures' names, or at the names of the bitmaps earlier
    // saves wrote: the save writes nothing through it and never waits on it; a picture's name
    // ends up holding the new picture itself.
    void hostileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Hostile>("kind");
        for (const char* name : {"00042_Back.bmp", "00042.bmp", "00042_Back.jpg", "00042.jpg"}) {
            QTest::addRow("link to a user file at %s", name) << QString(name) << Hostile::Link;
            QTest::addRow("dangling link at %s", name) << QString(name) << Hostile::Dangling;
            QTest::addRow("FIFO at %s", name) << QString(name) << Hostile::Fifo;
        }
        // A folder is tried only at a name the save does not write. At a picture's name it makes
        // the save fail, which failedSave covers.
        QTest::newRow("folder at 00042.bmp") << QString("00042.bmp") << Hostile::Folder;
    }

    void hostileNames() {
        QFETCH(QString, name);
        QFETCH(Hostile, kind);
        TestEnv env;
        SeedDatabase(env, "00042", {kText, kStamp});
        MakePicture(env.MapsDir() + "00042.jpg", QSize(490, 325), Qt::green);
        MakePicture(env.MapsDir() + "00042_Back.jpg", QSize(490, 325), Qt::white);
        const QString victim = env.Root() + "/bashrc", absent = env.Root() + "/absent";
        {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("export PATH\n");
        }
        EditorRun run(env);
        run.Launch("42", env.MapsDir() + "00042.jpg");
        FrmMap& w = run.Open();
        // Placed while the map is open, as another program could.
        const QString hostile = env.MapsDir() + name;
        QFile::remove(hostile);
        switch (kind) {
        case Hostile::Link: QVERIFY(QFile::link(victim, hostile)); break;
        case Hostile::Dangling: QVERIFY(QFile::link(absent, hostile)); break;
        case Hostile::Fifo:
            QCOMPARE(mkfifo(QFile::encodeName(hostile).constData(), 0600), 0);
            break;
        case Hostile::Folder: QVERIFY(QDir().mkpath(hostile)); break;
        }
        w.Picture1->Draw().DrawWidth = 5;
        w.Picture1->Draw().Line(QPointF(10, 300), QPointF(480, 300), QColor(0, 0, 255));
        {
            // A save that waits on the FIFO would hang the test for good: end it instead.
            const Watchdog watchdog(20, "the save waits on the FIFO");
            QTest::mouseClick(w.btnSave, Qt::LeftButton);
        }
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        QCOMPARE(run.dialogs.popups.size(), std::size_t(1));

        QCOMPARE(ReadBytes(victim), QByteArray("export PATH\n"));
        QVERIFY(!QFileInfo::exists(absent));
        for (const char* picture : {"00042_Back.jpg", "00042.jpg"}) {
            const QFileInfo fi(env.MapsDir() + picture);
            QVERIFY2(fi.isFile() && !fi.isSymLink(), picture);
            const QImage img = ReadPicture(fi.filePath());
            QCOMPARE(img.size(), QSize(490, 325));
            QVERIFY(AllColour(img, QRect(12, 299, 466, 3), QColor(0, 0, 255)));
        }
        QStringList expected{"00042.jpg", "00042_Back.jpg"};
        if (name.endsWith(".bmp")) {
            // Not the save's own: left as it was.
            expected << name;
            const QFileInfo fi(hostile);
            QCOMPARE(fi.isSymLink(), kind == Hostile::Link || kind == Hostile::Dangling);
        }
        expected.sort();
        QCOMPARE(Entries(env.MapsDir()), expected);
    }

    // folder: where MapFolder points, under the test's root ("maps" is the maps folder);
    // blocker: a folder made under the name of one of the pictures, so writing it fails;
    // refused: the database refuses the save's commit, after both pictures are written.
    void failedSave_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("refused");
        const QString none, maps = "maps";
        QTest::newRow("missing folder") << QString("missing/") << none << false << false;
        QTest::newRow("folder under a regular file")
            << QString("plain/Maps/") << none << false << false;
        QTest::newRow("read-only folder") << QString("locked/") << none << true << false;
        QTest::newRow("background JPEG not writable")
            << maps << QString("00042_Back.jpg") << false << false;
        QTest::newRow("map JPEG not writable after the items were drawn in")
            << maps << QString("00042.jpg") << false << false;
        QTest::newRow("the commit refused") << maps << none << false << true;
    }

    void failedSave() {
        QFETCH(QString, folder);
        QFETCH(QString, blocker);
        QFETCH(bool, readOnly);
        QFETCH(bool, refused);
        TestEnv env;
        SeedDatabase(env, "00042", {kText, kStamp, kMarked});
        // The pictures of an earlier save.
        MakePicture(env.MapsDir() + "00042.jpg", QSize(490, 325), Qt::green);
        MakePicture(env.MapsDir() + "00042_Back.jpg", QSize(490, 325), Qt::yellow);
        const QByteArray previousMap = ReadBytes(env.MapsDir() + "00042.jpg");
        const QByteArray previousBack = ReadBytes(env.MapsDir() + "00042_Back.jpg");
        QFile(env.Root() + "/plain").open(QIODevice::WriteOnly);
        const QString target = folder == "maps" ? env.MapsDir() : env.Root() + "/" + folder;
        if (!blocker.isEmpty()) {
            QFile::remove(target + blocker);
            QVERIFY(QDir().mkpath(target + blocker));
        }
        if (readOnly) {
            if (RerunRowUnprivileged()) return;
            QVERIFY(QDir().mkpath(target));
            QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner);
            QFile probe(target + "probe");
            const bool writable = probe.open(QIODevice::WriteOnly);
            probe.remove();
            QVERIFY2(!writable, "permissions do not stop this user from writing");
        }
        const QStringList targetBefore = Entries(target);

        EditorRun run(env);
        run.Launch("42"); // untitled
        FrmMap& w = run.Open();
        MapFolder = target;
        w.Document().SetCleared(true);
        w.Document().SetChanged(true);
        w.Picture1->Draw().DrawWidth = 3;
        w.Picture1->Draw().Line(QPointF(5, 5), QPointF(480, 320));
        const QImage canvasBefore = w.Picture1->Image().copy();
        const QString mapFileBefore = w.Document().MapFile;
        const RowsSnapshot baselineBefore = *w.Document().Baseline();
        if (refused) w.Document().MapData->MDb().Execute("PRAGMA query_only=1");

        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        if (refused) w.Document().MapData->MDb().Execute("PRAGMA query_only=0");
        if (readOnly)
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        QVERIFY2(run.dialogs.LastText().startsWith("오류 번호 : "),
                 qPrintable(run.dialogs.LastText()));
        if (blocker.isEmpty() && !refused)
            QVERIFY2(run.dialogs.LastText().contains(target), qPrintable(run.dialogs.LastText()));
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString("1"));
        QVERIFY(run.dialogs.popups.empty());
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(IsNewMap);
        QVERIFY(w.Document().IsChanged());
        QVERIFY(!w.Document().IsSaved());
        QVERIFY(w.Document().IsCleared());
        QCOMPARE(GetSetting("환경설정", "MapChange"), QString("0"));
        QCOMPARE(w.Document().MapFile, mapFileBefore);
        QCOMPARE(w.windowTitle(), "Plandra - " + mapFileBefore);

        // Nothing stored is lost, and nothing temporary is left.
        const std::vector<StoredRow> rows = ReadRows(env, "00042");
        QCOMPARE(rows.size(), std::size_t(3));
        QVERIFY(rows[2].IsDelete);
        if (blocker != "00042.jpg") QCOMPARE(ReadBytes(env.MapsDir() + "00042.jpg"), previousMap);
        if (blocker != "00042_Back.jpg")
            QCOMPARE(ReadBytes(env.MapsDir() + "00042_Back.jpg"), previousBack);
        QStringList expected{"00042.jpg", "00042_Back.jpg"};
        if (!blocker.isEmpty() && !expected.contains(blocker)) expected << blocker;
        expected.sort();
        QCOMPARE(Entries(env.MapsDir()), expected);
        if (folder != "maps") QCOMPARE(Entries(target), targetBefore);

        // The next item's keys still lie above every stored row, the marked one included.
        QCOMPARE(w.Document().CurSeq, std::int16_t(3));
        QCOMPARE(w.Document().CurPicIndex, std::int16_t(2));
        // The exit prompt's 아니요 still brings back the rows of the opening.
        QVERIFY(w.Document().Baseline()->Rows == baselineBefore.Rows);
        QCOMPARE(w.Document().BaseSeq, baselineBefore.LastSeq);
        // The map is still on screen as it was.
        for (int n : {1, 2})
            QVERIFY(w.Picture2->Exists(n) && (*w.Picture2)(n).isVisible());
        QVERIFY(w.Picture1->Image() == canvasBefore);
    }

    // An item whose box is gone ends the drawing of the items with its error, and the save goes
    // on; when the background picture cannot be written either, that error alone is reported,
    // as the save ends before the items are drawn, and the map picture is not touched.
    void failedFlattening_data() {
        QTest::addColumn<bool>("backgroundFails");
        QTest::newRow("background written") << false;
        QTest::newRow("background not writable") << true;
    }

    void failedFlattening() {
        QFETCH(bool, backgroundFails);
        TestEnv env;
        SeedDatabase(env, "00042", {kText, kStamp});
        MakePicture(env.MapsDir() + "00042.jpg", QSize(490, 325), Qt::green);
        const QByteArray previousMap = ReadBytes(env.MapsDir() + "00042.jpg");
        if (backgroundFails) {
            QFile::remove(env.MapsDir() + "00042_Back.jpg");
            QVERIFY(QDir().mkpath(env.MapsDir() + "00042_Back.jpg"));
        }
        EditorRun run(env);
        run.Launch("42");
        FrmMap& w = run.Open();
        w.Picture2->Unload(2);

        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        const QString missingBox = "오류 번호 : 340\n\r";
        QCOMPARE(run.dialogs.LastText().startsWith(missingBox), !backgroundFails);
        QCOMPARE(Entries(env.MapsDir()), (QStringList{"00042.jpg", "00042_Back.jpg"}));
        if (backgroundFails) {
            QCOMPARE(ReadBytes(env.MapsDir() + "00042.jpg"), previousMap);
            QVERIFY(!w.Document().IsSaved());
            QVERIFY(!w.Picture2->Exists(2));
        } else {
            // The text before the stamp is drawn in; the stamp's box is built again.
            const QImage map = ReadPicture(env.MapsDir() + "00042.jpg");
            QVERIFY(HasColour(map, QRect(20, 20, 180, 30), Qt::black));
            QVERIFY(AllColour(map, QRect(300, 100, 25, 25), Qt::white));
            QVERIFY(w.Document().IsSaved());
            QVERIFY(w.Picture2->Exists(2) && (*w.Picture2)(2).isVisible());
        }
    }

    // Room for the background picture but not for the map picture (a file size limit stands
    // in for a full disk): the save fails and both old pictures stay, the pair of one save.
    void mapPictureWithoutRoomKeepsBothPictures() {
        TestEnv env;
        // Many texts make the map picture far larger than the background.
        std::vector<SeedRow> rows;
        for (std::int16_t i = 1; i <= 24; ++i)
            rows.push_back({.MSeq = i,
                            .MPriority = 7,
                            .L = 5 + (i % 2) * 240,
                            .T = 12 * (i / 2),
                            .R = 240 + (i % 2) * 240,
                            .B = 12 * (i / 2) + 12,
                            .MString = "약도 지도 Map 123 가나다라마바사",
                            .picIndex = i,
                            .FontWidth = 9,
                            .FontKind = "NanumGothic"});
        SeedDatabase(env, "00042", rows);
        EditorRun run(env);
        run.Launch("42");
        FrmMap& w = run.Open();
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));
        const QByteArray back = ReadBytes(env.MapsDir() + "00042_Back.jpg");
        const QByteArray map = ReadBytes(env.MapsDir() + "00042.jpg");
        QVERIFY2(map.size() > back.size() + 20000,
                 qPrintable(QString("%1 %2").arg(map.size()).arg(back.size())));

        w.Picture1->Draw().Line(QPointF(10, 300), QPointF(480, 310), QColor(Qt::red));
        w.Picture1->Refresh();
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit limited = before;
        limited.rlim_cur = rlim_t(back.size() + (map.size() - back.size()) / 2);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);

        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        QVERIFY(run.dialogs.LastText().startsWith("오류 번호 : "));
        QCOMPARE(ReadBytes(env.MapsDir() + "00042_Back.jpg"), back);
        QCOMPARE(ReadBytes(env.MapsDir() + "00042.jpg"), map);
        QCOMPARE(Entries(env.MapsDir()), (QStringList{"00042.jpg", "00042_Back.jpg"}));
        // The stroke is still on screen, for the next save.
        QCOMPARE(w.Picture1->Image().pixelColor(10, 300), QColor(Qt::red));
    }
};

// Makes the application object the widgets need and runs each test slot, once per row where a slot
// of the same name ending in _data supplies rows.
QTEST_MAIN(TstSave)
#include "tst_save.moc"
