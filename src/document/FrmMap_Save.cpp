// Saving the map pictures: the background with the strokes, and the full map with the placed
// items drawn in. Each picture replaces the previous one whole, and only a complete save moves
// the map to its canonical names or makes a clear permanent.
#include "ErrorConvention.h"
#include "FileSystem.h"
#include "FrmMap.h"
#include "GobalMod.h"
#include "PlandraError.h"
#include "Settings.h"
#include "Yield.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <optional>

namespace {
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
} // namespace

void FrmMap::Map_Save() {
    // A start-up that ended before the map was drawn may not know the customer's code, folder
    // or rows: saving then would write pictures under a wrong name, or the blank canvas over
    // the map's pictures.
    if (!MapShown) RaiseError(ErrNo::MapNotShown);
    if (!MapData) RaiseError(ErrNo::DatabaseNotOpen);
    const QString backFile = MapFolder + CustCode + QStringLiteral("_Back.jpg");
    const QString mapFile = MapFolder + CustCode + QStringLiteral(".jpg");
    if (!QFileInfo(MapFolder).isDir()) RaiseError(ErrNo::PathNotFound, MapFolder);
    // A save killed before its renames left temporaries beside the pictures.
    for (const QString& p : {backFile, mapFile})
        RemoveStaleTemporaries(p);
    DoEvents();

    // The canvas image is encoded from memory; each conversion replaces its JPEG atomically,
    // so the old pictures are not deleted first.
    Jpeg321.Quality = 100;
    Jpeg321.Convert(Picture1->Image(), backFile);
    DoEvents();

    const QImage unflattened = Picture1->Image();
    try {
        Map_Flatten();
        Jpeg321.Quality = 100;
        Jpeg321.Convert(Picture1->Image(), mapFile);
    } catch (...) {
        // The map goes back on screen as it was: its boxes, and the canvas without the items
        // drawn in (the in-memory image, not the JPEG, so the strokes stay exact).
        Screen_Clear();
        Map_Redraw();
        Picture1->Draw().Image() = unflattened;
        Picture1->Refresh();
        throw;
    }

    // Both pictures are written: from here on the map has its canonical names.
    BackFile = backFile;
    MapFile = mapFile;
    if (IsCleared) {
        // Purged only now, so that a failed save leaves the clear undoable at shut-down.
        MapData->Delete_ChkDelete_Entity();
        IsCleared = false;
    }
    Picture1->Draw().Cls();
    CurSeq = 0;
    Map_Redraw();
    DoEvents();
}

void FrmMap::btnSave_Click() {
    ErrorConvention([&] {
        std::optional<BusyCursor> busy(std::in_place);
        CurTool = 0;
        shpPointer->SetVisible(false);
        shpPointer->Move(435, 331);
        HideHandles();
        Map_Save();
        // The caption names the picture now written, as the exit prompt and the launcher do.
        Caption_Set(MapFile);
        SetFormPos(false, WinLeft, WinTop);
        // Modal: returns when the popup has closed itself; the editor's activation then puts
        // it back on top.
        Dialogs().Popup(QStringLiteral("약도가 저장되었습니다"), 700);
        busy.reset();
        IsNewMap = false;
        IsChanged = false;
        SaveSetting(QStringLiteral("환경설정"), QStringLiteral("MapChange"), QStringLiteral("1"));
        IsSaved = true;
    });
    Tool_Show();
}
