/*
 * Exercises the platform helpers mostly against real files: colour and 16-bit conversions, the
 * settings file, atomic and staged writes, the JPEG writer, Korean error texts and the parsing of
 * a launch answer. A test that touches the disk builds a TestEnv first and works below its Root(),
 * where the settings file lies too. Expected failures arrive as PlandraError and are told apart by
 * Number(). Process-wide state that a test changes, such as the current dialog service, an
 * environment variable or the file size limit, is put back before the checks or by a scope guard,
 * so a failing test does not disturb the next.
 */
#include "Colors.h"
#include "ErrorConvention.h"
#include "FileSystem.h"
#include "JpegWriter.h"
#include "LaunchAnswer.h"
#include "Numbers.h"
#include "PlandraError.h"
#include "ScriptedDialogs.h"
#include "Settings.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

// Qt Test calls the private slots in the order declared; a slot ending in _data is no test but
// fills the table for its namesake, which then runs once per row. A failed QCOMPARE or QVERIFY
// returns from the slot it stands in, so clean-up written after a check is skipped when that check
// fails.
class TstPlatform : public QObject {
    Q_OBJECT
private slots:
    // The integer holds red in its low byte and blue in its high one, the reverse of QRgb. So 255
    // is pure red, 0xFF0000 is blue, and 0x123456 splits into blue 0x12, green 0x34 and red 0x56;
    // that row, with three different bytes, would show any swap.
    void colors_data() {
        QTest::addColumn<int>("bgr");
        QTest::addColumn<QColor>("qt");
        QTest::newRow("red") << 255 << QColor(255, 0, 0);
        QTest::newRow("white") << 16777215 << QColor(255, 255, 255);
        QTest::newRow("blue") << 0xFF0000 << QColor(0, 0, 255);
        QTest::newRow("mixed") << 0x123456 << QColor(0x56, 0x34, 0x12);
    }
    // Both directions are checked on each row, so the two conversions must be exact inverses for
    // these values.
    void colors() {
        QFETCH(int, bgr);
        QFETCH(QColor, qt);
        QCOMPARE(ToQColor(bgr), qt);
        QCOMPARE(FromQColor(qt), bgr);
    }

