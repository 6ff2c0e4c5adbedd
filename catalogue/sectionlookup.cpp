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
    for (qsizetype i = 0; i < files.count(); ++i) {
        const QByteArray &name = names.item(i);
        if (wanted && name == *wanted)
            load(files.item(i));
    }
}
