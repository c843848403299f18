/*
 * Seeds and reads back a customer's map database, makes picture files and drives an editor window
 * with synthetic mouse events. A seed row becomes a MapRecord, then a parameter list for the
 * insert statement; reading goes the other way, from recordset through MapRecord to StoredRow.
 * Seeding borrows the global MapDb and gives it back at the end. An EditorRun takes its launch
 * values first, then opens the window.
 */
#include "EditorFixture.h"

#include "Dao.h"
#include "FileSystem.h"
#include "Fonts.h"
#include "GobalMod.h"
#include "MapColumns.h"
#include "Settings.h"
#include "Translation.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QtTest>

// Kind 7 builds a text record, every other kind a stamp. Text, font face, font kind and delete
// mark are then set from the seed whatever the builder put there, so a null string stays null for
// SeedParams to find.
MapRecord SeedRow::Record() const {
    const bool text = MPriority == 7;
    MapRecord r = text ? TextRecord(MSeq, L, T, R, B, Fore, Back, MString, picIndex, FontWidth,
                                    FontType, FontKind)
                       : StampRecord(MSeq, MPriority, L, T, R, B, Fore, Back, picIndex);
    r.MString = MString;
    r.MFontType = FontType;
    r.MFontKind = FontKind;
    r.MIsDelete = IsDelete;
    return r;
}

namespace {
// The insert's values for a seed row: a null font face or kind of a text row binds NULL.
Params SeedParams(const SeedRow& row) {
    const MapRecord r = row.Record();
    Params params = InsertParams(r);
    if (r.MPriority != 7) return params;
    // Index i serves both lists, so this relies on InsertParams giving its values in kMapColumns
    // order.
    for (std::size_t i = 0; i < kMapColumns.size(); ++i) {
        const MapMember m = kMapColumns[i].member;
        if ((m == MapMember(&MapRecord::MFontType) && r.MFontType.isNull()) ||
            (m == MapMember(&MapRecord::MFontKind) && r.MFontKind.isNull()))
            params[i] = QVariant();
    }
    return params;
}

// Filled by position: the order must match StoredRow's fields, where two swapped integers would
// still compile.
StoredRow StoredOf(const MapRecord& r) {
    return {r.MSeq,       r.MPriority,  r.MLeft,    r.MTop,      r.MRight,
            r.MBottom,    r.MForeColor, r.MBkColor, r.MpicIndex, r.MWidth,
            r.MFontWidth, r.MIsDelete,  r.MString,  r.MFontType, r.MFontKind};
}
} // namespace

void InsertSeedRow(Database& db, const SeedRow& row) {
    db.Execute(MapInfo_InsertSql(), SeedParams(row));
}

void SeedDatabase(const TestEnv& env, const QString& code, const std::vector<SeedRow>& rows) {
    QDir().mkpath(env.DbDir());
    const QString path = DbPathOf(env.DbDir(), code);
    // CreateDB leaves its new file open in the global MapDb, so a connection the test already
    // holds is moved aside here and put back after the seeding.
    auto saved = std::move(MapDb);
    if (!QFileInfo::exists(path)) {
        CreateDB(env.DbDir(), code);
        CloseDB(MapDb);
    }
    auto db = Workspace::Default().OpenDatabase(path);
    // One transaction: maps of tens of thousands of rows are seeded in moments.
    db->Execute("BEGIN");
    for (const SeedRow& r : rows)
        InsertSeedRow(*db, r);
    db->Execute("COMMIT");
    db->Close();
    MapDb = std::move(saved);
}

std::vector<StoredRow> ReadRows(const TestEnv& env, const QString& code) {
    std::vector<StoredRow> out;
    auto db = Workspace::Default().OpenDatabase(DbPathOf(env.DbDir(), code));
    auto rs = db->OpenRecordset(MapInfo_SelectSql() + " ORDER BY " + ColumnName(&MapPlace::MSeq));
    for (; !rs->EOF_(); rs->MoveNext())
        out.push_back(StoredOf(RecordOf(*rs)));
    return out;
}

// QVERIFY returns from this function only: a failed save is recorded as a test failure, but the
// caller goes on.
void MakePicture(const QString& path, QSize size, QColor color) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(img.save(path, nullptr, 100));
}

// A window that has already shut down is not closed a second time. The dialogs member is declared
// before w and so outlives it, and can still answer questions asked during the close.
EditorRun::~EditorRun() {
    if (w && !w->ShutDownDone()) w->close();
}

void EditorRun::Launch(const QString& code, const QString& mapVal, const QString& mapFolder) {
    SaveSetting("사용자", "Code", code);
    SaveSetting("사용자", "MapVal", mapVal);
    SaveSetting("경로설정", "Map경로", mapFolder);
}

// Fonts and translation are set up before the window is constructed, and the load runs before it
// is shown. A window that is not exposed in time gives only a warning, so the test continues with
// it.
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

void DragOn(QWidget* widget, QPoint from, QPoint to, int steps) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    // Each point is computed from the start, so rounding doesn't add up and the last move lands
    // exactly on the end. From (0, 0) to (40, 20) in 4 steps the moves go to (10, 5), (20, 10),
    // (30, 15) and (40, 20).
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        // A move has no button of its own, but lists the left one as held, which is how a handler
        // tells a drag from a hover.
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
    // The point (-1, -1) is not null, so QTest doesn't replace it with the centre.
    QTest::mouseRelease(widget->window(), Qt::LeftButton, Qt::NoModifier, QPoint(-1, -1));
}

void EditorRun::Drag(QWidget* widget, QPoint from, QPoint to, int steps) {
    DragOn(widget, from, to, steps);
}
