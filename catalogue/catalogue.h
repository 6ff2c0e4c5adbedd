#pragma once

#include "common/linelist.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>

// The sections a user has registered: names.txt holds their names and
// files.txt their files, one per line, paired by position only. The main
// window reads it once at start for the chooser; the add-dictionary dialog
// keeps its own copy, appends pairs and writes both files back.
class Catalogue
{
public:
    static inline const QByteArray namesFile = "names.txt";
    static inline const QByteArray filesFile = "files.txt";

    // The steps of save(), in the order they run.
    enum class SaveStep {
        WriteNames,   // the new names.txt, complete, in a temporary file beside it
        WriteFiles,   // the new files.txt likewise
        SetNamesAside, // the old names.txt renamed to a backup name
        ReplaceNames, // the new names.txt renamed into place
        ReplaceFiles, // the new files.txt renamed into place
    };
    // For tests: called before each step; returning true makes that step fail
    // as the system would.
    using FaultInjection = std::function<bool(SaveStep step)>;

    // The catalogue's folder is the working directory as it is now, and again
    // when loadNames() runs.
    Catalogue();

    // Each replaces one list with its file's lines, in the working directory.
    // Throws "Cannot open file %s"; the list keeps its items.
    void loadNames();
    void loadFiles();

    const LineList &names() const { return m_names; }
    const LineList &files() const { return m_files; }
    // Where save() writes: the folder the names were read from.
    const QString &folder() const { return m_folder; }

    // Adds one pair at the end of both lists.
    void append(const QByteArray &name, const QByteArray &file);

    // Replaces names.txt and files.txt in folder() together: both new files
    // are written completely beside their targets before either is renamed into
    // place, and the old names.txt is kept aside until files.txt is in place, so
    // a failure at any step leaves both old files as they were and no temporary
    // file behind. Throws "Cannot create file %s" (a target that is read-only or
    // cannot be replaced, with the bare file name), "Stream write error", or a
    // refusal when the lists were not read at start while a catalogue file is
    // there (see unpairedSaveRefusal()): saving then would replace the catalogue
    // with lists that no longer pair up.
    void save() const;

    void setFaultInjection(FaultInjection injection) { m_faultInjection = std::move(injection); }

    // The refusal's message, naming the catalogue file that was not read.
    static QString unpairedSaveRefusal(const QString &fileName);

    // The chooser's lookup over the two lists (see sectionlookup.h): load runs
    // for every file whose name is text.
    void choose(QStringView text, const std::function<void(const QByteArray &path)> &load) const;

private:
    void refuseUnpairedSave() const;
    bool fails(SaveStep step) const { return m_faultInjection && m_faultInjection(step); }
    QString pathOf(const QByteArray &fileName) const;

    LineList m_names;
    LineList m_files;
    QString m_folder;
    bool m_namesRead = false;
    bool m_filesRead = false;
    FaultInjection m_faultInjection;
};
