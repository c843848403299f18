// Shut-down of the editor window: the exit prompt, the preferences, the purge, the database.
#include "ErrorConvention.h"
#include "FileSystem.h"
#include "FrmMap.h"
#include "GobalMod.h"
#include "Numbers.h"
#include "PlandraError.h"
#include "Settings.h"

void FrmMap::btnExit_Click() {
    close();
}

void FrmMap::Form_Unload() {
    if (m_unloaded) return;
    m_unloaded = true;
    // Another editor owns this customer's files and the run's settings.
    if (m_refused) return;
    ErrorConvention([&] {
        if (IsCleared && MapData) MapData->Delete_Check(true, false);
        Save_Check(IsChanged, MapFile);
        Env_Save();
        if (MapData) MapData->Delete_ChkDelete_Entity();
        MapRs.reset();
        CloseDB(MapDb);
        MapData.reset();
    });
    // Whatever failed above, the files are released before the program ends, the customer's
    // lock last: every write of this run is done.
    MapRs.reset();
    MapData.reset();
    CloseDB(MapDb);
    m_customerLock.reset();
}

void FrmMap::Save_Check(bool changed, const QString& file) {
    if (!changed) {
        Screen_Clear();
        return;
    }
    const qsizetype slash = file.lastIndexOf('/');
    if (slash < 0) RaiseError(ErrNo::InvalidCall, file);
    const QString name = file.mid(slash + 1);
    if (Msg(name + QStringLiteral("를 저장하시겠습니까?"), MsgButtons::YesNo) == MsgResult::Yes) {
        SaveSetting(QStringLiteral("환경설정"), QStringLiteral("MapChange"), QStringLiteral("1"));
        return;
    }
    if (!IsSaved)
        SaveSetting(QStringLiteral("환경설정"), QStringLiteral("MapChange"), QStringLiteral("0"));
    if (!MapData) RaiseError(ErrNo::DatabaseNotOpen);
    const std::int32_t count = MapData->Map_Disp(0, 0, 0, 0) ? MapRs->RecordCount() : 0;
    if (IsNewMap) {
        if (IsPasted) {
            DeleteFile(BackFile);
            DeleteFile(MapFile);
        }
        MapData->Delete_Value(true, 0, 0);
    } else if (count != BaseCount) {
        MapData->Delete_Value(false, Increment16(BaseSeq), CurSeq);
    }
    Screen_Clear();
}
