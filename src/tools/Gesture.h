#pragma once
// The one gesture on the canvas in progress: a left press, its moves and its release.
#include <array>

struct Gesture {
    // Where the press was, and the last point a move previewed to.
    float StartX = 0, StartY = 0;
    std::array<float, 2> PrevPt{};
    // No move has previewed since the press: no rubber band is on the canvas yet.
    bool IsFirstMove = false;
    // The last left press on the canvas went through: its moves may preview and its release
    // may complete the figure (a failed press keeps a stale anchor and raster mode).
    bool StrokeOk = false;
};