    // A half goes to the even neighbour: 2.5 gives 2 while 3.5 gives 4. Spaces around the number
    // are accepted, but empty text and a lone minus are type mismatches, not zero. 32768 is one
    // past the 16-bit maximum and must raise instead of wrapping.
    void toInt16_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -1: type mismatch, -2: overflow
        QTest::newRow("plain") << "3" << 3;
        QTest::newRow("spaces") << "  3 " << 3;
        QTest::newRow("half down to even") << "2.5" << 2;
        QTest::newRow("half up to even") << "3.5" << 4;
        QTest::newRow("max") << "32767" << 32767;
        QTest::newRow("too big") << "32768" << -2;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("minus alone") << "-" << -1;
        QTest::newRow("letters") << "abc" << -1;
    }
    void toInt16() {
        QFETCH(QString, text);
        QFETCH(int, value);
        // For the error rows the call must throw: a value returned instead is compared with the
        // marker -1 or -2 and fails. In the catch, -1 asks for TypeMismatch and -2 for Overflow.
        try {
            const int v = ToInt16(text);
            QCOMPARE(v, value);
        } catch (const PlandraError& e) {
            QCOMPARE(e.Number(), value == -1 ? long(ErrNo::TypeMismatch) : long(ErrNo::Overflow));
        }
    }

    // 32766 + 1 is the largest std::int16_t; one step further must raise, not wrap round to
    // -32768.
    void increment16Overflows() {
        QCOMPARE(Increment16(32766), std::int16_t(32767));
        QVERIFY_THROWS_EXCEPTION(PlandraError, Increment16(32767));
    }

    void settingsRoundTrip() {
        TestEnv env;
        // A key that was never saved reads as empty text and raises nothing.
        QCOMPARE(GetSetting("사용자", "Code"), QString());
        SaveSetting("사용자", "Code", "42");
        QCOMPARE(GetSetting("사용자", "Code"), QString("42"));
        // Guards the user's own settings: if the path lay outside the test root, the saves in
        // these tests would write to the real file.
        QVERIFY(SettingsFilePath().startsWith(env.Root()));
    }

    // Lines as another program writes them: the value is the whole text after "=", also after
    // this program has written other keys to the same file.
    void settingsKeepWholeText_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // QSettings splits an unquoted value at its commas into a list; here the comma and the
        // space after it have to come back as they stand.
        QTest::newRow("path with a comma")
            << QByteArray("[사용자]\nMapVal=/maps/kim, 00042.jpg") << "사용자"
            << "MapVal"
            << "/maps/kim, 00042.jpg";
        QTest::newRow("address with a comma")
            << QByteArray("[인쇄]\nAddr=서울시 중구, 세종대로 1") << "인쇄"
            << "Addr"
            << "서울시 중구, 세종대로 1";
        // The row ends in \r and the test adds \n, so both lines end in CRLF. The \r must go with
        // the line end, while the spaces inside the value, two of them before the c, must stay.
        QTest::newRow("comma without a space, spaces kept")
            << QByteArray("[인쇄]\r\nAddr=a,b ,  c\r") << "인쇄"
            << "Addr"
            << "a,b ,  c";
        // The semicolon does not start a comment here; the text after it belongs to the value.
        QTest::newRow("semicolon") << QByteArray("[인쇄]\nCust=김; 이") << "인쇄"
                                   << "Cust"
                                   << "김; 이";
        // Quotes that enclose the whole value are dropped and \" inside them becomes a plain
        // quote, so the stored "a, \"b\"" reads as a, "b".
        QTest::newRow("quoted") << QByteArray("[인쇄]\nCust=\"a, \\\"b\\\"\"") << "인쇄"
                                << "Cust"
                                << "a, \"b\"";
        // %U and four hex digits stand for one UTF-16 unit, so %UACBD is U+ACBD. Section and key
        // names are both unescaped before they are compared; in the key, the plain letters Map
        // stand beside escaped ones.
        QTest::newRow("names as Qt escapes them")
            << QByteArray("[%UACBD%UB85C%UC124%UC815]\nMap%UACBD%UB85C=/m/") << "경로설정"
            << "Map경로"
            << "/m/";
        // As Qt's own INI writer leaves a value with spaces, quotes and a backslash.
        QTest::newRow("written by Qt")
            << QByteArray("[%UC778%UC1C4]\nCust=\" \xEA\xB9\x80 \\\"x\\\" \\\\ \"") << "인쇄"
            << "Cust"
            << " 김 \"x\" \\ ";
    }
    void settingsKeepWholeText() {
        QFETCH(QByteArray, line);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        TestEnv env;
        // QFile creates the file but not its folder, so the folder has to be there before the
        // open.
        QDir().mkpath(QFileInfo(SettingsFilePath()).absolutePath());
        QFile f(SettingsFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(line + "\n");
        f.close();
        QCOMPARE(GetSetting(section, key), value);
        // No row uses this section, so the save has to add a section to a file this program did
        // not write and carry the existing line over unchanged in meaning.
        SaveSetting("환경설정", "Plandra", "0");
        QCOMPARE(GetSetting(section, key), value);
        QCOMPARE(GetSetting("환경설정", "Plandra"), QString("0"));
    }

    void settingsWrittenReadBack_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("stored"); // the line in the file; empty: not checked
        // Only spaces at the ends call for quotes in the file; commas and semicolons are stored
        // bare. The rows with quotes, a backslash or a line break pin no stored form and check
        // only that the value comes back.
        QTest::newRow("comma, left as it is")
            << "서울시 중구, 세종대로 1" << QByteArray("Addr=서울시 중구, 세종대로 1");
        QTest::newRow("semicolon") << "a; b" << QByteArray("Addr=a; b");
        QTest::newRow("spaces around") << "  a  " << QByteArray("Addr=\"  a  \"");
        QTest::newRow("quotes and backslash") << "\"x\" \\y" << QByteArray();
        QTest::newRow("line break") << "a\nb\tc" << QByteArray();
        QTest::newRow("empty") << "" << QByteArray("Addr=");
    }
    void settingsWrittenReadBack() {
        QFETCH(QString, value);
        QFETCH(QByteArray, stored);
        TestEnv env;
        SaveSetting("인쇄", "Addr", value);
        QCOMPARE(GetSetting("인쇄", "Addr"), value);
        QFile f(SettingsFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // The section name must stand in the file as plain UTF-8, not in the %U form that the
        // reader also accepts.
        QVERIFY(text.contains("[인쇄]\n"));
        // The added line end pins the whole line: "Addr=" alone would be found before any value,
        // but "Addr=\n" matches only an empty one.
        if (!stored.isEmpty()) QVERIFY2(text.contains(stored + '\n'), text.constData());
    }

    // A write of what the store holds already leaves the file as it is (no new copy of it, no
    // lock, no flush); a write that changes one of its values writes them all.
    void settingsUnchangedAreNotWritten() {
        TestEnv env;
        const std::vector<SettingValue> launch{{"환경설정", "Plandra", "0"},
                                               {"환경설정", "MapChange", "0"}};
        SaveSettings(launch);
        // The inode number serves as the witness of a write: a save that writes puts a new file at
        // the path, which changes the number, and a skipped save keeps it. 0 means that stat
        // failed.
        const auto inode = [] {
            struct stat st {};
            return ::stat(QFile::encodeName(SettingsFilePath()).constData(), &st) == 0 ? st.st_ino
                                                                                       : ino_t(0);
        };
        const ino_t written = inode();
        QVERIFY(written != 0);
        SaveSettings(launch);
        // The same must hold for a SettingsStore made after the file was written, not just for the
        // free function.
        SettingsStore store;
        store.Save(launch);
        QCOMPARE(inode(), written);
        // An absent key is a change, even to the empty text it reads as.
        SaveSettings({{"환경설정", "Plandra", "0"}, {"인쇄", "Cust", ""}});
        QVERIFY(inode() != written);
        // Each step compares with the file just before it, not with the first one, because a file
        // system may hand out a freed inode number again.
        const ino_t second = inode();
        // One pair is unchanged and one differs: MapChange goes from 0 to 1. That single
        // difference must cause a write, and Plandra must still read 0 after it.
        SaveSettings({{"환경설정", "Plandra", "0"}, {"환경설정", "MapChange", "1"}});
        QVERIFY(inode() != second);
        QCOMPARE(GetSetting("환경설정", "MapChange"), QString("1"));
        QCOMPARE(GetSetting("환경설정", "Plandra"), QString("0"));
        QCOMPARE(SettingsStore().Get("인쇄", "Cust"), QString());
    }

    // A store that cannot be written (its folder is a file): the write raises with the file's
    // path, and the error convention reports both failures without failing itself.
    void settingsWriteFailureIsReported() {
        TestEnv env;
        // The parent is created, then a plain file is put where the settings folder should be.
        // Unlike a permission bit, this stops the write for root as well.
        const QString folder = QFileInfo(SettingsFilePath()).absolutePath();
        QDir().mkpath(QFileInfo(folder).absolutePath());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        try {
            SaveSetting("사용자", "Code", "42");
            QFAIL("the write did not fail");
        } catch (const PlandraError& e) {
            QCOMPARE(e.Number(), long(ErrNo::SettingsWrite));
            QVERIFY2(e.Description().contains(SettingsFilePath()), qPrintable(e.Description()));
        }
        // One failure leads to two messages. The raised overflow is shown first; the convention
        // then tries to store its OccurErr flag, which hits the same blocked folder and gives the
        // second message, number 1005. It still has to return false and let nothing escape.
        ScriptedDialogs dialogs;
        DialogService::SetCurrent(&dialogs);
        const bool ok = ErrorConvention([] { RaiseError(ErrNo::Overflow); });
        // Reset before the checks: the dialogs object lives on this stack frame, and a failed
        // check would return with the service still pointing at it.
        DialogService::SetCurrent(nullptr);
        QVERIFY(!ok);
        QCOMPARE(dialogs.shown.size(), std::size_t(2));
        QCOMPARE(dialogs.shown[0].request.text, QString("오류 번호 : 6\n\r오류 내용 : 오버플로"));
        QVERIFY(dialogs.shown[1].request.text.startsWith("오류 번호 : 1005\n\r"));
        QVERIFY(dialogs.shown[1].request.text.contains(SettingsFilePath()));
    }

    void errorConventionReports() {
        TestEnv env;
        ScriptedDialogs dialogs;
        DialogService::SetCurrent(&dialogs);
        // Stays false only if the raise leaves the body at once; the convention must not resume
        // after the failing statement.
        bool after = false;
        const bool ok = ErrorConvention([&] {
            RaiseError(ErrNo::Overflow);
            after = true;
        });
        DialogService::SetCurrent(nullptr);
        QVERIFY(!ok);
        QVERIFY(!after);
        QCOMPARE(dialogs.shown.size(), std::size_t(1));
        const MsgBoxRequest& r = dialogs.shown[0].request;
        // The text is compared whole, including the line break written as \n\r, in that order, and
        // the number 6 for an overflow.
        QCOMPARE(r.text, QString("오류 번호 : 6\n\r오류 내용 : 오버플로"));
        QCOMPARE(r.title, QString("Plandra"));
        QCOMPARE(r.buttons, MsgButtons::OkOnly);
        QCOMPARE(r.icon, MsgIcon::None);
        // Besides the message, the failure leaves a mark in the settings, where it can be read
        // after the dialog is gone.
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString("1"));
    }

    // The rule the editor applies to itself and the launcher to the editor's file.
    void appFolderOfAProgram() {
        TestEnv env;
        const QByteArray before = qgetenv("PLANDRA_APP_DIR");
        // The guard runs on every way out, also when a check fails and returns early. It is
        // declared after env, so the variable is restored before env is destroyed.
        const auto restore = qScopeGuard([&] { qputenv("PLANDRA_APP_DIR", before); });
        // When set, the variable wins over the other rules, as the end of this test shows, so it
        // must be gone while those are checked.
        qunsetenv("PLANDRA_APP_DIR");
        const QString data =
            QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        // A plain folder, even a writable one, is an installed program's: the data folder.
        QCOMPARE(AppFolderOf(env.Root() + "/"), data);
        // A portable folder and the build tree keep the files beside the program.
        QVERIFY(QDir().mkpath(env.Root() + "/portable") && QDir().mkpath(env.Root() + "/tree/src"));
        // The markers sit at different levels: plandra.portable in the program's own folder,
        // CMakeCache.txt one level above it, so tree/src is recognised through its parent tree.
        for (const QString& marker : {env.Root() + "/portable/plandra.portable",
                                      env.Root() + "/tree/CMakeCache.txt"}) {
            QFile f(marker);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(AppFolderOf(env.Root() + "/portable"), env.Root() + "/portable");
        QCOMPARE(AppFolderOf(env.Root() + "/tree/src"), env.Root() + "/tree/src");
        // A folder that cannot be written (here: one that is not there).
        QCOMPARE(AppFolderOf(env.Root() + "/missing"), data);
        // The same root that gave the data folder above now gives the folder from the variable,
        // and the slash at its end is dropped.
        qputenv("PLANDRA_APP_DIR", QFile::encodeName(env.Root() + "/app/"));
        QCOMPARE(AppFolderOf(env.Root()), env.AppDir());
    }

    void atomicWriteReplacesAndLeavesNoTemporary() {
        TestEnv env;
        const QString path = env.Root() + "/a.bin";
        // The first write creates the file and the second replaces it, so both cases are covered.
        WriteFileAtomic(path, "old");
        WriteFileAtomic(path, "new");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new"));
        // Hidden files are listed too, because a temporary has a name starting with a dot and
        // would otherwise go unseen.
        QCOMPARE(QDir(env.Root()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.bin"});
        // A missing folder is an error; the write does not create it.
        QVERIFY_THROWS_EXCEPTION(PlandraError, WriteFileAtomic(env.Root() + "/missing/x", "x"));
    }

    // A staged file stays beside the target, out of sight, until committed; one never committed
    // leaves the old content and nothing else.
    void stagedFileReplacesOnlyWhenCommitted() {
        TestEnv env;
        const QString path = env.Root() + "/a.bin";
        WriteFileAtomic(path, "old");
        auto content = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QStringList alone{"a.bin"};
        {
            // While the object lives there are two files: a.bin with the old content and the
            // hidden staged one. Leaving the block without Commit() makes the destructor delete
            // the staged file.
            StagedFile staged(path, "dropped");
            QCOMPARE(content(), QByteArray("old"));
            QCOMPARE(QDir(env.Root()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        }
        QCOMPARE(content(), QByteArray("old"));
        QCOMPARE(QDir(env.Root()).entryList(QDir::Files | QDir::Hidden), alone);
        // This object lives to the end of the slot, so the checks after Commit() see the replaced
        // file while it still exists.
        StagedFile staged(path, "new");
        staged.Commit();
        QCOMPARE(content(), QByteArray("new"));
        QCOMPARE(QDir(env.Root()).entryList(QDir::Files | QDir::Hidden), alone);

        // Under a name of the caller's, kept: it stays for whoever finishes it; never created
        // over a file that stands at that name.
        {
            // Keep() makes the destructor leave the staged file in place, yet the target still
            // reads "new", since keeping is not committing.
            StagedFile kept(path, "kept", ".staged.a.bin");
            kept.Keep();
        }
        QCOMPARE(content(), QByteArray("new"));
        QCOMPARE(QDir(env.Root()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{".staged.a.bin", "a.bin"}));
        // The name is taken by the kept file, so the constructor must raise. It must also leave
        // that file alone: the next check finds "kept" in it, neither overwritten nor removed.
        QVERIFY_THROWS_EXCEPTION(PlandraError, StagedFile(path, "again", ".staged.a.bin"));
        QCOMPARE(ReadBytes(env.Root() + "/.staged.a.bin"), QByteArray("kept"));
    }

    // A write cut short by the system (here the file size limit, as a full disk would) names
    // the system's reason and the file, and leaves the old content and no temporary.
    void failedWriteGivesTheSystemsReason() {
        TestEnv env;
        const QString path = env.Root() + "/a.bin";
        WriteFileAtomic(path, "old");
        // By default SIGXFSZ ends the process when a write passes the limit. With the signal
        // ignored, the write fails with EFBIG instead, which is the error under test.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // Only the soft limit is lowered, which lets the process raise it again afterwards. The
        // 100000 bytes written below go far beyond 4096, while "old" was stored before the limit
        // applied.
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The error is carried out of the catch so that the limit and the signal handler are
        // restored before any check can return; otherwise later tests would run under the small
        // limit.
        std::optional<PlandraError> error;
        try {
            WriteFileAtomic(path, QByteArray(100000, 'x'));
        } catch (const PlandraError& e) {
            error = e;
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QVERIFY(error);
        QCOMPARE(error->Number(), long(EFBIG));
        QCOMPARE(error->Description(), "파일이 너무 큽니다. (" + path + ")");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
        QCOMPARE(QDir(env.Root()).entryList(QDir::Files), QStringList{"a.bin"});
    }

    // File errors read in Korean and name the path: a folder that is a loop of links, a name
    // longer than the file system takes, and every other number the system may report.
    void fileErrorsReadInKorean_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("err");
        QTest::addColumn<QString>("text");
        // An empty folder means the test root itself. The second row's name has 300 + 4 = 304
        // characters, over the 255 bytes that common Linux file systems allow for one name.
        QTest::newRow("loop of links")
            << "loop" << "a.jpg" << ELOOP
            << "심볼릭 링크가 너무 여러 번 이어지거나 자기 자신을 가리킵니다.";
        QTest::newRow("name too long") << QString() << QString(300, 'n') + ".jpg" << ENAMETOOLONG
                                       << "파일 이름이나 경로가 너무 깁니다.";
    }
    void fileErrorsReadInKorean() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(int, err);
        QFETCH(QString, text);
        TestEnv env;
        QString dir = env.Root();
        if (!folder.isEmpty()) {
            dir += "/" + folder;
            // The link's target is its own path, so resolving any name below it never ends and the
            // system reports ELOOP.
            QVERIFY(QFile::link(dir, dir));
        }
        const QString path = dir + "/" + name;
        std::optional<PlandraError> error;
        try {
            WriteFileAtomic(path, "picture");
        } catch (const PlandraError& e) {
            error = e;
        }
        QVERIFY(error);
        QCOMPARE(error->Number(), long(err));
        QCOMPARE(error->Description(), text + " (" + path + ")");
    }
    // Each text from 1 to 133 needs at least one Hangul syllable (U+AC00 to U+D7A3) and no ASCII
    // letter, so an English system message fails even when Korean stands beside it. The path is
    // passed empty because its letters would count as Latin.
    void everyErrnoReadsInKorean() {
        for (int err = 1; err < 134; ++err) {
            const QString text = PlandraError::FromErrno(err, QString()).Description();
            bool hangul = false, latin = false;
            for (QChar c : text) {
                hangul = hangul || (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3);
                latin = latin || (c.unicode() < 128 && c.isLetter());
            }
            QVERIFY2(hangul && !latin, qPrintable(QString("%1: %2").arg(err).arg(text)));
        }
    }

    void jpegIsFullChroma() {
        TestEnv env;
        // A thin red line on white: 4:2:0 would smear it to pink.
        QImage img(490, 325, QImage::Format_RGB32);
        // The line is one pixel high. With 4:2:0, colour is stored at half the resolution in both
        // directions, so the red would share its colour sample with a white row.
        img.fill(Qt::white);
        for (int x = 10; x < 200; ++x)
            img.setPixel(x, 50, qRgb(255, 0, 0));
        const QString jpg = env.Root() + "/m.jpg";
        Jpeg32 writer;
        writer.Quality = 100;
        writer.Stage(img, jpg, {})->Commit();
        QImage back(jpg);
        QCOMPARE(back.size(), QSize(490, 325));
        // The sample lies in the middle of the line, far from its ends at 10 and 199. The bounds
        // leave room for the small loss JPEG has even at quality 100.
        const QColor c = back.pixelColor(100, 50);
        QVERIFY2(c.red() > 230 && c.green() < 40 && c.blue() < 40, qPrintable(c.name()));
        // The same pixels in another layout give the same picture.
        QCOMPARE(writer.Encode(img.convertToFormat(QImage::Format_RGB888)), writer.Encode(img));
        // A null image raises at the staging step, before there is anything to commit.
        QVERIFY_THROWS_EXCEPTION(PlandraError, writer.Stage(QImage(), jpg, {}));
    }

    // What a save killed before its rename leaves beside a picture is removed; files a user
    // keeps beside it, even with similar names, stay.
    void staleTemporaries_data() {
        // For 00042.jpg a name counts as stale only as .plandra-tmp. followed by the full picture
        // name, a dot and a tail of exactly 12 characters, with nothing after it. 0123456789ab
        // fits; the ten characters of 0123456789 do not, nor does a name that goes on with .txt.
        // 00042_Back.jpg shares the leading digits but is another picture.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        QTest::newRow("temporary of the picture") << ".plandra-tmp.00042.jpg.0123456789ab" << true;
        QTest::newRow("user's backup") << "00042.jpg.backup" << false;
        QTest::newRow("user's numbered copy") << "00042_Back.jpg.orig01" << false;
        QTest::newRow("six letters after the name") << "00042.jpg.Ab12Cd" << false;
        QTest::newRow("temporary of another picture")
            << ".plandra-tmp.00042_Back.jpg.0123456789ab" << false;
        QTest::newRow("tail of another length") << ".plandra-tmp.00042.jpg.0123456789" << false;
        QTest::newRow("tail with more after it")
            << ".plandra-tmp.00042.jpg.0123456789ab.txt" << false;
    }
    void staleTemporaries() {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        TestEnv env;
        QFile f(env.Root() + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        RemoveStaleTemporaries(env.Root() + "/00042.jpg");
        // The file existed just before the call, so its absence now can only come from the
        // removal.
        QCOMPARE(!QFileInfo::exists(f.fileName()), removed);
    }

    // The answer comes from another process: only one whole JSON object of text values under
    // the result names is believed.
    void launchAnswerParse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        // The path holds what an encoder may spoil: Hangul, an equals sign, quotes, and a
        // backslash followed by the letter n, which must not come back as a line break.
        const QByteArray path = "/home/김/Maps/a=b\\n\"c\".jpg";
        const QByteArray full = LaunchAnswer_Encode({{"Plandra", "1"},
                                                     {"MapChange", "1"},
                                                     {"OccurErr", "0"},
                                                     {"MapVal", QString::fromUtf8(path)},
                                                     {"CopyVal", "1"},
                                                     {"User", "00042"}});
        QTest::newRow("every value") << full << true;
        QTest::newRow("none written") << QByteArray("{}\n") << true;
        QTest::newRow("cut short") << full.left(full.size() / 2) << false;
        // Only the last byte is missing and the JSON itself is complete; the line end is the sign
        // that the answer was written to its end.
        QTest::newRow("without its end of line") << full.chopped(1) << false;
        QTest::newRow("nothing") << QByteArray() << false;
        QTest::newRow("two objects") << full + full << false;
        QTest::newRow("an array") << QByteArray("[\"1\"]\n") << false;
        // Code is a settings key but not a result name, and one unknown name refuses the whole
        // answer, the valid Plandra value included.
        QTest::newRow("unknown name")
            << QByteArray("{\"Plandra\":\"1\",\"Code\":\"7\"}\n") << false;
        QTest::newRow("a number") << QByteArray("{\"Plandra\":1}\n") << false;
        // The bytes 0xFF and 0xFE never occur in UTF-8, so the text is refused, not repaired with
        // replacement characters.
        QTest::newRow("bad UTF-8") << QByteArray("{\"MapVal\":\"\xff\xfe\"}\n") << false;
        // The value alone fills the limit and the text around it adds 14 bytes. It is otherwise a
        // valid answer, so length is the only ground for refusing it.
        QTest::newRow("too long") << "{\"MapVal\":\"" + QByteArray(kLaunchAnswerMax, 'a') + "\"}\n"
                                  << false;
    }
    void launchAnswerParse() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        const auto values = LaunchAnswer_Parse(bytes);
        QCOMPARE(values.has_value(), whole);
        // The empty object "{}\n" is 3 bytes long and has no values to look up, so of the accepted
        // rows only the full answer is checked for its six values.
        if (whole && bytes.size() > 3) {
            QCOMPARE(values->size(), std::size_t(6));
            QCOMPARE(values->at("MapVal"), QString::fromUtf8("/home/김/Maps/a=b\\n\"c\".jpg"));
        }
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display; QImage and
// QColor work without a GUI application.
QTEST_GUILESS_MAIN(TstPlatform)
#include "tst_platform.moc"
