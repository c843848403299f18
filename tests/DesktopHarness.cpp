/*
 * Runs the editor as a separate program on an X display of its own and drives it from outside with
 * command-line tools, then reads the outcome from its windows, settings file and map database.
 * XDesktop starts the X server and, if asked, a window manager; ImeSession adds a session bus and
 * an input method on that display; DesktopEditor launches the program there and sends it pointer
 * and key input. They have to be started in that order, since the later ones take the display name
 * from XDesktop and the pointer steps need the window DesktopEditor::Start found. Each Start
 * returns an empty text on success and otherwise a message saying what failed.
 */
#include "DesktopHarness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

#include <sqlite3.h>
#include <unistd.h>

// Polls by blocking the thread, with 50 ms between tests. The condition is tested before the
// deadline, so it runs at least once even for 0 ms, and the last sleep is followed by one more
// test. The deadline does not interrupt a condition that is itself slow, so the wait can last
// longer than ms.
bool WaitUntil(const std::function<bool()>& condition, int ms) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    return true;
}

namespace {
bool Exists(const QString& path) {
    return QFile::exists(path);
}
} // namespace

// ---- XDesktop --------------------------------------------------------------------------------

QString XDesktop::Start(bool windowManager) {
    // Several suites (and other desktops on the machine) may run at once: take the first
    // display number from a per-process start that has no server yet.
    const int first = 300 + int(getpid() % 400);
    // Tries at most 60 numbers. A process with id 12345 starts at 300 + 345 = 645 and gives up
    // after 704.
    for (int n = first; n < first + 60; ++n) {
        // Either the lock file or the socket marks a number as taken; one left behind by a dead
        // server also makes the loop pass over it.
        if (Exists(QString("/tmp/.X%1-lock").arg(n)) ||
            Exists(QString("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        auto server = std::make_unique<QProcess>();
        server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server->setStandardOutputFile(QProcess::nullDevice());
        server->start(QStringLiteral("Xvfb"), {QString(":%1").arg(n), "-screen", "0",
                                               "1280x1024x24", "-nolisten", "tcp", "-noreset"});
        if (!server->waitForStarted(5000))
            return QStringLiteral("cannot start Xvfb (is it installed?): ") + server->errorString();
        // Set before the probe below, because Run hands m_display to its child programs as
        // DISPLAY. It is cleared again if this server does not come up.
        m_display = QString(":%1").arg(n);
        const bool up = WaitUntil(
            [&] {
                if (server->state() != QProcess::Running) return false;
                int code = -1;
                // A started process is not yet a server that accepts connections. The query
                // succeeds only once a client can open the display, so its exit code 0 is the sign
                // of readiness.
                Xdotool({"getdisplaygeometry"}, &code);
                return code == 0;
            },
            10000);
        if (!up) {
            // Lost a race for the number, or the server died: try the next one.
            server->kill();
            server->waitForFinished(2000);
            m_display.clear();
            continue;
        }
        // The member takes the server over only after it has answered. Until then it belongs to
        // the loop's local pointer, so a failed attempt is dropped with its round, and an empty
        // m_server after the loop means that every number failed.
        m_server = std::move(server);
        break;
    }
    if (!m_server) return QStringLiteral("no X display could be started with Xvfb");
    if (!windowManager) return {};

    m_wm = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    m_wm->setProcessEnvironment(env);
    m_wm->setStandardOutputFile(QProcess::nullDevice());
    m_wm->setStandardErrorFile(QProcess::nullDevice());
    m_wm->start(QStringLiteral("openbox"), {"--sm-disable"});
    if (!m_wm->waitForStarted(5000))
        return QStringLiteral("cannot start openbox (is it installed?): ") + m_wm->errorString();
    // A window manager announces itself by this property on the root window, and xprop prints a
    // window id only when it is set. Going on as soon as the process has started could let a
    // program open its windows before they are managed.
    const bool managed = WaitUntil(
        [&] {
            return Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
        },
        10000);
    if (!managed) return QStringLiteral("openbox did not take over the display");
    return {};
}

// The window manager goes first, while the server it is connected to still runs. Each gets 3
// seconds to end by itself before it is killed; either pointer is empty when Start failed early or
// no window manager was asked for.
XDesktop::~XDesktop() {
    for (auto* p : {m_wm.get(), m_server.get()}) {
        if (!p) continue;
        p->terminate();
        if (!p->waitForFinished(3000)) {
            p->kill();
            p->waitForFinished(2000);
        }
    }
}

// Runs a program on this display and blocks until it ends, for 10 seconds at most, then kills it.
// The exit code is -1 when the program could not start, crashed or was killed for taking too long,
// so it cannot be mistaken for a normal result. Whatever was written to standard output is
// returned even then.
QString XDesktop::Run(const QString& program, const QStringList& args, int* exitCode) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit && p.error() != QProcess::FailedToStart
                        ? p.exitCode()
                        : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

namespace {
// Reads one decimal window id per line and drops every line that is not a number, so an empty
// output or a message gives an empty list. "123", "abc", "456" on three lines give 123 and 456.
std::vector<qulonglong> Ids(const QString& out) {
    std::vector<qulonglong> ids;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qulonglong id = line.trimmed().toULongLong(&ok);
        if (ok) ids.push_back(id);
    }
    return ids;
}
} // namespace

std::vector<qulonglong> XDesktop::Windows(const QString& titleRegex) const {
    return Ids(Xdotool({"search", "--onlyvisible", "--name", titleRegex}));
}

std::vector<qulonglong> XDesktop::ProgramWindows() const {
    return Ids(Xdotool({"search", "--onlyvisible", "--classname", "^plandra$"}));
}

QString XDesktop::WindowType(qulonglong window) const {
    return Run("xprop", {"-id", QString::number(window), "_NET_WM_WINDOW_TYPE"});
}

// Picks the numbers out of xwininfo's text by their labels. The sign is allowed because a window
// may lie partly off the left or top edge. A label that is not found gives 0, so a window that no
// longer exists comes back as an empty rectangle at (0, 0).
QRect XDesktop::Geometry(qulonglong window) const {
    const QString out = Run("xwininfo", {"-id", QString::number(window)});
    auto value = [&](const char* label) {
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(out).captured(1).toInt();
    };
    return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
            value("Height")};
}

// Window ids from the bottom of the stack to the top, in both branches. The window manager's
// property is already in that order and lists only the windows it manages; without a window
// manager the root's children are taken instead.
std::vector<qulonglong> XDesktop::Stacking() const {
    std::vector<qulonglong> ids;
    if (HasWindowManager()) {
        const QString out = Run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
        for (auto it = hex.globalMatch(out); it.hasNext();)
            ids.push_back(it.next().captured(0).toULongLong(nullptr, 16));
        return ids;
    }
    // xwininfo lists the root's children from the top down.
    const QString out = Run("xwininfo", {"-root", "-children"});
    // Anchored to the start of a line, so that only the id opening a child's entry counts and not
    // the root's or parent's id, which follow a label.
    const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-fA-F]+) "),
                                   QRegularExpression::MultilineOption);
    // Each id goes to the front, which turns the top-down listing round: C, B, A becomes A, B, C.
    for (auto it = child.globalMatch(out); it.hasNext();)
        ids.insert(ids.begin(), it.next().captured(1).toULongLong(nullptr, 16));
    return ids;
}

