#include "TextBox.h"
#include "EventCodes.h"
#include "GobalMod.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace {
// A text item is one line: line breaks, tabs and other control characters that a paste or an
// input method brings become spaces (a CR LF pair one space).
class OneLine : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        QString line;
        line.reserve(input.size());
        int at = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c == u'\r' && i + 1 < input.size() && input[i + 1] == u'\n') {
                if (i < pos) --at;
                continue;
            }
            const bool breaks = c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                                c == QChar::ParagraphSeparator;
            line += breaks ? QChar(u' ') : c;
        }
        input = line;
        pos = at;
        return Acceptable;
    }
};
} // namespace

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
    // The characters the store holds, no more: a longer text would be refused at the commit.
    setMaxLength(MStringMaxLength);
    setValidator(new OneLine(this));
    connect(this, &QLineEdit::textChanged, this, &TextBox::Fit);
}

void TextBox::Placed() {
    m_placed = size();
    Fit();
}

void TextBox::Fit() {
    if (m_placed.isEmpty()) return;
    const QFontMetrics fm = fontMetrics();
    const int at = cursorPosition();
    const QString shown = text().left(at) + m_preedit + text().mid(at);
    // What QLineEdit needs to show a line without scrolling it: the glyphs' overhang, the caret,
    // its own margin of 2 on either side and the text margins.
    const QMargins tm = textMargins();
    const int width = fm.horizontalAdvance(shown) + std::max(0, -fm.minLeftBearing()) +
                      std::max(0, -fm.minRightBearing()) + 1 + 2 * 2 + tm.left() + tm.right();
    int w = std::max(m_placed.width(), width);
    // Beyond the canvas's right edge nothing shows: the box scrolls its text from there on.
    if (parentWidget()) w = std::min(w, std::max(m_placed.width(), parentWidget()->width() - x()));
    const int h = std::max(m_placed.height(), minimumSizeHint().height());
    if (QSize(w, h) != size()) resize(w, h);
}

void TextBox::changeEvent(QEvent* e) {
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange) Fit();
}

void TextBox::Finish() {
    if (!m_preedit.isEmpty()) {
        // The platform's commit hands the composition to the focused box (ibus's does) and
        // resets the input method; without one, or if it kept the composition, the box takes
        // it itself.
        if (hasFocus()) QGuiApplication::inputMethod()->commit();
        if (!m_preedit.isEmpty()) {
            QInputMethodEvent commit;
            commit.setCommitString(m_preedit);
            QCoreApplication::sendEvent(this, &commit);
            QGuiApplication::inputMethod()->reset();
        }
    }
    // A composition that ended just now, by this commit or by the one of the focus change that
    // is leaving the box: its copy may follow.
    if (!m_ended.isEmpty()) m_echo = std::exchange(m_ended, QString());
}

void TextBox::inputMethodEvent(QInputMethodEvent* e) {
    const bool commitOnly = e->preeditString().isEmpty() && e->replacementLength() == 0;
    if (!m_echo.isEmpty()) {
        // The committed composition once more, before anything new was typed: not typing.
        if (commitOnly && e->commitString() == m_echo) {
            m_echo.clear();
            e->accept();
            return;
        }
        if (!e->preeditString().isEmpty()) m_echo.clear();
    }
    // The composition shown committed as it stands, with nothing after it: the end a reset or
    // a focus change gives it (an engine ending it by itself hides it first).
    m_ended = commitOnly && !m_preedit.isEmpty() && e->commitString() == m_preedit ? m_preedit
                                                                                   : QString();
    m_preedit = e->preeditString();
    QLineEdit::inputMethodEvent(e);
    Fit();
}

bool TextBox::event(QEvent* e) {
    // Escape is the box's own (it drops the text), not the window's (which leaves the tool).
    if (e->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

void TextBox::keyPressEvent(QKeyEvent* e) {
    // A key that reaches the box is new typing: no copy of an old composition comes after it.
    m_echo.clear();
    m_ended.clear();
    const int code = KeyCode(e->key());
    if (code) emit KeyDown(code, ShiftCode(e->modifiers()));
    // Enter and Escape end the typing; the text box itself does nothing with them.
    if (code != 13 && code != 27) QLineEdit::keyPressEvent(e);
}

void TextBox::paintEvent(QPaintEvent* e) {
    QLineEdit::paintEvent(e);
    // A thin dotted frame marks where the text goes, in a grey that stands out from the box's
    // own background; it is not part of the text item.
    QPainter p(this);
    const bool light = palette().color(QPalette::Base).lightness() >= 128;
    p.setPen(QPen(light ? QColor(80, 80, 80) : QColor(210, 210, 210), 0, Qt::DotLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TextBox::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // Only a move of the focus to another widget commits; a deactivated window (a dialog, the
    // user switching windows) does not.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) {
        Finish();
        emit LostFocus();
    }
}

void TextBox::showEvent(QShowEvent* e) {
    QLineEdit::showEvent(e);
    emit VisibleChanged(true);
}

void TextBox::hideEvent(QHideEvent* e) {
    QLineEdit::hideEvent(e);
    m_preedit.clear();
    emit VisibleChanged(false);
}
