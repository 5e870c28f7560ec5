#pragma once

#include <QWidget>

// The page of the location "/404".
class NotFound : public QWidget {
    Q_OBJECT

public:
    explicit NotFound(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
