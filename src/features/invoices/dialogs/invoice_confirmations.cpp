#include "features/invoices/dialogs/invoice_confirmations.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/dialog_service.h"
#include "components/form_dialog_column.h"
#include "components/theme.h"
#include "features/invoices/blocs/add_invoice_bloc.h"

namespace invoices {

QCoro::Task<std::optional<bool>> showDraftDialog(QWidget *context, DialogService &dialogs)
{
    const auto [body, dialog, column] =
        makeFormDialog(context, QStringLiteral("invoiceDraftDialog"), QStringLiteral("Rechnung als Entwurf anlegen?"),
                       QStringLiteral("Die Rechnung wird in lexoffice als Entwurf angelegt.\n"
                                      "Als Entwurf kann die Rechnung in lexoffice noch bearbeitet werden."));
    body->setMaximumWidth(dialogConstraits(context).width());
    column->addSpacing(20);
    auto answer = std::make_shared<std::optional<bool>>();
    auto *buttons = new QHBoxLayout;
    auto *draft = new ContainerIconButton({.text = QStringLiteral("Entwurf")}, body);
    draft->setObjectName(QStringLiteral("draftButton"));
    QObject::connect(draft, &ContainerIconButton::clicked, dialog, [dialog = dialog, answer] {
        *answer = true;
        dialog->accept();
    });
    auto *final = new ContainerIconButton({.text = QStringLiteral("Final")}, body);
    final->setObjectName(QStringLiteral("finalButton"));
    QObject::connect(final, &ContainerIconButton::clicked, dialog, [dialog = dialog, answer] {
        *answer = false;
        dialog->accept();
    });
    buttons->addWidget(draft);
    buttons->addSpacing(20);
    buttons->addWidget(final);
    buttons->addStretch();
    column->addLayout(buttons);
    co_await dialogs.showDialog(dialog);
    co_return *answer;
}

QCoro::Task<void> showStornoDialog(QWidget *context, AddInvoiceBloc &bloc, DialogService &dialogs)
{
    const auto [body, dialog, column] = makeFormDialog(context, QStringLiteral("invoiceStornoDialog"),
                                                       QStringLiteral("Rechnung wirklich stornieren?"), {});
    body->setMaximumWidth(dialogConstraits(context).width());
    auto *warning = new QLabel(QStringLiteral("Diese Aktion kann nicht mehr rückgängig gemacht werden!"), body);
    warning->setObjectName(QStringLiteral("stornoWarningLabel"));
    warning->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().error.name()));
    column->addWidget(warning);
    column->addSpacing(20);
    QPointer<AddInvoiceBloc> holder(&bloc);
    auto done = std::make_shared<bool>(false);
    auto *buttons = new QHBoxLayout;
    auto *storno = new ContainerIconButton(
        {.text = QStringLiteral("Stornieren"), .background = themeColors().error, .foreground = Qt::white}, body);
    storno->setObjectName(QStringLiteral("stornoButton"));
    QObject::connect(storno, &ContainerIconButton::clicked, dialog, [dialog = dialog, holder, done] {
        // A press that arrives while the dialog closes must not cancel twice.
        if (std::exchange(*done, true))
            return;
        if (holder && !holder->isClosed())
            holder->add(add_invoice::StornoInvoice{});
        dialog->accept();
    });
    auto *cancel = new ContainerIconButton({.text = QStringLiteral("Abbrechen")}, body);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QObject::connect(cancel, &ContainerIconButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(storno);
    buttons->addSpacing(20);
    buttons->addWidget(cancel);
    buttons->addStretch();
    column->addLayout(buttons);
    co_await dialogs.showDialog(dialog);
}

} // namespace invoices