// 0 stands for no active window, which also covers a failed query.
qulonglong XDesktop::ActiveWindow() const {
    const auto ids = Ids(Xdotool({"getactivewindow"}));
    return ids.empty() ? 0 : ids.front();
}

// ---- ImeSession ------------------------------------------------------------------------------

namespace {
// A session bus that starts no service on demand: a program asking for one (accessibility,
// portals) is told at once that there is none instead of waiting for it.
constexpr char kBusConfig[] =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Makes the missing folders of the path first and replaces an older file. A short write counts as
// a failure, just like a file that cannot be opened.
bool WriteFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

void Stop(QProcess* p) {
    if (!p || p->state() == QProcess::NotRunning) return;
    p->terminate();
    if (!p->waitForFinished(3000)) {
        p->kill();
        p->waitForFinished(2000);
    }
}
} // namespace

// The whole environment for the bus clients started here, built on the system's. It reads
// m_display and m_bus, so it is of use only after Start has filled both in.
QProcessEnvironment ImeSession::Base() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_bus);
    env.insert("IBUS_ADDRESS_FILE", m_dir.filePath("ibus-address"));
    return env;
}

// Only the variables a program needs to reach this input method, not a full environment: they are
// meant to be laid over the one the program gets anyway. The bus address and the address file must
// be the same as in Base, or the program would look for a different daemon.
QProcessEnvironment ImeSession::Environment() const {
    QProcessEnvironment env;
    env.insert("QT_IM_MODULE", "ibus");
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_bus);
    env.insert("IBUS_ADDRESS_FILE", m_dir.filePath("ibus-address"));
    return env;
}

