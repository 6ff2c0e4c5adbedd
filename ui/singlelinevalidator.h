#pragma once

#include <QValidator>

// Keeps a line edit on one line, so that every entry fits on one line of its
// file: text that arrives with a line break (a paste, a drop, text set from
// code) stops at its first break, and the text after the insertion point stays.
//   "xy|z" + paste "abc\ndef" => "xyabc|z"
// CR, LF and the Unicode line and paragraph separators count as breaks.
class SingleLineValidator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;
};
