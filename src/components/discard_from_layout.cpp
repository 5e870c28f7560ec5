#include "components/discard_from_layout.h"

#include <QLayout>

#include "components/discard_widget.h"

void discardFromLayout(QLayout *layout, QWidget *&widget)
{
    if (!widget)
        return;
    layout->removeWidget(widget);
    discardWidget(widget);
    widget = nullptr;
}
