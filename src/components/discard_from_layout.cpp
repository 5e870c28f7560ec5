/*
 * Empties layouts in ways that differ in when the old widgets die: on the spot, or later from the
 * event loop, after being hidden or fully detached.
 */
#include "components/discard_from_layout.h"

#include <QLayout>
#include <QVBoxLayout>

#include "components/discard_widget.h"

void discardFromLayout(QLayout *layout, QWidget *&widget)
{
    if (!widget)
        return;
    layout->removeWidget(widget);
    discardWidget(widget);
    widget = nullptr;
}

void deleteLayoutItems(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so the widget goes first; a spacer
        // has none, and deleting null does nothing.
        delete item->widget();
        delete item;
    }
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

void discardLayoutItems(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        discardWidget(item->widget());
        delete item;
    }
}

QVBoxLayout *renewContent(QLayout *layout, QWidget *&content)
{
    discardFromLayout(layout, content);
    content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}
