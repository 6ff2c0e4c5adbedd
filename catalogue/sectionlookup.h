#pragma once

#include "common/linelist.h"

#include <QByteArray>
#include <QStringView>

#include <functional>

// The chooser's lookup. The catalogue pairs names and files by
// position only: for every position i of the file list, in ascending order, the
// name at i is compared with the text byte for byte (Windows-1251, case-sensitive,
// never trimmed) and, when equal, load is called with the file at i. A match
// does not end the loop, so the last matching position is the one left on view.
// Matches in a row that name the same file load it once: reading it again right
// after itself would leave the same view.
//   names {"A", "B"}, files {"a.txt", "b.txt"}, text "B" => load("b.txt")
//   names {"x", "A", "x"}, files {"1", "2", "3"}, text "x" => load("1"), load("3")
//   names {"x", "x", "A", "x"}, files {"1", "1", "2", "1"}, text "x" => load("1")
//   names {"x", "x", "x"}, files {"1", "2", "1"}, text "x" => load("1"), load("2"), load("1")
// A text with a character that Windows-1251 cannot hold matches no name.
// Throws "List index out of bounds (%d)" when the name list is shorter than the
// file list, after the names that exist were compared (and their matches loaded).
// A failure thrown by load ends the loop and passes through.
void chooseSection(const LineList &names, const LineList &files, QStringView text,
                   const std::function<void(const QByteArray &path)> &load);
