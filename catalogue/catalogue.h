#pragma once

#include "catalogue/cataloguecommit.h"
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
    static inline const QByteArray namesFile = "names.txt";
    static inline const QByteArray filesFile = "files.txt";
    static inline const QString lockName = QStringLiteral("catalogue.lock");

    using SaveStep = CatalogueCommit::Step;
    using FaultInjection = CatalogueCommit::FaultInjection;

    // The catalogue's folder is the working directory as it is now, and again
    // when loadNames() runs.
    Catalogue();

    // Start-up: under the lock, completes or undoes a commit that a crash
    // interrupted, then reads names.txt and, when that worked, files.txt.
    // What failed is kept, not thrown: throwNamesFailure() and
    // throwFilesFailure() throw it at the step where each window shows it.
    static Catalogue readAtStart();
    void throwNamesFailure() const;
    void throwFilesFailure() const;

    // Each replaces one list with its file's lines, in the working directory.
    // Throws "Cannot open file %s"; the list keeps its items.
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
    // catalogue). The lists then hold what the files hold. Changes nothing
    // and throws:
    //   - Messages::catalogueBusy() when another copy of the program holds
    //     the lock for longer than the lock timeout;
    //   - Messages::catalogueFileMissing() when one of the two files is there
    //     and the other is not (or cannot be read);
    //   - Messages::catalogueChanged() when the files no longer begin with the
    //     pairs read (entries removed, reordered or edited meanwhile);
    //   - "Cannot create file %s" (a target that is read-only or cannot be
    //     replaced, with the bare file name), "Stream write error".
    void save();

    void setFaultInjection(FaultInjection injection) { m_faultInjection = std::move(injection); }
    // How long save() waits for another copy's lock (milliseconds).
    void setLockTimeout(int milliseconds) { m_lockTimeout = milliseconds; }


    // The chooser's lookup over the two lists (see sectionlookup.h): load runs
    // for every file whose name is text.
    void choose(QStringView text, const std::function<void(const QByteArray &path)> &load) const;

private:
    QString pathOf(const QByteArray &fileName) const;
    void readAsAtStart();

    LineList m_names;
    LineList m_files;
    QString m_folder;
    bool m_namesRead = false;
    bool m_filesRead = false;
    QString m_namesFailure;
    QString m_filesFailure;
    // How many pairs at the end of the lists were appended since they were read.
    qsizetype m_appended = 0;
    FaultInjection m_faultInjection;
    int m_lockTimeout = 5000;
};
