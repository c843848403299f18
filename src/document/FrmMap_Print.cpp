// The editor's print button: the map as it is on screen, handed to the preview. The saved
// pictures change only through a save.
#include "ErrorConvention.h"
#include "FrmMap.h"
#include "FrmMapState.h"
#include "PlandraError.h"
#include "ScreenPointer.h"
#include "Settings.h"

#include <QScopeGuard>

#include <exception>
#include <optional>

QImage FrmMap::Map_PrintPicture() {
    Map_CheckShown();
    // The items are drawn into a copy of the canvas image, as for the saved map picture; the
    // boxes are up to date, so the rows read for it are not needed afterwards.
    QImage map = Picture1->Image();
    std::exception_ptr failed;
    Map_Flatten(map, failed);
    if (failed) std::rethrow_exception(failed);
    // Through the JPEG the save would write: the same pixels as a preview of the saved picture.
    Jpeg321.Quality = PictureQuality;
    std::optional<QImage> decoded = DecodeJpeg(Jpeg321.Encode(map));
    if (!decoded) RaiseError(ErrNo::InvalidPicture, CanonicalMapFile());
    return *std::move(decoded);
}

const std::optional<PreviewSheet>& FrmMap::PrintSheet() const {
    return m_state->printSheet;
}

void FrmMap::btnPrint_Click() {
    QImage picture;
    const bool made = ErrorConvention([&] {
        SetScreenPointer(ScreenPointer::Hourglass);
        HideHandles();
        picture = Map_PrintPicture();
        SaveSetting(QStringLiteral("인쇄"), QStringLiteral("MapPath"), Document().MapFile);
    });
    if (made) {
        SetFormPos(false, m_state->WinLeft, m_state->WinTop);
        // The preview takes the picture from here, and only while it is open.
        m_state->printSheet = PreviewSheet{
            {Document().CustName, Document().CustPhone, Document().CustAddr, std::move(picture)},
            CanonicalMapFile()};
        const auto release = qScopeGuard([this] { m_state->printSheet.reset(); });
        Dialogs().ShowPreview();
    }
    // The preview sets the pointer back itself; a failure or the preview must not leave it busy.
    SetScreenPointer(ScreenPointer::Default);
}