// Runs one ibus command against this session's daemon, with the same config and cache folders that
// Start gives the daemon. The output is trimmed so that it can be compared directly with an engine
// name; the exit code is -1 on a timeout, a crash or a failed start.
QString ImeSession::Ibus(const QStringList& args, int* exitCode) const {
    QProcess p;
    QProcessEnvironment env = Base();
    env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
    env.insert("XDG_CACHE_HOME", m_dir.filePath("cache"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("ibus"), args);
    const bool done = p.waitForFinished(10000);
    if (!done) {
        p.kill();
        p.waitForFinished(1000);
    }
    if (exitCode) *exitCode = done && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The order of steps matters: the bus must have given its address before Base can pass it on, and
// the engine's settings must be on disk before the daemon that starts the engine. The desktop must
// already be running, as its display name is copied here.
QString ImeSession::Start(const XDesktop& desktop, const QString& engine) {
    if (!m_dir.isValid()) return QStringLiteral("no temporary folder for the input method");
    m_display = desktop.Display();
    const QString config = m_dir.filePath("bus.conf");
    if (!WriteFile(config, QString::fromLatin1(kBusConfig).arg(QDir::tempPath()).toUtf8()))
        return QStringLiteral("cannot write the session bus configuration");
    m_busDaemon = std::make_unique<QProcess>();
    m_busDaemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With --nofork the daemon stays this object's child process, so Stop can end it. It prints
    // its address on standard output, which is where m_bus is read from.
    m_busDaemon->start(QStringLiteral("dbus-daemon"),
                       {"--config-file=" + config, "--nofork", "--print-address=1"});
    if (!m_busDaemon->waitForStarted(5000))
        return "cannot start dbus-daemon (is it installed?): " + m_busDaemon->errorString();
    WaitUntil([&] { return m_busDaemon->canReadLine() || !m_busDaemon->waitForReadyRead(100); });
    m_bus = QString::fromUtf8(m_busDaemon->readLine()).trimmed();
    if (m_bus.isEmpty()) return QStringLiteral("dbus-daemon gave no bus address");

    // The engine's settings, read through GLib's key file: Hangul from the first key.
    if (!WriteFile(m_dir.filePath("config/glib-2.0/settings/keyfile"),
                   "[org/freedesktop/ibus/engine/hangul]\ninitial-input-mode='hangul'\n"))
        return QStringLiteral("cannot write the input method's settings");
    QProcessEnvironment env = Base();
    // The key file backend looks for glib-2.0/settings/keyfile under XDG_CONFIG_HOME, which is the
    // file written above. Without both variables the engine would read the user's own settings.
    env.insert("GSETTINGS_BACKEND", "keyfile");
    env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
    env.insert("XDG_CACHE_HOME", m_dir.filePath("cache"));
    m_daemon = std::make_unique<QProcess>();
    m_daemon->setProcessEnvironment(env);
    m_daemon->setProcessChannelMode(QProcess::MergedChannels);
    m_daemon->start(QStringLiteral("ibus-daemon"), {"--panel=disable", "--emoji-extension=disable",
                                                    "--config=/usr/libexec/ibus-memconf"});
    if (!m_daemon->waitForStarted(5000))
        return "cannot start ibus-daemon (is ibus installed?): " + m_daemon->errorString();
    // The daemon takes its engines in when it has read their components: ask until it has.
    const bool chosen = WaitUntil(
        [&] {
            if (m_daemon->state() != QProcess::Running) return true;
            // The request is repeated in every round and its own result is not used; only the
            // engine name read back on the next line decides.
            Ibus({"engine", engine});
            return Ibus({"engine"}) == engine;
        },
        20000);
    if (m_daemon->state() != QProcess::Running)
        return "ibus-daemon ended: " + QString::fromUtf8(m_daemon->readAll());
    if (!chosen) return "ibus did not take the engine " + engine + " (is it installed?)";
    return {};
}

// The input method daemon is a client of the bus, so it is stopped before the bus is.
ImeSession::~ImeSession() {
    Stop(m_daemon.get());
    Stop(m_busDaemon.get());
}

// ---- DesktopEditor ---------------------------------------------------------------------------

DesktopEditor::DesktopEditor(XDesktop& desktop, const DesktopEditor& sameHome)
    : m_desktop(desktop), m_root(sameHome.Root()) {
    // This editor works in the folders of sameHome and creates none itself, so it sees the
    // settings and maps left there; sameHome has to outlive it if its folders are to stay.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

// Prepares a fresh root with all the folders that Start names in the program's environment, so
// they exist before the first launch and a test can put files there beforehand.
DesktopEditor::DesktopEditor(XDesktop& desktop) : m_desktop(desktop), m_root(m_home.path()) {
    QDir().mkpath(AppDir());
    QDir().mkpath(Root() + "/config/Plandra");
    QDir().mkpath(Root() + "/data");
    QDir().mkpath(Root() + "/run");
    // A runtime folder has to be accessible to its owner alone, while mkpath leaves the
    // permissions to the process's defaults.
    QFile::setPermissions(Root() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

// An editor still running is killed outright and gets no chance to save or ask. A test that checks
// what closing does must close the program itself and call WaitForExit first.
DesktopEditor::~DesktopEditor() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString DesktopEditor::SettingsFile() const {
    return Root() + QStringLiteral("/config/Plandra/약도.ini");
}

// The value reaches the file when the local QSettings goes out of scope, so it is there for a
// Start that follows. Setting opens the file anew in the same way and returns an empty text for a
// missing key.
void DesktopEditor::SetLaunchValue(const QString& section, const QString& key,
                                   const QString& value) {
    QSettings s(SettingsFile(), QSettings::IniFormat);
    s.setValue(section + "/" + key, value);
}

QString DesktopEditor::Setting(const QString& section, const QString& key) const {
    QSettings s(SettingsFile(), QSettings::IniFormat);
    return s.value(section + "/" + key).toString();
}

QString DesktopEditor::Start(bool waitForWindow) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Scaling inherited from the user's session would enlarge the window, and the fixed pixel
    // positions of ToolButton would then miss the buttons.
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"})
        env.remove(name);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", m_desktop.Display());
    env.insert("XDG_CONFIG_HOME", Root() + "/config");
    env.insert("XDG_DATA_HOME", Root() + "/data");
    env.insert("XDG_RUNTIME_DIR", Root() + "/run");
    env.insert("PLANDRA_APP_DIR", AppDir());
    // Put in last, so a test's own variables win over every one set above.
    env.insert(m_extra);
    m_process.setProcessEnvironment(env);
    m_process.start(QStringLiteral(PLANDRA_EDITOR_EXE), {});
    if (!m_process.waitForStarted(5000))
        return "the editor did not start: " + m_process.errorString();
    if (!waitForWindow) return {};
    const bool shown = WaitUntil(
        [&] {
            const auto ids = m_desktop.Windows(QStringLiteral("^Plandra - "));
            if (!ids.empty()) m_window = ids.front();
            return !ids.empty() || m_process.state() == QProcess::NotRunning;
        },
        15000);
    if (!shown || !m_window) return "the editor window did not appear: " + Output();
    // Let the first activation settle before any input.
    if (m_desktop.HasWindowManager())
        WaitUntil([&] { return m_desktop.ActiveWindow() == m_window; }, 3000);
    else
        QThread::msleep(300);
    return {};
}

// The state is asked first because waitForFinished returns false for a process that has already
// ended.
bool DesktopEditor::WaitForExit(int ms) {
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
}

// Meaningful only once the program has ended; a crash or a kill gives -1.
int DesktopEditor::ExitCode() const {
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

// Reading takes the text out of the process's buffer, so each call returns only what has come
// since the previous one. The cast is needed because readAll is not const.
QString DesktopEditor::Output() const {
    return QString::fromUtf8(const_cast<QProcess&>(m_process).readAll());
}

namespace {
// An xdotool step that moves the pointer to a point of the window, then pauses a little so
// the program sees every step as its own event.
QStringList MoveTo(qulonglong window, int x, int y) {
    return {"mousemove",        "--sync",           "--window", QString::number(window),
            QString::number(x), QString::number(y), "sleep",    "0.05"};
}
} // namespace

// The move and the click go to xdotool as one command chain, so they run in order without a new
// process between them. The position counts from the window's top left corner.
void DesktopEditor::Click(int x, int y, int button) {
    m_desktop.Xdotool(MoveTo(m_window, x, y) + QStringList{"click", QString::number(button)});
}

void DesktopEditor::DoubleClick(int x, int y) {
    m_desktop.Xdotool(MoveTo(m_window, x, y) +
                      QStringList{"click", "--repeat", "2", "--delay", "80", "1"});
}

void DesktopEditor::Hover(int x, int y) {
    m_desktop.Xdotool(MoveTo(m_window, x, y));
}

// The stop halfway gives the program a move with the button held before the final one. From (10,
// 10) to (21, 40) it is at (15, 25), as the division drops the half. The pauses keep press, moves
// and release apart.
void DesktopEditor::Drag(int x1, int y1, int x2, int y2) {
    m_desktop.Xdotool(MoveTo(m_window, x1, y1) + QStringList{"mousedown", "1", "sleep", "0.05"} +
                      MoveTo(m_window, (x1 + x2) / 2, (y1 + y2) / 2) + MoveTo(m_window, x2, y2) +
                      QStringList{"mouseup", "1", "sleep", "0.1"});
}

// The keys carry no window of their own and go to whatever has the keyboard focus, so the right
// field must be focused first.
void DesktopEditor::Type(const QString& text) {
    m_desktop.Xdotool({"type", "--delay", "40", text});
}

void DesktopEditor::Key(const QString& keysym) {
    m_desktop.Xdotool({"key", keysym});
}

// The middle of a button, in window pixels. Button 7 is in the left column of the fourth row: 495
// + 0 + 12 = 507 and 24 + 3 * 24 + 12 = 108. The numbers repeat the 24-pixel buttons and the
// two-column grid of ToolPalette's constructor and must change with them.
QPoint DesktopEditor::ToolButton(int Index) {
    // The tool palette: 24-pixel buttons in two columns from (495, 24).
    return {495 + ((Index - 1) % 2) * 24 + 12, 24 + ((Index - 1) / 2) * 24 + 12};
}

// Leaves the text box open with the text typed in; the caller has to commit it, for example with
// Enter. QRect's right and bottom are its last pixels, so a box at 100 with width 50 is dragged to
// 149.
void DesktopEditor::TypeText(const QRect& box, const QString& text) {
    const QPoint tool = ToolButton(7);
    Click(tool.x(), tool.y());
    Drag(box.left(), box.top(), box.right(), box.bottom());
    Type(text);
}

// One text per record not marked as deleted, its seven columns joined by '|', in the order of
// MSeq. A database that is missing or cannot be opened gives an empty list, the same as a map with
// no records.
QStringList DesktopEditor::Rows(const QString& code) const {
    QStringList rows;
    if (!QFile::exists(DbPath(code))) return rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(DbPath(code)).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
        // SQLite may hand out a connection even when opening fails, and it must still be closed.
        sqlite3_close(db);
        return rows;
    }
    // The editor may be writing to the same file, so a locked database is tried again for up to 2
    // seconds.
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT MSeq, MPriority, MString, MLeft, MTop, MRight, MBottom "
                           "FROM MapInfo WHERE IsDelete = 0 ORDER BY MSeq",
                           -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cols;
            // A NULL column comes back as a null pointer, which QString turns into an empty text,
            // so a row keeps its seven fields.
            for (int i = 0; i < 7; ++i)
                cols << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            rows << cols.join('|');
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// Keeps the rows whose second field, MPriority, is 7. A text that itself contains '|' splits into
// more than seven fields, and its row is left out.
std::vector<QStringList> DesktopEditor::TextRows(const QString& code) const {
    std::vector<QStringList> texts;
    for (const QString& row : Rows(code)) {
        QStringList cols = row.split('|');
        if (cols.size() == 7 && cols[1] == QLatin1String("7")) texts.push_back(std::move(cols));
    }
    return texts;
}

std::optional<QStringList> DesktopEditor::TextRow(const QString& text) const {
    // The first match in MSeq order wins when several texts are equal. The list is a temporary
    // that lives until the loop ends, so the found row can be moved out of it.
    for (QStringList& cols : TextRows())
        if (cols[2] == text) return std::move(cols);
    return std::nullopt;
}

// Counts the pixels with a grey value under 128, edges of the rectangle included. Pure red counts
// as dark (87), yellow does not (215). Pixels outside the picture are passed over, so a picture
// that cannot be read gives 0, just like an entirely light one.
int DesktopEditor::DarkPixels(const QString& picture, const QRect& rect) {
    const QImage image(picture);
    int dark = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 128) ++dark;
    return dark;
}
