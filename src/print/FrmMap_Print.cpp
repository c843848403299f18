// The editor's print button: save, hand the picture to the preview, open it.
#include "ErrorConvention.h"
#include "FrmMap.h"
#include "ScreenPointer.h"
#include "Settings.h"

void FrmMap::btnPrint_Click() {
    const bool saved = ErrorConvention([&] {
        SetScreenPointer(ScreenPointer::Hourglass);
        HideHandles();
        Map_Save();
        SaveSetting(QStringLiteral("인쇄"), QStringLiteral("MapPath"), MapFile);
    });
    if (saved) {
        SetFormPos(false, WinLeft, WinTop);
        Dialogs().ShowPreview();
    }
    // The preview sets the pointer back itself; a failed save or preview must not leave it busy.
    SetScreenPointer(ScreenPointer::Default);
}
