#pragma once
// What the benchmarks share: a private application folder and settings store, a map database
// of N items, and the editor window opened on it.
#include "FrmMap.h"
#include "ScriptedDialogs.h"

#include <QTemporaryDir>
#include <QWidget>
#include <memory>

// Makes the QApplication (offscreen unless a platform is set) before any benchmark runs.
int BenchMain(int argc, char** argv);

// Runs the deletions that deleteLater() queued, and the events they leave, as the event loop
// does once the handler that queued them has returned.
void RunDeferredDeletes();

// The i-th label of a bench map: 10 to 30 Korean syllables, as a clerk writes at the limit.
QString BenchLabel(int i);

class BenchMap {
public:
    // A map of `items` rows: Korean labels (BenchLabel, in boxes of their text's size) and
    // stamps in turn, spread over the canvas.
    explicit BenchMap(int items, const QString& code = QStringLiteral("00001"));
    ~BenchMap();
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
    QTemporaryDir m_dir;
    QString m_code;
};
