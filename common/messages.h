#pragma once

#include <QString>

// Every sentence the program says to the user, in one place: the failure
// messages in the class library's English words, and the program's own
// Russian sentences. None goes through tr(): the program speaks Russian only,
// has no translation files, and its texts must stay byte for byte as they
// are; Qt's own dialogs are translated by Qt's files.
namespace Messages {

// Failures, shown in the error box (which adds the full stop).
QString cannotOpenFile(const QString &path);   // "Cannot open file %s"
QString cannotCreateFile(const QString &path); // "Cannot create file %s"
QString streamWriteError();                    // "Stream write error"
QString listIndexOutOfBounds(qsizetype index); // "List index out of bounds (%d)"
QString unableToInsertLine();                  // "Unable to insert a line"
QString notValidInteger(const QString &text);  // "'%s' is not a valid integer value"
QString failedToLoadStream();                  // "Failed to Load Stream"

// A search found nothing. The search text goes in as it is; a percent sign or
// a quote stays itself.
//   abc => ` "abc" не найдено :-(.` (22 characters)
QString textNotFound(const QString &findText);

// A file longer than the view holds: its beginning is shown. The capacity in
// characters is written with Russian digit grouping.
QString fileCut(const QString &fileName, qsizetype capacity);
// A rich file taller than the view can lay out: its beginning is shown. The
// height in pixels is written with Russian digit grouping.
QString fileTooTall(const QString &fileName, qsizetype heightPixels);

// The second refused close in a row, when font.dat cannot be written.
QString closeWithoutSavingFont();

// The add-dictionary dialog's refusals: another copy is writing the catalogue;
// one of its two files is missing; entries were removed, reordered or edited
// since start-up; more lines were added to one file than to the other since;
// names.txt cannot be locked where the folder takes no new files; a picked
// path the catalogue's Windows-1251 files cannot hold.
QString catalogueBusy();
QString catalogueFileMissing(const QString &fileName);
QString catalogueChanged();
QString catalogueOutOfStep();
QString catalogueCannotLock();
// A catalogue file of more lines than the program reads (at start or on "OK").
QString catalogueTooLong(const QString &fileName, qsizetype maxLines);
QString pathNotInWindows1251(const QString &path);

} // namespace Messages
