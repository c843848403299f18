// The help window: one instance a window, opened by F1 and the edit menu, closed with Escape.
#include "HelpWindow.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr QSize kSize(340, 520);
// Room left between the editor's frame and the help's.
constexpr int kGap = 4;
} // namespace

// Answers the help's pictures of the tool buttons (":/icons/toolNN.png") with the icon that
// button shows; anything else as a text browser loads it.
class HelpWindow::Browser : public QTextBrowser {
public:
    Browser(QWidget* parent, std::function<QIcon(int)> toolIcon)
        : QTextBrowser(parent), m_toolIcon(std::move(toolIcon)) {}

    QVariant loadResource(int type, const QUrl& name) override {
        static const QRegularExpression tool(QStringLiteral("^:/icons/tool(\\d\\d)\\.png$"));
        const QString path = name.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + name.path()
                                                                   : name.toString();
        if (type == QTextDocument::ImageResource && m_toolIcon) {
            if (const auto m = tool.match(path); m.hasMatch()) {
                const QIcon icon = m_toolIcon(m.captured(1).toInt());
                if (!icon.isNull()) return icon.pixmap(QSize(20, 20), devicePixelRatioF());
            }
        }
        return QTextBrowser::loadResource(type, name);
    }

private:
    std::function<QIcon(int)> m_toolIcon;
};

HelpWindow::HelpWindow(QWidget* editor, std::function<QIcon(int)> toolIcon)
    // A tool window of the editor: above it (the editor is always on top), without a task-bar
    // entry of its own, and closed with it.
    : QWidget(editor, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      m_editor(editor) {
    setObjectName("HelpWindow");
    setWindowTitle(QStringLiteral("Plandra 도움말"));
    resize(kSize);
    m_text = new Browser(this, std::move(toolIcon));
    m_text->setObjectName("HelpText");
    m_text->setOpenLinks(false);
    m_text->setHtml(Html());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    // The keys scroll the text.
    setFocusProxy(m_text);
}

bool HelpWindow::event(QEvent* e) {
    // Escape is this window's, not a shortcut of the editor that owns it (which would leave
    // the armed tool instead).
    if (e->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void HelpWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(e);
}

QString HelpWindow::Html() {
    QFile file(QStringLiteral(":/help/help.html"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

void HelpWindow::Open() {
    if (!isVisible()) {
        // The icons follow the toolbar as it is now (a changed palette or fill colour).
        m_text->setHtml(Html());
        Place();
        show();
    }
    raise();
    activateWindow();
}

void HelpWindow::Place() {
    // Beside the editor where the screen has room: right of it, else left of it, else on the
    // side with more room, kept on the screen.
    const QRect editor = m_editor->frameGeometry();
    const QScreen* screen =
        m_editor->screen() ? m_editor->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kSize);
    // The frame the window manager adds, as it added to the editor.
    const QSize frame = editor.size() - m_editor->size();
    const QSize outer = size() + frame;
    const int right = editor.right() + 1 + kGap;
    const int left = editor.left() - kGap - outer.width();
    int x;
    if (right + outer.width() <= area.right() + 1)
        x = right;
    else if (left >= area.left())
        x = left;
    else
        x = area.right() + 1 - editor.right() >= editor.left() - area.left() ? right : left;
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    int y = std::clamp(editor.top(), area.top(),
                       std::max(area.top(), area.bottom() + 1 - outer.height()));
    move(x, y);
}
