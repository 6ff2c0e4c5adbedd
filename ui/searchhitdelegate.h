#pragma once

#include <QStyledItemDelegate>

// Paints a row of the search window's list: a hit's "NAME: LINE: " dimmed, its
// line after it with the match in bold on the soft background the view marks
// matches with; a row that is no hit as plain text. What does not fit the row
// is cut at its right end with an ellipsis.
class SearchHitDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
