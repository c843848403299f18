#include "DropList.h"

#include <QAbstractItemView>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

DropList::DropList(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!isEditable()) setToolTip(text);
    });
}

void DropList::paintEvent(QPaintEvent* e) {
    // A typed entry is the line edit's to show.
    if (isEditable()) return QComboBox::paintEvent(e);
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    // The style clips a long entry mid-letter: cut it at a letter with an ellipsis instead, in
    // the field less the pixel the label keeps on either side.
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    opt.currentText =
        opt.fontMetrics.elidedText(opt.currentText, Qt::ElideRight, field.width() - 2);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void DropList::showPopup() {
    // Some styles open the list only as wide as the box: measure the entries, with room for the
    // item margins, the frame and the scroll bar.
    QAbstractItemView* list = view();
    const QFontMetrics metrics(list->font());
    int widest = list->sizeHintForColumn(0);
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)) +
                                      2 * style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    int width = widest + 2 * list->frameWidth();
    if (count() > maxVisibleItems()) width += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (const QScreen* s = screen()) width = std::min(width, s->availableGeometry().width());
    // The popup is never narrower than the box itself.
    list->setMinimumWidth(width);
    QComboBox::showPopup();
}
