#pragma once
// The editor window: its controls and every procedure of the editor, carried out on the map it
// edits (MapDocument); its own state between events is private (FrmMapState.h). The procedures
// are defined one file a capability in document/: FrmMap_Layout, FrmMap_Startup, FrmMap_Env,
// FrmMap_Shutdown, FrmMap_Save, FrmMap_CopyPaste, FrmMap_Clear, FrmMap_Render (Map_Redraw,
// Screen_Clear), FrmMap_Items (placed items), FrmMap_Flatten, FrmMap_Print, FrmMap_Toolbar,
// FrmMap_Draw, FrmMap_Eraser, FrmMap_Text, FrmMap_Colors. The drawing tools themselves
// (tools/) reach the window only through ToolEnvironment (FrmMap_ToolEnv), the text tool
// through TextEnvironment (FrmMap_Text).
#include "CanvasBox.h"
#include "Dialogs.h"
#include "DropList.h"
#include "FrmPreView.h"
#include "JpegWriter.h"
#include "MapDocument.h"
#include "SSPanel.h"
#include "Swatch.h"
#include "TextBox.h"
#include "TextEnvironment.h"
#include "ToolEnvironment.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Program-level state, beside the database handles MapDb and MapRs (GobalMod.h).
inline QString CustCode;
inline QString MapValue;
inline QString MapFolder;
inline bool IsNewMap = false;

class SettingsStore;
class QPainter;
class HelpWindow;
class Pen;
class ToolPalette;

class FrmMap : public QWidget, private ToolEnvironment, private TextEnvironment {
    Q_OBJECT
public:
    // The window uses the given dialog service for every message box, popup, colour dialog and
    // preview (tests pass a scripted one); without one it opens the real dialogs.
    explicit FrmMap(DialogService* dialogs = nullptr);
    ~FrmMap() override;

    DialogService& Dialogs() { return *m_dialogs; }
    // The map this window edits.
    MapDocument& Document() { return m_document; }
    const MapDocument& Document() const { return m_document; }

    // ---- Controls -----------------------------------------------------------------------
    CanvasBox* Picture1 = nullptr;
    ItemBoxArray* Picture2 = nullptr;
    TextBox* Text1 = nullptr;
    ShapeArray shpDot;
    CanvasShape* shpPointer = nullptr;
    QToolBar* tbrTool = nullptr;
    // Buttons 1 to 22 of the toolbar, by Index (element 0 unused).
    std::array<QAction*, 23> tbrButton{};
    std::array<QComboBox*, 3> Combo1{};
    QLineEdit* txtinput = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    Swatch* picFore = nullptr;
    Swatch* picBack = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnPaste = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnExit = nullptr;
    QTimer* Timer1 = nullptr;
    Jpeg32 Jpeg321;
    // The quality every map picture is encoded at.
    static constexpr int PictureQuality = 100;
    std::array<SSPanel*, 8> SSPanel_{};
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    // The canvas's context menu and its entries (document/FrmMap_Edit.cpp).
    QMenu* mnuEdit = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuTextEdit = nullptr;
    QAction* mnuLine = nullptr;
    QAction* mnuDotLine = nullptr;
    QAction* mnuRect = nullptr;
    QAction* mnuCircle = nullptr;
    QAction* mnuText = nullptr;
    // The help (F1), in the menu and in the window.
    QAction* mnuHelp = nullptr;

