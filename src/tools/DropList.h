#pragma once
#include <QComboBox>

// A drop-down list whose open list is wide enough for its longest entry, however narrow the
// closed box is (font names are long). The closed box shows its entry whole or cut with an
// ellipsis, and the whole entry as its tooltip.
class DropList : public QComboBox {
public:
    explicit DropList(QWidget* parent);
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* e) override;
};
