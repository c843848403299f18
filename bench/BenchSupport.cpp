#include "BenchSupport.h"

#include "Dao.h"
#include "FileSystem.h"
#include "Fonts.h"
#include "GobalMod.h"
#include "Settings.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QSettings>
#include <QTest>
#include <benchmark/benchmark.h>

int BenchMain(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

void RunDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

QString BenchLabel(int i) {
    // Syllables of the whole Hangul block, a different run for every item.
    QString label;
    const int syllables = 10 + (i * 7) % 21;
    for (int k = 0; k < syllables; ++k)
        label += QChar(0xAC00 + (i * 131 + k * 977) % 11172);
    return label;
}

BenchMap::BenchMap(int items, const QString& code) : m_code(code) {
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
    // Each label's box is as large as the text tool makes it: the text's width and height.
    const QFontMetrics metrics(QFont(SubstituteFamily(QStringLiteral("NanumGothic")), 9));
    for (int i = 1; i <= items; ++i) {
        const bool text = i % 2 == 1;
        const int x = (i * 37) % 460, y = (i * 53) % 300;
        const QString label = text ? BenchLabel(i) : QString();
        const int w = text ? metrics.horizontalAdvance(label) : 25;
        const int h = text ? metrics.height() : 25;
        db->Execute("INSERT INTO MapInfo VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    {i, text ? 7 : 9 + i % 11, x, y, x + w, y + h, 0, 16777215, label, i, 0, 0,
                     text ? 9 : 0, text ? "보통" : "", text ? "NanumGothic" : ""});
    }
    db->Execute("COMMIT");
    db->Close();
}

QString BenchMap::DbPath() const {
    return DbPathOf(AppDir() + "/MapDb/", m_code);
}

BenchMap::~BenchMap() {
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
