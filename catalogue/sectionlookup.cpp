#include "catalogue/sectionlookup.h"

#include "common/cp1251.h"

#include <optional>

void chooseSection(const LineList &names, const LineList &files, QStringView text,
                   const std::function<void(const QByteArray &path)> &load)
{
    // A text that has no Windows-1251 form can never equal a name read from
    // names.txt, but every name is still read, so a short name list is reported
    // exactly as for any other text.
    const std::optional<QByteArray> wanted = Cp1251::encode(text);

    // A match waits until the next match names another file (or the loop ends):
    // loading the same file again right after itself leaves the same view, so a
    // run of matches for one file reads it once, not once per line of the
    // catalogue. Loads still happen in position order, and a failing load still
    // ends the loop before any later file is read.
    std::optional<QByteArray> pending;
    const auto loadPending = [&] {
        if (!pending)
            return;
        const QByteArray path = std::move(*pending);
        pending.reset();
        load(path);
    };
    for (qsizetype i = 0; i < files.count(); ++i) {
        if (i >= names.count())
            loadPending(); // what matched before the short name list fails
        const QByteArray &name = names.item(i);
        if (!wanted || name != *wanted)
            continue;
        const QByteArray &path = files.item(i);
        if (pending && *pending == path)
            continue;
        loadPending();
        pending = path;
    }
    loadPending();
}
