#pragma once

#include <QColor>
#include <QWidget>

class QSequentialAnimationGroup;

// A status line that pulses while the state is unknown or bad and stands still when it is good.
class AnimatedStatusIndicator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal pulseOpacity READ pulseOpacity WRITE setPulseOpacity)

public:
    enum class State { unknown, yes, no };

    struct Options {
        QString unknownLabel{};
        QString yesLabel{};
        QString noLabel{};
        QString tooltip{};
        QColor unknownColor = QColor(0x9e, 0x9e, 0x9e);
        QColor yesColor = QColor(0x2e, 0x7d, 0x32);
        QColor noColor = QColor(0xd3, 0x2f, 0x2f);
        int dotSize = 12;
        int pulseMs = 500;
    };

    explicit AnimatedStatusIndicator(const Options &options, State state = State::unknown, QWidget *parent = nullptr);

    void setState(State state);
    State state() const { return m_state; }
    QString label() const;
    QColor color() const;
    bool isPulsing() const;

    qreal pulseOpacity() const { return m_opacity; }
    void setPulseOpacity(qreal opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void evaluateAnimation();
    QFont labelFont() const;

    Options m_options;
    State m_state;
    qreal m_opacity = 1.0;
    QSequentialAnimationGroup *m_pulse = nullptr;
};
