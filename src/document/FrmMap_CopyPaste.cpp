// Copying a map in one customer's run and pasting it into another's. The settings store is the
// clipboard: the copy records the customer code, the paste takes that customer's rows and
// pictures.
#include "ErrorConvention.h"
#include "FileSystem.h"
#include "FrmMap.h"
#include "GobalMod.h"
#include "Numbers.h"
#include "Pictures.h"
#include "PlandraError.h"
#include "Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace {
const QString kCopy = QStringLiteral("복사");
// A paste's pictures wait beside the target's under these names until its rows are committed;
// the number in the name is the one the paste's transaction stores (clsMapInfo::PasteMark).
const QString kStagePrefix = QStringLiteral(".plandra-paste.");

QString StagedName(const QString& folder, quint32 id, const QString& name) {
    return folder + kStagePrefix + QStringLiteral("%1.").arg(id, 8, 16, QLatin1Char('0')) + name;
}

// A staged picture's name read back: the paste's number and the picture it stands for, or
// nothing when the name is not one of this customer's staged pictures. Read by hand: a
// regular expression here would load PCRE into every start-up.
std::optional<std::pair<qint64, QString>> ReadStagedName(const QString& name, const QString& code) {
    if (!name.startsWith(kStagePrefix)) return std::nullopt;
    const QStringView rest = QStringView(name).mid(kStagePrefix.size());
    constexpr qsizetype kDigits = 8;
    if (rest.size() <= kDigits || rest[kDigits] != u'.') return std::nullopt;
    const QStringView number = rest.left(kDigits);
    for (const QChar c : number)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return std::nullopt;
    const QStringView picture = rest.mid(kDigits + 1);
    if (picture != QString(code + QStringLiteral(".jpg")) &&
        picture != QString(code + QStringLiteral("_Back.jpg")))
        return std::nullopt;
    return std::pair{number.toLongLong(nullptr, 16), picture.toString()};
}

// Removes the staged pictures unless the paste got as far as its commit.
class StagedPictures {
public:
    explicit StagedPictures(std::vector<QString> paths) : m_paths(std::move(paths)) {}
    ~StagedPictures() {
        if (m_committed) return;
        for (const QString& p : m_paths)
            QFile::remove(p);
    }
    StagedPictures(const StagedPictures&) = delete;
    StagedPictures& operator=(const StagedPictures&) = delete;
    void Committed() { m_committed = true; }

private:
    std::vector<QString> m_paths;
    bool m_committed = false;
};
} // namespace

void FrmMap::Paste_Recover() {
    // Killed between its commit and the renames, a paste is finished now; killed before its
    // commit, it left only staged pictures, which are dropped with it.
    // Without a readable database nothing can be told: the staged pictures wait. Only the
    // paste the database records as committed and unfinished is finished, and only with plain
    // files: names of this form that anyone else left (a link, a FIFO) never become pictures.
    if (!MapData || !MapDb || !MapDb->IsOpen()) return;
    const qint64 committed = MapData->PasteMark();
    struct Staged {
        QString path;
        qint64 id;
        QString picture;
        bool plain;
    };
    // Listed without a name filter: Qt turns a wildcard into a regular expression.
    std::vector<Staged> found;
    for (QDirIterator it(MapFolder, QDir::Files | QDir::Hidden | QDir::System); it.hasNext();) {
        it.next();
        if (auto staged = ReadStagedName(it.fileName(), CustCode)) {
            const QFileInfo& info = it.fileInfo();
            found.push_back({it.filePath(), staged->first, std::move(staged->second),
                             info.isFile() && !info.isSymLink()});
        }
    }
    for (const Staged& s : found) {
        if (committed != 0 && s.id == committed && s.plain)
            MoveFileOver(s.path, MapFolder + s.picture);
        else
            QFile::remove(s.path);
    }
    if (committed != 0) MapData->Paste_ClearMark();
}

void FrmMap::btnCopy_Click() {
    ErrorConvention([&] {
        // Recording the customer code saves nothing: an unsaved drawing is still asked about
        // at the exit.
        if (Msg(QStringLiteral("약도를 복사하시겠습니까?"), MsgButtons::YesNo, MsgIcon::Question,
                QStringLiteral("약도복사")) != MsgResult::Yes)
            return;
        SaveSetting(kCopy, QStringLiteral("CopyVal"), QStringLiteral("1"));
        SaveSetting(kCopy, QStringLiteral("User"), CustCode);
        Dialogs().Popup(QStringLiteral("약도를 복사하였습니다."), 500);
    });
}

