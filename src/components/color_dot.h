#pragma once

#include <QColor>
#include <QWidget>

// A round dot filled with one colour: a chart's legend mark, or a swatch showing a chosen colour.
class ColorDot : public QWidget {
public:
    ColorDot(const QColor &color, int diameter, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    // Also names the colour in the tool tip (#AARRGGBB), for a swatch whose colour the user picks.
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
