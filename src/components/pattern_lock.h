#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

#include "components/stroke_widget.h"

// A 3 x 3 pattern lock. Points are numbered 1 to 9 row by row from the top left; a point is touched
// when the pointer comes within 40 of its centre and counts once. The drawn pattern stays visible after
// the pointer is lifted; a new press starts a new pattern.
class PatternLock : public StrokeWidget {
    Q_OBJECT

public:
    explicit PatternLock(QWidget *parent = nullptr);

    // The touched points in drawing order, without separators ("1235789" for a Z).
    QString pattern() const;
    QList<int> touched() const { return m_touched; }
    // Where point 1 to 9 sits in the widget.
    QPointF pointCentre(int number) const;
    void setActiveColor(const QColor &color);
    void clear();

    QSize sizeHint() const override { return {300, 300}; }

Q_SIGNALS:
    // A pattern was finished (the pointer lifted); its text as `pattern()` gives it.
    void finished(const QString &pattern);

protected:
    void paintEvent(QPaintEvent *event) override;
    void strokeBegin(const QPointF &point) override;
    void strokeMove(const QPointF &point) override;
    void strokeEnd() override;

private:
    QList<int> m_touched;
    QColor m_active = QColor(0x21, 0x96, 0xf3);
    QPointF m_pointer;
    bool m_drawing = false;
};
