// The edit menu and the undo history: every stroke, eraser drag, text, stamp, move, Delete and
// clear is one step, taken back and done again on the canvas pixels and in the rows at once,
// so the database always holds what the screen shows.
#include "ErrorConvention.h"
#include "FrmMap.h"
#include "FrmMapState.h"
#include "GobalMod.h"
#include "HelpWindow.h"
#include "MapColumns.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QShortcut>

#include <set>

void FrmMap::Edit_Create() {
    mnuEdit = new QMenu(QStringLiteral("편집"), this);
    mnuEdit->setObjectName("mnuEdit");
    const auto entry = [&](QAction*& action, const char* name, const QString& caption,
                           auto handler, QList<QKeySequence> keys = {}) {
        action = mnuEdit->addAction(caption);
        action->setObjectName(name);
        action->setShortcuts(keys);
        // In the window too, so the keys work while the menu is closed.
        if (!keys.isEmpty()) addAction(action);
        connect(action, &QAction::triggered, this, handler);
    };
    entry(mnuUndo, "mnuUndo", QStringLiteral("실행 취소"), &FrmMap::mnuUndo_Click,
          {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    entry(mnuRedo, "mnuRedo", QStringLiteral("재실행"), &FrmMap::mnuRedo_Click,
          {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    mnuEdit->addSeparator();
    entry(mnuDelete, "mnuDelete", QStringLiteral("삭제하기"), &FrmMap::mnuDelete_Click);
    entry(mnuTextEdit, "mnuTextEdit", QStringLiteral("글씨 고치기"), &FrmMap::mnuTextEdit_Click);
    mnuEdit->addSeparator();
    const auto tool = [&](QAction*& action, const char* name, const QString& caption, int index) {
        entry(action, name, caption, [this, index] { tbrTool_ButtonClick(index); });
    };
    tool(mnuLine, "mnuLine", QStringLiteral("선그리기"), 1);
    tool(mnuDotLine, "mnuDotLine", QStringLiteral("점선그리기"), 2);
    tool(mnuRect, "mnuRect", QStringLiteral("사각형그리기"), 3);
    tool(mnuCircle, "mnuCircle", QStringLiteral("원그리기"), 4);
    tool(mnuText, "mnuText", QStringLiteral("글씨 쓰기"), 7);
    mnuEdit->addSeparator();
    entry(mnuHelp, "mnuHelp", QStringLiteral("도움말"), &FrmMap::mnuHelp_Click,
          {QKeySequence(Qt::Key_F1)});
    connect(mnuEdit, &QMenu::aboutToShow, this, &FrmMap::Edit_MenuShow);
    Edit_MenuUpdate();

    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(save, &QShortcut::activated, this, [this] {
        Text1_Commit();
        btnSave_Click();
    });
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* menu = new QShortcut(key, this);
        connect(menu, &QShortcut::activated, this, [this] {
            // Beside the selected item, else at the canvas's centre.
            QPoint at(Picture1->width() / 2, Picture1->height() / 2);
            if (m_state->SelPicIndex != 0 && Picture2->Exists(m_state->SelPicIndex)) {
                const ItemBox& box = (*Picture2)(m_state->SelPicIndex);
                at = box.pos() + QPoint(box.width(), box.height());
            }
            mnuEdit_Popup(Picture1->mapToGlobal(at));
        });
    }
}

void FrmMap::mnuEdit_Popup(const QPoint& globalPos) {
    Text1_Commit();
    Edit_MenuUpdate();
    mnuEdit->popup(globalPos);
}

HelpWindow* FrmMap::Help() const {
    return m_state->help;
}

void FrmMap::mnuHelp_Click() {
    // Made at the first use: the start-up does not lay out a page nobody may read.
    if (!m_state->help)
        m_state->help = new HelpWindow(this, [this](int index) {
            return index >= 1 && index <= 19 && tbrButton[index] ? tbrButton[index]->icon()
                                                                 : QIcon();
        });
    m_state->help->Open();
}

void FrmMap::Edit_MenuUpdate() {
    if (!mnuEdit) return;
    mnuUndo->setEnabled(Document().History().CanUndo());
    mnuRedo->setEnabled(Document().History().CanRedo());
    const bool selected = m_state->SelPicIndex != 0 && Picture2->Exists(m_state->SelPicIndex);
    mnuDelete->setEnabled(selected);
    // Whether the item is a text is asked of its row only when the menu opens.
    mnuTextEdit->setEnabled(selected);
}

void FrmMap::Edit_MenuShow() {
    Edit_MenuUpdate();
    if (!mnuTextEdit->isEnabled()) return;
    bool text = false;
    SkipOnError([&] {
        const std::optional<MapRecord> row = Item_Row(m_state->SelPicIndex);
        text = row && row->MPriority == 7;
    });
    mnuTextEdit->setEnabled(text);
}

void FrmMap::Edit_Begin() {
    Edit_End();
    if (!Document().MapData) return;
    m_state->edit = State::PendingEdit{Picture1->Image(), Document().IsCleared(), {}};
    Document().MapData->Record_Begin();
}

void FrmMap::Edit_End() {
    if (!m_state->edit) return;
    State::PendingEdit edit = std::move(*m_state->edit);
    m_state->edit.reset();
    EditStep step;
    SkipOnError([&] {
        if (Document().MapData) step.rows = Document().MapData->Record_End();
    });
    step.canvas = CanvasPatch::Between(edit.canvas, Picture1->Image());
    step.clearedBefore = edit.cleared;
    step.clearedAfter = Document().IsCleared();
    // A box the edit kept (moved, pressed) shows on both sides what it shows now.
    const auto shown = [&](std::int16_t n, std::map<std::int16_t, ItemLook>& looks) {
        if (const ItemBox* box = n > 0 ? Picture2->Find(n) : nullptr)
            if (auto look = box->Look()) looks.try_emplace(n, std::move(*look));
    };
    for (const RowChange& c : step.rows) {
        if (auto it = edit.unloaded.find(c.before.MpicIndex); it != edit.unloaded.end())
            step.looksBefore.try_emplace(it->first, it->second);
        else if (!c.before.MIsDelete)
            shown(c.before.MpicIndex, step.looksBefore);
        if (!c.after.MIsDelete) shown(c.after.MpicIndex, step.looksAfter);
    }
    if (!step.canvas && step.rows.empty() && step.clearedBefore == step.clearedAfter) return;
    Document().History().Push(std::move(step));
    Edit_MenuUpdate();
}

void FrmMap::Edit_Reset() {
    m_state->edit.reset();
    if (Document().MapData) SkipOnError([&] { Document().MapData->Record_End(); });
    Document().History().Reset();
    Edit_MenuUpdate();
}

void FrmMap::Edit_Saved() {
    Document().History().MarkClean();
}

void FrmMap::mnuUndo_Click() {
    Edit_Step(CanvasPatch::Side::Before);
}

void FrmMap::mnuRedo_Click() {
    Edit_Step(CanvasPatch::Side::After);
}

void FrmMap::Edit_Step(CanvasPatch::Side side) {
    const bool undo = side == CanvasPatch::Side::Before;
    Text1_Commit();
    ErrorConvention([&] {
        Edit_End();
        if (undo ? !Document().History().CanUndo() : !Document().History().CanRedo()) return;
        Edit_Apply(undo ? Document().History().ToUndo() : Document().History().ToRedo(), side);
        if (undo)
            Document().History().Undone();
        else
            Document().History().Redone();
    });
    Edit_Finish();
}

void FrmMap::Edit_Finish() {
    Document().SetChanged(!Document().History().IsClean());
    Edit_MenuUpdate();
    Tool_Show();
}

void FrmMap::mnuDelete_Click() {
    if (m_state->SelPicIndex != 0 && Picture2->Exists(m_state->SelPicIndex))
        Picture2_KeyDown(m_state->SelPicIndex, 46, 0);
    Edit_MenuUpdate();
}

void FrmMap::mnuTextEdit_Click() {
    if (m_state->SelPicIndex != 0 && Picture2->Exists(m_state->SelPicIndex))
        Text_Edit(m_state->SelPicIndex);
    Edit_MenuUpdate();
}

void FrmMap::Edit_Apply(const EditStep& step, CanvasPatch::Side side) {
    const bool back = side == CanvasPatch::Side::Before;
    // The file first: when it refuses, nothing on screen changes and the step stays where it is.
    std::vector<RowsSnapshot::Row> rows;
    rows.reserve(step.rows.size());
    for (const RowChange& c : step.rows)
        rows.push_back(back ? c.before : c.after);
    const bool cleared = back ? step.clearedBefore : step.clearedAfter;
    if (!rows.empty() || cleared != Document().IsCleared()) {
        if (!Document().MapData) RaiseError(ErrNo::DatabaseNotOpen);
        Document().MapData->Rows_Write(rows, cleared);
    }
    Document().SetCleared(cleared);
    m_state->CurTool = 0;
    m_state->IsDragging = false;
    HideHandles();
    m_state->SelPicIndex = 0;
    if (step.canvas) {
        step.canvas->Apply(Picture1->Draw().Image(), side);
        Picture1->Refresh();
    }
    if (rows.empty()) return;
    Items_Follow(rows);
    // Built again from their rows, the boxes show again what they showed on that side.
    for (const auto& [n, look] : back ? step.looksBefore : step.looksAfter)
        if (ItemBox* box = Picture2->Find(n)) box->SetLook(look);
}

void FrmMap::Item_Unloading(int n) {
    if (!m_state->edit) return;
    if (const ItemBox* box = Picture2->Find(n))
        if (auto look = box->Look())
            m_state->edit->unloaded.try_emplace(std::int16_t(n), std::move(*look));
}

void FrmMap::Items_Follow(const std::vector<RowsSnapshot::Row>& written) {
    // A step of a few items (a move, a Delete, a placed text or stamp) touches their boxes
    // alone; a clear or a paste of many rows walks the whole map once instead.
    constexpr std::size_t kFewRows = 64;
    if (written.size() <= kFewRows && Items_FollowEach(written)) return;
    // The boxes of rows now marked go, unless a live row still has that box; the live rows
    // get their boxes built or moved as a redraw would show them.
    std::set<std::int16_t> live;
    std::unique_ptr<Recordset> rows;
    if (Document().MapData->Map_Disp(0, 0, 0, 0)) {
        rows = std::move(MapRs);
        for (; !rows->EOF_(); rows->MoveNext())
            live.insert(std::int16_t(rows->Fields(ColumnName(&MapPlace::MpicIndex)).toLongLong()));
        rows->MoveFirst();
    }
    for (const RowsSnapshot::Row& r : written)
        if (r.MIsDelete && r.MpicIndex > 0 && !live.count(r.MpicIndex) &&
            Picture2->Exists(r.MpicIndex))
            Picture2->Unload(r.MpicIndex);
    Map_Resync(std::move(rows));
}
