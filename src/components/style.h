#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QWidget>

class QPainter;

// A text size and weight; applied on top of the widget's own font.
struct TextStyle {
    int pixelSize = 14;
    int weight = 400;

    QFont font(const QFont &base) const;
};

// A filled, rounded box with one soft shadow around it.
struct BoxDecoration {
    QColor fill;
    qreal radius = 8;
    QColor shadowColor;
    qreal spread = 1;
    qreal blur = 2;

    BoxDecoration withFill(const QColor &color) const;
};

struct ButtonStyle {
    QColor background;
    QColor foreground;
    QColor shadowColor;
    int elevation = 2;
    qreal radius = 10;
};

extern const TextStyle headingStyle;
extern const BoxDecoration shaddowContainer;
extern const ButtonStyle buttonStyle;

// Room a shadowed box needs around its rectangle so that the shadow is not cut off.
constexpr int shadowMargin = 4;

// The fill of shadowed panels for the current mode: white in light mode, the panel colour in dark.
QColor shadowBoxFill();
// The panel colour: default fill of tiles, text field boxes and small display elements.
QColor panelColor();

QFont scaledFont(const QFont &base, double factor, int weight = -1);

void paintBoxDecoration(QPainter &painter, const QRectF &rect, const BoxDecoration &decoration);
// A Material-like drop shadow below a rounded rectangle, `elevation` roughly in logical pixels.
void paintElevation(QPainter &painter, const QRectF &rect, qreal radius, int elevation, const QColor &shadow);

// A panel with the shared shadow decoration. Without an explicit fill it follows the mode.
class ShadowBox : public QWidget {
    Q_OBJECT

public:
    explicit ShadowBox(QWidget *parent = nullptr);

    void setFill(const QColor &fill);
    void setRadius(qreal radius);
    // Space between the box's edge and its content; the shadow margin is added on top.
    void setPadding(int padding);
    void setPadding(int horizontal, int vertical);
    // A box that lies on a surface of its own fill (a dialog) draws no shadow.
    void setShadowVisible(bool visible);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    qreal m_radius = 8;
    bool m_shadowVisible = true;
};
