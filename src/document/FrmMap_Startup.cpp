// Start-up of the editor window, its activation, and the window helpers.
#include "ErrorConvention.h"
#include "FreedMemory.h"
#include "FrmMap.h"
#include "FrmMapState.h"
#include "GobalMod.h"
#include "LaunchLock.h"
#include "Pictures.h"
#include "StagedPictures.h"
#include "Yield.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>

namespace {
constexpr int kFirstFrameWaitMs = 1000;

// Runs a step from the event loop once the widget has painted next, after the frame.
class AfterNextPaint : public QObject {
public:
    AfterNextPaint(QWidget& widget, std::function<void()> step)
        : QObject(&widget), m_step(std::move(step)) {
        widget.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            m_step();
            deleteLater();
        });
        return false;
    }

private:
    std::function<void()> m_step;
};
} // namespace

void FrmMap::Form_Load(MapBuild build) {
    m_state->mapPending = false;
    const bool loaded = ErrorConvention([&] {
        m_state->IsLoading = true;
        Folder_Check();
        Font_Init();
        Env_Load();
        DB_Check(CustCode);
        Document().MapData = std::make_unique<clsMapInfo>();
        // A clear left pending by a run that did not end normally is undone, as its shut-down
        // would have done.
        Document().MapData->Clear_Recover();
        // Canvas and item boxes measure in pixels already.
        for (int i = 1; i <= 7; ++i) {
            shpDot.Load(i);
            shpDot(i).Move(shpDot(i - 1).Left() + shpDot(i - 1).Width(), shpDot(i).Top());
            shpDot(i).SetVisible(false);
        }
        setWindowTitle(QString());
        Caption_Set(Document().MapFile);
        // The shared connection of step 5 is on this file already: it serves, instead of a
        // third connection to the same file.
        if (!MapDb || MapDb->Name() != CustomerDbName(m_state->DbFolder, CustCode))
            OpenCustomerDB(m_state->DbFolder, CustCode);
        Pictures_Recover();
        Picture1->Draw().SetPicture(LoadPictureFile(Document().BackFile));
        Picture1->Refresh();
        if (build == MapBuild::AfterFirstFrame) {
            // From here until the map is complete, the first input to the window completes it
            // before it is handled.
            m_state->mapPending = true;
            qApp->installEventFilter(&m_buildGate);
            return;
        }
        Map_Build();
    });
    // A start-up that ended before reading the launch values reads none later: the launcher
    // need not keep the next launch waiting.
    LaunchLock::EndLauncherTurn();
    // The map is not on screen, but what this run adds must still take keys above the stored
    // ones, and the exit prompt must know which rows were there before it.
    if (!loaded && Document().MapData) SkipOnError([&] { Baseline_Set(); });
}

void FrmMap::Pictures_Recover() {
    // Killed between its commit and the renames, a paste or a save is finished now; killed
    // before its commit, it left only staged pictures, which are dropped with it.
    // Without a readable database nothing can be told: the staged pictures wait.
    if (!Document().MapData || !MapDb || !MapDb->IsOpen()) return;
    const qint64 committed = Document().MapData->PicturesMark();
    StagedPictures::Recover(MapFolder, CustCode, committed);
    // Where other machines share the rows, this folder's pictures must be the ones the rows were
    // saved with: rows of one save on pictures of another would show a mixed map. A folder that
    // is not the one of the save leaves its mark alone: the machine whose folder holds the
    // staged pictures still finishes the save.
    if (Document().MapData->KeepsPicturesSignature()) {
        const QByteArray stored = Document().MapData->PicturesSignature();
        if (!stored.isEmpty() && StagedPictures::SignatureOf(MapFolder, CustCode) != stored) {
            m_state->refused = true;
            RaiseError(ErrNo::PicturesElsewhere, MapFolder);
        }
    }
    if (committed != 0) Document().MapData->Pictures_ClearMark();
}

void FrmMap::Map_Build() {
    // Measured at 10,000 items: without it the idle editor holds 0.7 MB more (RSS 1.016 x,
    // interleaved A/B).
    const FewPagesCached fewPages(MapDb);
    std::unique_ptr<Recordset> rows = Baseline_Set();
    if (Document().BaseCount > 0) {
        Document().CurSeq = 0;
        // Nothing has drawn on the canvas since the load put the background there.
        Map_Redraw(std::move(rows), Background::Shown);
    }
    Load_Finish();
}

