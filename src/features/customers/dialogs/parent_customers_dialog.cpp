#include "features/customers/dialogs/parent_customers_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/form_fields.h"
#include "customer_repository/customer_repository.h"
#include "features/customers/blocs/add_customer_bloc.h"
#include "features/customers/dialogs/customer_dialog_frame.h"

namespace customers {

namespace {

QList<SuggestionItem> parentChips(const QList<Customer> &parents)
{
    QList<SuggestionItem> chips;
    for (const Customer &parent : parents)
        chips.append({parentChipLabel(parent), QVariant::fromValue(parent)});
    return chips;
}

} // namespace

QString parentChipLabel(const Customer &customer)
{
    const QString firm = customer.firm.value_or(QString());
    return customer.customerNumber.value_or(QString()) + QStringLiteral(" - ") +
           (firm.isEmpty() ? customer.lastName : firm);
}

QCoro::Task<bool> showParentCustomersDialog(QWidget *context, AddCustomerBloc &bloc, DialogService &dialogs)
{
    const auto [body, dialog, column] = customerFormDialog(
        context, QStringLiteral("parentCustomersDialog"), QStringLiteral("Übergeordnete Kunden zuordnen"),
        QStringLiteral("Ordnen Sie diesem Kunden übergeordnete Kunden zu. Diese übergeordneten Kunden können dann im "
                       "Kunden Frontend auch alle Aufträge Ihrer untergeordneten Kunden einsehen."));
    body->setMinimumWidth(qMin(600, dialogConstraits(context).width()));

    QPointer<AddCustomerBloc> holder(&bloc);
    const std::shared_ptr<CustomerRepository> repository = bloc.customerRepository();
    const std::optional<QString> ownNumber =
        bloc.state().customer ? bloc.state().customer->customerNumber : std::nullopt;
    CustomTextField::Options options{
        .label = QStringLiteral("Übergeordnete Kunden"),
        .noun = {.singular = QStringLiteral("Kunde"), .attribute = QStringLiteral("übergeordnet")},
        .required = true,
        .fillOnSelect = false,
        .multiSelect = true};
    // Suppliers are left out by the query; the customer itself is left out here.
    options.suggestions = [repository, ownNumber](QString text) -> QCoro::Task<SuggestionResult> {
        const CustomerQueryOptions options;
        const auto [total, customers] = co_await repository->queryCustomers(text, options);
        SuggestionResult result{.totalCount = static_cast<int>(total)};
        for (const Customer &customer : customers) {
            if (ownNumber && customer.customerNumber == ownNumber)
                continue;
            result.records.append({customer.toString(), QVariant::fromValue(customer)});
        }
        co_return result;
    };
    options.chipLabel = [](const SuggestionItem &item) {
        return item.text;
    };
    // Leaving the field drops what was typed, so the next search starts empty.
    auto field = std::make_shared<QPointer<CustomTextField>>();
    options.onFocusLost = [field](std::optional<SuggestionResult>, int) {
        if (*field)
            (*field)->setText(QString());
    };
    options.objectName = QStringLiteral("parentSearchField");
    CustomTextField *search = makeField(options, body);
    *field = search;
    search->setChips(parentChips(bloc.state().parents));

    QObject::connect(search, &CustomTextField::selected, dialog, [search, holder](std::optional<SuggestionItem> item) {
        if (!item || !holder || holder->isClosed())
            return;
        holder->add(add_customer::ToggleParentCustomer{item->value.value<Customer>()});
        search->setText(QString());
    });
    QObject::connect(&bloc, &BlocBase::stateChanged, search, [search, holder] {
        if (holder)
            search->setChips(parentChips(holder->state().parents));
    });
    column->addWidget(search);
    column->addSpacing(20);

    auto *actions = new QHBoxLayout;
    auto *save = new ContainerIconButton({.text = QStringLiteral("Speichern"), .saveIcon = true}, body);
    save->setObjectName(QStringLiteral("saveParentsButton"));
    QObject::connect(save, &ContainerIconButton::clicked, dialog, &QDialog::accept);
    actions->addWidget(save);
    actions->addStretch();
    column->addLayout(actions);

    const int result = co_await dialogs.showDialog(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace customers
