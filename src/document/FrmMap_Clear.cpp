// Clearing the map, tentatively until the next save: the rows are only marked, and a shut-down
// without a save un-marks them again.
#include "ErrorConvention.h"
#include "FrmMap.h"
#include "FrmMapState.h"
#include "PlandraError.h"

void FrmMap::btnClear_Click() {
    ErrorConvention([&] {
        m_state->CurTool = 0;
        shpPointer->SetVisible(false);
        shpPointer->Move(435, 331);
        if (Msg(QStringLiteral("약도를 다시 그리겠습니까?"), MsgButtons::YesNo, MsgIcon::Question,
                QStringLiteral("화면 소거"), MsgResult::No) != MsgResult::Yes)
            return;
        // Without a store (a start-up that failed early) there is nothing to mark.
        if (!Document().MapData) RaiseError(ErrNo::DatabaseNotOpen);
        Edit_Begin();
        Picture1->Draw().Cls();
        Screen_Clear();
        Document().MapData->Delete_Check(true, true);
        Document().SetCleared(true);
        // Marked rows count, so what is drawn from now on is new for the exit prompt.
        Document().CurSeq = Document().MapData->LastSeq();
        Document().BaseSeq = Document().CurSeq;
        Picture1->Refresh();
    });
    Edit_End();
    Tool_Show();
}
