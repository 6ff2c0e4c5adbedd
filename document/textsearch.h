#pragma once

#include <QString>
#include <QStringView>

#include <optional>

class QTextDocument;

// What one find-next asks for: the find dialog's direction and check boxes.
struct FindOptions
{
    bool forward = true;    // towards the end of the text
    bool matchCase = false; // letters must match exactly, else any case (Cyrillic too)
    bool wholeWord = false; // only occurrences that are whole words
};

// A found range in character positions, as the view counts them.
struct TextMatch
{
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype end() const { return start + length; }
    friend bool operator==(const TextMatch &, const TextMatch &) = default;
};

// The search of the shown text, with no widget in it.
//
// One step starts from the selection [selectionStart, selectionStart + length):
//   forward:  the first occurrence that starts at or after the selection's end,
//             so an occurrence overlapping the selection is skipped;
//   backward: the nearest occurrence that ends at or before the selection's start.
// There is no wrap-around. Without match case, letters match in any case by
// Unicode case folding (Ё/ё, Latin and the rest).
//   text "ааа", "аа" selected at 0: forward finds nothing (the search starts at 2)
//   text "Слово слово СЛОВО", caret at 0, "слово": 0, then 6, then 12
namespace TextSearch {

std::optional<TextMatch> findNext(QStringView text, const QString &needle,
                                  qsizetype selectionStart, qsizetype selectionLength,
                                  FindOptions options);

// The same over the text of a document (DocumentText: what the user copies,
// with "\n" between lines and "\t" between table cells). Positions are the
// document's cursor positions, in plain and rich documents alike; a match
// covers the positions from its first character to its last.
std::optional<TextMatch> findNext(const QTextDocument &document, const QString &needle,
                                  qsizetype selectionStart, qsizetype selectionLength,
                                  FindOptions options);

// The document's text as the search sees it (DocumentTextIndex::of()): kept
// with the document and taken in as it grows, so a search never copies or
// case-folds the whole text. Must be called on the document's thread.
QStringView searchText(const QTextDocument &document);

// A word character: a letter, a digit, a combining mark (a stress mark belongs
// to its letter) or the underscore, in any script.
bool isWordCharacter(char32_t codePoint);

// Whether an occurrence is a whole word, from the code points at its edges:
// the one before it, its first, its last and the one after it (0 beyond
// either end of the text). An edge is a word edge when a word character does
// not run on across it; only the occurrence's own word characters need one,
// so a search text that begins or ends with a space or a hyphen may touch a
// word there.
//   "слово" in "слово," => whole; "сло" in "слово" => not whole
bool isWholeWord(char32_t before, char32_t first, char32_t last, char32_t after);

// The form of a UTF-16 code unit that matching in any case compares: two
// characters match regardless of case when their folded forms are equal (the
// comparison of QString's case-insensitive search, used by findNext()).
inline char16_t caseFolded(char16_t c)
{
    return QChar(c).toCaseFolded().unicode();
}

} // namespace TextSearch
