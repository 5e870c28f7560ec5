#include "components/page_scroll_area.h"

#include <QScrollArea>
#include <QVBoxLayout>

QScrollArea *addPageScrollArea(QWidget *owner, const QString &objectName)
{
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(owner);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    return scroll;
}
