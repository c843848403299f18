/*
 * Starts Qt before the benchmark library runs, so that benchmarks can build widgets, and keeps
 * each map in a temporary folder. A BenchMap points the settings and the application folder there,
 * writes its rows, and only then can open an editor on them. That redirection is shared by the
 * process and cleared by the destructor, so maps should not overlap in time.
 */
#include "BenchSupport.h"

#include "Dao.h"
#include "FileSystem.h"
#include "Fonts.h"
#include "GobalMod.h"
#include "Settings.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTest>
#include <benchmark/benchmark.h>

int BenchMain(int argc, char** argv) {
    // The platform is chosen while QApplication is constructed, so the default must be set before
    // it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

void RunDeferredDeletes() {
    // Outside an event loop processEvents leaves DeferredDelete events queued, so they are sent by
    // name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

std::unique_ptr<QWidget> BareWidgets(int count) {
    // Qt paints overlapping siblings by recursing once per sibling: past about 10,000 its stack
    // runs out, so larger counts sit in canvas-sized groups of that many.
    constexpr int kMaxSiblings = 10000;
    auto top = std::make_unique<QWidget>();
    top->resize(561, 387);
    auto* canvas = new QWidget(top.get());
    canvas->setGeometry(1, 2, 490, 325);
    QWidget* parent = canvas;
    for (int i = 0; i < count; ++i) {
        // With 25,000 widgets new groups start at 0, 10,000 and 20,000.
        if (count > kMaxSiblings && i % kMaxSiblings == 0) {
            parent = new QWidget(canvas);
            parent->setGeometry(canvas->rect());
        }
        auto* child = new QWidget(parent);
        child->setGeometry((i * 37) % 460, (i * 53) % 300, 25, 25);
    }
    top->show();
    QApplication::processEvents();
    return top;
}

BenchMap::BenchMap(int items, const QString& code) {
    QDir().mkpath(AppDir() + "/MapDb");
    QDir().mkpath(AppDir() + "/Maps");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path() + "/config");
    SetAppFolderOverride(AppDir());
    SaveSetting("사용자", "Code", code);
    SaveSetting("사용자", "MapVal", QString());
    CreateDB(AppDir() + "/MapDb/", code);
    CloseDB(MapDb);
    auto db = Workspace::Default().OpenDatabase(DbPathOf(AppDir() + "/MapDb/", code));
    db->Execute("BEGIN");
    for (int i = 1; i <= items; ++i) {
        // Row 1 is text from (37, 53) to (77, 67); row 2 is a stamp of priority 11 from (74, 106)
        // to (99, 131).
        const bool text = i % 2 == 1;
        const int x = (i * 37) % 460, y = (i * 53) % 300;
        db->Execute("INSERT INTO MapInfo VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    {i, text ? 7 : 9 + i % 11, x, y, x + (text ? 40 : 25), y + (text ? 14 : 25), 0,
                     16777215, text ? QString("항목 %1").arg(i) : QString(), i, 0, 0, text ? 9 : 0,
                     text ? "보통" : "", text ? "NanumGothic" : ""});
    }
    db->Execute("COMMIT");
    db->Close();
}

BenchMap::~BenchMap() {
    // Members go in reverse order, m_dir before w, so the window is closed here while its folder
    // still exists.
    Close();
    SetAppFolderOverride(QString());
}

FrmMap& BenchMap::Open() {
    w = std::make_unique<FrmMap>(&dialogs);
    w->Form_Load();
    w->show();
    (void)QTest::qWaitForWindowExposed(w.get());
    return *w;
}

void BenchMap::Close() {
    if (w && !w->ShutDownDone()) w->close();
    w.reset();
}
