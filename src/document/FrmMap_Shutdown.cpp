// Shut-down of the editor window: the exit prompt, the preferences, the purge, the database.
#include "ErrorConvention.h"
#include "FileSystem.h"
#include "FrmMap.h"
#include "FrmMapState.h"
#include "GobalMod.h"
#include "Numbers.h"
#include "PlandraError.h"
#include "Settings.h"

void FrmMap::btnExit_Click() {
    close();
}

bool FrmMap::ShutDownDone() const {
    return m_state->unloaded;
}

void FrmMap::Form_Unload() {
    if (m_state->unloaded) return;
    m_state->unloaded = true;
    // Closed before the map was complete (a signal at start-up): no input can have changed
    // it, and it is not built for the shut-down.
    Pending_Take();
    // Another editor owns this customer's files and the run's settings: nothing is written,
    // but what the start-up opened is still released below (a connection left to the end of
    // the program would outlive the registry it leaves).
    if (!m_state->refused)
        ErrorConvention([&] {
            // An unsaved clear is undone in Save_Check, unless its answer saves the map.
            Save_Check(Document().IsChanged(), Document().MapFile);
            Env_Save();
            if (Document().MapData) Document().MapData->Delete_ChkDelete_Entity();
            MapRs.reset();
            CloseDB(MapDb);
            Document().MapData.reset();
        });
    // Whatever failed above, the files are released before the program ends, the customer's
    // lock last: every write of this run is done.
    MapRs.reset();
    Document().MapData.reset();
    CloseDB(MapDb);
    m_state->serverLock.reset();
    m_state->customerLock.reset();
}

void FrmMap::Clear_Undo() {
    if (Document().IsCleared() && Document().MapData) Document().MapData->Delete_Check(true, false);
}

void FrmMap::Save_Check(bool changed, const QString& file) {
    // Without a store (a start-up that failed before it) there is nothing to keep or discard;
    // a failing question would skip storing the preferences and the normal end.
    if (!changed || !Document().MapData) {
        Clear_Undo();
        Screen_Clear();
        return;
    }
    const qsizetype slash = file.lastIndexOf('/');
    if (slash < 0) RaiseError(ErrNo::InvalidCall, file);
    const QString name = file.mid(slash + 1);
    // Nobody to ask (the session ends, a signal): the work is kept.
    const MsgBoxRequest question{name + QStringLiteral("를 저장하시겠습니까?"),
                                 QStringLiteral("Plandra"),
                                 MsgButtons::YesNo,
                                 MsgIcon::None,
                                 std::nullopt,
                                 MsgResult::Yes};
    if (Dialogs().MsgBox(question) == MsgResult::Yes) {
        // The map is saved as the save button saves it, without the notification. A save that
        // fails is reported and the shut-down goes on: the rows stay, a clear is undone, and
        // the old pictures are still in place.
        const bool saved = ErrorConvention([&] {
            Map_Save();
            IsNewMap = false;
            Document().SetChanged(false);
            Document().SetSaved(true);
        });
        if (!saved) Clear_Undo();
        SaveSetting(QStringLiteral("환경설정"), QStringLiteral("MapChange"), QStringLiteral("1"));
        return;
    }
    // A paste into a titled map stays whatever the answer: its pictures are the customer's now.
    if (!Document().IsSaved() && !(Document().IsPasted() && !IsNewMap))
        SaveSetting(QStringLiteral("환경설정"), QStringLiteral("MapChange"), QStringLiteral("0"));
    // Every row goes only when the untitled map was drawn from an empty start: after a start-up
    // that failed, the rows stored before this run are not known to be its own.
    if (IsNewMap && Document().MapShown()) {
        Clear_Undo();
        if (Document().IsPasted()) {
            DeleteFile(Document().BackFile);
            DeleteFile(Document().MapFile);
        }
        Document().MapData->Delete_Value(true, 0, 0);
    } else if (Document().Baseline()) {
        // The map as the last save (or the opening) left it: this run's new rows go, its
        // deletions, moves and a clear are undone, as the pictures still show it.
        Document().MapData->Rows_Restore(*Document().Baseline());
    } else {
        Clear_Undo();
        if (Document().MapData->LiveCount() != Document().BaseCount)
            Document().MapData->Delete_Value(false, Increment16(Document().BaseSeq),
                                             Document().CurSeq);
    }
    Screen_Clear();
}
