#pragma once
// The editor's help: a window beside the editor, not modal, showing the help text compiled in
// from resources/help with the toolbar's own icons.
#include <QIcon>
#include <QTextBrowser>
#include <QWidget>

#include <functional>

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // `toolIcon` gives the icon toolbar button Index (1 to 19) shows, so that the help shows the
    // same pictures in the same ink. `editor` owns the window, which stays above it.
    HelpWindow(QWidget* editor, std::function<QIcon(int)> toolIcon);
    // Shows the window beside the editor the first time (or after it was closed), else raises it
    // as it is; in both cases it becomes the active window.
    void Open();
    QTextBrowser* Text() const { return m_text; }
    // The help text as compiled in.
    static QString Html();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Browser;
    void Place();
    QWidget* m_editor;
    QTextBrowser* m_text;
};