    // ---- Start-up and shut-down (document/) --------------------------------------------
    // Now: the map is complete when the load returns. AfterFirstFrame: reading the rows and
    // building the item boxes is left to Map_Complete, so the window shows its first frame
    // before the rows of a large map are read.
    enum class MapBuild { Now, AfterFirstFrame };
    void Form_Load(MapBuild build = MapBuild::Now);
    // Called once the window is shown: Map_Complete runs after its first frame (at once when
    // it has painted already). True when the map was left to complete.
    bool Form_Shown();
    // Reads the rows and builds the map the load left, in one go; the first input to the
    // window before that completes it first. Nothing when the map is complete or the window
    // was closed before (nothing can have changed the map then).
    void Map_Complete();
    void Form_Activate();
    void Form_Unload();
    void Folder_Check();
    void Font_Init();
    void Env_Load();
    void User_Load(SettingsStore& store);
    void DB_Check(const QString& code);
    // Takes the customer's lock for the whole run; raises CustomerInUse when another editor
    // holds it.
    void Customer_Lock();
    // The file whose lock an editor holds while it has the customer open.
    QString LockPathOf(const QString& code) const;
    // Start-up was refused because another editor has this customer: the program ends at
    // once, and its shut-down writes nothing.
    bool Refused() const;
    void Env_Save();
    void Caption_Set(const QString& file);
    // BaseCount, BaseSeq, CurSeq and CurPicIndex from the stored rows, as the map was opened.
    // Returns the live rows it read, for the build (nothing has written since).
    std::unique_ptr<Recordset> Baseline_Set();
    // The rows given (as they stand: the opening, a save, a paste) are what the exit prompt's
    // 아니요 goes back to: BaseSeq and BaseCount with them.
    void Baseline_Keep(RowsSnapshot rows);
    void Save_Check(bool changed, const QString& file);
    // Un-marks every row when the map was cleared and not saved since.
    void Clear_Undo();
    void SetFormPos(bool onTop, std::int32_t x, std::int32_t y);
    void btnExit_Click();
    bool ShutDownDone() const;

    // ---- Saving, copying, clearing (document/) --------------------------------------------
    // Raises unless the stored map is on screen and its rows are open: a picture made
    // otherwise would show the blank canvas, or be saved under a wrong name.
    void Map_CheckShown() const;
    // The map picture's own name, which a save gives it: the maps folder and the customer code.
    QString CanonicalMapFile() const;
    void Map_Save();
    void btnSave_Click();
    void btnCopy_Click();
    void btnPaste_Click();
    // At start-up: finishes a paste or a save that was cut off after its commit, or drops the
    // pictures of one cut off before.
    void Pictures_Recover();
    void btnClear_Click();

    // ---- Undo and the edit menu (document/) ---------------------------------------------
    // An edit starts before the handler that may change the canvas or rows (a press, a
    // commit, a click) and ends once it is complete (the release): then it is one step of the
    // history, unless it changed nothing. A new start ends the edit still open.
    void Edit_Begin() override;
    void Edit_End() override;
    // The history starts anew (a paste replaced the map, a save purged a clear's rows).
    void Edit_Reset();
    // The map as it stands is saved: undoing back to here leaves it unchanged.
    void Edit_Saved();
    void mnuUndo_Click();
    void mnuRedo_Click();
    void mnuDelete_Click();
    void mnuTextEdit_Click();
    void mnuEdit_Popup(const QPoint& globalPos);
    // Opens the help window beside the editor, or raises it; the text being typed stays open.
    void mnuHelp_Click();
    // The help window once it was opened; none before.
    HelpWindow* Help() const;

