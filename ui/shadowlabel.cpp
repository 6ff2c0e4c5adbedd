#include "ui/shadowlabel.h"

#include "ui/viewaccessible.h"

#include <QPainter>

ShadowLabel::ShadowLabel(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    // Painted, the text is nothing a screen reader sees: it reads the lines
    // as one, as a person reads them ("Тальвир версии 1.4").
    ViewAccessible::install();
    setAccessibleName(lines().join(u' ').simplified());
}

QStringList ShadowLabel::lines() const
{
    // Empty text still gives one empty line, so the hint keeps a line's height.
    QString text = m_text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(u'\n');
}

QSize ShadowLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = 0;
    const QStringList all = lines();
    for (const QString &line : all)
        width = std::max(width, metrics.horizontalAdvance(line));
    // One pixel more each way for the shadow's offset.
    return QSize(width + 1, metrics.lineSpacing() * int(all.size()) + 1);
}

void ShadowLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    int top = 1; // room for the shadow above the first line
    for (const QString &line : lines()) {
        // drawText() takes the baseline: with ascent 12 and spacing 15, the text lines sit at y 13
        // and 28, their shadows at 12 and 27.
        const QPoint base(1, top + metrics.ascent());
        painter.setPen(m_shadowColor);
        painter.drawText(base - QPoint(1, 1), line);
        painter.setPen(m_textColor);
        painter.drawText(base, line);
        top += metrics.lineSpacing();
    }
}
