/*
 * Lays down a map database and picture files for a test, then takes one editor window from launch
 * values to shut-down. SeedDatabase, MakePicture and Launch come first, because Open runs the
 * window's load, which works from those files and settings. ReadRows opens the database file by
 * its path, not through MapDb, so stored rows can be checked while the window is still up. The
 * window pointer w ties the run together: Open fills it, and Close and the destructor do nothing
 * while it is empty.
 */
#include "EditorFixture.h"

#include "Dao.h"
#include "FileSystem.h"
#include "Fonts.h"
#include "GobalMod.h"
#include "Settings.h"
#include "Translation.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QtTest>

void SeedDatabase(const TestEnv& env, const QString& code, const std::vector<SeedRow>& rows) {
    QDir().mkpath(env.DbDir());
    const QString path = DbPathOf(env.DbDir(), code);
    // Parks the global connection, since the creation below works through MapDb and closes it. The
    // last line puts it back, so an editor that is already open keeps its own.
    auto saved = std::move(MapDb);
    if (!QFileInfo::exists(path)) {
        CreateDB(env.DbDir(), code);
        CloseDB(MapDb);
    }
    auto db = Workspace::Default().OpenDatabase(path);
    // One transaction: maps of tens of thousands of rows are seeded in moments.
    db->Execute("BEGIN");
    for (const SeedRow& r : rows) {
        // Width is stored as 0 for every row, and FontWidth is kept only at priority 7: a row
        // seeded with priority 9 and FontWidth 12 is stored with 0.
        db->Execute("INSERT INTO MapInfo (MSeq, MPriority, MLeft, MTop, MRight, MBottom, "
                    "MForeColor, MBkColor, MString, picIndex, IsDelete, Width, FontWidth, "
                    "FontType, FontKind) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    {r.MSeq, r.MPriority, r.L, r.T, r.R, r.B, r.Fore, r.Back, r.MString, r.picIndex,
                     r.IsDelete ? 1 : 0, 0, r.MPriority == 7 ? QVariant(r.FontWidth) : QVariant(0),
                     r.FontType.isNull() && r.MPriority == 7 ? QVariant() : QVariant(r.FontType),
                     r.FontKind.isNull() && r.MPriority == 7 ? QVariant() : QVariant(r.FontKind)});
    }
    db->Execute("COMMIT");
    db->Close();
    MapDb = std::move(saved);
}

std::vector<StoredRow> ReadRows(const TestEnv& env, const QString& code) {
    std::vector<StoredRow> out;
    auto db = Workspace::Default().OpenDatabase(DbPathOf(env.DbDir(), code));
    auto rs = db->OpenRecordset("SELECT * FROM MapInfo ORDER BY MSeq");
    for (; !rs->EOF_(); rs->MoveNext()) {
        auto i = [&](const char* n) {
            return int(rs->Fields(QString::fromLatin1(n)).toLongLong());
        };
        auto s = [&](const char* n) { return rs->Fields(QString::fromLatin1(n)).toString(); };
        // Filled by position, so the order must follow the members of StoredRow: eleven integers,
        // the flag, then three strings.
        out.push_back({i("MSeq"), i("MPriority"), i("MLeft"), i("MTop"), i("MRight"), i("MBottom"),
                       i("MForeColor"), i("MBkColor"), i("picIndex"), i("Width"), i("FontWidth"),
                       i("IsDelete") != 0, s("MString"), s("FontType"), s("FontKind")});
    }
    return out;
}

void MakePicture(const QString& path, QSize size, QColor color) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    // QImage::save creates no folders, so the parent must exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(img.save(path, nullptr, 100));
}

EditorRun::~EditorRun() {
    // Runs while dialogs is still alive, so a shut-down that asks something can be answered. After
    // w.reset() there is nothing left to close.
    if (w && !w->ShutDownDone()) w->close();
}

void EditorRun::Launch(const QString& code, const QString& mapVal, const QString& mapFolder) {
    SaveSetting("사용자", "Code", code);
    SaveSetting("사용자", "MapVal", mapVal);
    SaveSetting("경로설정", "Map경로", mapFolder);
}

FrmMap& EditorRun::Open() {
    RegisterFontSubstitutes();
    InstallQtTranslation();
    w = std::make_unique<FrmMap>(&dialogs);
    w->Form_Load();
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowExposed(w.get())) qWarning("editor window not exposed");
    return *w;
}

void EditorRun::Close() {
    if (w) w->close();
}

void EditorRun::Drag(QWidget* widget, QPoint from, QPoint to, int steps) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i) {
        // Multiplies before dividing: from (10, 10) to (50, 30) in 4 steps gives (20, 15), (30,
        // 20), (40, 25) and (50, 30), so the last move lands on the release point.
        const QPoint p = from + (to - from) * i / steps;
        QMouseEvent move(QEvent::MouseMove, QPointF(p), widget->mapToGlobal(QPointF(p)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    if (!to.isNull()) {
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
        return;
    }
    // QTest takes a null point for the widget's centre: a release at (0, 0) goes as it is, and
    // a release elsewhere resets QTest's own record of the held button.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), widget->mapToGlobal(QPointF(to)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    QTest::mouseRelease(widget->window(), Qt::LeftButton, Qt::NoModifier, QPoint(-1, -1));
}
