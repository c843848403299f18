// Bad input through the real editor window: damaged or foreign files, broken preferences and
// launch values, folders that cannot be used. Each is reported by its number, and nothing is
// lost: every file under the test's root is the same afterwards, except the settings and, where
// it is a valid database, the customer's own.
#include "Dao.h"
#include "EditorFixture.h"
#include "GobalMod.h"
#include "JpegWriter.h"
#include "Settings.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <map>

#include <sys/resource.h>
#include <sys/stat.h>

// Rows compared by what the editor stores and shows.
static bool operator==(const StoredRow& a, const StoredRow& b) {
    // Applied element by element when badInput compares the row vectors from before and after a
    // run; a StoredRow field not listed here could change unnoticed.
    return a.MSeq == b.MSeq && a.MPriority == b.MPriority && a.L == b.L && a.T == b.T &&
           a.R == b.R && a.B == b.B && a.picIndex == b.picIndex && a.IsDelete == b.IsDelete &&
           a.MString == b.MString && a.FontWidth == b.FontWidth && a.FontKind == b.FontKind;
}

namespace {
// What badInput puts on disk before the editor starts. The values travel through the test table as
// int and are cast back for the switch.
enum Setup {
    Plain,
    DbDamaged,
    DbNotADatabase,
    DbOtherSchema,
    BackNotAPicture,
    BackTruncated,
    BackHugeSize,
    MapsReadOnly,
    MapsIsAFile,
    DbFolderIsAFile
};

// Every file and folder under the root with a digest of its content.
std::map<QString, QByteArray> Snapshot(const QString& root, const QStringList& skip) {
    std::map<QString, QByteArray> out;
    // Hidden and System bring in dot files and entries such as fifos and broken links, so a stray
    // one shows up as new too.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Matches whole paths only: with 00042.mdb skipped, a file such as 00042.mdb-journal left
        // beside it would still be compared.
        if (skip.contains(path)) continue;
        QFile f(path);
        // Kept for whatever is not a readable regular file; for such an entry only its presence is
        // compared.
        QByteArray digest = "<folder>";
        if (it.fileInfo().isFile() && f.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        out[path.mid(root.size())] = digest;
    }
    return out;
}

// A failed check returns from this helper only: the row is marked failed, but the caller goes on.
// The parent folder has to exist already.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Works on its own copy and keeps the order of the remaining rows, which the vector comparison
// depends on.
std::vector<StoredRow> Live(std::vector<StoredRow> rows) {
    std::erase_if(rows, [](const StoredRow& r) { return r.IsDelete; });
    return rows;
}

// Rows for the seeded databases: one with text, one with a picture alone, and one marked deleted.
// After a run 1 and 2 have to be unchanged, while 4 may be gone. MSeq 3 is missing, so the keys
// have a gap.
const std::vector<SeedRow> kRows{
    {.MSeq = 1,
     .MPriority = 7,
     .L = 20,
     .T = 20,
     .R = 120,
     .B = 40,
     .MString = "길 건너",
     .picIndex = 1,
     .FontWidth = 9,
     .FontType = "보통",
     .FontKind = "굴림체"},
    {.MSeq = 2, .MPriority = 9, .L = 200, .T = 100, .R = 225, .B = 125, .picIndex = 2},
    {.MSeq = 4,
     .MPriority = 12,
     .L = 300,
     .T = 60,
     .R = 325,
     .B = 85,
     .picIndex = 3,
     .IsDelete = true}};

// A high-water mark, in kilobytes on Linux, that never falls. The difference of two readings is
// the growth beyond the earlier peak, even when the memory has been freed since.
long PeakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Restores the working folder: a relative path written by mistake lands under the test's root.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& dir) : m_saved(QDir::currentPath()) {
        QDir::setCurrent(dir);
    }
    ~CurrentFolder() { QDir::setCurrent(m_saved); }

private:
    QString m_saved;
};
} // namespace

