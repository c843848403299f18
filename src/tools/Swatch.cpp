/*
 * Shows one colour as its background and reports a left click, Space or Return as Click, leaving
 * the colour itself to be changed through SetBackColor.
 */
#include "Swatch.h"

#include "Colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

Swatch::Swatch(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::TabFocus);
    // m_color is already 0, so this fills the palette without emitting ColorChanged.
    SetBackColor(0);
}

void Swatch::SetBackColor(std::int32_t color) {
    // The same colour again changes nothing: the tool icons filled with it are not made anew.
    const bool changed = color != m_color;
    m_color = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(color));
    setPalette(pal);
    // Emitted last, so a slot reading BackColor() gets the new colour.
    if (changed) emit ColorChanged();
}

void Swatch::mouseReleaseEvent(QMouseEvent* e) {
    if (rect().contains(e->position().toPoint()) && e->button() == Qt::LeftButton) emit Click();
}

void Swatch::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return)
        emit Click();
    else
        QFrame::keyPressEvent(e);
}
