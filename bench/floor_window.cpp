// The floor of the start-up and memory figures: an empty Qt window program, built by the same
// CMake, that reports its first paint the way the editor does under PLANDRA_BENCH_SHOWN.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {
class Window : public QWidget {
protected:
    bool event(QEvent* e) override {
        const bool done = QWidget::event(e);
        if (e->type() == QEvent::Paint && !m_reported) {
            m_reported = true;
            QTimer::singleShot(0, this, [] {
                std::puts("shown");
                std::fflush(stdout);
                if (qgetenv("PLANDRA_BENCH_SHOWN") == "quit") QCoreApplication::quit();
            });
        }
        return done;
    }

private:
    bool m_reported = false;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window w;
    w.resize(561, 387);
    w.show();
    return app.exec();
}
