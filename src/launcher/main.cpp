// plandra-launch: writes the launch values for one customer into the settings store, runs the
// editor, waits for it to end and reports the values it left: its own answer, else the store.
#include "FileSystem.h"
#include "GobalMod.h"
#include "LaunchAnswer.h"
#include "LaunchLock.h"
#include "Numbers.h"
#include "PictureNames.h"
#include "PlandraError.h"
#include "ServerAddress.h"
#include "Settings.h"
#include "TermSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Exit statuses; 64 is the customary "command line usage error".
enum Status : int { Normal = 0, ErrorReported = 1, NotShutDown = 2, Usage = 64 };

const QString kUser = QStringLiteral("사용자");
const QString kEnv = QStringLiteral("환경설정");
const QString kPath = QStringLiteral("경로설정");
const QString kPrint = QStringLiteral("인쇄");

const char* const kDescription = R"(Runs the Plandra map editor for one customer.

Before the editor starts, the settings store (~/.config/Plandra/약도.ini) receives, in one
write of the file:
  환경설정/OccurErr, Plandra, MapChange   reset to 0
  사용자/Code        the --code value (the editor makes it five digits wide)
  사용자/MapVal      the --map path made absolute. Without --map: the customer's own picture
                     <map folder>/<code>.jpg (code five digits wide) when it exists, else empty
                     (an untitled map); empty with --new. The map folder is --map-folder, else
                     the editor's Maps folder (in its application folder: PLANDRA_APP_DIR; the
                     editor's own folder when it runs from its build tree or a portable folder
                     and can be written; else ~/.local/share/Plandra/약도)
  경로설정/Map경로    the --map-folder path made absolute, with a trailing "/"; empty (the
                     editor's own Maps folder) without --map-folder
  경로설정/DB서버     the --db-server connection string; empty (the map files of the editor's
                     MapDb folder) without it. One with a password is refused (status 64):
                     the password belongs in ~/.pgpass
  인쇄/Cust, Phone, Addr   the --name, --phone and --addr texts; empty when not given
--new is refused (status 64) for a customer who has a map: a picture <code>.jpg or
<code>_Back.jpg in the map folder, or live rows in MapDb/<code>.mdb of the editor's
application folder, or on the --db-server (read only; a file that cannot be read as a map
database, or a server that cannot be reached, counts as one).
When the editor has ended, the launcher prints what it left, one key=value line each (or one
JSON object with --json): Plandra, MapChange, OccurErr, MapVal (사용자), CopyVal and User
(복사). These are the editor's own values, which it hands back through the pipe named by
PLANDRA_ANSWER_FD: other editors writing the store meanwhile do not change them. A value may
contain any character; use --json to read it unambiguously.

Launches take turns: from its write until its editor has read the values (or has ended), a
launcher holds the lock ~/.config/Plandra/.약도.launch.lock, and a second launcher waits for
it, at most 30 seconds.

Exit status:
  0   the editor shut down normally and reported no error
  1   the editor shut down normally but reported an error (OccurErr = 1)
  2   the editor did not shut down normally: the launch values could not be written, or the
      launch lock did not come within 30 seconds (the editor is then not started), it could
      not be started, it crashed, or it left Plandra at 0
  64  bad arguments, or --new for a customer who has a map; nothing was written and nothing
      was started
SIGTERM, SIGINT and SIGHUP sent to the launcher are passed on to the editor, which then
closes through its normal shut-down; the launcher still reports. While the launcher waits for
the lock, they end it with status 2 and nothing written.)";

struct Options {
    QString code, map, mapFolder, dbServer, name, phone, addr, editor;
    bool json = false;
    bool untitled = false; // --new
};

// Messages go to the error stream because standard output carries only the help or the results.
void PrintErr(const QString& text) {
    std::fputs(qPrintable(QStringLiteral("plandra-launch: ") + text + '\n'), stderr);
}

// "/srv/maps" becomes "/srv/maps/", while "/" stays as it is. An empty folder would turn into the
// root, so the caller leaves that case out.
QString WithTrailingSlash(const QString& folder) {
    return folder.endsWith('/') ? folder : folder + '/';
}

