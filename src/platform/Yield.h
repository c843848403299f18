#pragma once
// Lets pending window events run, but never user input: a save, a redraw or a stamp placement
// cannot be re-entered by a click or a key. Calls closer together than one frame are merged,
// so a loop that yields after every row stays linear.
void DoEvents();
// Always processes, whatever the time since the last one (before a modal step).
void DoEventsNow();
