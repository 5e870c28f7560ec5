#pragma once

#include <chrono>

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace television {

// A whole number whose digits roll like an odometer to each new value, without separators.
class FlipCounter : public QWidget {
    Q_OBJECT

public:
    explicit FlipCounter(QWidget *parent = nullptr);

    // Rolls from what is shown now to `value` over the roll time; the first value is shown at once.
    void setValue(int value);
    int value() const { return m_to; }
    // The number in front at this moment, as it reads.
    int shownValue() const;
    bool isRolling() const;

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setRollDuration(std::chrono::milliseconds duration);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double position() const;

    int m_from = 0;
    int m_to = 0;
    bool m_hasValue = false;
    double m_progress = 1;
    QColor m_color = Qt::white;
    QVariantAnimation *m_roll;
};

} // namespace television
