// The tool palette: choosing tools and placing stamps.
#include "FrmMap.h"

#include <QGridLayout>

void FrmMap::Toolbar_Create() {
    static const char* const tips[] = {"선그리기", "점선그리기", "사각형그리기", "원그리기",
                                       "채워진 사각형", "채워진 원", "글씨 쓰기", "지우기",
                                       "공원", "관공서", "다리", "버스정류소", "병원", "공항",
                                       "산", "상가", "역", "주택", "학교"};
    auto* grid = new QWidget(tbrTool);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 1; i <= 22; ++i) {
        auto* action = new QAction(tbrTool);
        // Only numbers 1 to 19 have an icon and a tip; 20 to 22 get bare buttons, since indexing
        // tips for them would run past its end. The icon number is padded to two digits, so 3
        // loads tool03.png.
        if (i <= 19) {
            action->setIcon(QIcon(QString(":/icons/tool%1.png").arg(i, 2, 10, QChar('0'))));
            action->setToolTip(QString::fromUtf8(tips[i - 1]));
            action->setText(QString::fromUtf8(tips[i - 1]));
        }
        // The number is captured by copy, because i is gone by the time a button is clicked.
        connect(action, &QAction::triggered, this, [this, i] { tbrTool_ButtonClick(i); });
        tbrButton[i] = action;
        auto* button = new QToolButton(grid);
        button->setDefaultAction(action);
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(24, 24);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setObjectName(QString("tbrTool_%1").arg(i));
        // Two columns filled row by row: 1 lands at row 0, column 0, and 22 at row 10, column 1.
        layout->addWidget(button, (i - 1) / 2, (i - 1) % 2);
    }
    tbrTool->addWidget(grid);
}

void FrmMap::tbrTool_ButtonClick(int) {}
void FrmMap::Elem_Insert() { MapData->Insert_NewValue(); }