// Each row drives the editor window inside this process with scripted dialogs, so the messages it
// shows can be read back afterwards from run.dialogs.
class TstBadInput : public QObject {
    Q_OBJECT
private slots:
    // settings: "section/key=value" written after the launch values (%ROOT% is the test's root);
    // save: the save button is pressed after start-up; poke: a stamp, a click on the canvas and
    // the save button after a start-up that ended early; number: the first message's error
    // number; store: that message is the database's own; ownDb: the customer's database is a
    // valid one, which the run may write.
    void badInput_data() {
        // The values of a row are streamed in the order of these columns, while badInput fetches
        // them by name; a new column needs a value in every row.
        QTest::addColumn<int>("setup");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("poke");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("store");
        QTest::addColumn<bool>("ownDb");
        const QStringList none;
        QTest::newRow("damaged database")
            << int(DbDamaged) << none << false << true << 26 << true << false;
        QTest::newRow("not a database")
            << int(DbNotADatabase) << none << false << false << 26 << true << false;
        // This file is a valid database, but not one of the editor's. With ownDb false it stays in
        // the snapshot, so not a byte of it may change.
        QTest::newRow("database of another schema")
            << int(DbOtherSchema) << none << false << true << 1 << true << false;
        QTest::newRow("background not a picture")
            << int(BackNotAPicture) << none << false << false << 481 << false << true;
        QTest::newRow("truncated background")
            << int(BackTruncated) << none << false << false << 481 << false << true;
        // Decoded at 4 bytes a pixel this would take about 3.6 GB, against the 200 MB of growth
        // badInput allows, so the size has to be refused before the pixels are allocated.
        QTest::newRow("background declaring 30000 x 30000 pixels")
            << int(BackHugeSize) << none << false << false << 481 << false << true;
        // In the rows on preferences, abc, 1.5 and 99999999999999999999 are expected to give 13,
        // while whole numbers outside their range, 99 and -5, give 380.
        QTest::newRow("font position not a number")
            << int(Plain) << QStringList{"환경설정/글꼴=abc"} << false << false << 13 << false
            << true;
        QTest::newRow("size position outside its list")
            << int(Plain) << QStringList{"환경설정/글꼴크기=99"} << false << false << 380 << false
            << true;
        QTest::newRow("style position a fraction")
            << int(Plain) << QStringList{"환경설정/글꼴유형=1.5"} << false << false << 13 << false
            << true;
        QTest::newRow("negative colour") << int(Plain) << QStringList{"환경설정/Fore=-5"} << false
                                         << false << 380 << false << true;
        QTest::newRow("colour beyond any integer")
            << int(Plain) << QStringList{"환경설정/Back=99999999999999999999"} << false << false
            << 13 << false << true;
        // With poke set, the stamp, the click and the save follow the refused code; a file they
        // left elsewhere under the test's root would appear in the second snapshot.
        QTest::newRow("code climbing out of the folder")
            << int(Plain) << QStringList{"사용자/Code=../x"} << false << true << 1001 << false
            << true;
        QTest::newRow("code with a separator") << int(Plain) << QStringList{"사용자/Code=1/2"}
                                               << false << false << 1001 << false << true;
        QTest::newRow("code of a letter")
            << int(Plain) << QStringList{"사용자/Code=a"} << false << true << 1001 << false << true;
        // The folder name old.maps has a dot while the file name 00042 has none, and 1002 is
        // expected all the same.
        QTest::newRow("map value without a dot")
            << int(Plain) << QStringList{"사용자/MapVal=%ROOT%/old.maps/00042"} << false << false
            << 1002 << false << true;
        // In the three maps folder rows only the folder setting is bad: MapVal still names the
        // good picture in the usual folder.
        QTest::newRow("maps folder missing at save")
            << int(Plain) << QStringList{"경로설정/Map경로=%ROOT%/missing/"} << true << false << 76
            << false << true;
        QTest::newRow("maps folder is a regular file")
            << int(MapsIsAFile) << QStringList{"경로설정/Map경로=%ROOT%/plain/"} << true << false
            << 76 << false << true;
        QTest::newRow("read-only maps folder")
            << int(MapsReadOnly) << QStringList{"경로설정/Map경로=%ROOT%/locked/"} << true << false
            << 70 << false << true;
        // ownDb is false because no database can lie below MapDb once a regular file has taken its
        // name.
        QTest::newRow("database folder is a regular file")
            << int(DbFolderIsAFile) << none << false << true << 76 << false << false;
    }

