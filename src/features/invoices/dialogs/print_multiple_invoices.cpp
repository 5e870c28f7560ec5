#include "features/invoices/dialogs/print_multiple_invoices.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/date_time_pickers.h"
#include "components/dialog_service.h"
#include "components/form_dialog_column.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/utils/german_date.h"
#include "features/invoices/blocs/invoice_bloc.h"
#include "features/invoices/screens/invoice_services.h"

namespace invoices {

namespace {

struct PrintRange {
    QDateTime start;
    QDateTime end;
    bool letterhead = false;
};

} // namespace

QDateTime printRangeEndOf(const QDate &day)
{
    return QDateTime(day, QTime(23, 59, 59, 999));
}

QCoro::Task<void> showPrintMultipleInvoicesDialog(QWidget *context, InvoiceBloc &bloc, InvoiceServices services,
                                                  QDateTime now)
{
    auto range = std::make_shared<PrintRange>();
    range->start = QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    range->end = printRangeEndOf(now.date());

    const FormDialog form = makeFormDialog(
        context, QStringLiteral("printMultipleInvoicesDialog"), QStringLiteral("Rechnungszeitraum drucken"),
        QStringLiteral("Wählen Sie einen Zeitraum aus und drucken Sie alle Rechnungen aus diesem Zeitraum auf einmal "
                       "aus.\nWichtig: Diese Funktion ist nicht mit Rechnungen aus Lexware Office verwendbar"));
    // Plain pointers, not a structured binding: the handlers below capture them.
    QWidget *const body = form.body;
    CustomDialog *const dialog = form.dialog;
    QVBoxLayout *const column = form.column;
    body->setMaximumWidth(dialogConstraits(context).width());

    auto *refusal = new QLabel(QStringLiteral("Der Beginn des Zeitraums liegt nach seinem Ende"), body);
    refusal->setObjectName(QStringLiteral("rangeRefusedLabel"));
    refusal->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().error.name()));
    refusal->hide();

    QPointer<QDialog> open(dialog);
    const std::shared_ptr<DateTimePickers> pickers = services.pickers;
    const auto dayRow = [&](const QString &title, const QString &name, bool end) {
        auto *row = new QHBoxLayout;
        auto *button = iconToolButton(kitIcon(IconKind::calendar, themeColors().primary),
                                      name + QStringLiteral("Button"), QString(), 26, body);
        row->addWidget(button);
        auto *texts = new QVBoxLayout;
        auto *heading = new QLabel(title, body);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        auto *value = new QLabel(germanDate(end ? range->end : range->start), body);
        value->setObjectName(name + QStringLiteral("Label"));
        texts->addWidget(heading);
        texts->addWidget(value);
        row->addLayout(texts);
        row->addStretch();
        column->addLayout(row);
        QObject::connect(button, &QToolButton::clicked, body, [open, pickers, range, value, body, end, refusal] {
            if (!pickers)
                return;
            const QDate initial = (end ? range->end : range->start).date();
            QCoro::connect(pickers->pickDate(body, initial, QDate(2023, 1, 1), QDate(2100, 1, 1)), body,
                           [open, range, value, end, refusal](std::optional<QDate> picked) {
                               if (!open || !picked)
                                   return;
                               if (end)
                                   range->end = printRangeEndOf(*picked);
                               else
                                   range->start = QDateTime(*picked, QTime(0, 0));
                               value->setText(germanDate(end ? range->end : range->start));
                               refusal->hide();
                           });
        });
    };
    dayRow(QStringLiteral("Bereich Start"), QStringLiteral("rangeStart"), false);
    dayRow(QStringLiteral("Bereich Ende"), QStringLiteral("rangeEnd"), true);

    auto *letterhead = new QCheckBox(QStringLiteral("Briefpapier mit\ndrucken"), body);
    letterhead->setObjectName(QStringLiteral("letterheadSwitch"));
    QObject::connect(letterhead, &QCheckBox::toggled, body, [range](bool on) { range->letterhead = on; });
    column->addWidget(letterhead);
    column->addWidget(refusal);
    column->addSpacing(10);

    QPointer<InvoiceBloc> holder(&bloc);
    const auto send = [dialog, range, holder, refusal](bool csv) {
        if (range->start > range->end) {
            refusal->show();
            return;
        }
        if (holder && !holder->isClosed())
            holder->add(PrintInvoices{range->start, range->end, range->letterhead, csv});
        dialog->accept();
    };
    auto *buttons = new QHBoxLayout;
    auto *print = new ContainerIconButton({.text = QStringLiteral("Drucken"), .icon = IconKind::print}, body);
    print->setObjectName(QStringLiteral("printRangeButton"));
    QObject::connect(print, &ContainerIconButton::clicked, dialog, [send] { send(false); });
    auto *csv = new ContainerIconButton({.text = QStringLiteral("CSV Export"), .icon = IconKind::download}, body);
    csv->setObjectName(QStringLiteral("csvExportButton"));
    QObject::connect(csv, &ContainerIconButton::clicked, dialog, [send] { send(true); });
    auto *cancel = new ContainerIconButton({.text = QStringLiteral("Abbrechen")}, body);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QObject::connect(cancel, &ContainerIconButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(print);
    buttons->addWidget(csv);
    buttons->addWidget(cancel);
    buttons->addStretch();
    column->addLayout(buttons);

    co_await services.dialogs->showDialog(dialog);
}

} // namespace invoices
