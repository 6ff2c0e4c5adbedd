// libFuzzer target for the RTF reader. The input is fed in pieces whose size
// its last byte picks (so plain RTF files serve as seeds); small inputs are
// also read in one piece, and the two documents must have the same text.

#include "document/rtf/rtfreader.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

namespace {

QString read(QByteArrayView data, qsizetype pieceSize)
{
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    RtfReader reader(&document);
    for (qsizetype i = 0; i < data.size(); i += pieceSize) {
        if (!reader.addData(data.sliced(i, std::min(pieceSize, data.size() - i))))
            return QStringLiteral("<not RTF>");
    }
    if (!reader.finish())
        return QStringLiteral("<not RTF>");
    return document.toPlainText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype pieceSize = bytes[size - 1] % 64 + 1;
    const QByteArrayView data(reinterpret_cast<const char *>(bytes), qsizetype(size));
    const QString pieces = read(data, pieceSize);
    if (data.size() <= 4096 && read(data, data.size() + 1) != pieces)
        std::abort(); // the document depends on where the pieces were cut
    return 0;
}
