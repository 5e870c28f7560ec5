#include "features/settings/general_settings/screens/dotted_add_button.h"

#include <QPainter>

#include "components/theme.h"

namespace settings {

DottedAddButton::DottedAddButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(50);
}

void DottedAddButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor grey = themeColors().muted;
    QPen pen(grey, 1.5, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(underMouse() ? QColor(grey.red(), grey.green(), grey.blue(), 25) : QColor(Qt::transparent));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    painter.setPen(QPen(grey, 2.5, Qt::SolidLine, Qt::RoundCap));
    const QPointF centre = QRectF(rect()).center();
    painter.drawLine(centre + QPointF(-9, 0), centre + QPointF(9, 0));
    painter.drawLine(centre + QPointF(0, -9), centre + QPointF(0, 9));
}

} // namespace settings
