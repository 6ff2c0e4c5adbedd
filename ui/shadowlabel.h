#pragma once

#include <QColor>
#include <QWidget>

// A label whose every line is drawn twice: first in the shadow colour one pixel
// up and to the left of its place, then in the text colour at its place.
// Lines are separated by "\r\n" (or "\n"); leading spaces are kept. A screen
// reader reads it as a static text named by its lines, spaces collapsed.
class ShadowLabel : public QWidget
{
    Q_OBJECT

public:
    explicit ShadowLabel(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setTextColor(const QColor &color) { m_textColor = color; update(); }
    void setShadowColor(const QColor &color) { m_shadowColor = color; update(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList lines() const;

    QString m_text;
    QColor m_textColor = Qt::cyan;
    QColor m_shadowColor = Qt::black;
};
