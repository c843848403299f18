#pragma once
// The real-desktop harness: an X server (Xvfb) with a window manager (openbox), the real editor
// started as its own process with its own settings store and folders, and real X input through
// XTest (xdotool). Whatever depends on activation, focus, stacking or tooltips is only seen here:
// the offscreen platform activates every window at once and QTest bypasses the window system.
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One X display, with or without a window manager. Starting fails the test loudly: a desktop
// suite that skips proves nothing.
class XDesktop {
public:
    // Starts Xvfb on a free display number and, when asked, openbox on it; QFAIL-style errors
    // are returned as a non-empty text.
    QString Start(bool windowManager);
    ~XDesktop();
    QString Display() const { return m_display; }
    bool HasWindowManager() const { return m_wm != nullptr; }
    QSize ScreenSize() const { return {1280, 1024}; }

    // Runs an X client (xdotool, xprop, xwininfo) on this display; its standard output.
    QString Run(const QString& program, const QStringList& args, int* exitCode = nullptr) const;
    QString Xdotool(const QStringList& args, int* exitCode = nullptr) const {
        return Run(QStringLiteral("xdotool"), args, exitCode);
    }

    // Visible windows whose title matches the regular expression.
    std::vector<qulonglong> Windows(const QString& titleRegex) const;
    // The exit prompt, the popup and the error boxes: titled "Plandra" alone.
    std::vector<qulonglong> Boxes() const { return Windows(QStringLiteral("^Plandra$")); }
    // Every visible window of the editor's program (its tooltips included).
    std::vector<qulonglong> ProgramWindows() const;
    QString WindowType(qulonglong window) const;
    // The window's outer rectangle on the screen, as xwininfo sees the client.
    QRect Geometry(qulonglong window) const;
    // Top-level windows from bottom to top, as the window manager (or, without one, the X
    // server) stacks them.
    std::vector<qulonglong> Stacking() const;
    qulonglong ActiveWindow() const;

private:
    QString m_display;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_wm;
};

// A real input method for the editors on a desktop: a session bus of its own (no service is
// started on demand, so nothing waits for one) and an ibus daemon on it with an engine chosen,
// the Hangul one typing Hangul from the start. Starting fails the test loudly, as the desktop's.
class ImeSession {
public:
    QString Start(const XDesktop& desktop, const QString& engine = QStringLiteral("hangul"));
    ~ImeSession();
    // What an editor's process needs to type through it.
    QProcessEnvironment Environment() const;

private:
    // Runs the ibus command line tool against the daemon; its standard output.
    QString Ibus(const QStringList& args, int* exitCode = nullptr) const;
    QProcessEnvironment Base() const;
    QTemporaryDir m_dir;
    QString m_display, m_bus;
    std::unique_ptr<QProcess> m_busDaemon, m_daemon;
};

// The real editor on a desktop, in a fresh temporary home: settings, maps and databases.
class DesktopEditor {
public:
    explicit DesktopEditor(XDesktop& desktop);
    // A second editor of the same user: the other's settings store and folders.
    DesktopEditor(XDesktop& desktop, const DesktopEditor& sameHome);
    ~DesktopEditor();

    QString Root() const { return m_root; }
    QString AppDir() const { return Root() + "/app"; }
    QString MapsDir() const { return AppDir() + "/Maps/"; }
    QString DbPath(const QString& code = QStringLiteral("00001")) const {
        return AppDir() + "/MapDb/" + code + ".mdb";
    }
    QString SettingsFile() const;
    // Writes a launch value before the start, as a launcher would.
    void SetLaunchValue(const QString& section, const QString& key, const QString& value);
    QString Setting(const QString& section, const QString& key) const;

    // Variables for the editor's process beside its own (an input method's).
    void AddEnvironment(const QProcessEnvironment& extra) { m_extra.insert(extra); }
    // Starts the editor; without waitForWindow it returns at once (a start-up error box).
    QString Start(bool waitForWindow = true);
    qulonglong Window() const { return m_window; }
    qint64 Pid() const { return m_process.processId(); }
    bool WaitForExit(int ms);
    int ExitCode() const;
    QString Output() const;

    // Input in the editor window's own pixel coordinates (the layout's).
    void Click(int x, int y, int button = 1);
    void DoubleClick(int x, int y);
    void Hover(int x, int y);
    void Drag(int x1, int y1, int x2, int y2);
    void Type(const QString& text);
    void Key(const QString& keysym);
    // The centre of toolbar button Index (1 to 22) and of the bottom buttons.
    static QPoint ToolButton(int Index);
    static QPoint SaveButton() { return {463, 373}; }
    static QPoint ExitButton() { return {528, 373}; }
    // Text tool, drag the text box open over the rectangle, type the text (not committed).
    void TypeText(const QRect& box, const QString& text);

    // Rows of the map database as "MSeq|MPriority|MString|MLeft|MTop|MRight|MBottom".
    QStringList Rows(const QString& code = QStringLiteral("00001")) const;
    // The rows of the stored text items (kind 7), split into those columns, in key order; and
    // the one of a text, or nothing.
    std::vector<QStringList> TextRows(const QString& code = QStringLiteral("00001")) const;
    std::optional<QStringList> TextRow(const QString& text) const;
    // The number of pixels darker than mid-grey inside the rectangle of a picture file.
    static int DarkPixels(const QString& picture, const QRect& rect);

private:
    XDesktop& m_desktop;
    QTemporaryDir m_home;
    QString m_root;
    QProcess m_process;
    QProcessEnvironment m_extra;
    qulonglong m_window = 0;
};

// Polls until the condition holds or the time is up (generous: a loaded CI machine is slow).
bool WaitUntil(const std::function<bool()>& condition, int ms = 10000);
