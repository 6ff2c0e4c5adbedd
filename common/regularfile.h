#pragma once

#include <QString>

class QFile;

// Opens name for reading only when it is a regular file (a link is followed to
// what it names). Anything else — a named pipe, a device such as /dev/zero, a
// directory, a socket, a missing file or a link that leads nowhere — fails at
// once: reading a pipe with no writer or a device that never ends would hang the
// caller for ever. Where the system allows it the file is opened without
// waiting and its type is checked again on the open handle, so a file swapped
// for a pipe between the check and the open still fails instead of blocking.
// Returns false when it failed; file is then closed.
bool openRegularFile(QFile &file, const QString &name);
