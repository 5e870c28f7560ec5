#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPolygonF>

#include "components/stroke_widget.h"

// A field to sign in with the mouse, a finger or a pen. Strokes are kept so that the pad can be
// emptied; the picture is the strokes alone, 3 pixels wide, black on a transparent ground, cropped to
// what was drawn with a margin of 3 pixels, as the stations store signatures.
class SignaturePad : public StrokeWidget {
    Q_OBJECT

public:
    explicit SignaturePad(QWidget *parent = nullptr);

    bool isEmpty() const { return m_strokes.isEmpty(); }
    void clear();
    // None (an empty array) while nothing was drawn.
    QByteArray toPng() const;
    const QList<QPolygonF> &strokes() const { return m_strokes; }

    void setPenColor(const QColor &color);
    // The ground the customer signs on; white unless set.
    void setFieldColor(const QColor &color);

Q_SIGNALS:
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    void strokeBegin(const QPointF &point) override;
    void strokeMove(const QPointF &point) override;
    void strokeEnd() override;

private:
    QList<QPolygonF> m_strokes;
    QColor m_pen = Qt::black;
    QColor m_field = Qt::white;
    bool m_drawing = false;
};
