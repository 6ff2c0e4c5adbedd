#pragma once

#include "common/linelist.h"

#include <QComboBox>

class ChooserEdit;

// The section chooser on the toolbar: an editable drop-down that holds the two
// blank entries and then the catalogue's names. It asks for a lookup with
// chosen() when the user picks an entry in the list (by mouse, arrow keys or
// wheel, even the entry already shown) and after each edit of the text by the
// user, and at no other time.
//
// Qt's editable combo box also activates the entry whose text equals the typed
// text when editing finishes (the field loses the focus, the list opens, Return
// is pressed). That is no pick: the text was looked up as it was typed, and a
// second lookup would reload the section and repeat its messages.
class SectionChooser : public QComboBox
{
    Q_OBJECT

public:
    explicit SectionChooser(QWidget *parent = nullptr);

    // The entries become the two blank ones and then names (Windows-1251), in
    // one step: a model over a copy of the list that decodes a name only when
    // the list shows or compares it. A list loaded from a file is split into
    // its lines only then too, so a catalogue of 100,000 names costs the start
    // nothing per name. The field keeps its text; no entry is selected.
    void setNames(const LineList &names);

signals:
    // The text to look up, as the field reads now.
    void chosen(const QString &text);

private:
    void relayPick();

    ChooserEdit *m_edit = nullptr;
};
