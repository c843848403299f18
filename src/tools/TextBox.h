#pragma once
#include <QLineEdit>
#include <QSize>
#include <QString>

// The in-place text box: reports Enter and a loss of focus to another widget of the editor.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent);
    // Takes the box's present size as the one it was placed with. While typing it grows from
    // there to the right, so that the text, the caret and a composition stay in view, and it is
    // at least one line high; it never gets smaller than placed.
    void Placed();
    // Commits the composition being typed into the text at once, before the box is left.
    // Input methods that commit it again when the focus change resets them (ibus's Hangul
    // engine does) send that copy to whatever box has the focus next: the next typing drops it.
    void Finish();
signals:
    void KeyDown(int keyCode, int shift);
    void LostFocus();
    // Shown on the screen, or no longer (also when its canvas is hidden or shown).
    void VisibleChanged(bool visible);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    void Fit();
    QSize m_placed;
    QString m_preedit;
    // The composition that the last input method event ended by committing it.
    QString m_ended;
    // The composition Finish saw committed, while its second copy may still come.
    QString m_echo;
};
