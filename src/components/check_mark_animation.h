#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The check mark that confirms a finished action: a circle that closes, then the tick drawn into it,
// over the given duration. Drawn by us in place of a vector animation file.
class CheckMarkAnimation : public QWidget {
    Q_OBJECT

public:
    explicit CheckMarkAnimation(int durationMs = 2000, QWidget *parent = nullptr);

    void start();
    qreal progress() const { return m_progress; }
    QSize sizeHint() const override { return {300, 300}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation m_animation;
    qreal m_progress = 0;
};
