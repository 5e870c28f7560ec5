#include "features/calendar/dialogs/calendar_dialog_parts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "components/form_fields.h"
#include "components/icons.h"
#include "components/plain_label.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/utils/german_date.h"

namespace calendar {

namespace CalendarDialogParts {

QToolButton *addPickerRow(QBoxLayout *layout, IconKind icon, const QString &caption, const QString &buttonName,
                          const QString &labelName, QLabel **valueLabel)
{
    auto *row = new QHBoxLayout();
    auto *button = iconToolButton(kitIcon(icon, themeColors().primary), buttonName);
    button->setCursor(Qt::PointingHandCursor);
    auto *captionLabel = new QLabel(caption);
    auto *value = new QLabel();
    value->setObjectName(labelName);
    makeBold(value);
    row->addWidget(button);
    row->addWidget(captionLabel);
    row->addWidget(value);
    row->addStretch();
    layout->addLayout(row);
    *valueLabel = value;
    return button;
}

QDateTime onDay(const QDate &day, const QTime &time)
{
    return QDateTime(day, time);
}

} // namespace CalendarDialogParts

} // namespace calendar
