/*
 * Works in two passes: the first leaves each name's last paired position in a hash, the second
 * keeps just the positions that equal it, so the result stays in catalogue order.
 */
#include "ui/searchablesections.h"

#include "common/cp1251.h"

#include <QHash>

QList<SearchSection> searchableSections(const LineList &names, const LineList &files)
{
    const qsizetype paired = std::min(names.count(), files.count());
    QHash<QByteArray, qsizetype> lastPosition;
    for (qsizetype i = 0; i < paired; ++i)
        lastPosition.insert(names.item(i), i);
    QList<SearchSection> sections;
    for (qsizetype i = 0; i < paired; ++i) {
        const QByteArray name = names.item(i);
        if (lastPosition.value(name) == i)
            sections.append({Cp1251::decode(name), files.item(i)});
    }
    return sections;
}
