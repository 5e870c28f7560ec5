#include "components/date_time_pickers.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/dialog_service.h"
#include "components/style.h"

namespace {

// A body with the picker and "Abbrechen" / "OK"; the dialog is accepted by "OK" only.
QWidget *pickerBody(QWidget *picker, const QString &heading, CustomDialog **dialogOut, QWidget *context)
{
    auto *body = new QWidget();
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 20, 24, 20);
    auto *title = new QLabel(heading);
    title->setFont(scaledFont(title->font(), 1.3, QFont::Bold));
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
    CustomDialog *dialog = nullptr;
    pickerBody(calendar, QStringLiteral("Datum wählen"), &dialog, context);
    QDate picked;
    QObject::connect(dialog, &QDialog::accepted, calendar, [&picked, calendar] { picked = calendar->selectedDate(); });
    const int result = co_await m_dialogs.showDialog(dialog);
    if (result != QDialog::Accepted || !picked.isValid())
        co_return std::nullopt;
    co_return picked;
}

QCoro::Task<std::optional<QTime>> WidgetDateTimePickers::pickTime(QWidget *context, QTime initial)
{
    auto *edit = new QTimeEdit(initial);
    edit->setObjectName(QStringLiteral("timePickerEdit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    CustomDialog *dialog = nullptr;
    pickerBody(edit, QStringLiteral("Uhrzeit wählen"), &dialog, context);
    QTime picked;
    QObject::connect(dialog, &QDialog::accepted, edit, [&picked, edit] { picked = edit->time(); });
    const int result = co_await m_dialogs.showDialog(dialog);
    if (result != QDialog::Accepted || !picked.isValid())
        co_return std::nullopt;
    co_return picked;
}
