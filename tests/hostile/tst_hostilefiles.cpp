#include "common/messages.h"
#include "support/childprocess.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#include <winioctl.h>
#endif

// Files that are not what they claim to be, each fed to the view's load, the
// line list's load, the chooser's lookup or the font file in a child process.
// Every row must end within its time limit, with a clean result or the
// program's own message, well under 1 GB of memory, and without a crash.
class TestHostileFiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString at(const QString &name) const { return m_dir.filePath(name); }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(at(name));
        QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(name));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // A folder with a catalogue, and the text the chooser is given in a file
    // beside it (a 1 MB name does not fit on a command line).
    void catalogue(const QString &folder, const QByteArray &names, const QByteArray &files,
                   const QByteArray &text)
    {
        QVERIFY(QDir(m_dir.path()).mkpath(folder));
        write(folder + "/names.txt", names);
        write(folder + "/files.txt", files);
        write(folder + "/section.txt", "section\r\n");
        write(folder + ".text", text);
    }

    void fontFolder(const QString &folder, const QByteArray &fontDat)
    {
        QVERIFY(QDir(m_dir.path()).mkpath(folder));
        write(folder + "/font.dat", fontDat);
    }

    // A PNG of one colour: small as a file, width x height x 4 bytes decoded.
    static QByteArray pngOf(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(Qt::white);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }

    // Every numeric control word the reader acts on, at the ends of the int
    // range and past them, in the places where it counts.
    static QByteArray extremeParameters()
    {
        QByteArray body;
        for (const QByteArray value : {"-2147483649", "-2147483648", "-2147483647", "2147483647", "2147483648"}) {
            for (const char *word : {"b", "i", "ul", "f", "fs", "cf", "cb", "highlight", "up", "dn", "v", "caps"})
                body += "{\\" + QByteArray(word) + value + " a}";
            for (const char *word : {"li", "ri", "fi", "sb", "sa", "sl", "tx", "s", "cbpat", "cfpat", "shading"})
                body += "\\pard\\" + QByteArray(word) + value + "\\li720\\tx1440 b\\tab c\\par";
            body += "\\pard\\sl" + value + "\\slmult" + value + " d\\par\\pard\\li" + value + "\\fi" + value + " e\\par";
            body += "\\trowd\\trleft" + value + "\\clcbpat" + value + "\\clcfpat" + value + "\\clshdng" + value
                + "\\clbrdrt\\brdrs\\brdrw" + value + "\\brdrcf" + value + "\\cellx" + value
                + "\\cellx2147483647\\intbl\\itap" + value + " f\\cell g\\cell\\row\\pard";
            body += "{\\pict\\pngblip\\picw" + value + "\\pich" + value + "\\picwgoal" + value + "\\pichgoal" + value
                + "\\picscalex" + value + "\\picscaley" + value + " " + pngOf(2, 2).toHex() + "}";
            body += "{\\uc" + value + "\\u" + value + " hi}{\\ansicpg" + value + "\\deff" + value + " \\'c6}";
        }
        return "{\\rtf1\\ansi{\\fonttbl{\\f-2147483648\\fcharset-2147483648\\cpg2147483647 A;}{\\f2147483647\\fcharset2147483647"
               "\\cpg-2147483648 B;}}{\\colortbl;\\red2147483647\\green-2147483648\\blue2147483648;}"
            + body + "{\\pict\\pngblip\\bin2147483647 x}}";
    }

    static QByteArray repeated(const QByteArray &line, int times)
    {
        QByteArray bytes;
        bytes.reserve(line.size() * times);
        for (int i = 0; i < times; ++i)
            bytes += line;
        return bytes;
    }

    // Adds a row: the probe's command and argument (%D is the fixture folder)
    // and the pattern its result line must match whole. A row may use 2 s of
    // processor time, or 10 s when it reads a file up to the view's capacity
    // (16 MB): far below what a cost growing with the square of the size would
    // take. Processor time, unlike the clock, does not depend on what else the
    // machine is doing; the clock limit, ten times as long, catches a step that
    // waits for ever.
    enum Limit { Quick = 2000, WholeCapacity = 10000 };
    void row(const char *name, const QStringList &arguments, const QString &pattern, Limit limit = Quick)
    {
        QStringList resolved;
        for (const QString &argument : arguments)
            resolved << QString(argument).replace("%D", m_dir.path());
        QString expected = pattern;
        expected.replace("%D", QRegularExpression::escape(m_dir.path()));
        QTest::newRow(name) << resolved << expected << int(limit);
    }

    // The file-open message for path (which may hold %D) as a pattern.
    static QString cannotOpen(const QString &path)
    {
        QStringList pieces = path.split("%D");
        for (QString &piece : pieces)
            piece = QRegularExpression::escape(piece);
        return "failure: Cannot open file " + pieces.join("%D");
    }

    // A file of size bytes that takes no room on the disk. Linux leaves a hole
    // where a file is extended; Windows (NTFS) does so only for a file marked
    // sparse, and would write every byte otherwise.
    bool writeSparse(const QString &name, qint64 size)
    {
        QFile file(at(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
#ifdef Q_OS_WIN
        DWORD returned = 0;
        const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
        if (!DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr))
            return false;
#endif
        return file.resize(size);
    }

    // The sanitizers slow every step down several times.
    static int slowdown()
    {
#if defined(__SANITIZE_ADDRESS__)
        return 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        return 5;
#endif
#endif
        return 1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir("folder.txt"));
#ifdef Q_OS_UNIX
        // A pipe, links that lead nowhere, and a file no one may read. On
        // Windows QFile::link makes a shortcut (.lnk), a regular file of its
        // own, and a file is made unreadable only through its access list:
        // the devices below stand in for what blocks or never ends there.
        QVERIFY(::mkfifo(QFile::encodeName(at("fifo.txt")).constData(), 0600) == 0);
        QVERIFY(QFile::link(at("nowhere.txt"), at("dangling.txt")));
        QVERIFY(QFile::link(at("loop-b.txt"), at("loop-a.txt")));
        QVERIFY(QFile::link(at("loop-a.txt"), at("loop-b.txt")));
        write("locked.txt", "locked text\r\n");
        QVERIFY(::chmod(QFile::encodeName(at("locked.txt")).constData(), 0) == 0);
#endif

        // The start of a real executable, and a real picture, under names that
        // promise text.
        QFile self(QCoreApplication::applicationFilePath());
        QVERIFY(self.open(QIODevice::ReadOnly));
        const QByteArray executable = self.read(256 * 1024);
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray png;
        {
            QBuffer buffer(&png);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(image.save(&buffer, "PNG"));
        }
        for (const char *name : {"program.txt", "program.rtf", "program"})
            write(name, executable);
        for (const char *name : {"picture.txt", "picture.rtf", "picture"})
            write(name, png);

        write("empty.txt", {});
        write("only-cr.txt", "\r\r\r");
        write("zero.txt", QByteArray("ab\0cd\r\nef", 9));
        write("long-line.txt", QByteArray(20 * 1024 * 1024, 'w'));
        write("over.txt", repeated("0123456789abcdef\n", 1'100'000)); // 18.7 MB in short lines
        write("line-feeds.txt", QByteArray(16'000'000, '\n'));
        write("unbroken.txt", QByteArray(500'000, 'w'));
        // 4 GB of NULs that take no room on the disk.
        QVERIFY(writeSparse("sparse-nuls.txt", 4LL * 1024 * 1024 * 1024));
        // Several pieces long (280 KB); one copy for each row that changes it.
        const QByteArray lines = repeated("line of text\r\n", 20'000);
        write("piecewise.txt", lines);
        write("shrinking.txt", lines);
        write("vanishing.txt", lines);
        write("shrinking.rtf", "{\\rtf1\\ansi " + repeated("{\\b bold} plain\\par ", 20'000) + "}");

        write("paragraphs.rtf", "{\\rtf1 " + repeated("\\par", 3'000'000) + "}");
        write("deep.rtf", "{\\rtf1 " + QByteArray(100'000, '{') + "x" + QByteArray(100'000, '}') + "}");
        write("bin.rtf", "{\\rtf1 before {\\bin2000000000 abc} after}");
        write("open-group.rtf", "{\\rtf1 {\\b bold {\\i italic");
        write("quote-end.rtf", "{\\rtf1\\ansi text\\'");
        write("quote-half.rtf", "{\\rtf1\\ansi text\\'e");
        write("unicode-end.rtf", "{\\rtf1\\ansi text\\u");
        write("unicode-number-end.rtf", "{\\rtf1\\ansi text\\u1040");

        // RTF that asks for much from little: pictures that unpack to 100 MB
        // each, tables nested deep, lone surrogates, rows by the hundred
        // thousand, numbers at the ends of the int range.
        write("pictures.rtf", "{\\rtf1\\ansi " + repeated("{\\pict\\pngblip " + pngOf(5000, 5000).toHex() + "}\\par ", 12) + "}");
        write("nested-rows.rtf",
              "{\\rtf1\\ansi \\trowd\\cellx9000 "
                  + repeated("\\pard\\intbl\\itap8 x\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}\n", 1000)
                  + "\\itap7 y\\nestcell{\\*\\nesttableprops\\trowd\\cellx2000\\nestrow}\\itap1 z\\cell\\row}");
        write("surrogates.rtf", "{\\rtf1\\ansi " + repeated("\\u55357?", 50'000) + "}");
        write("rows.rtf", "{\\rtf1\\ansi " + repeated("\\trowd\\cellx1000\\intbl a\\cell\\row\n", 200'000) + "}");
        write("extremes.rtf", extremeParameters());
        // 5,000 paragraphs of a letter, each after two inches of space:
        // 10.6 million pixels high, past the end of one page of Qt's layout.
        write("tall.rtf", "{\\rtf1\\ansi \\pard\\sb31680 " + repeated("a\\par\n", 4500) + "}");
        // Taller than Qt's rich layout ever ends (25 million pixels and
        // more), by space, line spacing, font size or the number of empty
        // paragraphs, of a few tens of kilobytes: the reader stops where its
        // estimate of the height passes the view's.
        for (const char *format : {"sb31680", "sl-31680", "fs3276"})
            write(QString("tall-%1.rtf").arg(format), "{\\rtf1\\ansi \\pard\\" + QByteArray(format) + " "
                                                    + repeated("a\\par\n", 12'000) + "}");
        write("tall-empty-paragraphs.rtf", "{\\rtf1\\ansi \\fs48 " + repeated("\\par ", 1'500'000) + "}");
        write("tall-table.rtf", "{\\rtf1\\ansi "
                                    + repeated("\\trowd\\cellx3000\\cellx6000\\pard\\intbl a\\par\\sb31680 b\\cell c\\cell\\row\n",
                                               12'000)
                                    + "}");
        // 20 rows of 8 or 32 cells, each of 8,000 letters without a space.
        for (const int columns : {8, 32}) {
            QByteArray longCells = "{\\rtf1\\ansi ";
            for (int r = 0; r < 20; ++r) {
                longCells += "\\trowd";
                for (int c = 1; c <= columns; ++c)
                    longCells += "\\cellx" + QByteArray::number(c * 9000 / columns);
                longCells += "\\intbl ";
                for (int c = 0; c < columns; ++c)
                    longCells += QByteArray(8000, char('a' + c % 26)) + "\\cell ";
                longCells += "\\row\n";
            }
            write("long-cells-" + QString::number(columns) + ".rtf", longCells + "}");
        }
        // The same rows nested in the second cell of a one-row table.
        QByteArray nested = "{\\rtf1\\ansi \\trowd\\cellx4500\\cellx9000\\pard\\intbl\\itap1 outer\\cell\n";
        for (int r = 0; r < 20; ++r) {
            nested += "\\pard\\intbl\\itap2 ";
            for (int c = 0; c < 8; ++c)
                nested += QByteArray(8000, char('a' + c)) + "\\nestcell ";
            nested += "{\\*\\nesttableprops\\trowd";
            for (int c = 1; c <= 8; ++c)
                nested += "\\cellx" + QByteArray::number(c * 4500 / 8);
            nested += "\\nestrow}{\\nonesttables\\par}\n";
        }
        write("nested-long-cells.rtf", nested + "\\pard\\intbl\\itap1 \\cell\\row}");
        // A row with no boundaries (no \\cellx) and one cell of 300 KB of words.
        write("no-grid-long-cell.rtf",
              "{\\rtf1\\ansi \\trowd\\pard\\intbl " + repeated("word ", 60'000) + "\\cell\\row\\pard after\\par}");

        // Catalogues.
        QByteArray manyNames;
        QByteArray manyFiles;
        for (int i = 0; i < 100'000; ++i) {
            manyNames += "name " + QByteArray::number(i) + "\r\n";
            manyFiles += "section.txt\r\n";
        }
        catalogue("many", manyNames, manyFiles, "name 99999");
        const QByteArray hugeName(1024 * 1024, 'n');
        catalogue("huge-name", "a\r\n" + hugeName + "\r\n", "missing.txt\r\nsection.txt\r\n", hugeName);
        catalogue("more-names", "a\r\nb\r\nc\r\n", "section.txt\r\nsection.txt\r\n", "c");
        catalogue("fewer-names", "a\r\nb\r\n", "section.txt\r\nsection.txt\r\nsection.txt\r\n", "b");
        catalogue("same-file", repeated("same\r\n", 1000), repeated("piecewise.txt\r\n", 1000), "same");
#ifdef Q_OS_UNIX
        catalogue("device-section", "device\r\n", QFile::encodeName(at("fifo.txt")) + "\r\n", "device");
#else
        catalogue("device-section", "device\r\n", "NUL\r\n", "device");
#endif
        QVERIFY(QFile::copy(at("piecewise.txt"), at("same-file/piecewise.txt")));

        // font.dat.
        QVERIFY(QDir(m_dir.path()).mkpath("font-folder/font.dat"));
        fontFolder("font-huge", QByteArray(1024 * 1024, 'F') + "\r\n12\r\n");
        fontFolder("font-max", "Arial\r\n0x7FFFFFFF\r\n");
        fontFolder("font-min", "Arial\r\n-2147483648\r\n");
        fontFolder("font-big", "Arial\r\n99999\r\n");
        fontFolder("font-long-name", QByteArray(1000, 'L') + "\r\n10\r\n");
        // Two good lines, then a gigabyte (sparse: it costs no disk).
        fontFolder("font-gigabyte", "Arial\r\n12\r\n");
        QVERIFY(QFile::resize(at("font-gigabyte/font.dat"), qint64(1) << 30));

        // A catalogue of 10,000,000 lines.
        QVERIFY(QDir(m_dir.path()).mkpath("ten-million"));
        write("ten-million/names.txt", QByteArray("n\r\n").repeated(10'000'000));
        write("ten-million/files.txt", QByteArray("n.txt\r\n").repeated(10'000'000));
    }

    void probe_endsCleanly_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("limitMs");

        // Anything but a regular file is refused at once by both readers.
        const QString longPath = "%D/" + QString("d/").repeated(2500) + "file.txt";
        const struct
        {
            const char *name;
            QString path;
        } refused[] = {
#ifdef Q_OS_UNIX
            {"pipe with no writer", "%D/fifo.txt"},
            {"/dev/zero", "/dev/zero"},
            {"/dev/urandom", "/dev/urandom"},
            {"dangling link", "%D/dangling.txt"},
            {"link loop", "%D/loop-a.txt"},
#else
            // Windows opens the device for these names in any folder.
            {"device NUL", "NUL"},
            {"console CON with an extension", "%D/con.txt"},
            {"port COM1", "%D/COM1"},
#endif
            {"directory", "%D/folder.txt"},
            {"path of 5,000 characters", longPath},
        };
        for (const char *command : {"document", "lines"}) {
            for (const auto &file : refused)
                row(QByteArray(command) + ": " + file.name, {command, file.path}, cannotOpen(file.path));
        }

        // Root reads a file whatever its mode; anyone else gets the file-open message.
#ifdef Q_OS_UNIX
        if (::geteuid() == 0) {
            row("document: mode 000 (as root: read)", {"document", "%D/locked.txt"},
                "loaded mode=plain chars=12 blocks=1 truncated=0");
            row("lines: mode 000 (as root: read)", {"lines", "%D/locked.txt"}, "lines count=1 longest=11");
        } else {
            row("document: mode 000", {"document", "%D/locked.txt"}, cannotOpen("%D/locked.txt"));
            row("lines: mode 000", {"lines", "%D/locked.txt"}, cannotOpen("%D/locked.txt"));
        }
#endif

        // Binary data under names that promise text: read as plain text.
        for (const char *name : {"program.txt", "program.rtf", "program", "picture.txt", "picture.rtf", "picture"}) {
            row(QByteArray("document: binary ") + name, {"document", QString("%D/") + name},
                R"(loaded mode=plain chars=\d+ blocks=\d+ truncated=0)");
        }
        row("lines: binary", {"lines", "%D/program.txt"}, R"(lines count=\d+ longest=\d+)");

        row("document: 0 bytes", {"document", "%D/empty.txt"}, "loaded mode=plain chars=0 blocks=1 truncated=0");
        row("lines: 0 bytes", {"lines", "%D/empty.txt"}, "lines count=0 longest=0");
        row("document: only CR", {"document", "%D/only-cr.txt"}, "loaded mode=plain chars=3 blocks=1 truncated=0");
        row("lines: only CR", {"lines", "%D/only-cr.txt"}, "lines count=3 longest=0");
        row("document: 0 byte mid-text", {"document", "%D/zero.txt"}, "loaded mode=plain chars=8 blocks=1 truncated=0");
        row("lines: 0 byte mid-text", {"lines", "%D/zero.txt"}, "lines count=1 longest=2");
        // Beyond the view's capacity the text is cut there and marked so.
        row("document: one 20 MB line", {"document", "%D/long-line.txt"},
            R"(loaded mode=plain chars=16777215 blocks=\d+ truncated=1)", WholeCapacity);
        row("lines: one 20 MB line", {"lines", "%D/long-line.txt"}, "lines count=1 longest=20971520",
            WholeCapacity);
        row("document: 18.7 MB of lines", {"document", "%D/over.txt"},
            R"(loaded mode=plain chars=16777215 blocks=\d+ truncated=1)", WholeCapacity);
        // Millions of lines or one line of millions of characters: the view
        // lays the text out a block of a few thousand characters at a time, so
        // neither the number of lines nor the length of one costs more than its size.
        row("document: 16 MB of line feeds", {"document", "%D/line-feeds.txt"},
            R"(loaded mode=plain chars=16000000 blocks=\d+ truncated=0)", WholeCapacity);
        row("view: 16 MB of line feeds", {"view", "%D/line-feeds.txt"},
            R"(shown mode=plain chars=16000000 blocks=\d+ truncated=0 selected=\d+)", WholeCapacity);
        row("view: one 20 MB line", {"view", "%D/long-line.txt"},
            R"(shown mode=plain chars=16777215 blocks=\d+ truncated=1 selected=\d+)", WholeCapacity);
        row("view: a line of 500 KB with no space", {"view", "%D/unbroken.txt"},
            R"(shown mode=plain chars=500000 blocks=\d+ truncated=0 selected=\d+)");
        row("view: 4 GB sparse file of NULs", {"view", "%D/sparse-nuls.txt"},
            R"(shown mode=plain chars=16777215 blocks=\d+ truncated=1 selected=\d+)", WholeCapacity);

        // A file that changes while it is read: what was read before stays.
        row("document: cut to 0 bytes while read", {"shrink", "%D/shrinking.txt"},
            // 64 KiB were read: 4,681 whole lines of 13 characters and the start of the next.
            R"(loaded mode=plain chars=60855 blocks=\d+ truncated=0)");
        row("document: RTF cut to 0 bytes while read", {"shrink", "%D/shrinking.rtf"},
            R"(loaded mode=rich chars=\d+ blocks=\d+ truncated=0)");
        row("document: deleted while read", {"vanish", "%D/vanishing.txt"},
            R"(loaded mode=plain chars=260000 blocks=\d+ truncated=0)");

        // Malformed RTF ends cleanly as RTF.
        // Each paragraph costs memory whatever it holds: past a budget of
        // paragraphs the text is cut as at the capacity.
        // The RTF reader's own bound on blocks comes first.
        row("document: RTF of 3,000,000 empty paragraphs", {"document", "%D/paragraphs.rtf"},
            R"(loaded mode=rich chars=\d+ blocks=500000 truncated=1)", WholeCapacity);
        row("document: RTF nested 100,000 deep", {"document", "%D/deep.rtf"},
            R"(loaded mode=rich chars=\d+ blocks=\d+ truncated=0)");
        row("document: \\bin2000000000", {"document", "%D/bin.rtf"},
            R"(loaded mode=rich chars=\d+ blocks=1 truncated=0)");
        row("document: RTF ends inside a group", {"document", "%D/open-group.rtf"},
            "loaded mode=rich chars=11 blocks=1 truncated=0");
        row("document: \\' at the end", {"document", "%D/quote-end.rtf"},
            R"(loaded mode=rich chars=\d blocks=1 truncated=0)");
        row("document: \\' with one digit at the end", {"document", "%D/quote-half.rtf"},
            R"(loaded mode=rich chars=\d blocks=1 truncated=0)");
        row("document: \\u at the end", {"document", "%D/unicode-end.rtf"},
            R"(loaded mode=rich chars=\d blocks=1 truncated=0)");
        row("document: \\u with its number at the end", {"document", "%D/unicode-number-end.rtf"},
            R"(loaded mode=rich chars=\d blocks=1 truncated=0)");
        // RTF that asks for much from little, read and laid out: within the
        // limits, and what is beyond the document's means is cut and said so.
        row("shown: 12 pictures of 5000 x 5000 (1.2 GB decoded)", {"show", "%D/pictures.rtf"},
            "loaded mode=rich chars=23 blocks=12 truncated=0");
        row("shown: 1,000 rows in tables nested 8 deep", {"show", "%D/nested-rows.rtf"},
            R"(loaded mode=rich chars=\d+ blocks=\d+ truncated=0)");
        // One paragraph, shown in pieces of 8,192 characters.
        row("shown: 50,000 lone surrogates", {"show", "%D/surrogates.rtf"},
            "loaded mode=rich chars=50000 blocks=7 truncated=0");
        // Read only: Qt lays a table cell out in about 40 us, 8 s for these,
        // which the view does part by part (20 rows) while it shows the first.
        row("document: 200,000 one-cell rows", {"document", "%D/rows.rtf"},
            "loaded mode=rich chars=410000 blocks=210001 truncated=0", WholeCapacity);
        row("shown: every numeric word at the ends of the int range", {"show", "%D/extremes.rtf"},
            R"(loaded mode=rich chars=\d+ blocks=\d+ truncated=0)");
        // Qt measures a run without a space again for every line it breaks out
        // of it: laid out whole, these cells took 2.6 s.
        row("shown: 20 rows of 8 cells of 8,000 letters without a space", {"show", "%D/long-cells-8.rtf"},
            R"(loaded mode=rich chars=\d+ blocks=\d+ truncated=0)");
        // A line a letter or two in columns of 19 pixels: 5 million lines, Qt's
        // layout at its slowest, which the view lays out in parts.
        row("shown: 20 rows of 32 cells of 8,000 letters without a space", {"show", "%D/long-cells-32.rtf"},
            R"(loaded mode=rich chars=\d+ blocks=\d+ truncated=0)", WholeCapacity);
        // Qt lays an outer row out whole, nested tables and all: laid out
        // whole, 1.5 s of one stall.
        row("shown: 20 nested rows of 8 cells of 8,000 letters without a space", {"show", "%D/nested-long-cells.rtf"},
            R"(loaded mode=rich chars=\d+ blocks=\d+ truncated=0)");
        // Its cell went on below row after row until the document held its
        // most blocks: 20 s and the text after it lost.
        row("view: a table row without boundaries, one cell of 300 KB", {"view", "%D/no-grid-long-cell.rtf"},
            R"(shown mode=rich chars=\d+ blocks=\d+ truncated=0 selected=\d+)");
        // Laid out in one go past 8,388,608 pixels, Qt's endless page, the
        // layout never ended.
        row("view: 4,500 paragraphs, 9.5 million pixels high", {"view", "%D/tall.rtf"},
            "shown mode=rich chars=8999 blocks=4500 truncated=0 selected=8999");
        // 12,000 paragraphs after two inches of space each, of lines two
        // inches high, of letters of 1,638 points, 1,500,000 empty
        // paragraphs of 24 points, 12,000 rows of a cell with a paragraph
        // after two inches: laid out whole, 25 million pixels and more, whose
        // layout never ended. Cut at the view's height, shown to the end.
        for (const char *format : {"sb31680", "sl-31680", "fs3276"}) {
            row(qPrintable(QString("view: 12,000 paragraphs with \\%1").arg(format)),
                {"view", QString("%D/tall-%1.rtf").arg(format)},
                R"(shown mode=rich chars=\d+ blocks=\d+ truncated=1 selected=\d+)");
        }
        row("view: 1,500,000 empty paragraphs of 24 points", {"view", "%D/tall-empty-paragraphs.rtf"},
            R"(shown mode=rich chars=\d+ blocks=\d+ truncated=1 selected=\d+)", WholeCapacity);
        row("view: 12,000 table rows with two inches in a cell", {"view", "%D/tall-table.rtf"},
            R"(shown mode=rich chars=\d+ blocks=\d+ truncated=1 selected=\d+)", WholeCapacity);
        // Cells merged down over rows whose cells differ, which Qt's table
        // cannot take whole (the fuzzers' findings): shown in a window, read to
        // the end, resized, and driven by the keys.
        const QDir findings(QStringLiteral(TALVIR_FIXTURES "/rtf/fuzz"));
        for (const QString &name : findings.entryList({"rtf-vertical-merge-*.rtf", "rtf-reader-segv-*.rtf"}, QDir::Files)) {
            row(qPrintable("view: " + name), {"view", findings.filePath(name)},
                R"(shown mode=rich chars=\d+ blocks=\d+ truncated=0 selected=\d+)");
        }

        // Catalogues.
        row("catalogue: 100,000 names", {"choose", "%D/many", "%D/many.text"},
            "chose names=100000 loads=1 loaded mode=plain chars=8 blocks=1 truncated=0");
        row("catalogue: a name of 1 MB", {"choose", "%D/huge-name", "%D/huge-name.text"},
            "chose names=2 loads=1 loaded mode=plain chars=8 blocks=1 truncated=0");
        row("catalogue: more names than files", {"choose", "%D/more-names", "%D/more-names.text"},
            "chose names=3 loads=0 ");
        row("catalogue: fewer names than files", {"choose", "%D/fewer-names", "%D/fewer-names.text"},
            R"(failure: List index out of bounds \(2\))");
        // Read once, not 1,000 times, which would take half a minute.
        row("catalogue: one file named 1,000 times", {"choose", "%D/same-file", "%D/same-file.text"},
            R"(chose names=1000 loads=1 loaded mode=plain chars=260000 blocks=\d+ truncated=0)");
#ifdef Q_OS_UNIX
        row("catalogue: a section that is a pipe", {"choose", "%D/device-section", "%D/device-section.text"},
            cannotOpen("%D/fifo.txt"));
#else
        row("catalogue: a section that is the device NUL", {"choose", "%D/device-section", "%D/device-section.text"},
            cannotOpen("NUL"));
#endif

        // font.dat.
        row("font.dat: a folder", {"font", "%D/font-folder"},
            "font name-length=14 pixels=-1 measured=yes stored-size=none"
            " restore: Cannot open file font.dat store: Cannot create file font.dat");
        row("font.dat: 1 MB name", {"font", "%D/font-huge"},
            "font name-length=31 pixels=16 measured=yes stored-size=12");
        row("font.dat: size 0x7FFFFFFF", {"font", "%D/font-max"},
            R"(font name-length=5 pixels=\d+ measured=yes stored-size=-?\d+)");
        row("font.dat: size -2147483648", {"font", "%D/font-min"},
            R"(font name-length=5 pixels=\d+ measured=yes stored-size=-?\d+)");
        row("font.dat: size 99999", {"font", "%D/font-big"},
            "font name-length=5 pixels=4096 measured=yes stored-size=3072");
        // Read as far as its two lines, and not written again: they did not change.
        row("font.dat: 1 GB, two good lines then nothing", {"font", "%D/font-gigabyte"},
            "font name-length=5 pixels=16 measured=yes stored-size=12");
        // Refused before its lines cost memory, at start and on "OK".
        const QString tooLong = QRegularExpression::escape(
            Messages::catalogueTooLong(QStringLiteral("names.txt"), 1'000'000));
        row("catalogue: 10,000,000 lines, read at start and OK", {"catalogue", "%D/ten-million"},
            "catalogue names=1 files=1 start: " + tooLong + " ok: " + tooLong);
        row("font.dat: name of 1,000 characters", {"font", "%D/font-long-name"},
            "font name-length=31 pixels=13 measured=yes stored-size=10");
    }

    void probe_endsCleanly()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QFETCH(int, limitMs);

        QProcess probe;
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QVERIFY2(startChild(probe, QStringLiteral(HOSTILE_PROBE), arguments), qPrintable(probe.errorString()));
        if (!probe.waitForFinished(10 * limitMs * slowdown())) {
            probe.kill();
            probe.waitForFinished();
            QFAIL("the step did not end in time");
        }
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        // Its lines end in CR LF on Windows (a text-mode stdout).
        const QStringList output =
            QString::fromUtf8(probe.readAllStandardOutput()).remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(output.size(), 2);
        const QString result = output.at(0);
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(expected)).match(result).hasMatch(),
                 qPrintable(QStringLiteral("result: %1\nexpected: %2").arg(result.left(300), expected.left(300))));
        // "peak-kb N cpu-ms T"
        const QStringList usage = output.at(1).split(' ');
        QCOMPARE(usage.size(), 4);
        const qint64 peakKb = usage.at(1).toLongLong();
        const qint64 cpuMs = usage.at(3).toLongLong();
        QVERIFY2(peakKb > 0 && peakKb < 1024 * 1024, qPrintable(output.at(1)));
        QVERIFY2(cpuMs <= limitMs * slowdown(), qPrintable(output.at(1)));
    }
};

TALVIR_GUILESS_TEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
