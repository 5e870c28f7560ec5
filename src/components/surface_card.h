#pragma once

#include <QWidget>

// A card with rounded corners in the theme's surface colour, optionally with a thin outline in the
// outline colour.
class SurfaceCard : public QWidget {
public:
    SurfaceCard(qreal radius, bool outlined, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    bool m_outlined;
};
