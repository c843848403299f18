// The floors of the start-up and memory figures, built by the same CMake: a Qt window program
// that reports its first paint the way plandra-bench-editor does.
//   floor_window          an empty window: no text, so no fontconfig and no font
//   floor_window korean   one Korean label and one button in the editor's faces and sizes,
//                         the least a Korean window must load
#include "FloorReport.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <cstring>

namespace {
class Window : public QWidget {
protected:
    bool event(QEvent* e) override {
        const bool done = QWidget::event(e);
        if (e->type() == QEvent::Paint && !m_reported) {
            m_reported = true;
            FloorReport_Shown(this);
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
    if (argc > 1 && std::strcmp(argv[1], "korean") == 0) {
        app.setFont(QFont(QStringLiteral("NanumGothic"), 9));
        auto* label = new QLabel(QStringLiteral("선 굵기 :"), &w);
        label->setGeometry(393, 335, 52, 17);
        auto* button = new QPushButton(QStringLiteral("저 장"), &w);
        QFont bold(QStringLiteral("NanumGothic"), 9);
        bold.setBold(true);
        button->setFont(bold);
        button->setGeometry(431, 361, 64, 25);
    }
    w.show();
    return app.exec();
}
