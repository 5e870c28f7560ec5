/*
 * Paints a label's text shortened to the width it has, and sets the tool tip anew on each resize.
 */
#include "components/elided_label.h"

#include <QPainter>

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    // The smaller width wins: "Rechnung" may shrink to "Rec…", while "Ab" keeps its own narrower
    // hint.
    return {qMin(hint.width(), fontMetrics().horizontalAdvance(text().left(3) + u'…')), hint.height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
    painter.drawText(contentsRect(), int(alignment()), shown);
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    setToolTip(fontMetrics().horizontalAdvance(text()) > contentsRect().width() ? text() : QString());
}
