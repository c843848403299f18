// Copying a map in one customer's run and pasting it into another's. The settings store is the
// clipboard: the copy records the customer code, the paste takes that customer's rows and
// pictures.
#include "ErrorConvention.h"
#include "FileSystem.h"
#include "FrmMap.h"
#include "FrmMapState.h"
#include "GobalMod.h"
#include "Numbers.h"
#include "PictureNames.h"
#include "Pictures.h"
#include "PlandraError.h"
#include "Settings.h"
#include "StagedPictures.h"

#include <exception>
#include <utility>

namespace {
const QString kCopy = QStringLiteral("복사");
} // namespace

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
        if (!Document().MapData) RaiseError(ErrNo::DatabaseNotOpen);
        if (!IsNewMap && Msg(QStringLiteral("복사하신 약도를 붙이겠습니까?"), MsgButtons::YesNo,
                             MsgIcon::Question, QStringLiteral("약도 붙여넣기")) != MsgResult::Yes)
            return;

        // The source is read under its customer's lock: an editor that has it open may hold a
        // clear or moves not yet saved, whose rows would arrive here without their pictures.
        std::unique_ptr<FileLock> sourceLock = FileLock::TryLock(LockPathOf(source));
        if (!sourceLock) RaiseError(ErrNo::SourceInUse, source);
        std::shared_ptr<ServerCustomer> sourceServerLock =
            LockCustomerOnServer(source, ErrNo::SourceInUse);

        // The source pictures must be there and readable before anything changes.
        const QString sourceBack = MapFolder + BackPictureName(source);
        const QString sourceMap = MapFolder + MapPictureName(source);
        const QImage background = LoadPictureFile(sourceBack);
        LoadPictureFile(sourceMap);

        // The target's pictures are replaced only after the rows are committed: until then the
        // copies wait under staged names, and a kill at any moment leaves either the old map or
        // the pasted one (Pictures_Recover finishes or drops a paste cut off at the next start).
        const StagedPictures stage(MapFolder, CustCode, Document().MapData->PicturesMark());
        const QString& newBack = stage.BackFile();
        const QString& newMap = stage.MapFile();
        CheckReplaceable(newBack);
        CheckReplaceable(newMap);
        const QByteArray backBytes = ReadWholeFile(sourceBack), mapBytes = ReadWholeFile(sourceMap);
        StagedFile stagedBack(newBack, backBytes, stage.StagedName(newBack));
        StagedFile stagedMap(newMap, mapBytes, stage.StagedName(newMap));
        const QByteArray signature = Document().MapData->KeepsPicturesSignature()
                                         ? StagedPictures::Signature(backBytes, mapBytes)
                                         : QByteArray();

        // What the screen showed, strokes not yet saved included, for a paste that fails.
        const QImage shown = Picture1->Image();
        const std::int16_t shownSeq = Document().CurSeq;
        const std::int16_t shownPicIndex = Document().CurPicIndex;
        bool screenCleared = false;
        try {
            // The rows and the paste's number change in one transaction; the screen follows
            // just before it commits, so a failure anywhere leaves the destination as it was.
            Document().MapData->Data_Paste(source, !IsNewMap, [&] {
                Document().MapData->Pictures_SetMark(stage.Id(), signature);
                Screen_Clear();
                screenCleared = true;
            });
        } catch (...) {
            StagedPictures::KeepIfCommitUnknown(Document().MapData->CommitUnknown(), stagedBack,
                                                stagedMap);
            if (screenCleared) {
                Document().CurSeq = 0;
                Map_Redraw();
                Picture1->Draw().Image() = shown;
                Picture1->Refresh();
                Document().CurSeq = shownSeq;
                Document().CurPicIndex = shownPicIndex;
            }
            throw;
        }
        sourceServerLock.reset();
        sourceLock.reset();
        // The rows are in: the pictures follow. Should that fail, the map is still shown as
        // pasted and the error reported; the next start puts the pictures in place.
        std::exception_ptr moveError;
        try {
            StagedPictures::Put_InPlace(stagedBack, stagedMap);
            Document().MapData->Pictures_ClearMark();
        } catch (...) {
            moveError = std::current_exception();
        }

        OpenCustomerDB(m_state->DbFolder, CustCode);
        Document().BackFile = newBack;
        Document().MapFile = newMap;
        // The copied background is the picture checked above, byte for byte.
        Picture1->Draw().SetPicture(background);
        Picture1->Refresh();
        Caption_Set(Document().MapFile);
        // The pasted map is the new baseline of the exit prompt, also when it has no live row;
        // new items take keys above every stored one, marked rows included.
        std::unique_ptr<Recordset> rows = Baseline_Set();
        Edit_Reset();
        // The rows just counted are the map to show (nothing has written since), on the
        // background already in place: neither is read a second time.
        if (Document().BaseCount > 0) {
            Document().CurSeq = 0;
            Map_Redraw(std::move(rows), Background::Shown);
        }
        Document().SetMapShown(true);
        Document().SetPasted(true);
        // The customer's pictures were replaced: the launcher must hear of it.
        SaveSetting(QStringLiteral("환경설정"), QStringLiteral("MapChange"), QStringLiteral("1"));
        if (moveError) std::rethrow_exception(moveError);
        Dialogs().Popup(QStringLiteral("약도를 붙였습니다."), 700);
    });
}
