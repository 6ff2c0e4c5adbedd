#pragma once

#include "common/linelist.h"

#include <QByteArray>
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

    // Each replaces one list with its file's lines, in the working directory.
    // Throws "Cannot open file %s"; the list keeps its items.
    void loadNames();
    void loadFiles();

    const LineList &names() const { return m_names; }
    const LineList &files() const { return m_files; }

    // Adds one pair at the end of both lists.
    void append(const QByteArray &name, const QByteArray &file);

    // Writes names.txt, then files.txt. Throws "Cannot create file %s" or
    // "Stream write error".
    void save() const;

    // The chooser's lookup over the two lists (see sectionlookup.h): load runs
    // for every file whose name is text.
    void choose(QStringView text, const std::function<void(const QByteArray &path)> &load) const;

private:
    LineList m_names;
    LineList m_files;
};
