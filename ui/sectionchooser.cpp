#include "ui/sectionchooser.h"

#include "common/cp1251.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolTip>

// The chooser's edit field. It knows when it is finishing an edit: while it
// handles losing the focus or a key (Return and Enter end an edit), the combo
// box's activation comes from its "editing finished", not from a pick.
class ChooserEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

    bool isFinishing() const { return m_finishing; }

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        const QScopedValueRollback finishing(m_finishing, true);
        QLineEdit::focusOutEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // The arrow keys that pick an entry are the combo box's own; the field
        // sees only the keys that edit or finish the text.
        const QScopedValueRollback finishing(m_finishing, true);
        QLineEdit::keyPressEvent(event);
    }

private:
    bool m_finishing = false;
};

// The chooser's entries: the two blank ones, then the catalogue's names.
class ChooserEntries : public QAbstractListModel
{
public:
    ChooserEntries(LineList names, QObject *parent)
        : QAbstractListModel(parent), m_names(std::move(names))
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(blankEntries + m_names.count());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        const int row = index.row();
        if (row < blankEntries)
            return row == 0 ? QString() : QStringLiteral(" ");
        return Cp1251::decode(m_names.item(row - blankEntries));
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

private:
    static constexpr int blankEntries = 2;
    LineList m_names;
};

SectionChooser::SectionChooser(QWidget *parent) : QComboBox(parent)
{
    m_edit = new ChooserEdit(this);
    setLineEdit(m_edit);
    setCompleter(nullptr); // the chooser offers no completion
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(17);
    setFixedWidth(226);
    // The width is fixed, so the size hint need not measure every entry: with a
    // catalogue of 100,000 names that measuring kept the window from opening
    // for 10 s.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setToolTip(QStringLiteral("Выберите нужный вам раздел"));
    setCursor(Qt::PointingHandCursor);
    QPalette tooltipColours = palette();
    tooltipColours.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    tooltipColours.setColor(QPalette::Text, QToolTip::palette().color(QPalette::ToolTipText));
    setPalette(tooltipColours);

    // The blank entries belong to the design; the names follow them. At start
    // the field shows a prompt that is no entry, and no entry is selected.
    addItem(QString());
    addItem(QStringLiteral(" "));
    setCurrentIndex(-1);
    setEditText(QStringLiteral("Выбери раздел - Смайлики"));

    // Setting the text from code emits neither signal.
    connect(this, &QComboBox::activated, this, &SectionChooser::relayPick);
    connect(m_edit, &QLineEdit::textEdited, this, &SectionChooser::chosen);
}

void SectionChooser::setNames(const LineList &names)
{
    const QString text = currentText();
    const QPointer<QAbstractItemModel> previous = model();
    setModel(new ChooserEntries(names, this));
    if (previous && previous->parent() == this)
        delete previous; // the combo box's own first model
    // Every entry is one line of the same font: the open list need not
    // measure each of them.
    if (auto *list = qobject_cast<QListView *>(view()))
        list->setUniformItemSizes(true);
    setCurrentIndex(-1);
    setEditText(text);
}

void SectionChooser::relayPick()
{
    if (!m_edit->isFinishing())
        emit chosen(currentText());
}
