#include "components/click_release.h"

#include <QMouseEvent>
#include <QWidget>

bool isClickRelease(const QWidget *widget, const QMouseEvent *event)
{
    return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}
