#pragma once

#include <QColor>

#include "components/hover_button.h"

// A pressable rounded box: fill, optional border, optional raised look, hover and press feedback.
// Subclasses draw their content into the inner rectangle.
class KitButton : public HoverButton {
    Q_OBJECT
    Q_PROPERTY(qreal borderStrength READ borderStrength WRITE setBorderStrength)

public:
    explicit KitButton(QWidget *parent = nullptr);

    void setFill(const QColor &fill); // invalid: the panel colour
    void setBorderColor(const QColor &color);
    void setRadius(qreal radius);
    void setElevation(int elevation);
    // 0 hides the border, 1 shows it fully; animated by buttons whose border marks a choice.
    qreal borderStrength() const { return m_borderStrength; }
    void setBorderStrength(qreal strength);

    QColor fill() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Enter presses a button that shows the keyboard's ring, as Space does; one the mouse focused leaves
    // Enter to the form around it.
    void keyPressEvent(QKeyEvent *event) override;
    virtual void paintContent(QPainter &painter, const QRectF &inner) = 0;
    // Space around the box for the raised look.
    static constexpr int outerMargin = 3;

private:
    QColor m_fill;
    QColor m_borderColor;
    qreal m_radius = 10;
    int m_elevation = 0;
    qreal m_borderStrength = 1.0;
};