    // ---- Rendering and placed items (document/) -------------------------------------------
    // `rows`: the live rows of the map, when they are read already and nothing changed since.
    // `background`: Shown when the canvas holds the background picture as just read (the
    // start-up), so it is not decoded a second time.
    enum class Background { Load, Shown };
    void Map_Redraw(std::unique_ptr<Recordset> rows = nullptr,
                    Background background = Background::Load);
    void Screen_Clear();
    // Brings the item boxes to the look Map_Redraw gives them from the rows, building anew only
    // the boxes that differ, and sets CurPicIndex and CurSeq as it does. The save leaves the
    // boxes up and uses it instead of taking them down and building them all again.
    // `rows`: the live rows, when the caller has them already.
    void Map_Resync(std::unique_ptr<Recordset> rows = nullptr);
    // Its two halves: the boxes (false when there is no live row), and CurPicIndex and CurSeq
    // from the store, which a save's commit may change in between. `known`: what of them the
    // caller read already (a value missing is read here).
    bool Map_ResyncBoxes(std::unique_ptr<Recordset> rows);
    struct StoreKeys {
        std::optional<std::int16_t> lastPicIndex, lastSeq;
    };
    void Map_ResyncKeys(bool live, StoreKeys known = {});
    // What Map_ResyncKeys reads: the box number only with live rows, the key when `seq`; a
    // value that cannot be read is left out.
    StoreKeys Map_ReadKeys(bool live, bool seq);
    // Draws every text item and stamp into the picture (a copy of the canvas image); the boxes
    // stay as they are. Returns the rows it read, for the boxes and the baseline after it: the
    // live ones and the snapshot of the same read. An error ends the drawing and is handed back
    // in `failed`, for the save or the print to report.
    OpenedRows Map_Flatten(QImage& picture, std::exception_ptr& failed);
    void Pic_Copy(ItemBox& source, QPainter& picture, std::int32_t x, std::int32_t y);
    void Picture2_MouseDown(int Index, int Button, int Shift, double X, double Y);
    void Picture2_MouseMove(int Index, int Button, int Shift, double X, double Y);
    void Picture2_MouseUp(int Index, int Button, int Shift, double X, double Y);
    void Picture2_KeyDown(int Index, int KeyCode, int Shift);
    // A double click on a placed text with no drawing tool armed corrects it.
    void Picture2_DblClick(int Index, int Button);
    // Removes the item of box n as the Delete key does: its rows marked, the box gone.
    void Item_Delete(int Index);
    // The live row of box n, if it has one.
    std::optional<MapRecord> Item_Row(int Index);
    void Item_Drag(ItemBox& box);
    // Moves a dragged box, keeping part of it on the canvas.
    void Item_MoveTo(ItemBox& box, double left, double top);
    void Dot_Place(ItemBox& box);
    // Stores the held box's place in its row, when it has a live one.
    void Held_Store();
    // The held row's place: the box's.
    void Held_Place(const ItemBox& box);
    // Stores the held row at the box's place; when the store refuses, the box is put back
    // where the row says, the drag ends, and the error goes on to the caller.
    void Held_Write(const ItemBox& box);
    void HideHandles();

    // ---- Tools (tools/) ------------------------------------------------------------------
    void tbrTool_ButtonClick(int Index);
    // Shows the armed tool's button pressed; called after every handler that changes CurTool
    // or IsArmed.
    void Tool_Show() override;
    // Escape without a text box open: back to no tool (CurTool 0, nothing armed), as the edit
    // menu and the item selection want it; a figure being dragged is taken back.
    void Tool_Disarm();
    // Ends the stroke of a left press that has not been released: its rubber band is erased.
    void Stroke_Cancel();
    // The drawing tools' icons in an ink that stands out from the palette's background (a dark
    // theme gets light strokes); made again when the palette or the style changes.
    void Icon_Ink();
    // The filled rectangle's and filled circle's icons show the background swatch colour,
    // which they fill with.
    void Icon_Fill();
    // False when the store refused the row (reported to the user).
    bool Elem_Insert();
    void Picture1_MouseDown(int Button, int Shift, double X, double Y);
    void Picture1_MouseMove(int Button, int Shift, double X, double Y);
    void Picture1_MouseUp(int Button, int Shift, double X, double Y);
    void Picture1_Click();
    void Preview_Draw(int Tool, int Button, int Shift, float X1, float Y1, float X2, float Y2);
    void Eraser_Dab(double X, double Y);
    void Eraser_Pointer(double X, double Y);
    void Timer1_Timer();
    void Text_Open(float X, float Y);
    // Opens Text1 over the placed text of box n with its text, font and colours.
    void Text_Edit(int Index);
    void Rect_Move(QWidget* O, float X1, float Y1, float X2, float Y2);
    void Font_Apply(QWidget* O) override;
    void Font_Apply(ItemBox& O);
    void Color_Apply(ItemBox& O);
    void Combo1_Click(int Index);
    void Text1_KeyDown(int KeyCode, int Shift);
    void Text1_LostFocus();
    // The corrected text S of box n into its row, the box drawn again; an emptied text deletes
    // the item, an unchanged one changes nothing.
    void Text_Correct(int Index, const QString& S);
    // Commits the text being typed, if any, before another control of the window acts.
    void Text1_Commit();
    void picFore_Click();
    void picBack_Click();
    std::int32_t Color_Choose(std::int32_t color);
    void txtinput_Change();
    // The line-width box converted to a pen width (1 to 32767); raises for any other text.
    int LineWidth() const override;

