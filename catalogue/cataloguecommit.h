#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Replaces names.txt and files.txt of one folder together, so that a crash or a
// power loss at any instant leaves either both old files or both new ones once
// recover() has run:
//   1. the new names.txt and files.txt are written beside their targets as
//      names.txt.new and files.txt.new and flushed to the disk;
//   2. the marker catalogue.commit is written (beside itself, flushed,
//      renamed into place): from then on the change counts;
//   3. each .new file is renamed over its target;
//   4. the marker is removed.
// recover() (at start-up and before every commit) completes a commit whose
// marker is there and undoes one whose marker is not: both are safe to repeat
// after another crash. The files keep their plain form: other programs read
// them as they always did.
//
// A folder that takes no new files (the user may write names.txt and files.txt
// but not create files beside them) gets the new lines appended in place
// instead: see writeInPlace() and cutUnpairedTails().
class CatalogueCommit
{
public:
    static inline const QString markerName = QStringLiteral("catalogue.commit");
    static inline const QString pendingSuffix = QStringLiteral(".new");

    // The steps of write(), in the order they run.
    enum class Step {
        WriteNames,   // names.txt.new, complete and flushed
        WriteFiles,   // files.txt.new likewise
        WriteMarker,  // the marker: the commit's point of no return
        ReplaceNames, // names.txt.new renamed over names.txt
        ReplaceFiles, // files.txt.new renamed over files.txt
        RemoveMarker, // the commit is complete
        // In a folder that takes no new files:
        AppendNames,  // the new lines of names.txt written after its list, not yet part of it
        AppendFiles,  // likewise files.txt
        JoinNames,    // names.txt's new lines made part of its list
        JoinFiles,    // likewise files.txt: the commit is complete
    };
    // Called before each step; returning true makes the step fail as the
    // system would. Throwing from it stands for the process dying there:
    // nothing is cleaned up on the way out.
    using FaultInjection = std::function<bool(Step step)>;

    // One file's change, made of what is on disk now.
    struct Change
    {
        QByteArray whole;    // the new file
        // For writing in place: where the list ends on disk (its size, or
        // its first 0 byte), and the bytes that, written there, give the new
        // list (a line break first when its last line has none).
        qsizetype listEnd = 0;
        QByteArray appended;
    };
    // names and files are the two files' bytes as read (up to their first 0
    // byte), the lines are what they hold, added what comes after them.
    static Change changeOf(const QByteArray &onDisk, qsizetype lines, const QList<QByteArray> &added);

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

    // In a folder that takes no new files, under the lock on names.txt: both
    // lists are changed in place, never emptied or rewritten. Each file's new
    // lines are written after its list behind a 0 byte, which a reader takes
    // for the list's end, and flushed; then the 0 byte of names.txt, then
    // that of files.txt, is replaced by the lines' first byte, one flushed
    // write of one byte each. A crash between the two leaves names.txt with
    // lines files.txt has not, which cutUnpairedTails() removes.
    // The caller has cut the tails first. Throws as write() does.
    void writeInPlace(const Change &names, const Change &files, bool &committed,
                      const FaultInjection &faultInjection = {}) const;

    // In place, before anything is read for good: a pair is whole only when
    // both files have it. Lines of the longer list beyond the shorter one's
    // end, and whatever follows a list's first 0 byte, are cut off. True when
    // both files are as they should be afterwards (also when one is missing:
    // then there is nothing to pair); false when a cut failed.
    bool cutUnpairedTails() const;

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
    void removeLeftovers() const;

    QString m_folder;
};
