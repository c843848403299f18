// The editor program: the application, its one window, their start-up and their end.
#include "EditorProgram.h"

#include "DialogService.h"
#include "Fonts.h"
#include "FrmMap.h"
#include "Images.h"
#include "LaunchAnswer.h"
#include "TermSignals.h"
#include "Translation.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>

namespace {
// Counts how deep event delivery is nested, so that a requested close waits until no handler
// of the editor is running (a save or a redraw yields to the event loop in the middle).
class EditorApp : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        ++m_depth;
        const bool done = QApplication::notify(receiver, event);
        --m_depth;
        return done;
    }
    int Depth() const { return m_depth; }

private:
    int m_depth = 0;
};

// The window's dialogs; once the program is told to end without a user to ask, every question
// gets its unattended answer (the exit prompt keeps the work, the others change nothing), and
// notifications are not shown.
class SessionDialogs : public DialogService {
public:
    void SetInner(std::unique_ptr<DialogService> inner) { m_inner = std::move(inner); }
    void SetUnattended() { m_unattended = true; }
    bool Unattended() const { return m_unattended; }

    MsgResult MsgBox(const MsgBoxRequest& r) override {
        if (!m_unattended) return m_inner->MsgBox(r);
        const MsgResult answer = UnattendedAnswer(r);
        std::fprintf(stderr, "plandra: %s -> %s\n", qPrintable(r.text),
                     answer == MsgResult::Yes  ? "Yes"
                     : answer == MsgResult::No ? "No"
                                               : "OK");
        return answer;
    }
    void Popup(const QString& message, long milliseconds) override {
        if (!m_unattended) m_inner->Popup(message, milliseconds);
    }
    std::optional<QColor> ChooseColor() override {
        return m_unattended ? std::nullopt : m_inner->ChooseColor();
    }
    void ShowPreview() override {
        if (!m_unattended) m_inner->ShowPreview();
    }

private:
    std::unique_ptr<DialogService> m_inner;
    bool m_unattended = false;
};

// Closes the window through its normal shut-down when the session ends or a signal asks for
// it, but only between events and after start-up, never inside another handler.
class SessionEnd {
public:
    SessionEnd(EditorApp& app, FrmMap& window, SessionDialogs& dialogs)
        : m_app(app), m_window(window), m_dialogs(dialogs) {
        m_retry.setSingleShot(true);
        m_retry.setInterval(20);
        QObject::connect(&m_retry, &QTimer::timeout, [this] { TryClose(); });
    }

    // Unattended: no user will answer, so open dialogs are dismissed and questions answered.
    void Request(bool unattended) {
        m_requested = true;
        if (unattended) {
            m_dialogs.SetUnattended();
            DismissDialogs();
        }
        TryClose();
    }
    void StartUpDone() {
        m_startedUp = true;
        // From the event loop, so that the program ends as any close does.
        if (m_requested) QTimer::singleShot(0, &m_window, [this] { TryClose(); });
    }

private:
    void TryClose() {
        if (m_window.ShutDownDone()) return;
        // One level: the event that called us is the only one being delivered.
        const bool idle = m_app.Depth() <= 1 && !QApplication::activeModalWidget();
        if (!m_startedUp || !idle) {
            if (m_startedUp || m_dialogs.Unattended()) DismissLater();
            return;
        }
        m_window.close();
    }
    void DismissLater() {
        if (m_dialogs.Unattended()) DismissDialogs();
        if (!m_retry.isActive()) m_retry.start();
    }
    void DismissDialogs() { DismissOpenDialogs(&m_window); }

    EditorApp& m_app;
    FrmMap& m_window;
    SessionDialogs& m_dialogs;
    QTimer m_retry;
    bool m_requested = false;
    bool m_startedUp = false;
};
// The program ends with the window's shut-down. Qt's own quit on the last closed window is not
// enough: a message box closed before the window was first shown has used it up already.
class QuitAfterShutDown : public QObject {
public:
    explicit QuitAfterShutDown(FrmMap& window) : m_window(window) {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Hide && m_window.ShutDownDone())
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return false;
    }

private:
    FrmMap& m_window;
};
// The tool palette is fixed and always fits: its overflow button never shows. Its icon would be
// read from a file of unknown type, which loads and asks every image plugin at start-up.
class PaletteStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (icon == SP_ToolBarHorizontalExtensionButton ||
            icon == SP_ToolBarVerticalExtensionButton)
            return QIcon();
        return QProxyStyle::standardIcon(icon, option, widget);
    }
};
} // namespace

int RunEditor(int argc, char** argv, EditorObserver* observer) {
    TermSignals::Install();
    LaunchAnswer_Claim();
    FontConfigPreload fonts;
    EditorApp app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Plandra"));
    QCoreApplication::setApplicationName(QStringLiteral("약도"));
    QGuiApplication::setDesktopFileName(QStringLiteral("plandra"));
    if (const QImage icon = ReadImageAs(QStringLiteral(":/icons/plandra-48.png"), "png");
        !icon.isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    QApplication::setStyle(new PaletteStyle);
    RegisterFontSubstitutes();
    // Before any window opens, so Qt's own dialogs and menus are Korean from the first.
    InstallQtTranslation();
    // The installed face is asked for by name: the missing one would cost a fallback search.
    app.setFont(QFont(SubstituteFamily(QStringLiteral("굴림")), 9));

    SessionDialogs dialogs;
    // The window's first control lays out its text.
    fonts.Wait();
    FrmMap window(&dialogs);
    dialogs.SetInner(std::make_unique<QtDialogService>(&window));
    window.setAttribute(Qt::WA_DeleteOnClose, false);

    QuitAfterShutDown quit(window);
    SessionEnd end(app, window, dialogs);
    TermSignalNotifier ending;
    QObject::connect(&ending, &TermSignalNotifier::Received, [&] { end.Request(true); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, [&](QSessionManager& manager) {
        // With leave to interact the exit prompt is shown; otherwise the work is kept.
        const bool ask = manager.allowsInteraction();
        end.Request(!ask);
        if (ask) manager.release();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] {
        if (!window.ShutDownDone()) window.close();
    });

    if (observer) observer->Created(window);
    window.Form_Load(FrmMap::MapBuild::AfterFirstFrame);
    // Another editor has this customer: the message has been shown; nothing more is done.
    if (window.Refused()) {
        LaunchAnswer_Send();
        return 1;
    }
    window.show();
    window.activateWindow();
    const bool pending = window.Form_Shown();
    if (observer) observer->Shown(window, pending);
    end.StartUpDone();
    const int status = app.exec();
    // After the shut-down's last write to the store.
    LaunchAnswer_Send();
    return status;
}
