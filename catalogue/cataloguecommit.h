#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Replaces names.txt and files.txt of one folder together, so that a crash or a
// power loss at any instant leaves either both old files or both new ones once
// recover() has run:
//   1. the new names.txt and files.txt are written beside their targets as
//      names.txt.new and files.txt.new and flushed to the disk;
//   2. the marker catalogue.commit is written (as catalogue.commit.new, flushed,
//      renamed into place): from then on the change counts;
//   3. each .new file is renamed over its target;
//   4. the marker is removed.
// recover() (at start-up and before every commit) completes a commit whose
// marker is there and undoes one whose marker is not: both are safe to repeat
// after another crash. The files keep their plain form: other programs read
// them as they always did.
//
// A folder that takes no new files (the user may write names.txt and files.txt
// but not create files beside them) gets the files written in place instead:
// see writeInPlace().
class CatalogueCommit
{
public:
    // The steps of write(), in the order they run.
    enum class Step {
        WriteNames,   // names.txt.new, complete and flushed
        WriteFiles,   // files.txt.new likewise
        WriteMarker,  // the marker: the commit's point of no return
        ReplaceNames, // names.txt.new renamed over names.txt
        ReplaceFiles, // files.txt.new renamed over files.txt
        RemoveMarker, // the commit is complete
        // In a folder that takes no new files:
        AppendNames,  // names.txt written in place
        AppendFiles,  // files.txt written in place
    };
    // For tests: called before each step; returning true makes the step fail as
    // the system would. Throwing from it stands for the process dying there:
    // nothing is cleaned up on the way out.
    using FaultInjection = std::function<bool(Step step)>;

    // One file's new content.
    struct Change
    {
        QByteArray whole; // the new file
        // The bytes that, appended to the file as it is now, give the same
        // list; used only for writing in place, and only when appendable (not
        // so when the file holds a 0 byte, after which a reader sees nothing).
        QByteArray appended;
        bool appendable = false;
    };

    static inline const QString markerName = QStringLiteral("catalogue.commit");
    static inline const QString pendingSuffix = QStringLiteral(".new");

    explicit CatalogueCommit(QString folder);

    // Completes or undoes a commit that a crash interrupted, and removes what
    // it left. Throws "Cannot create file %s" when a rename that completes it
    // fails (the marker stays, so the next call tries again).
    void recover() const;

    // Replaces both files. Throws "Cannot create file %s" (a target that may
    // not be replaced), "Stream write error". committed becomes true once the
    // change counts (the marker is on the disk): a failure after that leaves
    // the rest to recover(), which completes it.
    void write(const Change &names, const Change &files, bool &committed,
               const FaultInjection &faultInjection = {}) const;

    // The file a save replaces: a symbolic link is followed, so the link stays
    // and its target gets the new text.
    QString targetOf(const QString &fileName) const;

private:
    bool fails(const FaultInjection &faultInjection, Step step) const
    {
        return faultInjection && faultInjection(step);
    }
    void writePending(const QString &target, const QString &shownName, const QByteArray &bytes,
                      Step step, const FaultInjection &faultInjection) const;
    void writeInPlace(const Change &names, const Change &files, bool &committed,
                      const FaultInjection &faultInjection) const;
    void removeLeftovers() const;

    QString m_folder;
};
