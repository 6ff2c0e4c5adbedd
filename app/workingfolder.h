#pragma once

#include <QString>

// The installed program's working folder: the per-user data folder
// $XDG_DATA_HOME/talvir, or ~/.local/share/talvir, where the program reads
// names.txt, files.txt, font.dat and the start-up page and writes its settings.
// The launcher finds it, fills it on the first start and starts the program
// there. Failures come back as a sentence in Russian for the user.
namespace WorkingFolder {

struct Location
{
    QString path;  // empty when it cannot be found
    QString error; // why, when path is empty
};

// XDG_DATA_HOME counts only when it is an absolute path (a relative one is
// ignored, as the XDG base directory rules say); otherwise HOME/.local/share.
Location locate(const QString &xdgDataHome, const QString &home);

// On the first start (no folder yet) fills the folder with a copy of the
// bundled demo folder: the copy is made beside it under a temporary name and
// renamed into place, so an interrupted first start leaves nothing half-filled
// behind it and the next start simply tries again. The copies are the user's
// own: readable and writable by the user, whatever the bundled files' modes.
// A folder that exists is the user's and is left exactly as it is: nothing is
// copied back into it and no permission is changed. Returns an empty string, or
// what went wrong.
QString prepare(const QString &folder, const QString &bundled);

} // namespace WorkingFolder
