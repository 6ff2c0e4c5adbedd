#pragma once

#include <QString>
#include <QStringList>

// One measurement, run in a child process of its own so that its peak memory
// is its own. Each prints lines "RESULT name=value ..." on stdout; times in
// milliseconds, memory in MB, stalls as StallWatch counts them (how late a
// 10 ms timer came: how long the window could not answer).
namespace BenchMeasure {

// Which widget shows the file: the program's view, or a bare Qt widget given
// the text the simplest way (setPlainText for plain text; for RTF the
// document our reader builds, attached with setDocument).
enum class Shower { Program, TextEdit, PlainTextEdit };

// Loads file into a window of 800x600 and reports, from the pick:
// firstPaint, loaded (the content and its layout stop changing), loadStall
// (the longest stall until loaded) and peakMB (peak resident memory when
// loaded). Then, on the loaded text, each gesture of gestures (empty: all) in
// this order, each with the longest stall from the gesture until the window
// settles: "width" (widen to 1100, then narrow to 640: width1Stall,
// width2Stall, rssAfterWidthMB, peakAfterWidthMB), "font" (fontStall), "end"
// (Ctrl+End), "home" (Ctrl+Home), "pagedown", "scroll" (the scroll bar to the
// middle, then the end), "select-all" (Ctrl+A with the auto-copy), "paste"
// (another program reads the clipboard after it: pasteStall, pasteMs,
// pastedMchars) and "shift-up" (Shift+Up with everything selected).
int measureGestures(Shower shower, const QString &file, const QStringList &gestures);

// Picks file and, at once after the pick (when load() returns, or the bare
// widget's setPlainText), does one gesture:
//   "find-early": Find Next (the find dialog open before the pick) for the
//                 word on the file's last line
//                 (findFound 1 or 0, findMs until it is selected, findStall);
//   "select-early": Ctrl+A, then another program reads the clipboard
//                 (selectStall, earlyPasteMs,
//                 earlyPastedMchars), and, once the file is
//                 loaded, Ctrl+A again and the clipboard read (wholeMchars);
//   "end-early": Ctrl+End (endEarlyStall).
int measureEarly(Shower shower, const QString &file, const QString &gesture);

// Starts the program's windows as main() does in the working directory dir and
// reports windowShown (the main window's show() returned), viewPaint (the
// first paint of the view) and loaded (the start-up page is in), from the
// start of construction.
int measureStartup(const QString &dir);

} // namespace BenchMeasure
