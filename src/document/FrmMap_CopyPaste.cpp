// Copying a map in one customer's run and pasting it into another's. The settings store is the
// clipboard: the copy records the customer code, the paste takes that customer's rows and
// pictures.
#include "ErrorConvention.h"
#include "FileSystem.h"
#include "FrmMap.h"
#include "GobalMod.h"
#include "PlandraError.h"
#include "Settings.h"

#include <QFile>

#include <array>
#include <optional>

namespace {
const QString kCopy = QStringLiteral("복사");

// A picture of the destination as it was before the paste, to put back if the paste fails.
struct PictureBackup {
    QString path;
    std::optional<QByteArray> before;
    bool replaced = false;

    explicit PictureBackup(QString file) : path(std::move(file)) {
        if (!FileExists(path)) return;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) RaiseError(ErrNo::PermissionDenied, path);
        before = f.readAll();
    }

    void Restore() const {
        if (!replaced) return;
        SkipOnError([&] {
            if (before)
                WriteFileAtomic(path, *before);
            else
                DeleteFile(path);
        });
    }
};
} // namespace

void FrmMap::btnCopy_Click() {
    ErrorConvention([&] {
        // Whatever the answer, the exit prompt stays away until the map is edited again.
        IsChanged = false;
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

        // The source pictures must be there and readable before anything changes.
        const QString sourceBack = MapFolder + source + QStringLiteral("_Back.jpg");
        const QString sourceMap = MapFolder + source + QStringLiteral(".jpg");
        const QImage background = LoadPictureFile(sourceBack);
        LoadPictureFile(sourceMap);

        const QString newBack = MapFolder + CustCode + QStringLiteral("_Back.jpg");
        const QString newMap = MapFolder + CustCode + QStringLiteral(".jpg");
        std::array<PictureBackup, 2> pictures{PictureBackup(newBack), PictureBackup(newMap)};

        // What the screen showed, strokes not yet saved included, for a paste that fails.
        const QImage shown = Picture1->Image();
        const std::int16_t shownSeq = CurSeq;
        const std::int16_t shownPicIndex = CurPicIndex;
        bool screenCleared = false;
        try {
            // The rows change inside one transaction; the screen and the pictures follow just
            // before it commits, so a failure anywhere leaves the destination as it was.
            MapData->Data_Paste(DbPathOf(DbFolder, source), !IsNewMap, [&] {
                Screen_Clear();
                screenCleared = true;
                CopyFileAtomic(sourceBack, newBack);
                pictures[0].replaced = true;
                CopyFileAtomic(sourceMap, newMap);
                pictures[1].replaced = true;
            });
        } catch (...) {
            for (const PictureBackup& p : pictures)
                p.Restore();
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

        OpenDB(DbPathOf(DbFolder, CustCode), false);
        BackFile = newBack;
        MapFile = newMap;
        // The copied background is the picture checked above, byte for byte.
        Picture1->Draw().SetPicture(background);
        Picture1->Refresh();
        Caption_Set(MapFile);
        // The pasted map is the new baseline of the exit prompt, also when it has no live row.
        const bool any = MapData->Map_Disp(0, 0, 0, 0);
        BaseCount = any ? MapRs->RecordCount() : 0;
        BaseSeq = MapData->LastSeq();
        CurSeq = 0;
        if (any) Map_Redraw();
        MapShown = true;
        IsPasted = true;
        Dialogs().Popup(QStringLiteral("약도를 붙였습니다."), 700);
    });
}
