#include "ui/singlelinevalidator.h"

namespace {

qsizetype firstLineBreak(const QString &text, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return i;
    }
    return -1;
}

} // namespace

QValidator::State SingleLineValidator::validate(QString &input, int &pos) const
{
    // The edit's own text never holds a break, so a break belongs to the text
    // just inserted, which ends at the cursor: drop from the break to there.
    for (qsizetype lineBreak = firstLineBreak(input); lineBreak >= 0; lineBreak = firstLineBreak(input, lineBreak)) {
        const qsizetype end = pos > lineBreak ? pos : input.size();
        input.remove(lineBreak, end - lineBreak);
        pos = int(lineBreak);
    }
    return Acceptable;
}
