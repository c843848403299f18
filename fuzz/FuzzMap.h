#pragma once
// One input of the map fuzzer: the bytes become a customer's map database, which the real
// editor window opens (offscreen, dialogs answered by a script), draws, saves and closes.
// Shared by the libFuzzer target and the regression test, so both run exactly the same path.
//
// Input layout (every read past the end gives zeros, so any bytes are an input):
//   byte 0   flags: 1 the map counts as changed, 2 the exit prompt is answered No,
//            4 untitled launch (no "MapVal", no background picture)
//   bytes 1-2 row count (little endian), cut to FuzzMap_MaxRows
//   per row, for each of the fifteen columns in table order: a tag byte choosing the kind of
//   value (small, chosen edge value, 16/32/64-bit, null, real, text, blob), then its bytes.
#include <QByteArray>
#include <QString>

// More rows only repeat the same code paths; this keeps one input well under a second.
inline constexpr int FuzzMap_MaxRows = 400;

// Runs the input through the editor in a fresh temporary application folder and settings
// store. Needs a QApplication. Returns what went wrong (empty when every check held): stored
// live rows changed, a picture of a completed save not whole, a temporary file left behind,
// or a message that is neither the error convention's, the store's own nor the exit prompt.
QString FuzzMap_Run(const QByteArray& input);