    void badInput() {
        QFETCH(int, setup);
        QFETCH(QStringList, settings);
        QFETCH(bool, save);
        QFETCH(bool, poke);
        QFETCH(int, number);
        QFETCH(bool, store);
        QFETCH(bool, ownDb);

        TestEnv env;
        // Declared after env and so destroyed before it: the process leaves the temporary folder
        // before that is removed.
        const CurrentFolder cwd(env.Root());
        // The program-level values as a new process has them.
        CustCode.clear();
        MapFolder.clear();
        MapValue.clear();
        IsNewMap = false;

        // Another customer's map and an unrelated file, which no run may touch.
        const QString maps = env.MapsDir();
        MakePicture(maps + "00007.jpg", QSize(490, 325), Qt::cyan);
        MakePicture(maps + "00007_Back.jpg", QSize(490, 325), Qt::magenta);
        WriteBytes(env.AppDir() + "/notes.txt", "kept as it is");
        if (setup != DbFolderIsAFile) SeedDatabase(env, "00007", kRows);
        // The customer's map from an earlier run.
        MakePicture(maps + "00042.jpg", QSize(490, 325), Qt::green);
        MakePicture(maps + "00042_Back.jpg", QSize(490, 325), Qt::yellow);
        const QString db = env.DbDir() + "00042.mdb";
        if (ownDb) SeedDatabase(env, "00042", kRows);

        switch (Setup(setup)) {
        case Plain: break;
        case DbDamaged: {
            // The 16 bytes, closing zero included, are the signature of an SQLite 3 file, so the
            // damage begins only after it. The length is passed because a plain C string would
            // stop at the zero. The filler is arithmetic and the same in every run: i = 0 gives
            // 13, i = 1 gives 7932 % 251 = 151.
            QByteArray bytes("SQLite format 3\0", 16);
            for (int i = 0; i < 8192; ++i)
                bytes += char((i * 7919 + 13) % 251);
            WriteBytes(db, bytes);
            break;
        }
        case DbNotADatabase: WriteBytes(db, ReadBytes(maps + "00042.jpg")); break;
        case DbOtherSchema: {
            auto other = Workspace::Default().CreateDatabase(db);
            other->Execute("CREATE TABLE Customer (Name TEXT, Phone TEXT)");
            other->Execute("INSERT INTO Customer VALUES ('홍길동', '02-000-0000')");
            // Closed before the snapshot and the editor's start, so that both meet a finished file
            // that the test no longer holds open.
            other->Close();
            break;
        }
        case BackNotAPicture: WriteBytes(maps + "00042_Back.jpg", "not a picture at all"); break;
        case BackTruncated: {
            // The first half keeps the JPEG signature, so the file still begins like a picture and
            // then breaks off.
            const QByteArray whole = ReadBytes(maps + "00042_Back.jpg");
            WriteBytes(maps + "00042_Back.jpg", whole.left(whole.size() / 2));
            break;
        }
        case BackHugeSize: {
            // A small picture whose frame header claims a size no background has.
            QImage small(16, 16, QImage::Format_RGB32);
            small.fill(Qt::red);
            Jpeg32 writer;
            QByteArray bytes = writer.Encode(small);
            // FF C0 marks the baseline frame header. Two length bytes and one precision byte
            // follow it, which puts the height at sof + 5 and the width at sof + 7, high byte
            // first. 30000 is 0x7530, so 0x75 and 0x30 are written.
            const qsizetype sof = bytes.indexOf("\xFF\xC0");
            QVERIFY(sof > 0);
            for (const qsizetype at : {sof + 5, sof + 7}) {
                bytes[at] = char(30000 >> 8);
                bytes[at + 1] = char(30000 & 0xFF);
            }
            WriteBytes(maps + "00042_Back.jpg", bytes);
            break;
        }
        case MapsReadOnly: {
            // As root the whole row runs again in a child process, which gets false here and
            // carries on below; this process returns before it opens an editor.
            if (RerunRowUnprivileged()) return;
            const QString locked = env.Root() + "/locked";
            QVERIFY(QDir().mkpath(locked));
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
            // Tries a real write rather than reading the permission bits, so a system that ignores
            // them fails the row here with a clear reason.
            QFile probe(locked + "/probe");
            const bool writable = probe.open(QIODevice::WriteOnly);
            probe.remove();
            QVERIFY2(!writable, "permissions do not stop this user from writing");
            break;
        }
        case MapsIsAFile: WriteBytes(env.Root() + "/plain", "a file, not a folder"); break;
        case DbFolderIsAFile:
            QVERIFY(QDir(env.DbDir()).removeRecursively());
            WriteBytes(env.AppDir() + "/MapDb", "a file, not a folder");
            break;
        }

        EditorRun run(env);
        const QString mapVal = maps + "00042.jpg";
        run.Launch("42", mapVal);
        QString launchedMapVal = mapVal;
        for (const QString& s : settings) {
            // Splits at the first slash and the first '=': 사용자/MapVal=%ROOT%/old.maps/00042 gives
            // the section 사용자, the key MapVal and a value that keeps its own slashes.
            const qsizetype slash = s.indexOf('/'), eq = s.indexOf('=');
            const QString key = s.mid(slash + 1, eq - slash - 1);
            const QString value = QString(s.mid(eq + 1)).replace("%ROOT%", env.Root());
            SaveSetting(s.left(slash), key, value);
            // The check of MapVal after the run has to expect what the row wrote last, not what
            // Launch was given.
            if (key == "MapVal") launchedMapVal = value;
        }
        const std::vector<StoredRow> rowsBefore =
            ownDb ? ReadRows(env, "00042") : std::vector<StoredRow>();
        // The settings change in any run, if only through OccurErr. A valid customer database is
        // compared by its rows instead of its bytes, since purging marked rows rewrites the file.
        QStringList changeable{SettingsFilePath(), SettingsFilePath() + ".lock"};
        if (ownDb) changeable << db;
        const auto before = Snapshot(env.Root(), changeable);

        // Read after the snapshot, so the files loaded for the digests do not count as the
        // editor's growth.
        const long peakBefore = PeakMemoryKb();
        FrmMap& w = run.Open();
        // No input makes the editor allocate far beyond what a map needs.
        QVERIFY2(PeakMemoryKb() - peakBefore < 200 * 1024,
                 qPrintable(QString("peak grew by %1 kB").arg(PeakMemoryKb() - peakBefore)));
        if (save) QTest::mouseClick(w.btnSave, Qt::LeftButton);
        // Whatever these three actions write after a failed start is caught by the snapshot and
        // row comparisons below.
        if (poke) {
            w.tbrButton[9]->trigger();
            QTest::mouseClick(w.Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
            QTest::mouseClick(w.btnSave, Qt::LeftButton);
        }
        run.Close();
        QVERIFY(w.ShutDownDone());

        const auto& shown = run.dialogs.shown;
        QVERIFY(!shown.empty());
        // Only the first message has to carry the expected number; later ones may follow from it
        // and are checked for their form alone.
        const QString first = shown.front().request.text;
        // The line break after the number is part of the prefix: without it an expected 1 would
        // also accept 13 or 1001.
        const QString prefix =
            store
                ? QString("데이터베이스 파일을 오픈하는 중 오류발생\n오류 번호 : %1\n").arg(number)
                : QString("오류 번호 : %1\n\r오류 내용 : ").arg(number);
        QVERIFY2(first.startsWith(prefix), qPrintable(first));
        // The save question is the exit prompt for this customer's map. A box with any other text
        // fails the row.
        for (const auto& s : shown) {
            const QString& t = s.request.text;
            QVERIFY2(t.startsWith("오류 번호 : ") || t.startsWith("데이터베이스 파일을 오픈하는") ||
                         t == "00042.jpg를 저장하시겠습니까?",
                     qPrintable(t));
        }
        // The error flag has to be still set once the window has closed.
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString("1"));
        QVERIFY(run.dialogs.popups.empty());
        // The launcher's record of the map survives a run that failed.
        QCOMPARE(GetSetting("사용자", "MapVal"), launchedMapVal);

        // The window is destroyed first, so that rows and files are read after its destructor has
        // run.
        run.w.reset();
        // Marked rows are purged at every shut-down; the live ones all stay.
        if (ownDb) QVERIFY(Live(ReadRows(env, "00042")) == Live(rowsBefore));
        // A snapshot holds names and contents but no permissions, so giving write access back does
        // not show as a change.
        if (setup == MapsReadOnly)
            QFile::setPermissions(env.Root() + "/locked",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const auto after = Snapshot(env.Root(), changeable);
        // This pass finds entries that are new or changed; one that has vanished is not in after
        // at all, so the second loop looks for it from the other side.
        for (const auto& [path, digest] : after)
            QVERIFY2(before.count(path) && before.at(path) == digest,
                     qPrintable("new or changed: " + path));
        for (const auto& [path, digest] : before)
            QVERIFY2(after.count(path), qPrintable("missing: " + path));
    }

    // Something other than a file at the settings store's name: the launcher and the editor
    // report that the store cannot be written, at once; neither waits on it.
    void settingsStoreIsNotAFile_data() {
        QTest::addColumn<QString>("kind");
        // A folder cannot be opened for writing at all, whereas opening a fifo can block until its
        // other end is opened. The link puts the fifo behind a name that is itself a symbolic
        // link.
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to a fifo") << "link";
    }
    void settingsStoreIsNotAFile() {
        QFETCH(QString, kind);
        TestEnv env;
        const QString store = SettingsFilePath();
        QVERIFY(QDir().mkpath(QFileInfo(store).absolutePath()));
        // For the link the fifo lies beside the store and the store's name points to it; for a
        // plain fifo it takes the store's name itself.
        const QString fifo = kind == "link" ? env.Root() + "/fifo" : store;
        if (kind == "folder")
            QVERIFY(QDir().mkpath(store));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (kind == "link") QVERIFY(QFile::link(fifo, store));

        QProcess launcher;
        QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
        // TestEnv redirects this process only. The launcher is a separate one and learns the same
        // two folders from its environment.
        penv.insert("XDG_CONFIG_HOME", env.Root() + "/config");
        penv.insert("PLANDRA_APP_DIR", env.AppDir());
        launcher.setProcessEnvironment(penv);
        launcher.start(PLANDRA_LAUNCH_EXE, {"--code", "42"});
        // The limit turns a launcher blocked on the fifo into a failed row; it is killed so that
        // no process is left behind.
        const bool ended = launcher.waitForFinished(20000);
        if (!ended) launcher.kill();
        QVERIFY2(ended, "the launcher waits on the store");
        QCOMPARE(launcher.exitCode(), 2);
        QVERIFY(QString::fromUtf8(launcher.readAllStandardError()).contains(store));
        // No editor was started.
        QVERIFY(!QFileInfo::exists(env.DbDir()));

        // Launch is not called, as there is no store to hold launch values. The first message has
        // to come from the start-up itself and name the store's path.
        EditorRun run(env);
        run.Open();
        QVERIFY(!run.dialogs.shown.empty());
        const QString first = run.dialogs.shown.front().request.text;
        QVERIFY2(first.startsWith("오류 번호 : 1005\n\r") && first.contains(store),
                 qPrintable(first));
        run.Close();
    }
};

// Supplies a main that runs every row in one process, which is why badInput resets the
// program-level values itself. The moc file is included below because the Q_OBJECT class is
// declared in a source file.
QTEST_MAIN(TstBadInput)
#include "tst_badinput.moc"
