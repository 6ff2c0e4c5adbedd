#include "ui/searchsummary.h"

namespace {

// Which of the three forms a count takes: the one of 1 (and 21, 101...), of 2-4
// (and 22-24...) or of 5-20 (and 11-14 after any hundred, and 0).
enum class PluralForm { One, Few, Many };

PluralForm pluralForm(qsizetype count)
{
    const qsizetype lastTwo = count % 100;
    const qsizetype last = count % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return PluralForm::Many;
    if (last == 1)
        return PluralForm::One;
    if (last >= 2 && last <= 4)
        return PluralForm::Few;
    return PluralForm::Many;
}

} // namespace

namespace SearchSummary {

QString found(qsizetype hits, qsizetype sections)
{
    if (hits <= 0)
        return QStringLiteral("Не найдено");
    QString hitWord;
    switch (pluralForm(hits)) {
    case PluralForm::One: hitWord = QStringLiteral("совпадение"); break;
    case PluralForm::Few: hitWord = QStringLiteral("совпадения"); break;
    case PluralForm::Many: hitWord = QStringLiteral("совпадений"); break;
    }
    // The prepositional case has one form for 1 (21, 31...) and one for the rest.
    const QString sectionWord = pluralForm(sections) == PluralForm::One ? QStringLiteral("разделе")
                                                                        : QStringLiteral("разделах");
    return QStringLiteral("%1 %2 в %3 %4").arg(hits).arg(hitWord).arg(sections).arg(sectionWord);
}

QString chosen(qsizetype number, qsizetype total)
{
    return QStringLiteral("%1 из %2").arg(number).arg(total);
}

QString searching()
{
    return QStringLiteral("Поиск…");
}

QString listCut(qsizetype listed, qsizetype total)
{
    return QStringLiteral("Показаны первые %1 из %2: уточните запрос").arg(listed).arg(total);
}

} // namespace SearchSummary
