#include "features/customers/dialogs/b2b_registration_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/utils/generators.h"
#include "features/customers/blocs/add_customer_bloc.h"
#include "features/customers/dialogs/customer_dialog_frame.h"

namespace customers {

QCoro::Task<B2BRegistrationResult> showB2BRegistrationDialog(QWidget *context, AddCustomerBloc &bloc,
                                                             DialogService &dialogs, QString email)
{
    const auto [body, dialog, column] = customerFormDialog(
        context, QStringLiteral("b2bRegistrationDialog"), QStringLiteral("Als B2B Kunde registrieren"),
        QStringLiteral("Registrieren Sie diesen Kunden als B2B Kunden, um ihn unter anderem von exklusiven Preisen und "
                       "einem beschleunigten Kiosk Erlebnis profitieren zu lassen."));
    body->setMaximumWidth(dialogConstraits(context).width());

    const std::optional<Customer> customer = bloc.state().customer;
    const bool registered = customer && customer->isB2b();
    auto *passwordRow = new QHBoxLayout;
    CustomTextField *password =
        makeField({.label = QStringLiteral("Passwort"),
                   .objectName = QStringLiteral("b2bPasswordField"),
                   .keyboardType = CustomKeyboardType::password,
                   .obscureText = true,
                   .revealToggle = true,
                   .description =
                       QStringLiteral("Vergeben Sie Ihrem Kunden ein Passwort, um ihn als B2B Kunden zu registrieren.\n"
                                      "Der Kunde kann sich dann mit seiner E-Mail-Adresse und dem vergebenen Passwort "
                                      "in der Kunden App und dem Kiosk-Modus anmelden.")},
                  body);
    password->setText(registered ? customer->b2bCode.value_or(QString()) : QString());
    passwordRow->addWidget(password, 1);
    auto *generate = new ContainerIconButton({.tooltip = QStringLiteral("Passwort generieren"),
                                              .icon = IconKind::update,
                                              .verticalPadding = 10,
                                              .horizontalPadding = 10},
                                             body);
    generate->setObjectName(QStringLiteral("generatePasswordButton"));
    QObject::connect(generate, &ContainerIconButton::clicked, password,
                     [password] { password->setText(QString::number(generateJobPin(8))); });
    passwordRow->addWidget(generate, 0, Qt::AlignBottom);
    column->addLayout(passwordRow);
    column->addSpacing(20);

    auto result = std::make_shared<B2BRegistrationResult>(B2BRegistrationResult::none);
    QPointer<AddCustomerBloc> holder(&bloc);
    auto *actions = new QHBoxLayout;
    auto *save = new ContainerIconButton(
        {.text = registered ? QStringLiteral("Speichern") : QStringLiteral("Registrieren"), .icon = IconKind::store},
        body);
    save->setObjectName(QStringLiteral("registerB2bButton"));
    QObject::connect(save, &ContainerIconButton::clicked, dialog, [dialog = dialog, password, email, holder, result] {
        if (holder && !holder->isClosed()) {
            holder->add(add_customer::RegisterB2BCustomer{email, password->text()});
            *result = B2BRegistrationResult::registered;
        }
        dialog->accept();
    });
    actions->addWidget(save);
    if (registered) {
        auto *send = new ContainerIconButton({.tooltip = QStringLiteral("Willkommens-Email\nerneut senden"),
                                              .icon = IconKind::upload,
                                              .horizontalPadding = 12},
                                             body);
        send->setObjectName(QStringLiteral("sendWelcomeMailButton"));
        QObject::connect(send, &ContainerIconButton::clicked, dialog, [dialog = dialog, holder, result] {
            if (holder && !holder->isClosed()) {
                holder->add(add_customer::SendWelcomeEmail{});
                *result = B2BRegistrationResult::welcomeMailRequested;
            }
            dialog->accept();
        });
        actions->addWidget(send);
    }
    actions->addStretch();
    column->addLayout(actions);

    co_await dialogs.showDialog(dialog);
    co_return *result;
}

} // namespace customers
