// The editor as a clerk runs it, with the start-up benchmark's reporter: "shown" is printed once
// the window has first painted and "complete" once it has painted with its map complete. With
// PLANDRA_BENCH_SHOWN=quit the program then ends; otherwise it keeps running (memory is read
// from it idle).
#include "EditorProgram.h"
#include "FrmMap.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <string_view>

namespace {
class ShownReport : public QObject {
public:
    // Owned by the window, so it goes with it.
    explicit ShownReport(FrmMap& window)
        : QObject(&window), m_quit(qgetenv("PLANDRA_BENCH_SHOWN") == "quit"), m_window(window) {
        window.installEventFilter(this);
        QObject::connect(&window, &FrmMap::MapCompleted, this, [this] { MapComplete(); });
    }
    // After the load: the map may be complete already, or left to Map_Complete.
    void Loaded(bool pending) {
        if (!pending) MapComplete();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        watched->removeEventFilter(this);
        if (watched == m_window.Picture1) {
            Report("complete");
        } else {
            m_shown = true;
            Report("shown");
            if (m_completeWithFirst) Report("complete");
        }
        return false;
    }

private:
    void MapComplete() {
        // Items on the canvas: it paints them next. Else the first frame shows all of it.
        if (!m_window.Picture2->Indexes().empty())
            m_window.Picture1->installEventFilter(this);
        else if (m_shown)
            Report("complete");
        else
            m_completeWithFirst = true;
    }
    void Report(const char* line) {
        // From the event loop, once the frame has gone out.
        QTimer::singleShot(0, qApp, [this, line] {
            std::puts(line);
            std::fflush(stdout);
            if (line == std::string_view("complete") && m_quit) QCoreApplication::exit(0);
        });
    }
    bool m_quit;
    FrmMap& m_window;
    bool m_shown = false;
    bool m_completeWithFirst = false;
};

class ReportShown : public EditorObserver {
public:
    void Created(FrmMap& window) override { m_report = new ShownReport(window); }
    void Shown(FrmMap&, bool pending) override { m_report->Loaded(pending); }

private:
    ShownReport* m_report = nullptr;
};
} // namespace

int main(int argc, char** argv) {
    ReportShown observer;
    return RunEditor(argc, argv, &observer);
}
