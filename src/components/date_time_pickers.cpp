#include "components/date_time_pickers.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/dialog_service.h"
#include "components/editor_page.h"
#include "components/form_heading.h"
#include "components/style.h"
#include "components/theme.h"

namespace {

// A body with the picker and "Abbrechen" / "OK"; the dialog is accepted by "OK" only.
QWidget *pickerBody(QWidget *picker, const QString &heading, CustomDialog **dialogOut, QWidget *context)
{
    auto *body = new QWidget();
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 20, 24, 20);
    QLabel *title = formHeading(heading, 1.3);
    layout->addWidget(title);
    layout->addWidget(picker);
    auto *buttons = new QHBoxLayout();
    auto *cancel =
        new ContainerIconButton(ContainerIconButton::Options{.text = QStringLiteral("Abbrechen"), .small = true});
    cancel->setObjectName(QStringLiteral("pickerCancelButton"));
    auto *ok = new ContainerIconButton(ContainerIconButton::Options{.text = QStringLiteral("OK"), .small = true});
    ok->setObjectName(QStringLiteral("pickerOkButton"));
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    auto *dialog = new CustomDialog(body, context);
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QAbstractButton::clicked, dialog, &QDialog::accept);
    *dialogOut = dialog;
    return body;
}

// Shows `picker` in a picker dialog titled `heading` and answers what `read` takes from it when "OK"
// closed the dialog; none when it was cancelled or the value is not valid.
template <typename Picker, typename Owner, typename Value>
QCoro::Task<std::optional<Value>> pickInDialog(DialogService &dialogs, Picker *picker, QString heading,
                                               QWidget *context, Value (Owner::*read)() const)
{
    CustomDialog *dialog = nullptr;
    pickerBody(picker, heading, &dialog, context);
    Value picked;
    QObject::connect(dialog, &QDialog::accepted, picker, [&picked, picker, read] { picked = (picker->*read)(); });
    const int result = co_await dialogs.showDialog(dialog);
    if (result != QDialog::Accepted || !picked.isValid())
        co_return std::nullopt;
    co_return picked;
}

} // namespace

WidgetDateTimePickers::WidgetDateTimePickers(DialogService &dialogs)
    : m_dialogs(dialogs)
{
}

QCoro::Task<std::optional<QDate>> WidgetDateTimePickers::pickDate(QWidget *context, QDate initial, QDate first,
                                                                  QDate last)
{
    auto *calendar = new QCalendarWidget();
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    // Qt sizes the month to its digits alone: 32 × 20 pixels a day, too small to hit or read at a till.
    calendar->setMinimumSize(392, 300);
    // Qt's pure red stands out less than the theme's error red, on white and on the dark surface.
    QTextCharFormat weekend = calendar->weekdayTextFormat(Qt::Saturday);
    weekend.setForeground(themeColors().error);
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    co_return co_await pickInDialog(m_dialogs, calendar, QStringLiteral("Datum wählen"), context,
                                    &QCalendarWidget::selectedDate);
}

QCoro::Task<std::optional<QTime>> WidgetDateTimePickers::pickTime(QWidget *context, QTime initial)
{
    auto *edit = new QTimeEdit(initial);
    edit->setObjectName(QStringLiteral("timePickerEdit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    co_return co_await pickInDialog(m_dialogs, edit, QStringLiteral("Uhrzeit wählen"), context, &QTimeEdit::time);
}
