#pragma once

#include <QStyledItemDelegate>

// Paints a row of the search window's list: a hit's "NAME: LINE: " dimmed, its
// line after it with the match in bold on the soft background the view marks
// matches with; a row that is no hit as plain text. What does not fit the row
// is cut with an ellipsis: at the line's start when the match would be out of
// sight, else at the row's right end.
class SearchHitDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // A row is as wide as the list: its line is cut to fit, never scrolled.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
