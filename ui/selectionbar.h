#pragma once

#include <QWidget>

#include <functional>

// The narrow strip left of the text: the pointer turns into an arrow pointing
// right, a click selects the line beside it, and dragging extends the
// selection by whole lines.
class SelectionBar : public QWidget
{
    Q_OBJECT

public:
    // Width of the strip in device-independent pixels.
    static constexpr int barWidth = 8;

    // selectLines(y, extend): y in the bar's own coordinates; extend is false
    // for the press and true while the button is held and the pointer moves.
    SelectionBar(std::function<void(int y, bool extend)> selectLines, QWidget *parent);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    std::function<void(int, bool)> m_selectLines;
};
