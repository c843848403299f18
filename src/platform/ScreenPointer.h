#pragma once
// The screen-wide mouse pointer: one shape for the whole program, not a stack of them, so
// that whoever sets it back to normal ends every busy state at once.
enum class ScreenPointer { Default, Hourglass };
void SetScreenPointer(ScreenPointer pointer);

// The hourglass while it lives; the normal pointer after.
class BusyPointer {
public:
    BusyPointer() { SetScreenPointer(ScreenPointer::Hourglass); }
    ~BusyPointer() { SetScreenPointer(ScreenPointer::Default); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};
