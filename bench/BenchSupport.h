#pragma once
// What the benchmarks share: a private application folder and settings store, a map database
// of N items, and the editor window opened on it.
#include "FrmMap.h"
#include "ScriptedDialogs.h"

#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <optional>

// Makes the QApplication (offscreen unless a platform is set) before any benchmark runs.
int BenchMain(int argc, char** argv);

// Runs the deletions that deleteLater() queued, and the events they leave, as the event loop
// does once the handler that queued them has returned.
void RunDeferredDeletes();

// The i-th label of a bench map: 10 to 30 Korean syllables, as a clerk writes at the limit.
QString BenchLabel(int i);

// Where a bench map's rows are kept: the customer's file, or the office's server over its Unix
// socket or over TCP loopback (with the password of the run's password file, PGPASSFILE).
enum class BenchEngine { File, Socket, Tcp };
// The server's connection string of the engine from the run's server (scripts/bench starts it
// and exports PLANDRA_TEST_PG_SOCKET and PLANDRA_TEST_PG_TCP); empty for the file, nothing when
// no server runs.
std::optional<QString> BenchConninfo(BenchEngine engine);
// "File", "Socket", "Tcp": the engine in a figure's name.
const char* BenchEngineName(BenchEngine engine);

namespace benchmark {
class State;
}
class BenchMap;

// The first save after an open, timed from the click on 저장 to the moment the popup "약도가
// 저장되었습니다" is asked for (what the user waits for: the saved map is on screen and the
// popup says so). What the click does after it still runs, untimed. The editor is opened again,
// untimed, before each; a message shown, or no popup, marks the figure as an error. The figure
// is the manual time of each round (the benchmark is registered with UseManualTime).
void TimeFirstSaves(benchmark::State& state, BenchMap& map);

class BenchMap {
public:
    // A map of `items` rows: Korean labels (BenchLabel, in boxes of their text's size) and
    // stamps in turn, spread over the canvas, written through the store of the engine (the
    // settings name its server, as the launcher writes them), so that every engine holds the
    // same rows.
    explicit BenchMap(int items, const QString& code = QStringLiteral("00001"),
                      BenchEngine engine = BenchEngine::File);
    ~BenchMap();
    // Why the map could not be made (no server), empty when it was.
    const QString& Error() const { return m_error; }
    // The connection string the settings hold (empty for the file).
    const QString& Conninfo() const { return m_conninfo; }
    // Another customer's map beside it, with its two pictures in the map folder, as a copy
    // and paste finds them.
    void AddCustomer(const QString& code, int items);
    // Both pictures of the customer in the map folder, and the customer's map as the one the
    // editor opens (not an untitled map).
    void WritePictures(const QString& code);
    void OpenAsSaved();
    QString AppDir() const { return m_dir.path() + "/app"; }
    // XDG_CONFIG_HOME of a program started on this map.
    QString ConfigDir() const { return m_dir.path() + "/config"; }
    // The map's database file.
    QString DbPath() const;
    // Opens the editor on the map (loaded and shown) with a scripted dialog service.
    FrmMap& Open();
    void Close();
    ScriptedDialogs dialogs;
    std::unique_ptr<FrmMap> w;

private:
    void Seed(const QString& code, int items);
    QTemporaryDir m_dir;
    QString m_code;
    QString m_conninfo;
    QString m_error;
    QStringList m_codes;
};

// Seeds `items` rows of a bench map as the customer's map on the store MapDb opens (the file of
// the folder, or the rows on DbServer), replacing what it held.
void SeedBenchRows(const QString& dbFolder, const QString& code, int items);
