#include "components/centred_busy_indicator.h"

#include <QVBoxLayout>

#include "components/busy_indicator.h"

QWidget *centredBusyIndicator(const QString &objectName)
{
    auto *holder = new QWidget();
    auto *layout = new QVBoxLayout(holder);
    auto *busy = new BusyIndicator(40, holder);
    busy->setObjectName(objectName);
    layout->addWidget(busy, 0, Qt::AlignCenter);
    return holder;
}
