/*
 * Hides and detaches a widget now, leaving its deletion for later.
 */
#include "components/discard_widget.h"

#include <QWidget>

void discardWidget(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}
