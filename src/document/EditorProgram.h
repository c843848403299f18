// The editor program: one window, and the program lives exactly as long as it. src/main.cpp
// runs it as it is; the start-up benchmark's editor runs the same with an observer.
#pragma once

class FrmMap;

// What a program around the editor is told of its start-up.
class EditorObserver {
public:
    virtual ~EditorObserver() = default;
    // The window exists; its load has not begun.
    virtual void Created(FrmMap& window) = 0;
    // The window is shown; pending: its map is completed after the first frame.
    virtual void Shown(FrmMap& window, bool pending) = 0;
};

// Runs the editor to its end; returns the program's exit status.
int RunEditor(int argc, char** argv, EditorObserver* observer = nullptr);
