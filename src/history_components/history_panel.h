#pragma once

#include <QColor>
#include <QFrame>

// A rounded panel of a history row in the panel colour, at least 53 high; dimmed for entries that
// came from outside the shop.
class HistoryPanel : public QFrame {
    Q_OBJECT

public:
    explicit HistoryPanel(bool dimmed = false, QWidget *parent = nullptr);

    QColor fill() const;
    void setFill(const QColor &fill); // invalid: the panel colour

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_dimmed;
    QColor m_fill;
};