// Parses the command line; a status when the program must end at once.
std::optional<int> Parse(const QStringList& args, Options& o) {
    QCommandLineParser p;
    p.setApplicationDescription(QString::fromUtf8(kDescription));
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption code(QStringLiteral("code"),
                                  QStringLiteral("Customer code, digits only (required)."),
                                  QStringLiteral("digits"));
    const QCommandLineOption map(QStringLiteral("map"),
                                 QStringLiteral("Map picture of the customer (사용자/MapVal)."),
                                 QStringLiteral("path"));
    const QCommandLineOption untitled(
        QStringLiteral("new"),
        QStringLiteral("Open an untitled map, even when the customer has a picture."));
    const QCommandLineOption folder(
        QStringLiteral("map-folder"),
        QStringLiteral("Folder of the map pictures (경로설정/Map경로)."), QStringLiteral("dir"));
    const QCommandLineOption server(
        QStringLiteral("db-server"),
        QStringLiteral("The office's PostgreSQL server, a libpq connection string without a "
                       "password (경로설정/DB서버)."),
        QStringLiteral("conninfo"));
    const QCommandLineOption name(QStringLiteral("name"),
                                  QStringLiteral("Customer name printed with the map (인쇄/Cust)."),
                                  QStringLiteral("text"));
    const QCommandLineOption phone(QStringLiteral("phone"),
                                   QStringLiteral("Telephone number printed (인쇄/Phone)."),
                                   QStringLiteral("text"));
    const QCommandLineOption addr(QStringLiteral("addr"),
                                  QStringLiteral("Address printed (인쇄/Addr)."),
                                  QStringLiteral("text"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print the results as one JSON object."));
    const QCommandLineOption editor(
        QStringLiteral("editor"),
        QStringLiteral("The editor program (default: plandra beside this program)."),
        QStringLiteral("path"));
    p.addOptions({help, code, map, untitled, folder, server, name, phone, addr, json, editor});

    if (!p.parse(args)) {
        PrintErr(p.errorText() + QStringLiteral("\nTry --help."));
        return Usage;
    }
    if (p.isSet(help)) {
        std::fputs(qPrintable(p.helpText()), stdout);
        return Normal;
    }
    if (!p.positionalArguments().isEmpty()) {
        PrintErr(QStringLiteral("unexpected argument: ") + p.positionalArguments().constFirst());
        return Usage;
    }
    for (const QCommandLineOption* opt :
         {&code, &map, &folder, &server, &name, &phone, &addr, &editor}) {
        if (p.values(*opt).size() > 1) {
            PrintErr(QStringLiteral("--%1 given more than once").arg(opt->names().constFirst()));
            return Usage;
        }
    }
    if (!p.isSet(code)) {
        PrintErr(QStringLiteral("--code is required"));
        return Usage;
    }
    o.code = p.value(code);
    // The editor builds file paths from the code.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(o.code).hasMatch()) {
        PrintErr(QStringLiteral("--code must be a whole number of digits, not \"%1\"").arg(o.code));
        return Usage;
    }
    if (p.isSet(untitled) && p.isSet(map)) {
        PrintErr(QStringLiteral("--new and --map cannot be given together"));
        return Usage;
    }
    o.untitled = p.isSet(untitled);
    // Stored paths outlive this working directory: they are kept absolute.
    if (p.isSet(map) && !p.value(map).isEmpty()) o.map = QFileInfo(p.value(map)).absoluteFilePath();
    if (p.isSet(folder) && !p.value(folder).isEmpty())
        o.mapFolder = WithTrailingSlash(QDir(p.value(folder)).absolutePath());
    o.dbServer = p.value(server).trimmed();
    if (!o.dbServer.isEmpty()) {
        // Refused here, before the settings file could keep a password in the clear.
        try {
            ServerAddress::Parse(o.dbServer);
        } catch (const PlandraError& e) {
            PrintErr(QStringLiteral("--db-server refused: ") + e.Description());
            return Usage;
        }
    }
    o.name = p.value(name);
    o.phone = p.value(phone);
    o.addr = p.value(addr);
    o.json = p.isSet(json);
    o.editor = p.isSet(editor)
                   ? p.value(editor)
                   : QCoreApplication::applicationDirPath() + QStringLiteral("/plandra");
    const QFileInfo exe(o.editor);
    if (!exe.isFile() || !exe.isExecutable()) {
        PrintErr(QStringLiteral("the editor %1 is not an executable file").arg(o.editor));
        return p.isSet(editor) ? Usage : NotShutDown;
    }
    return std::nullopt;
}

// The editor's application folder, by the editor's own rule applied to the editor's file.
QString EditorAppFolder(const Options& o) {
    return AppFolderOf(QFileInfo(QFileInfo(o.editor).canonicalFilePath()).absolutePath());
}

QString MapFolder(const Options& o) {
    return o.mapFolder.isEmpty() ? EditorAppFolder(o) + QStringLiteral("/Maps/") : o.mapFolder;
}

// Without --map, the customer's own picture when there is one: an untitled map would show the
// stored items without the streets, and a save would write it over the picture.
QString MapValue(const Options& o) {
    if (!o.map.isEmpty() || o.untitled) return o.map;
    const QString picture = MapFolder(o) + MapPictureName(Code_Format(o.code));
    return FileExists(picture) ? picture : QString();
}

// What the customer has stored, for --new; empty when nothing. An untitled map would show the
// stored items on a blank background, and a close without saving deletes every row of an
// untitled map: the items would then live only as pixels in the picture.
QString StoredMap(const Options& o) {
    const QString code = Code_Format(o.code);
    QStringList found;
    for (const QString& name : {MapPictureName(code), BackPictureName(code)}) {
        const QString picture = MapFolder(o) + name;
        if (PathExists(picture)) found << QStringLiteral("the picture ") + picture;
    }
    const QString folder = EditorAppFolder(o) + QStringLiteral("/MapDb/");
    DbServer = o.dbServer;
    const QString db = CustomerDbName(folder, code);
    if (!o.dbServer.isEmpty() || PathExists(db)) {
        try {
            if (const std::int32_t rows = LiveRowCountOfCustomer(folder, code); rows > 0)
                found << QStringLiteral("%1 item(s) in %2").arg(rows).arg(db);
        } catch (const PlandraError& e) {
            // It may hold the items all the same.
            found << QStringLiteral("a database that cannot be read as a map database: ") +
                         e.Description();
        }
    }
    return found.join(QStringLiteral(", "));
}

std::vector<SettingValue> LaunchValues(const Options& o) {
    // The flags are reset with the rest: a run that ends before the editor writes its own must
    // not report the previous run's normal shut-down. The customer details are always written,
    // so one customer's never print on another's map.
    return {{kEnv, QStringLiteral("OccurErr"), QStringLiteral("0")},
            {kEnv, QStringLiteral("Plandra"), QStringLiteral("0")},
            {kEnv, QStringLiteral("MapChange"), QStringLiteral("0")},
            {kUser, QStringLiteral("Code"), o.code},
            {kUser, QStringLiteral("MapVal"), MapValue(o)},
            {kPath, QStringLiteral("Map경로"), o.mapFolder},
            {kPath, QStringLiteral("DB서버"), o.dbServer},
            {kPrint, QStringLiteral("Cust"), o.name},
            {kPrint, QStringLiteral("Phone"), o.phone},
            {kPrint, QStringLiteral("Addr"), o.addr}};
}

// A pipe whose write end the editor inherits; it closes by itself when the editor ends.
class ReadPipe {
public:
    ReadPipe() {
        if (::pipe2(m_fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
            m_error = errno;
            return;
        }
        // Above the standard descriptors, which the child's set-up replaces.
        if (m_fds[1] < 3) {
            const int high = ::fcntl(m_fds[1], F_DUPFD_CLOEXEC, 3);
            ::close(m_fds[1]);
            m_fds[1] = high;
            if (high < 0) m_error = errno;
        }
    }
    ~ReadPipe() {
        for (const int fd : m_fds)
            if (fd >= 0) ::close(fd);
    }
    ReadPipe(const ReadPipe&) = delete;
    ReadPipe& operator=(const ReadPipe&) = delete;
    // 0 when the pipe is there.
    int Error() const { return m_error; }
    int ReadEnd() const { return m_fds[0]; }
    int WriteEnd() const { return m_fds[1]; }
    // Once the editor has its copy: the end is read only when every copy is closed.
    void CloseWriteEnd() {
        ::close(m_fds[1]);
        m_fds[1] = -1;
    }
    // Reads what is there, adding it to `into` when given, until `into` holds more than
    // `limit` bytes; true at the end.
    bool Drain(QByteArray* into = nullptr, qsizetype limit = 0) const {
        char buffer[4096];
        ssize_t n = 0;
        while ((!into || into->size() <= limit) &&
               (n = ::read(m_fds[0], buffer, sizeof buffer)) > 0)
            if (into) into->append(buffer, n);
        return n == 0;
    }

private:
    std::array<int, 2> m_fds{-1, -1};
    int m_error = 0;
};

using Results = std::vector<std::pair<QString, QString>>;

// What the editor left: its own answer when it gave one whole, and for a value it did not
// write what this launcher wrote (the copy's values, which no launcher writes, are the store's:
// a copy is there for any customer's paste). An editor without an answer (one older than it)
// is reported from the store; but one that ended without its shut-down never wrote "Plandra"
// and "MapVal", so a "1" or a path there is another editor's: this launch's own are reported.
Results Report(const std::vector<SettingValue>& launch, const std::optional<AnswerValues>& answer,
               bool crashed) {
    const auto launched = [&](const ResultKey& k) -> std::optional<QString> {
        for (const SettingValue& v : launch)
            if (v.section == k.section && v.key == k.key) return v.value;
        return std::nullopt;
    };
    Results out;
    for (const ResultKey& k : ResultKeys()) {
        std::optional<QString> value;
        if (answer) {
            if (const auto it = answer->find(k.name); it != answer->end()) value = it->second;
            if (!value) value = launched(k);
        } else if (crashed &&
                   (k.name == QStringLiteral("Plandra") || k.name == QStringLiteral("MapVal"))) {
            value = launched(k);
        }
        out.emplace_back(k.name, value ? *value : GetSetting(k.section, k.key));
    }
    return out;
}

QString ValueOf(const Results& results, const QString& name) {
    for (const auto& [key, value] : results)
        if (key == name) return value;
    return QString();
}

void PrintResults(const Results& results, bool asJson) {
    QByteArray out;
    if (asJson) {
        QJsonObject obj;
        for (const auto& [key, value] : results)
            obj.insert(key, value);
        out = QJsonDocument(obj).toJson(QJsonDocument::Compact) + '\n';
    } else {
        for (const auto& [key, value] : results)
            out += (key + '=' + value + '\n').toUtf8();
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    TermSignals::Install();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Plandra"));
    QCoreApplication::setApplicationName(QStringLiteral("약도"));

    Options o;
    if (const auto status = Parse(QCoreApplication::arguments(), o)) return *status;
    if (o.untitled) {
        if (const QString stored = StoredMap(o); !stored.isEmpty()) {
            PrintErr(QStringLiteral(
                         "--new refused: customer %1 has a map (%2). An untitled map would show "
                         "its items on a blank background, and closing it without saving would "
                         "delete them. To reopen the map, run without --new; to start afresh on "
                         "purpose, reopen it, press 화면소거 (answer 예) and then 저 장.")
                         .arg(Code_Format(o.code), stored));
            return Usage;
        }
    }

    QProcess editor;
    bool ending = false;
    TermSignalNotifier notifier;
    QObject::connect(&notifier, &TermSignalNotifier::Received, [&] {
        ending = true;
        if (editor.state() != QProcess::NotRunning) editor.terminate();
    });

    // The turn of this launch, until the editor has read what is written now.
    auto lock = LaunchLock::Take([&] {
        QCoreApplication::processEvents();
        return !ending;
    });
    if (!lock) {
        PrintErr(
            ending
                ? QStringLiteral("ended while waiting for the launch lock %1").arg(LaunchLockPath())
                : QStringLiteral("another launch held the launch lock %1 for %2 seconds")
                      .arg(LaunchLockPath())
                      .arg(kLaunchLockWait.count()));
        return NotShutDown;
    }
    const std::vector<SettingValue> launch = LaunchValues(o);
    try {
        // One write of the file.
        SaveSettings(launch);
    } catch (const PlandraError& e) {
        // An editor started now would open whatever customer the store still names.
        PrintErr(QStringLiteral("cannot write the launch values: ") + e.Description());
        return NotShutDown;
    }
    // The editor closes the first once it has read the launch values, and writes its answer
    // to the second as it ends.
    ReadPipe pipe, answerPipe;
    for (const ReadPipe* p : {&pipe, &answerPipe}) {
        if (p->Error() != 0) {
            PrintErr(QStringLiteral("cannot start the editor: ") +
                     QString::fromLocal8Bit(std::strerror(p->Error())));
            return NotShutDown;
        }
    }

    editor.setProgram(o.editor);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kLaunchPipeVariable), QString::number(pipe.WriteEnd()));
    environment.insert(QString::fromLatin1(kLaunchAnswerVariable),
                       QString::number(answerPipe.WriteEnd()));
    editor.setProcessEnvironment(environment);
    // Only the editor inherits the pipes.
    editor.setChildProcessModifier([fd = pipe.WriteEnd(), answerFd = answerPipe.WriteEnd()] {
        ::fcntl(fd, F_SETFD, 0);
        ::fcntl(answerFd, F_SETFD, 0);
    });
    // The editor's own output goes to our error stream: standard output carries the results.
    editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&editor, &QProcess::readyReadStandardOutput, [&] {
        const QByteArray bytes = editor.readAllStandardOutput();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    });
    QObject::connect(&editor, &QProcess::finished, &app, &QCoreApplication::quit);
    QSocketNotifier readDone(pipe.ReadEnd(), QSocketNotifier::Read);
    QObject::connect(&readDone, &QSocketNotifier::activated, [&] {
        if (!pipe.Drain()) return;
        readDone.setEnabled(false);
        lock.reset();
    });
    // Read as it comes, so that the editor's write never waits on a full pipe.
    QByteArray answer;
    QSocketNotifier answerReady(answerPipe.ReadEnd(), QSocketNotifier::Read);
    QObject::connect(&answerReady, &QSocketNotifier::activated, [&] {
        if (answerPipe.Drain(&answer, kLaunchAnswerMax) || answer.size() > kLaunchAnswerMax)
            answerReady.setEnabled(false);
    });

    editor.start();
    const bool started = editor.waitForStarted(-1);
    pipe.CloseWriteEnd();
    answerPipe.CloseWriteEnd();
    if (started) {
        editor.closeWriteChannel();
        if (editor.state() != QProcess::NotRunning) app.exec();
    } else {
        PrintErr(QStringLiteral("cannot start the editor: ") + editor.errorString());
    }
    lock.reset();
    // The editor has ended: what it wrote is all there.
    answerPipe.Drain(&answer, kLaunchAnswerMax);
    const std::optional<AnswerValues> answered = LaunchAnswer_Parse(answer);
    if (!answer.isEmpty() && !answered)
        PrintErr(QStringLiteral("the editor's answer could not be read; reporting the settings "
                                "store"));

    const bool crashed = !started || editor.exitStatus() == QProcess::CrashExit;
    const Results results = Report(launch, answered, crashed);
    PrintResults(results, o.json);
    if (crashed || ValueOf(results, QStringLiteral("Plandra")) != QStringLiteral("1"))
        return NotShutDown;
    return ValueOf(results, QStringLiteral("OccurErr")) == QStringLiteral("1") ? ErrorReported
                                                                               : Normal;
}
