// Saving the map pictures: the background with the strokes, and the full map with the placed
// items drawn in. The pair replaces the previous one whole, and only a committed save moves
// the map to its canonical names or makes a clear permanent.
#include "ErrorConvention.h"
#include "FileSystem.h"
#include "FrmMap.h"
#include "FrmMapState.h"
#include "GobalMod.h"
#include "PictureNames.h"
#include "PlandraError.h"
#include "ScreenPointer.h"
#include "Settings.h"
#include "StagedPictures.h"
#include "Yield.h"

#include <QApplication>
#include <QFileInfo>

#include <exception>
#include <future>
#include <memory>
#include <optional>

void FrmMap::Map_CheckShown() const {
    // A start-up that ended before the map was drawn may not know the customer's code, folder
    // or rows.
    if (!Document().MapShown()) RaiseError(ErrNo::MapNotShown);
    if (!Document().MapData) RaiseError(ErrNo::DatabaseNotOpen);
}

QString FrmMap::CanonicalMapFile() const {
    return MapFolder + MapPictureName(CustCode);
}

void FrmMap::Map_Save() {
    // An edit still open ends before the picture is decoded again into the canvas.
    Edit_End();
    Map_CheckShown();
    if (!QFileInfo(MapFolder).isDir()) RaiseError(ErrNo::PathNotFound, MapFolder);
    // The two pictures are staged under a number that the database stores in the transaction
    // that makes the save's rows permanent; only then are they renamed. Whenever the save is
    // cut off, the next start finds the old pair with the old rows, or finishes the renames:
    // never a new background beside an old map picture.
    const StagedPictures stage(MapFolder, CustCode, Document().MapData->PicturesMark());
    const QString& backFile = stage.BackFile();
    const QString& mapFile = stage.MapFile();
    // What would stop the second rename must stop the save before the first one. Temporaries
    // of the atomic writer are what an older build's save killed before its renames left.
    for (const QString& p : {backFile, mapFile}) {
        CheckReplaceable(p);
        RemoveStaleTemporaries(p);
    }
    DoEvents();

    // The canvas image is encoded from memory; each picture is flushed beside its file under
    // its staged name: a save that fails (a full disk, a folder at a picture's name) leaves
    // both old pictures and removes what it staged. The background picture is encoded,
    // flushed and decoded again on a worker thread while the items are drawn in and the map
    // picture is encoded here. The worker has its own reference to the canvas image (a drawing
    // on the canvas would copy it first) and touches no widget and none of the window's state.
    // When no thread can be started, the work is done here when its result is asked for.
    // Measured: without the worker the first save after an open takes 1.14x as long and a later
    // save 1.28x (500 items, interleaved A/B, 20 rounds).
    Jpeg321.Quality = PictureQuality;
    struct StagedBackground {
        std::unique_ptr<StagedFile> file;
        std::optional<QImage> shown;
        QByteArray bytes;
    };
    // Only a store that other machines share keeps what the pictures are.
    const bool signed_ = Document().MapData->KeepsPicturesSignature();
    std::future<StagedBackground> background = std::async(
        std::launch::async | std::launch::deferred,
        [writer = Jpeg321, image = Picture1->Image(), backFile, name = stage.StagedName(backFile)] {
            QByteArray bytes;
            StagedBackground staged{writer.Stage(image, backFile, name, &bytes), {}, {}};
            staged.shown = DecodeJpeg(bytes);
            staged.bytes = std::move(bytes);
            return staged;
        });
    DoEvents();

    // The items are drawn into a copy of the canvas image: the canvas and its boxes stay up.
    QImage map = Picture1->Image();
    const bool focusOnCanvas = Picture1->isAncestorOf(QApplication::focusWidget()) ||
                               QApplication::focusWidget() == Picture1;
    OpenedRows read;
    std::unique_ptr<Recordset>& live = read.live;
    std::exception_ptr flattenFailed, mapFailed;
    std::unique_ptr<StagedFile> mapStaged;
    QByteArray mapBytes;
    bool liveRows = false;
    // A clear is made permanent by the commit; the rows it purges are marked ones.
    const bool purged = Document().IsCleared();
    StoreKeys keys;
    try {
        read = Map_Flatten(map, flattenFailed);
        // The map picture is encoded and flushed on a worker as well, beside the background,
        // while the boxes follow the rows just read here: whatever the save's outcome, the map
        // stays on screen as it was drawn, its boxes as the rows build them. Only the keys the
        // store hands out next wait for the commit.
        // Measured: staging the map picture on this thread, and the boxes after the commit,
        // makes the first save of 1,000 items 1.07x as long (interleaved A/B, 15 rounds; rounds'
        // ratios 1.05-1.11 between quartiles), a later save of 500 1.05x.
        struct StagedMap {
            std::unique_ptr<StagedFile> file;
            QByteArray bytes;
        };
        std::future<StagedMap> staging =
            std::async(std::launch::async | std::launch::deferred,
                       [writer = Jpeg321, map = std::move(map), mapFile,
                        name = stage.StagedName(mapFile), signed_] {
                           StagedMap staged;
                           staged.file =
                               writer.Stage(map, mapFile, name, signed_ ? &staged.bytes : nullptr);
                           return staged;
                       });
        liveRows = Map_ResyncBoxes(std::move(live));
        // The highest box number of the live rows is the commit's as well, and so is the
        // highest key when nothing is purged.
        // Measured: reading them after the commit makes the first save of 1,000 items 1.03x
        // as long (interleaved A/B, 15 rounds; rounds' ratios 1.01-1.05 between quartiles).
        keys = Map_ReadKeys(liveRows, !purged);
        StagedMap staged = staging.get();
        mapStaged = std::move(staged.file);
        mapBytes = std::move(staged.bytes);
    } catch (...) {
        mapFailed = std::current_exception();
    }
    // The background's failure is reported first: the save ends there, with nothing reported
    // of the items and neither picture touched (the staged files are removed).
    StagedBackground back = background.get();
    std::optional<QImage> shown = std::move(back.shown);
    try {
        if (flattenFailed) ErrorConvention([&] { std::rethrow_exception(flattenFailed); });
        if (mapFailed) std::rethrow_exception(mapFailed);
        // The save's commit. A clear is made permanent in it: the rows it purges are the ones
        // the old pictures show.
        Document().MapData->Save_SetMark(stage.Id(), purged,
                                         signed_ ? StagedPictures::Signature(back.bytes, mapBytes)
                                                 : QByteArray());
    } catch (...) {
        if (back.file && mapStaged)
            StagedPictures::KeepIfCommitUnknown(Document().MapData->CommitUnknown(), *back.file,
                                                *mapStaged);
        Map_ResyncKeys(liveRows, keys);
        HideHandles();
        throw;
    }
    // The save is made: a rename that fails now is reported once the map shows the save, and
    // the next start puts the pictures in place.
    std::exception_ptr placeFailed;
    try {
        StagedPictures::Put_InPlace(*back.file, *mapStaged);
        Document().MapData->Pictures_ClearMark();
    } catch (...) {
        placeFailed = std::current_exception();
    }

    // From here on the map has its canonical names.
    // The caption follows (Events_Connect).
    Document().Files_Saved(backFile, mapFile);
    if (Document().IsCleared()) {
        // Purged by the commit only, so that a failed save leaves the clear undoable at
        // shut-down.
        Document().SetCleared(false);
        // The rows the steps before would bring back are gone.
        Edit_Reset();
    }
    // The pictures now show these rows: the exit prompt's 아니요 keeps them. They are the rows
    // the items were drawn from as the commit left them (no input runs during the save, and the
    // commit changes rows only by its purge).
    Baseline_Keep(purged ? Snapshot_Purged(std::move(read.snapshot)) : std::move(read.snapshot));
    Edit_Saved();
    // The map as a redraw from the new pictures shows it: the background as its JPEG decodes
    // (from the bytes just written, not read back), and each box as its row builds it, built
    // anew only where it differs.
    if (shown) {
        Picture1->ReplacePicture(*shown);
    } else {
        Picture1->Draw().Cls();
        Picture1->Refresh();
    }
    Document().CurSeq = 0;
    // The boxes followed the live rows above; the purge took only rows marked deleted, which
    // the live rows never held.
    Map_ResyncKeys(liveRows, keys);
    // Taking the boxes down moved the keyboard focus off the canvas; it still does.
    if (focusOnCanvas && Picture1->isAncestorOf(QApplication::focusWidget())) {
        Picture1->hide();
        Picture1->show();
    }
    DoEvents();
    if (placeFailed) std::rethrow_exception(placeFailed);
}

void FrmMap::btnSave_Click() {
    ErrorConvention([&] {
        std::optional<BusyPointer> busy(std::in_place);
        m_state->CurTool = 0;
        shpPointer->SetVisible(false);
        shpPointer->Move(435, 331);
        HideHandles();
        Map_Save();
        SetFormPos(false, m_state->WinLeft, m_state->WinTop);
        // Modal: returns when the popup has closed itself; the editor's activation then puts
        // it back on top.
        Dialogs().Popup(QStringLiteral("약도가 저장되었습니다"), 700);
        busy.reset();
        IsNewMap = false;
        Document().SetChanged(false);
        SaveSetting(QStringLiteral("환경설정"), QStringLiteral("MapChange"), QStringLiteral("1"));
        Document().SetSaved(true);
    });
    Tool_Show();
}
