#pragma once

#include "common/linelist.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>

// The sections a user has registered: names.txt holds their names and
// files.txt their files, one per line, paired by position only. Start-up reads
// it once (readAtStart()) for the main window's chooser and for the
// add-dictionary dialog, which keeps its own copy, appends pairs and adds them
// to the files on "OK" (save()).
class Catalogue
{
public:
    // The catalogue's folder is the working directory as it is now, and again
    // when loadNames() runs.
    Catalogue();

    // Start-up: completes or undoes a commit that a crash interrupted (in a
    // folder that takes no new files: cuts the lines of one file that the
    // other has not), then reads names.txt and, when that worked, files.txt.
    // It never waits: while another copy holds the lock it is in the middle
    // of a commit of its own, and the files are read as they are.
    // What failed is kept, not thrown: throwNamesFailure() and
    // throwFilesFailure() throw it at the step where each window shows it.
    static Catalogue readAtStart();
    void throwNamesFailure() const;
    void throwFilesFailure() const;

    // Each replaces one list with its file's lines, in the working directory.
    // Throws "Cannot open file %s", or Messages::catalogueTooLong() for a file
    // of more than CatalogueFiles::maxLines lines; the list keeps its items.
    void loadNames();
    void loadFiles();

    // The lists: the pairs read and those appended since.
    const LineList &names() const { return m_names; }
    const LineList &files() const { return m_files; }

    // Adds one pair at the end of both lists.
    void append(const QByteArray &name, const QByteArray &file);

    // Adds the pairs appended since the lists were read (or last saved) to the
    // catalogue as it is on disk now, read again under the lock, and writes
    // both files together in the folder the names were read from (see
    // CatalogueCommit: a crash at any instant leaves the old or the new
    // catalogue). The lists then hold what the files hold.
    // Busy, with nothing changed, while another copy of the program holds the
    // lock: it never waits for it. Otherwise changes nothing and throws:
    //   - Messages::catalogueFileMissing() when one of the two files is there
    //     and the other is not (or cannot be read);
    //   - Messages::catalogueTooLong() for a file of too many lines;
    //   - Messages::catalogueChanged() when the files no longer begin with the
    //     pairs read (entries removed, reordered or edited meanwhile);
    //   - Messages::catalogueOutOfStep() when more lines were added to one
    //     file than to the other meanwhile;
    //   - Messages::catalogueCannotLock() in a folder that takes no new files
    //     where names.txt cannot be locked against other copies;
    //   - "Cannot create file %s" (a target that is read-only or cannot be
    //     replaced, with the bare file name), "Stream write error".
    enum class SaveOutcome { Saved, Busy };
    [[nodiscard]] SaveOutcome trySave();
    // trySave(), with Messages::catalogueBusy() thrown when it is busy.
    void save();

    // The chooser's lookup over the two lists (see sectionlookup.h): load runs
    // for every file whose name is text.
    void choose(QStringView text, const std::function<void(const QByteArray &path)> &load) const;

private:
    friend class CatalogueTestAccess;

    QString pathOf(const QString &fileName) const;
    void readAsAtStart();

    LineList m_names;
    LineList m_files;
    QString m_folder;
    bool m_namesRead = false;
    bool m_filesRead = false;
    // Read while another copy was writing: its commit may have been half done.
    bool m_readWhileBusy = false;
    QString m_namesFailure;
    QString m_filesFailure;
    // How many pairs at the end of the lists were appended since they were read.
    qsizetype m_appended = 0;
    std::function<bool(int step)> m_faultInjection; // see CatalogueTestAccess
};