std::unique_ptr<Recordset> FrmMap::Baseline_Set() {
    // One read gives both the rows to build from and the baseline, of the same moment. The rows
    // are the caller's, not left in MapRs for another reader.
    OpenedRows opened = Document().MapData->Rows_Open();
    MapRs.reset();
    std::unique_ptr<Recordset> rows = std::move(opened.live);
    Baseline_Keep(std::move(opened.snapshot));
    Document().CurSeq = Document().BaseSeq;
    Document().CurPicIndex = Document().MapData->LastPicIndex();
    return rows;
}

void FrmMap::Baseline_Keep(RowsSnapshot rows) {
    Document().Baseline() = std::move(rows);
    // Marked rows count: a key they hold is not free until the purge.
    Document().BaseSeq = Document().Baseline()->LastSeq;
    Document().BaseCount = std::int32_t(
        std::count_if(Document().Baseline()->Rows.begin(), Document().Baseline()->Rows.end(),
                      [](const RowsSnapshot::Row& r) { return !r.MIsDelete; }));
}

bool FrmMap::Form_Shown() {
    if (!m_state->mapPending) return false;
    // Once it has painted: the rows are read and the item records built in one go, without
    // yielding, so there is no half-built map for anything to act on. A window that is never
    // exposed (minimised, on another desktop) gets its map without waiting.
    if (m_state->painted)
        QTimer::singleShot(0, this, &FrmMap::Map_Complete);
    else
        QTimer::singleShot(kFirstFrameWaitMs, this, &FrmMap::Map_Complete);
    return true;
}

bool FrmMap::Pending_Take() {
    if (!m_state->mapPending) return false;
    m_state->mapPending = false;
    qApp->removeEventFilter(&m_buildGate);
    return true;
}

void FrmMap::Map_Complete() {
    if (!Pending_Take()) return;
    if (!ErrorConvention([&] { Map_Build(); }) && Document().MapData)
        SkipOnError([&] { Baseline_Set(); });
    emit MapCompleted();
}

bool FrmMap::BuildGate::eventFilter(QObject* watched, QEvent* e) {
    // Input that can act, to any control of the window: the pointer entering or hovering does
    // not (the window shown under the pointer gets an enter before its first frame).
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == &m_window)
            m_window.Map_Complete();
        break;
    default: break;
    }
    return false;
}

void FrmMap::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    m_state->painted = true;
    // After the paint itself, so the frame reaches the screen before the map is built.
    if (m_state->mapPending) QTimer::singleShot(0, this, &FrmMap::Map_Complete);
}

void FrmMap::Load_Finish() {
    // The redraw has walked the rows; every later reader queries its own, so the copy of the
    // whole map is not kept for the rest of the run.
    MapRs.reset();
    Document().SetMapShown(true);
    m_state->IsLoading = false;
    m_state->CanvasHwnd = Picture1;
    Memory_ReleaseAfterPaint();
}

// Measured at 10,000 items: without it the idle editor holds 0.5 MB more (RSS 1.013 x,
// interleaved A/B); the start-up figures do not move (it runs after the frame).
void FrmMap::Memory_ReleaseAfterPaint() {
    // Installed before MapCompleted is emitted, so a filter its receivers add on the canvas
    // sees the paint first (the last installed is asked first).
    new AfterNextPaint(*Picture1, [] { ReturnFreedMemory(); });
}

void FrmMap::Form_Activate() {
    if (m_state->inActivate) return;
    m_state->inActivate = true;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s) {
        const QSize screenSize = s->geometry().size();
        const QSize outer = frameGeometry().size();
        m_state->WinLeft = s->geometry().left() + (screenSize.width() / 2) - (outer.width() / 2);
        m_state->WinTop = s->geometry().top() + (screenSize.height() / 2) - (outer.height() / 2);
        SetFormPos(true, m_state->WinLeft, m_state->WinTop);
    }
    m_state->inActivate = false;
}

void FrmMap::SetFormPos(bool onTop, std::int32_t x, std::int32_t y) {
    if (pos() != QPoint(x, y)) move(x, y);
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
        // QWidget::setWindowFlag would destroy and re-create a shown native window, and on X11
        // the window never becomes Qt's active window again (no focus events, no tooltips).
        // The hint goes to the live window instead; the widget only records it.
        overrideWindowFlags(windowFlags().setFlag(Qt::WindowStaysOnTopHint, onTop));
        if (QWindow* w = windowHandle()) w->setFlag(Qt::WindowStaysOnTopHint, onTop);
    }
    if (!isVisible()) show();
}

void FrmMap::Caption_Set(const QString& file) {
    setWindowTitle(QStringLiteral("Plandra - ") + file);
}
