#pragma once
// The editor window's own state between events, apart from its controls and from the map it
// edits (MapDocument). Private to the window: only document/ and the tests' probe include it.
#include "FileLock.h"
#include "FrmMap.h"
#include "Gesture.h"
#include "TextEnvironment.h"
#include "ToolChoice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

// The tool armed from the toolbar is its base (CurTool, CurButton, IsArmed).
class ServerCustomer;

struct FrmMap::State : ToolChoice {
    Gesture Stroke;

    // ---- The text box: what it types (tools/TextEnvironment.h) ------------------------
    TextEntry Text;

    // ---- The placed items -----------------------------------------------------------
    std::int16_t SelPicIndex = 0;
    std::int16_t DragPicIndex = 0;
    bool IsDragging = false;
    // The held item's kept values between a press and the release.
    struct HeldItem {
        // Its row as last stored (HasRow: it has a live one).
        MapPlace Row;
        bool HasRow = false;
        // Where the box was grabbed (box pixels).
        double GrabX = 0, GrabY = 0;
    } Held;

    // ---- Settings and the window's place --------------------------------------------
    QString DefMapFolder;
    QString DbFolder;
    std::int16_t DefFontIndex = 0;
    std::int32_t WinLeft = 0, WinTop = 0;
    QWidget* CanvasHwnd = nullptr;

    // ---- Start-up and shut-down -----------------------------------------------------
    bool IsLoading = false;
    bool unloaded = false;
    bool inActivate = false;
    bool mapPending = false;
    bool painted = false;
    bool refused = false;
    std::unique_ptr<FileLock> customerLock;
    // On the office's server, the customer's lock across machines (none with map files).
    std::shared_ptr<ServerCustomer> serverLock;

    // ---- An edit in progress, the preview, the help ---------------------------------
    struct PendingEdit {
        QImage canvas;
        bool cleared = false;
        // The boxes the edit took away, as they were.
        std::map<std::int16_t, ItemLook> unloaded;
    };
    std::optional<PendingEdit> edit;
    std::optional<PreviewSheet> printSheet;
    HelpWindow* help = nullptr;
};
