#pragma once
// The tool armed from the toolbar.
#include <cstdint>

struct ToolChoice {
    // 1 line, 2 dotted line, 3 rectangle, 4 circle, 5 and 6 filled, 7 text, 8 eraser; 0 none
    // (a stamp arms no tool).
    std::uint8_t CurTool = 0;
    // The toolbar button last clicked, a stamp's too.
    std::int16_t CurButton = 0;
    // The tool still draws: a one-shot figure disarms it.
    bool IsArmed = false;
};