    // ---- Printing (print/) ----------------------------------------------------------------
    // Opens the preview with the map as it is on screen; writes no picture.
    void btnPrint_Click();
    // The map picture a save would write, as it decodes again: the canvas image with the
    // placed items drawn in, encoded and decoded in memory. Nothing is written.
    QImage Map_PrintPicture();
    // What the preview shows while the print button has it open: that picture, this run's
    // customer (the settings are shared with every other run, which may have written another
    // customer's since) and the map picture's own name, so that a PDF goes beside it. Nothing
    // otherwise.
    const std::optional<PreviewSheet>& PrintSheet() const;

    // Messages and popups through the window's service.
    MsgResult Msg(const QString& text, MsgButtons buttons = MsgButtons::OkOnly,
                  MsgIcon icon = MsgIcon::None, const QString& title = QStringLiteral("Plandra"),
                  std::optional<MsgResult> defaultButton = std::nullopt);

signals:
    // The map the load left is complete (or its build failed and was reported).
    void MapCompleted();

protected:
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    // Sees every press in the program, to commit the text box before the pressed control acts.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // ---- The drawing tools' environment (document/FrmMap_ToolEnv.cpp) --------------------
    Surface& Canvas() override;
    void Canvas_Refresh() override;
    bool Canvas_OwnPixel(QPoint p) const override;
    bool Canvas_PointerOver() const override;
    void Canvas_Cursor(Qt::CursorShape shape) override;
    CanvasShape& EraserPointer() override;
    void Eraser_Timer(bool on) override;
    Gesture& Stroke() override;
    ToolChoice& Choice() override;
    QColor FillColor() const override;
    void Map_Changed() override;

    // ---- The text tool's environment (document/FrmMap_Text.cpp) ---------------------------
    TextBox& Text_Box() override;
    TextEntry& Text_Entry() override;
    void Text_NewItem() override;
    QColor Text_Back() const override;
    QColor Text_Fore() const override;
    std::optional<TextItemLook> Text_Hold(int Index) override;
    void Text_Place(const QString& S) override;
    void Text_Store(int Index, const QString& S, std::int16_t seq) override;

    void Layout_Create();
    void Edit_Create();
    void Edit_MenuUpdate();
    // The entries as they can act now, when the menu opens.
    void Edit_MenuShow();
    void Edit_Apply(const EditStep& step, CanvasPatch::Side side);
    // Undoes (Before) or redoes (After) one step.
    void Edit_Step(CanvasPatch::Side side);
    void Edit_Finish();
    // The item boxes after rows were written back: as a redraw from the rows shows them.
    void Items_Follow(const std::vector<RowsSnapshot::Row>& written);
    // The same for a step of a few items: only their boxes are looked at, each from its own
    // rows, and only their places painted again. False, with nothing changed, when a box of
    // theirs has more than one row with a box (only a walk over the whole map applies those).
    bool Items_FollowEach(const std::vector<RowsSnapshot::Row>& written);
    void Item_Unloading(int n);
    void Toolbar_Create();
    void Events_Connect();
    // The rows read, the map built from them and the last steps of the load.
    void Map_Build();
    // True when the map was left to Map_Complete; it no longer is.
    bool Pending_Take();
    // The last steps of the load, once the map is complete.
    void Load_Finish();
    // The heap the opening's reads have freed given back to the system, from the event loop
    // after the canvas has painted the complete map.
    void Memory_ReleaseAfterPaint();
    struct ItemRow;
    class RowFonts;
    // Builds the box of one row of the map, each step skipped when it fails.
    void Item_Build(const ItemRow& row);

    MapDocument m_document;
    // The window's own state between events (FrmMapState.h).
    struct State;
    friend class FrmMapProbe;
    std::unique_ptr<State> m_state;
    // The swatches' and the line-width box's meaning (tools/Pen), made with those controls.
    std::unique_ptr<Pen> m_pen;
    // The tool column's buttons and the tool they arm (tools/ToolPalette).
    std::unique_ptr<ToolPalette> m_palette;
    std::unique_ptr<DialogService> m_ownDialogs;
    DialogService* m_dialogs = nullptr;
    DialogService* m_previousDialogs = nullptr;
    // Watches the program's events while the map is pending: input to this window completes
    // it before it is handled.
    class BuildGate : public QObject {
    public:
        explicit BuildGate(FrmMap& window) : m_window(window) {}
        bool eventFilter(QObject* watched, QEvent* e) override;

    private:
        FrmMap& m_window;
    } m_buildGate{*this};
};
