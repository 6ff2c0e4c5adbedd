#pragma once

#include <QString>
#include <QStringView>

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

// True when the last part of path is a Windows device name: NUL, CON, PRN, AUX,
// COM1-COM9, LPT1-LPT9 (the digit may be ¹ ² ³ too), CONIN$ or CONOUT$, in any
// case, alone or with an extension, with spaces before the dot. Windows opens
// the device for such a name in any folder, so on Windows openRegularFile()
// refuses it as it refuses a FIFO here.
//   "NUL" => true   "dir\\nul.txt" => true   "Com1 .dat" => true   "COM10" => false
bool isWindowsDeviceName(QStringView path);