void FrmMap::btnPaste_Click() {
    ErrorConvention([&] {
        const QString stored = GetSetting(kCopy, QStringLiteral("User"));
        if (stored.trimmed().isEmpty()) {
            Msg(QStringLiteral("이전에 복사한 약도가 없습니다."));
            return;
        }
        // The code names files of another customer: refused before any file is touched.
        const QString source = Code_Format(stored);
        if (source == CustCode) return;
        if (!MapData) RaiseError(ErrNo::DatabaseNotOpen);
        if (!IsNewMap && Msg(QStringLiteral("복사하신 약도를 붙이겠습니까?"), MsgButtons::YesNo,
                             MsgIcon::Question, QStringLiteral("약도 붙여넣기")) != MsgResult::Yes)
            return;

        // The source is read under its customer's lock: an editor that has it open may hold a
        // clear or moves not yet saved, whose rows would arrive here without their pictures.
        std::unique_ptr<FileLock> sourceLock = FileLock::TryLock(LockPathOf(source));
        if (!sourceLock) RaiseError(ErrNo::SourceInUse, source);

        // The source pictures must be there and readable before anything changes.
        const QString sourceBack = MapFolder + source + QStringLiteral("_Back.jpg");
        const QString sourceMap = MapFolder + source + QStringLiteral(".jpg");
        const QImage background = LoadPictureFile(sourceBack);
        LoadPictureFile(sourceMap);

        const QString newBack = MapFolder + CustCode + QStringLiteral("_Back.jpg");
        const QString newMap = MapFolder + CustCode + QStringLiteral(".jpg");
        // The target's pictures are replaced only after the rows are committed: until then the
        // copies wait under staged names, and a kill at any moment leaves either the old map or
        // the pasted one (Paste_Recover finishes or drops a paste cut off at the next start).
        quint32 id = 0;
        const qint64 previous = MapData->PasteMark();
        while (id == 0 || id == previous)
            id = QRandomGenerator::system()->generate();
        const QString stagedBack =
            StagedName(MapFolder, id, CustCode + QStringLiteral("_Back.jpg"));
        const QString stagedMap = StagedName(MapFolder, id, CustCode + QStringLiteral(".jpg"));
        StagedPictures staging({stagedBack, stagedMap});
        CheckReplaceable(newBack);
        CheckReplaceable(newMap);
        CopyToNewFile(sourceBack, stagedBack);
        CopyToNewFile(sourceMap, stagedMap);

        // What the screen showed, strokes not yet saved included, for a paste that fails.
        const QImage shown = Picture1->Image();
        const std::int16_t shownSeq = CurSeq;
        const std::int16_t shownPicIndex = CurPicIndex;
        bool screenCleared = false;
        try {
            // The rows and the paste's number change in one transaction; the screen follows
            // just before it commits, so a failure anywhere leaves the destination as it was.
            MapData->Data_Paste(DbPathOf(DbFolder, source), !IsNewMap, [&] {
                MapData->Paste_SetMark(id);
                Screen_Clear();
                screenCleared = true;
            });
        } catch (...) {
            if (screenCleared) {
                CurSeq = 0;
                Map_Redraw();
                Picture1->Draw().Image() = shown;
                Picture1->Refresh();
                CurSeq = shownSeq;
                CurPicIndex = shownPicIndex;
            }
            throw;
        }
        sourceLock.reset();
        staging.Committed();
        // The rows are in: the pictures follow. Should that fail, the map is still shown as
        // pasted and the error reported; the next start puts the pictures in place.
        std::exception_ptr moveError;
        try {
            MoveFileOver(stagedBack, newBack);
            MoveFileOver(stagedMap, newMap);
            MapData->Paste_ClearMark();
        } catch (...) {
            moveError = std::current_exception();
        }

        OpenDB(DbPathOf(DbFolder, CustCode), false);
        BackFile = newBack;
        MapFile = newMap;
        // The copied background is the picture checked above, byte for byte.
        Picture1->Draw().SetPicture(background);
        Picture1->Refresh();
        Caption_Set(MapFile);
        // The pasted map is the new baseline of the exit prompt, also when it has no live row;
        // new items take keys above every stored one, marked rows included.
        std::unique_ptr<Recordset> rows = Baseline_Set();
        Edit_Reset();
        // The rows just counted are the map to show (nothing has written since), on the
        // background already in place: neither is read a second time.
        if (BaseCount > 0) {
            CurSeq = 0;
            Map_Redraw(std::move(rows), Background::Shown);
        }
        MapShown = true;
        IsPasted = true;
        // The customer's pictures were replaced: the launcher must hear of it.
        SaveSetting(QStringLiteral("환경설정"), QStringLiteral("MapChange"), QStringLiteral("1"));
        if (moveError) std::rethrow_exception(moveError);
        Dialogs().Popup(QStringLiteral("약도를 붙였습니다."), 700);
    });
}
