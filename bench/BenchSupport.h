#pragma once
// What the benchmarks share: a private application folder and settings store, a map database
// of N items, and the editor window opened on it.
#include "ScriptedDialogs.h"
#include "FrmMap.h"

#include <QTemporaryDir>
#include <QWidget>
#include <memory>

// Makes the QApplication (offscreen unless a platform is set) before any benchmark runs.
int BenchMain(int argc, char** argv);

// Runs the deletions that deleteLater() queued, and the events they leave, as the event loop
// does once the handler that queued them has returned.
void RunDeferredDeletes();

// The floor of building item boxes: a window of the editor's size with that many bare child
// widgets on a canvas-sized child (beyond 10,000 in groups of 10,000, the most siblings Qt can
// paint), created before it is shown, then shown and painted. The window is returned so that
// its teardown stays out of the figure.
std::unique_ptr<QWidget> BareWidgets(int count);

class BenchMap {
public:
    // A map of `items` rows: text items and stamps in turn, spread over the canvas.
    explicit BenchMap(int items, const QString& code = QStringLiteral("00001"));
    ~BenchMap();
    QString AppDir() const { return m_dir.path() + "/app"; }
    // XDG_CONFIG_HOME of a program started on this map.
    QString ConfigDir() const { return m_dir.path() + "/config"; }
    // Opens the editor on the map (loaded and shown) with a scripted dialog service.
    FrmMap& Open();
    void Close();
    ScriptedDialogs dialogs;
    std::unique_ptr<FrmMap> w;

private:
    QTemporaryDir m_dir;
};
