#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A circular progress indicator: a rotating arc in the primary colour.
class BusyIndicator : public QWidget {
    Q_OBJECT

public:
    explicit BusyIndicator(int diameter = 36, QWidget *parent = nullptr);

    void setColor(const QColor &color); // invalid: the primary colour
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    QColor m_color;
    qreal m_angle = 0;
    QVariantAnimation *m_spin = nullptr;
};
