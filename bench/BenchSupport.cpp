/*
 * Runs the benchmark programs and builds the temporary map that their figures open, save and paste
 * into. A BenchMap points the settings, the application folder and the global DbServer at its own
 * places, then seeds its rows through MapDb; Open() shows an editor on them, and its destructor
 * takes the rows and those globals back. Because that state is shared by the whole process, one
 * BenchMap should be gone before the next is made. A server that is missing or fails during
 * construction is kept in Error(), which callers check before timing.
 */
#include "BenchSupport.h"

#include "Dao.h"
#include "FileSystem.h"
#include "Fonts.h"
#include "GobalMod.h"
#include "MapColumns.h"
#include "ServerAddress.h"
#include "ServerConnection.h"
#include "ServerSchema.h"
#include "Settings.h"
#include "Transaction.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QSettings>
#include <QStringList>
#include <QTest>
#include <benchmark/benchmark.h>

#include <chrono>

int BenchMain(int argc, char** argv) {
    // Must come before the QApplication, whose constructor picks the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

void RunDeferredDeletes() {
    // Posted explicitly because processEvents() alone leaves DeferredDelete events queued when no
    // event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

QString BenchLabel(int i) {
    // Words of the kind a clerk writes beside a map, strung together: places, shops, landmarks
    // and directions, a different string for every item, cut at the length.
    static const QStringList words{
        "서울특별시", "강남구", "테헤란로", "역삼동",     "약국",     "국민은행",
        "주차장",     "편의점", "우체국",   "교회",       "초등학교", "아파트",
        "상가",       "정문",   "후문",     "입구",       "사거리",   "신호등",
        "건너편",     "옆",     "골목",     "안쪽",       "이층",     "지하",
        "주유소",     "파출소", "공원",     "버스정류장", "지하철역", "출구",
        "병원",       "세탁소", "미용실",   "식당",       "빵집",     "시장"};
    // (i * 7) % 21 yields only 0, 7 or 14, so the lengths cycle: i = 1 gives 17, i = 2 gives 24, i
    // = 3 gives 10.
    const int syllables = 10 + (i * 7) % 21;
    QString label;
    // The step of 7 shares no factor with the 36 words, so no word comes twice within a label. For
    // i = 1 the walk takes words 13, 20, 27, 34, 5 and 12, which make exactly 17 syllables.
    for (int k = 0; label.size() < syllables; ++k)
        label += words[(i * 13 + k * 7) % words.size()];
    return label.left(syllables);
}

std::optional<QString> BenchConninfo(BenchEngine engine) {
    // An engaged optional holding an empty string: callers test the optional, not the string, to
    // learn that an engine is unavailable.
    if (engine == BenchEngine::File) return QString();
    const QString conninfo = qEnvironmentVariable(
        engine == BenchEngine::Socket ? "PLANDRA_TEST_PG_SOCKET" : "PLANDRA_TEST_PG_TCP");
    if (conninfo.isEmpty()) return std::nullopt;
    return conninfo;
}

const char* BenchEngineName(BenchEngine engine) {
    switch (engine) {
    case BenchEngine::File: return "File";
    case BenchEngine::Socket: return "Socket";
    case BenchEngine::Tcp: return "Tcp";
    }
    return "";
}

void SeedBenchRows(const QString& dbFolder, const QString& code, int items) {
    if (!DbServer.isEmpty()) {
        // A customer of an earlier figure goes first, with its rows and marks.
        ServerConnection conn(ServerAddress::Parse(DbServer));
        ServerSchema::Ensure(conn);
        conn.Run(QStringLiteral("DELETE FROM plandra.customers WHERE code = ?"), {code});
    }
    CreateDB(dbFolder, code);
    const QString insert = MapInfo_InsertSql();
    // Each label's box is as large as the text tool makes it: the text's width and height.
    const QFontMetrics metrics(QFont(SubstituteFamily(QStringLiteral("NanumGothic")), 9));
    // One transaction around all the inserts, so the seeding pays for one commit instead of one
    // per row.
    Transaction(*MapDb, [&] {
        for (int i = 1; i <= items; ++i) {
            const bool text = i % 2 == 1;
            // x stays in 0..459 and y in 0..299, so a 25-pixel stamp ends by 484 and 324, inside
            // the 490 by 325 picture. Item 2 is a stamp at (74, 106).
            const int x = (i * 37) % 460, y = (i * 53) % 300;
            const QString label = text ? BenchLabel(i) : QString();
            const int w = text ? metrics.horizontalAdvance(label) : 25;
            const int h = text ? metrics.height() : 25;
            // Sequence numbers are 16 bits wide, so `items` must not exceed 32767.
            const auto seq = std::int16_t(i);
            const MapRecord r = text ? TextRecord(seq, x, y, x + w, y + h, 0, 16777215, label, seq,
                                                  9, "보통", "NanumGothic")
                                     : StampRecord(seq, std::int16_t(9 + i % 11), x, y, x + w,
                                                   y + h, 0, 16777215, seq);
            MapDb->Execute(insert, InsertParams(r));
        }
    });
    CloseDB(MapDb);
}

BenchMap::BenchMap(int items, const QString& code, BenchEngine engine) : m_code(code) {
    QDir().mkpath(AppDir() + "/MapDb");
    QDir().mkpath(AppDir() + "/Maps");
    // Redirected before the first SaveSetting, or the bench would write into the user's own
    // settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path() + "/config");
    SetAppFolderOverride(AppDir());
    SaveSetting("사용자", "Code", code);
    SaveSetting("사용자", "MapVal", QString());
    const std::optional<QString> conninfo = BenchConninfo(engine);
    if (!conninfo) {
        m_error = QStringLiteral("no server: scripts/bench starts one (PLANDRA_TEST_PG_SOCKET, "
                                 "PLANDRA_TEST_PG_TCP)");
        return;
    }
    m_conninfo = *conninfo;
    SaveSetting("경로설정", "DB서버", m_conninfo);
    DbServer = m_conninfo;
    try {
        Seed(code, items);
    } catch (const PlandraError& e) {
        m_error = e.Description();
    }
}

void BenchMap::Seed(const QString& code, int items) {
    // Noted before the seeding, so the destructor also deletes the rows of a customer whose
    // seeding failed midway.
    m_codes << code;
    SeedBenchRows(AppDir() + "/MapDb/", code, items);
}

void BenchMap::AddCustomer(const QString& code, int items) {
    // Keeps the first error. Unlike the constructor, this lets a PlandraError from the seeding
    // reach the caller.
    if (!m_error.isEmpty()) return;
    Seed(code, items);
    WritePictures(code);
}

void BenchMap::WritePictures(const QString& code) {
    QImage picture(490, 325, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (const QString& name : {code + "_Back.jpg", code + ".jpg"})
        picture.save(AppDir() + "/Maps/" + name, "JPG", 100);
}

void BenchMap::OpenAsSaved() {
    SaveSetting("사용자", "MapVal", AppDir() + "/Maps/" + m_code + ".jpg");
}

QString BenchMap::DbPath() const {
    return DbPathOf(AppDir() + "/MapDb/", m_code);
}

BenchMap::~BenchMap() {
    // The editor goes first, while its rows, folder and settings still exist.
    Close();
    if (!m_conninfo.isEmpty()) {
        try {
            ServerConnection conn(ServerAddress::Parse(m_conninfo));
            conn.Run(QStringLiteral("DELETE FROM plandra.customers WHERE code = ANY (?::text[])"),
                     {QStringLiteral("{%1}").arg(m_codes.join(','))});
        } catch (const PlandraError&) {
            // A server gone by now keeps its rows; the run's server is thrown away.
        }
    }
    DbServer.clear();
    SetAppFolderOverride(QString());
}

FrmMap& BenchMap::Open() {
    // The new window is built before the assignment destroys an old one; callers that reopen reset
    // `w` first so that two editors never overlap.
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

void TimeFirstSaves(benchmark::State& state, BenchMap& map) {
    for (auto _ : state) {
        map.w.reset();
        FrmMap& w = map.Open();
        RunDeferredDeletes();
        // Popups pile up over the rounds, so the check below compares with the count before this
        // click.
        const std::size_t popups = map.dialogs.popups.size();
        const auto start = std::chrono::steady_clock::now();
        QTest::mouseClick(w.btnSave, Qt::LeftButton);
        // What the save does once the popup has appeared (the setting written, the flags, the
        // tools shown, the deferred deletions) still runs in every round, outside the clock.
        RunDeferredDeletes();
        if (map.dialogs.popups.size() != popups + 1) {
            state.SkipWithError("the save showed no popup");
            // SkipWithError does not leave the loop, and without a new popup popupAt would not
            // belong to this click.
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(map.dialogs.popupAt - start).count());
    }
    if (!map.dialogs.shown.empty())
        state.SkipWithError(
            ("a message was shown: " + map.dialogs.LastText()).toUtf8().constData());
}
