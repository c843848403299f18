/*
 * Turns one fuzz input into a map database and runs the editor on it from load through save to
 * close, then describes each broken expectation in the returned text, which is empty when there is
 * none. The input's bytes are used strictly in order: a flag byte, a row count, then the values of
 * each row, so a change in the order of the reads changes what existing inputs mean. The rows are
 * read back before the editor opens the file and again after it has closed, and the two lists are
 * compared. Files and settings live in a temporary folder made for the run, reached through
 * process-wide overrides, so runs can't overlap within one process.
 */
#include "FuzzMap.h"

#include "Dao.h"
#include "ErrorConvention.h"
#include "FileSystem.h"
#include "Fonts.h"
#include "FrmMap.h"
#include "GobalMod.h"
#include "JpegWriter.h"
#include "MapColumns.h"
#include "ScriptedDialogs.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {
// The insert and the reads share this list, so a value's position in a row means the same column
// in both.
const QString kColumns = ColumnList();

// Reads the input front to back; past its end every read gives zeros.
class Reader {
public:
    // Keeps a reference, not a copy: the bytes must outlive the reader.
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}
    // The position stops at the end, so an input of any length is usable and a short one is filled
    // up with zeros.
    std::uint8_t U8() { return m_pos < m_bytes.size() ? std::uint8_t(m_bytes[m_pos++]) : 0; }
    std::uint16_t U16() {
        // Low byte first: 34 12 gives 0x1234. The low half is read in its own statement because
        // the operands of | have no fixed order of evaluation; U32 and U64 do the same.
        const std::uint16_t lo = U8();
        return std::uint16_t(lo | std::uint16_t(U8()) << 8);
    }
    std::uint32_t U32() {
        const std::uint32_t lo = U16();
        return lo | std::uint32_t(U16()) << 16;
    }
    std::uint64_t U64() {
        const std::uint64_t lo = U32();
        return lo | std::uint64_t(U32()) << 32;
    }
    QByteArray Bytes(int n) {
        const QByteArray out = m_bytes.mid(m_pos, n);
        // Fewer than n bytes may be left, so the position moves by what was really taken.
        m_pos += out.size();
        return out;
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

// Values at the edges the editor's code tests against: canvas size, box limits, 16 and 32 bits.
constexpr std::array<qint64, 27> kEdgeNumbers = {0,
                                                 1,
                                                 -1,
                                                 6,
                                                 7,
                                                 8,
                                                 9,
                                                 19,
                                                 20,
                                                 324,
                                                 325,
                                                 489,
                                                 490,
                                                 1638,
                                                 1639,
                                                 4096,
                                                 4097,
                                                 32767,
                                                 -32768,
                                                 32768,
                                                 -32769,
                                                 65535,
                                                 std::numeric_limits<std::int32_t>::max(),
                                                 std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<qint64>::max(),
                                                 std::numeric_limits<qint64>::min(),
                                                 1000000};

// The last text is a lone surrogate, which has no valid UTF-8 form.
const QStringList& EdgeTexts() {
    static const QStringList texts = {QString(),
                                      QStringLiteral("보통"),
                                      QStringLiteral("기울임꼴"),
                                      QStringLiteral("굵게"),
                                      QStringLiteral("굵게 기울임꼴"),
                                      QStringLiteral("굴림체"),
                                      QStringLiteral("굴림"),
                                      QStringLiteral("NanumGothic"),
                                      QStringLiteral("약도 Map"),
                                      QString(30, 'a'),
                                      QString(31, 'b'),
                                      QString(30, QChar(0xAC00)),
                                      QString(300, 'x'),
                                      QStringLiteral("\n\r\t"),
                                      QStringLiteral("%1%2&&"),
                                      QStringLiteral("12"),
                                      QStringLiteral("-7.5"),
                                      QString(1, QChar(0xD800))};
    return texts;
}

// The tag picks the width, and the reader supplies the value. The signed casts make half of each
// range negative: the byte 0xFF becomes -1.
QVariant Integer(Reader& in, std::uint8_t tag) {
    switch (tag % 5) {
    case 0: return qint64(std::int8_t(in.U8()));
    case 1: return kEdgeNumbers[in.U8() % kEdgeNumbers.size()];
    case 2: return qint64(std::int16_t(in.U16()));
    case 3: return qint64(std::int32_t(in.U32()));
    default: return qint64(in.U64());
    }
}

// Any value SQLite can hold, whatever the column's declared type.
QVariant AnyValue(Reader& in) {
    const std::uint8_t tag = in.U8();
    // Remainders 0 to 4 fall to the default and reach Integer unchanged, so five of the nine
    // choices are integers. Tag 200 leaves 2, a 16-bit number.
    switch (tag % 9) {
    case 5: return QVariant();
    case 6: {
        const double v = double(std::int32_t(in.U32())) / 16.0;
        // With the tag's top bit set, as in 132, the number becomes an infinity of its own sign,
        // or NaN when it is zero. Otherwise 24 gives 1.5; sixteenths of a 32-bit integer are exact
        // in a double.
        return (tag & 0x80) ? QVariant(v * std::numeric_limits<double>::infinity()) : QVariant(v);
    }
    case 7: {
        const std::uint8_t pick = in.U8();
        // Half the picks take a listed text, 20 giving index 2 of the 18; the rest read a length
        // byte and that many bytes, where malformed UTF-8 turns into replacement characters.
        if (pick < 128) return EdgeTexts()[pick % EdgeTexts().size()];
        return QString::fromUtf8(in.Bytes(in.U8()));
    }
    case 8: return in.Bytes(in.U8() % 64);
    default: return Integer(in, tag % 9);
    }
}

using Rows = std::vector<std::vector<QVariant>>;

// The fixed order by MSeq lets two results be compared row by row with ==.
Rows ReadAll(Database& db, const QString& where) {
    Rows rows;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT %1 FROM MapInfo %2 ORDER BY MSeq").arg(kColumns, where));
    for (; !rs->EOF_(); rs->MoveNext()) {
        std::vector<QVariant> row;
        for (int i = 0; i < rs->Columns().size(); ++i)
            row.push_back(rs->Fields(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Encoded once per process, at the size WholePicture asks for.
const QByteArray& BackgroundJpeg() {
    static const QByteArray bytes = [] {
        QImage img(490, 325, QImage::Format_RGB32);
        img.fill(QColor(200, 230, 255));
        Jpeg32 writer;
        writer.Quality = 90;
        return writer.Encode(img);
    }();
    return bytes;
}

// A picture written whole: it decodes to the canvas size and ends with the end-of-image marker.
bool WholePicture(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    // A JPEG decoder may accept a file that was cut short and still give the full size, so the end
    // marker is checked as well.
    if (!bytes.endsWith("\xFF\xD9")) return false;
    return QImage::fromData(bytes, "JPG").size() == QSize(490, 325);
}

// Clears the override on every way out of the run. It is declared after the temporary folder and
// so is destroyed first, before the folder is removed.
class AppFolderScope {
public:
    explicit AppFolderScope(const QString& folder) { SetAppFolderOverride(folder); }
    ~AppFolderScope() { SetAppFolderOverride(QString()); }
    AppFolderScope(const AppFolderScope&) = delete;
    AppFolderScope& operator=(const AppFolderScope&) = delete;
};
} // namespace

QString FuzzMap_Run(const QByteArray& input) {
    // The static's initialiser runs the registration once per process, however many inputs follow.
    static const bool fontsReady = (RegisterFontSubstitutes(), true);
    Q_UNUSED(fontsReady);
    QStringList problems;
    QTemporaryDir root;
    if (!root.isValid()) return QStringLiteral("no temporary folder");
    const QString app = root.path() + "/app";
    const QString maps = app + "/Maps/";
    const QString dbDir = app + "/MapDb/";
    QDir().mkpath(maps);
    QDir().mkpath(dbDir);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root.path() + "/config");
    const AppFolderScope scope(app);

    Reader in(input);
    const std::uint8_t flags = in.U8();
    // Flags 5, for example, mean a changed, untitled map whose prompt is answered Yes.
    const bool changed = flags & 1, answerNo = flags & 2, untitled = flags & 4;
    // The + 1 makes FuzzMap_MaxRows itself a possible count; zero rows are possible too.
    const int count = in.U16() % (FuzzMap_MaxRows + 1);

    const QString dbPath = DbPathOf(dbDir, QStringLiteral("00042"));
    Rows keptBefore;
    {
        CreateDB(dbDir, QStringLiteral("00042"));
        CloseDB(MapDb);
        auto db = Workspace::Default().OpenDatabase(dbPath);
        // Rows as a file from elsewhere may hold them, beyond what the table's checks let in.
        db->Execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        db->Execute(QStringLiteral("BEGIN"));
        // OR IGNORE skips a row that breaks a uniqueness or NOT NULL rule instead of failing the
        // run. Fewer rows than count may therefore be stored, which is why they are read back
        // below.
        const QString insert = QStringLiteral("INSERT OR IGNORE INTO MapInfo (%1) VALUES "
                                              "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                                   .arg(kColumns);
        for (int r = 0; r < count; ++r) {
            Params values;
            values.push_back(Integer(in, in.U8())); // the key must be an integer
            // Starts at 1 because the key is already in; the total must match the fifteen
            // placeholders.
            for (int c = 1; c < 15; ++c)
                values.push_back(AnyValue(in));
            db->Execute(insert, values);
        }
        db->Execute(QStringLiteral("COMMIT"));
        // IS NOT counts a null IsDelete as kept; with <> such a row would drop out of the
        // comparison.
        keptBefore = ReadAll(*db, QStringLiteral("WHERE IsDelete IS NOT 1"));
        db->Close();
    }
    SaveSetting(QStringLiteral("사용자"), QStringLiteral("Code"), QStringLiteral("42"));
    SaveSetting(QStringLiteral("사용자"), QStringLiteral("MapVal"),
                untitled ? QString() : maps + QStringLiteral("00042.jpg"));
    if (!untitled) WriteFileAtomic(maps + QStringLiteral("00042_Back.jpg"), BackgroundJpeg());

    ScriptedDialogs dialogs;
    dialogs.answers = {answerNo ? MsgResult::No : MsgResult::Yes};
    bool saved = false;
    {
        auto w = std::make_unique<FrmMap>(&dialogs);
        w->Form_Load();
        w->show();
        // The exit prompt's answer is for the prompt only: earlier messages take OK.
        dialogs.answers.clear();
        // Set after the load, so that the input's flag replaces whatever the load left.
        w->Document().SetChanged(changed);
        // A false result is no problem in itself; it only leaves out the picture check below.
        saved = ErrorConvention([&] { w->Map_Save(); });
        dialogs.answers = {answerNo ? MsgResult::No : MsgResult::Yes};
        w->close();
        if (!w->ShutDownDone()) problems << QStringLiteral("shut-down did not run");
    }
    // Deferred deletions wait for an event loop, and none runs here; without this, such objects
    // would outlast the run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    for (const auto& s : dialogs.shown) {
        const QString& t = s.request.text;
        // The first two are matched by their beginning, since what follows varies; the two save
        // prompts must match in full.
        if (!t.startsWith(QStringLiteral("오류 번호 : ")) &&
            !t.startsWith(QStringLiteral("데이터베이스 파일을 오픈하는 중 오류발생\n")) &&
            t != QStringLiteral("00042.jpg를 저장하시겠습니까?") &&
            t != QStringLiteral("Utitle.jpg를 저장하시겠습니까?"))
            problems << QStringLiteral("unexpected message: ") + t;
    }
    if (saved) {
        for (const char* name : {"00042.jpg", "00042_Back.jpg"})
            if (!WholePicture(maps + QLatin1String(name)))
                problems << QStringLiteral("saved picture not whole: ") + QLatin1String(name);
    }
    // Hidden entries are listed too, so a leftover whose name starts with a dot is found.
    const QStringList pictures =
        QDir(maps).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : pictures)
        if (name != QStringLiteral("00042.jpg") && name != QStringLiteral("00042_Back.jpg"))
            problems << QStringLiteral("left in the maps folder: ") + name;
    const QStringList dbFiles =
        QDir(dbDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // The folder must hold this one file exactly, so a leftover journal is a problem. It is listed
    // before the database is opened again below, which could add files of its own.
    if (dbFiles != QStringList{QStringLiteral("00042.mdb")})
        problems << QStringLiteral("database folder holds: ") + dbFiles.join(' ');

    // Nothing the user kept is lost: only an untitled map closed with No drops its rows.
    auto db = Workspace::Default().OpenDatabase(dbPath);
    const Rows keptAfter = ReadAll(*db, QStringLiteral("WHERE IsDelete IS NOT 1"));
    db->Close();
    // Flags 7 require that no kept row is left; flags 3, the same answer on a named map, require
    // all rows unchanged, in every column.
    if (changed && answerNo && untitled) {
        if (!keptAfter.empty()) problems << QStringLiteral("rows kept after No on an untitled map");
    } else if (keptAfter != keptBefore) {
        problems << QStringLiteral("stored rows changed: %1 before, %2 after")
                        .arg(keptBefore.size())
                        .arg(keptAfter.size());
    }
    return problems.join('\n');
}
