#pragma once

#include <QColor>
#include <QFrame>

// A tappable rounded cell of list cards and editors: content centred vertically and aligned left.
class CustomDataCell : public QFrame {
    Q_OBJECT

public:
    explicit CustomDataCell(QWidget *content, QWidget *parent = nullptr);

    // Below 1 the cell takes its natural width; otherwise it shares the row's width by this factor.
    void setFlex(int flex);
    int flex() const { return m_flex; }
    void setFill(const QColor &fill); // invalid: the panel colour
    void setBorderColor(const QColor &color);
    void setPadding(int padding);
    QWidget *content() const { return m_content; }

    // At least 50 high, and never lower than its content needs: a fixed minimum of 50 let a list of
    // more cards than its room press them together until their lines overlapped, rather than scroll.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QWidget *m_content;
    int m_flex = 0;
    QColor m_fill;
    QColor m_border;
    bool m_hovered = false;
};
