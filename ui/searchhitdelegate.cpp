/*
 * Draws a hit in two layers: the style paints the row without its text, then the text goes on top
 * in pieces, each with its own font and colour. The pieces are cut out of the display text by the
 * lengths SearchHitList gives under its own roles, so both must agree on how that text is built.
 * Widths are measured first, to see how much of the line before the match can stay. Rows that are
 * no hit go to the base class.
 */
#include "ui/searchhitdelegate.h"

#include "ui/searchhitlist.h"
#include "ui/matchhighlight.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace {

struct Piece
{
    QString text;
    enum Look { Prefix, Plain, Match } look;
};

} // namespace

void SearchHitDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const auto kind = index.data(SearchHitList::KindRole).value<SearchHitList::Kind>();
    if (kind != SearchHitList::Kind::Hit) {
        QStyleOptionViewItem plain = option;
        // The model answers no font role, so the italic set here outlasts the base class's own
        // reading of the index.
        if (kind == SearchHitList::Kind::Cut)
            plain.font.setItalic(true);
        QStyledItemDelegate::paint(painter, plain, index);
        return;
    }

    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // Without this the style would draw the whole line beneath the pieces.
    item.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const qsizetype prefixLength = index.data(SearchHitList::PrefixLengthRole).toLongLong();
    // MatchStartRole counts from the start of the line, so the prefix is added: after "AB: 12: "
    // (8 characters) a match at 5 starts at 13.
    const qsizetype matchStart = prefixLength + index.data(SearchHitList::MatchStartRole).toLongLong();
    const qsizetype matchLength = index.data(SearchHitList::MatchLengthRole).toLongLong();
    const Piece pieces[] = {
        {text.first(prefixLength), Piece::Prefix},
        {text.sliced(prefixLength, matchStart - prefixLength), Piece::Plain},
        {text.sliced(matchStart, matchLength), Piece::Match},
        {text.sliced(matchStart + matchLength), Piece::Plain},
    };

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor textColor =
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    QColor prefixColor = textColor;
    prefixColor.setAlphaF(0.65f);

    QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    area.adjust(2, 0, -2, 0);
    QFont bold = item.font;
    bold.setBold(true);
    const QFontMetrics plainMetrics(item.font);
    const QFontMetrics boldMetrics(bold);
    // The match stays in sight: when the line before it does not fit, its
    // start gives way (cut at the left), keeping a few letters after the match.
    const int matchWidth = boldMetrics.horizontalAdvance(pieces[2].text);
    const int prefixWidth = plainMetrics.horizontalAdvance(pieces[0].text);
    const int afterRoom = std::min(plainMetrics.horizontalAdvance(pieces[3].text),
                                   plainMetrics.averageCharWidth() * 4);
    // In a row of 300 px, a prefix of 60, a match of 50 and 28 kept after it leave 162 for the
    // text before. It goes negative when prefix and match alone overfill the row, hence the clamp
    // to 0 below.
    const int beforeRoom = area.width() - prefixWidth - matchWidth - afterRoom;
    QString before = pieces[1].text;
    if (plainMetrics.horizontalAdvance(before) > beforeRoom)
        before = plainMetrics.elidedText(before, Qt::ElideLeft, std::max(beforeRoom, 0));

    painter->save();
    painter->setClipRect(area);
    int x = area.left();
    const Piece shownPieces[] = {pieces[0], {before, Piece::Plain}, pieces[2], pieces[3]};
    for (const Piece &piece : shownPieces) {
        if (piece.text.isEmpty())
            continue;
        const QFont &font = piece.look == Piece::Match ? bold : item.font;
        const QFontMetrics &metrics = piece.look == Piece::Match ? boldMetrics : plainMetrics;
        // QRect::right() is the last pixel inside the area, so 1 is added to get the width left.
        const int room = area.right() + 1 - x;
        if (room <= 0)
            break;
        const QString shown = metrics.elidedText(piece.text, Qt::ElideRight, room);
        const int width = metrics.horizontalAdvance(shown);
        // A selected row keeps its highlight colour behind the match, and bold alone marks it.
        if (piece.look == Piece::Match && !selected)
            painter->fillRect(QRect(x, area.top() + 1, width, area.height() - 2),
                              MatchHighlight::background(option.palette.color(QPalette::Base)));
        painter->setFont(font);
        painter->setPen(piece.look == Piece::Prefix ? prefixColor : textColor);
        painter->drawText(QRect(x, area.top(), width, area.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        x += width;
        // A shortened piece has used up the row; nothing may follow its ellipsis.
        if (shown != piece.text)
            break;
    }
    painter->restore();
}

QSize SearchHitDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The nominal width of 1 keeps long lines from widening the list's contents.
    return {1, QStyledItemDelegate::sizeHint(option, index).height()};
}
