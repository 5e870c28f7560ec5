#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class QPainter;

// Two interleaved radial gradients over a rectangle three times the canvas, blurred.
class OrganicGradientPainter {
public:
    OrganicGradientPainter(QColor first, QColor second);

    // Paints the gradients, unblurred, onto a canvas of `size`.
    void paint(QPainter &painter, const QSizeF &size) const;

private:
    QColor m_first;
    QColor m_second;
};

// The self check-in kiosk's full-screen background; its content goes on top as children.
class GradientBackground : public QWidget {
    Q_OBJECT

public:
    GradientBackground(const QColor &first, const QColor &second, QWidget *parent = nullptr);

    void setColors(const QColor &first, const QColor &second);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_first;
    QColor m_second;
    QImage m_cache;
};
