#pragma once

#include <QString>

// One measurement, run in a child process of its own so that its peak memory
// is its own. Each prints one line "RESULT name=value ..." on stdout.
namespace BenchMeasure {

// Which widget shows the file: the program's view, or a bare Qt widget given
// the text the simplest way (setPlainText for plain text; for RTF the
// document our reader builds, attached with setDocument).
enum class Shower { Program, TextEdit, PlainTextEdit };

// Loads file into a window of 800x600 and reports, in milliseconds from the
// pick: firstPaint, loaded (the content and its layout stop changing),
// loadStall (the longest event-loop stall from the pick until loaded), and
// peakMB (peak resident memory when loaded); then, on the loaded text, the
// longest single navigation step (navStall: Ctrl+Home, Page Down, Ctrl+End,
// the scroll bar's middle and end), selectAll (Ctrl+A with the auto-copy),
// clipboardText (the clipboard's text read back after it) and shiftUp (the
// slowest of three Shift+Up with everything selected).
// With jumpEarly it presses Ctrl+End right after the first paint instead and
// reports firstPaint and jumpEnd only.
int measureFile(Shower shower, const QString &file, bool jumpEarly);

// Starts the program's windows as main() does in the working directory dir and
// reports windowShown (the main window's show() returned), firstPaint and
// loaded (the start-up page is in), from the start of construction.
int measureStartup(const QString &dir);

} // namespace BenchMeasure
