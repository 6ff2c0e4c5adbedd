#pragma once

#include <QString>

enum class ReadingMode { PlainText, RichText };

// The extension of a path: the part after its last '.', provided no '\', '/' or
// ':' follows that '.', lower-cased; empty otherwise.
//   "a.TXT" => "txt", "dir.old\file" => "", "name." => ""
QString fileExtension(const QString &path);

// "txt" reads as plain text, "rtf" as rich text, anything else (or nothing) in
// the view's own mode, rich text.
ReadingMode readingModeFor(const QString &path);

inline ReadingMode otherMode(ReadingMode mode)
{
    return mode == ReadingMode::PlainText ? ReadingMode::RichText : ReadingMode::PlainText;
}
