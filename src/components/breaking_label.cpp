#include "components/breaking_label.h"

#include <cmath>

#include <QPainter>
#include <QTextLayout>

namespace {

// Lays `text` out in lines of `width` and returns their height; draws them at `origin` when given a
// painter.
qreal breakLines(const QString &text, const QFont &font, qreal width, QPainter *painter = nullptr, QPointF origin = {})
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    if (painter)
        layout.draw(painter, origin);
    return height;
}

} // namespace

BreakingLabel::BreakingLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize BreakingLabel::sizeHint() const
{
    // One line where there is room for it.
    const QMargins margins = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right() + 1;
    return {width, heightForWidth(width)};
}

QSize BreakingLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("MMMM")) + margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

int BreakingLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const qreal lines = breakLines(text(), font(), width - margins.left() - margins.right());
    return int(std::ceil(std::max(lines, qreal(fontMetrics().height())))) + margins.top() + margins.bottom();
}

void BreakingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    breakLines(text(), font(), area.width(), &painter, area.topLeft());
}
