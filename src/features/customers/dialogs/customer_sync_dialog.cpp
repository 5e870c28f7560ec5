#include "features/customers/dialogs/customer_sync_dialog.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/form_fields.h"
#include "components/style.h"
#include "features/customers/blocs/add_customer_bloc.h"
#include "features/customers/dialogs/customer_dialog_frame.h"

namespace customers {

namespace {

QString syncPerson(const Customer &customer)
{
    QString text = QStringLiteral("Person:");
    if (!customer.salutation.isEmpty())
        text += u' ' + customer.salutation;
    return text + u' ' + customer.firstName + u' ' + customer.lastName;
}

void fillSyncComparison(QGridLayout *grid, QWidget *parent, const Customer &contact, const Customer &local)
{
    clearLayout(grid);
    const auto heading = [parent](const QString &text) {
        auto *label = new QLabel(text, parent);
        label->setFont(scaledFont(parent->font(), 1.1, QFont::Bold));
        return label;
    };
    grid->addWidget(heading(QStringLiteral("Lexware Office")), 0, 0);
    grid->addWidget(heading(QStringLiteral("Morvantis")), 0, 1);
    const QList<CustomerSyncLine> lines = customerSyncLines(contact, local);
    for (int row = 0; row < lines.size(); ++row) {
        const CustomerSyncLine &line = lines.at(row);
        const QString colour = line.equal ? QStringLiteral("#2e7d32") : QStringLiteral("#c62828");
        for (int side = 0; side < 2; ++side) {
            auto *label = new QLabel(side == 0 ? line.lexware : line.local, parent);
            label->setObjectName(QStringLiteral("syncLine%1_%2").arg(row).arg(side));
            label->setProperty("equal", line.equal);
            label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
            label->setTextFormat(Qt::PlainText);
            grid->addWidget(label, row + 1, side);
        }
    }
}

} // namespace

QList<CustomerSyncLine> customerSyncLines(const Customer &contact, const Customer &local)
{
    const auto line = [](QString lexware, QString mine, bool equal) {
        return CustomerSyncLine{std::move(lexware), std::move(mine), equal};
    };
    return {
        line(QStringLiteral("Kundennummer: ") + contact.customerNumber.value_or(QString()),
             QStringLiteral("Kundennummer: ") + local.customerNumber.value_or(QString()),
             contact.customerNumber == local.customerNumber),
        line(syncPerson(contact), syncPerson(local),
             contact.salutation == local.salutation && contact.firstName == local.firstName &&
                 contact.lastName == local.lastName),
        line(QStringLiteral("Straße: ") + contact.street, QStringLiteral("Straße: ") + local.street,
             contact.street == local.street),
        line(QStringLiteral("Ort: ") + contact.plz + u' ' + contact.city,
             QStringLiteral("Ort: ") + local.plz + u' ' + local.city,
             contact.plz == local.plz && contact.city == local.city),
        line(QStringLiteral("E-Mail: ") + contact.email, QStringLiteral("E-Mail: ") + local.email,
             contact.email == local.email),
        line(QStringLiteral("Telefon: ") + contact.telephone, QStringLiteral("Telefon: ") + local.telephone,
             contact.telephone == local.telephone),
        line(QStringLiteral("Mobil: ") + contact.mobile, QStringLiteral("Mobil: ") + local.mobile,
             contact.mobile == local.mobile),
    };
}

Customer takeOverLexwareContact(const Customer &local, const Customer &contact)
{
    return local.copyWith({.b2bCode = std::nullopt,
                           .city = contact.city,
                           .customerNumber = contact.customerNumber,
                           .email = contact.email,
                           .firstName = contact.firstName,
                           .lastName = contact.lastName,
                           .lexwareContactId = contact.lexwareContactId,
                           .mobile = contact.mobile,
                           .notice = std::nullopt,
                           .plz = contact.plz,
                           .salutation = contact.salutation,
                           .street = contact.street,
                           .telephone = contact.telephone});
}

QCoro::Task<void> showCustomerSyncDialog(QWidget *context, AddCustomerBloc &bloc, DialogService &dialogs)
{
    const auto [body, dialog, column] = customerFormDialog(
        context, QStringLiteral("customerSyncDialog"),
        QStringLiteral("Synchronisationsfehler beheben /\nmit Lexware Office verbinden"),
        QStringLiteral("Wenn sich die Daten des Kunden in Lexware Office und Morvantis unterscheiden, und sich dieser "
                       "Unterschied nicht selbst ausgleicht, können Sie hier den Stand aus Lexware Office manuell "
                       "synchronisieren"));
    body->setMinimumWidth(qMin(700, dialogConstraits(context).width()));
    CustomTextField *contactId =
        makeField({.label = QStringLiteral("Kontakt-ID"),
                   .objectName = QStringLiteral("contactIdField"),
                   .description =
                       QStringLiteral("Sie finden die ID eines Kontakts in der URL zu dem entsprechenden Kontakt.\nDie "
                                      "ID eines Kontakts sieht ähnlich wie die Folgende aus: "
                                      "1db63d7c-33e7-481a-8bb3-663a4011eeef")},
                  body);
    const std::optional<Customer> customer = bloc.state().customer;
    contactId->setText(customer ? customer->lexwareContactId.value_or(QString()) : QString());
    column->addWidget(contactId);

    QPointer<AddCustomerBloc> holder(&bloc);
    auto *load =
        new ContainerIconButton({.text = QStringLiteral("Unterschiede laden"), .icon = IconKind::download}, body);
    load->setObjectName(QStringLiteral("loadDifferencesButton"));
    QObject::connect(load, &ContainerIconButton::clicked, body, [holder, contactId] {
        if (holder && !holder->isClosed())
            holder->add(add_customer::GetLexofficeCustomer{contactId->text()});
    });
    auto *loadRow = new QHBoxLayout;
    loadRow->addWidget(load);
    loadRow->addStretch();
    column->addLayout(loadRow);
    auto *busy = new BusyIndicator(30, body);
    column->addWidget(busy, 0, Qt::AlignCenter);

    auto *comparison = new QWidget(body);
    comparison->setObjectName(QStringLiteral("syncComparison"));
    auto *grid = new QGridLayout(comparison);
    grid->setHorizontalSpacing(40);
    column->addWidget(comparison);
    auto *sync = new ContainerIconButton({.text = QStringLiteral("Synchronisieren"),
                                          .tooltip = QStringLiteral("Die Lexware Office Daten\nwerden in Morvantis "
                                                                    "übernommen"),
                                          .icon = IconKind::update},
                                         body);
    sync->setObjectName(QStringLiteral("synchroniseButton"));
    QObject::connect(sync, &ContainerIconButton::clicked, dialog, [dialog = dialog, holder] {
        dialog->accept();
        if (!holder || holder->isClosed() || !holder->state().lexofficeCustomer || !holder->state().customer)
            return;
        holder->add(add_customer::EditCustomer{
            takeOverLexwareContact(*holder->state().customer, *holder->state().lexofficeCustomer), false});
    });
    auto *syncRow = new QHBoxLayout;
    syncRow->addWidget(sync);
    syncRow->addStretch();
    column->addLayout(syncRow);

    const auto redraw = [holder, busy, comparison, grid, sync] {
        if (!holder)
            return;
        const AddCustomerState &state = holder->state();
        busy->setVisible(state.status == AddCustomerStatus::loading);
        const bool shown = state.lexofficeCustomer && state.customer;
        comparison->setVisible(shown);
        sync->setVisible(shown);
        if (shown)
            fillSyncComparison(grid, comparison, *state.lexofficeCustomer, *state.customer);
    };
    redraw();
    QObject::connect(&bloc, &BlocBase::stateChanged, body, redraw);

    co_await dialogs.showDialog(dialog);
}

} // namespace customers
