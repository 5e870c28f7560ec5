#include "features/bought_devices/screens/purchase_page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "components/editor_page.h"
#include "components/form_fields.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"
#include "customer_repository/customer_repository.h"
#include "navigation/entry_points.h"

namespace bought_devices {

CustomTextField::Options purchaseCustomerOptions(std::shared_ptr<CustomerRepository> customers,
                                                 std::function<void()> create,
                                                 std::function<void(std::optional<Customer>)> pick)
{
    CustomTextField::Options options;
    options.label = QStringLiteral("Kunde");
    options.required = true;
    options.allowNone = true;
    // A failed lookup offers no suggestions; the field logs it.
    options.suggestions = recordSuggestions<Customer>([repository = std::move(customers)](const QString &text) {
        CustomerQueryOptions query;
        query.showSupplier = false;
        return repository->queryCustomers(text, query);
    });
    options.onCreate = std::move(create);
    options.onFocusLost = [pick = std::move(pick)](std::optional<SuggestionResult> result, int highlighted) {
        if (!result || result->records.isEmpty())
            return;
        if (highlighted < 0 || highlighted >= result->records.size()) {
            pick(std::nullopt);
            return;
        }
        const QVariant value = result->records.at(highlighted).value;
        if (value.canConvert<Customer>())
            pick(value.value<Customer>());
    };
    return options;
}

QCoro::Task<void> createPurchaseCustomer(QWidget *page, CustomTextField *field,
                                         std::shared_ptr<CustomerRepository> customers,
                                         std::function<void(const Customer &)> take)
{
    CustomerRouteRequest request;
    request.customerRepository = std::move(customers);
    request.closeOnSave = true;
    request.prefillCustomer = navigation::customerTypedInto(field);
    return takeCreatedRecord<Customer>(page, field, navigation::createCustomerThroughEditor(page, std::move(request)),
                                       std::move(take));
}

void showPurchaseCustomer(CustomTextField *field, const std::optional<Customer> &customer)
{
    field->setText(customer ? customer->toString() : QString());
    field->setSelectedValue(recordItem(customer));
}

PurchaseTile purchaseTile(IconKind icon, const QString &title, const QString &name)
{
    auto *tile = new QWidget();
    tile->setObjectName(name);
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border-radius: 12px; }").arg(name, themeColors().panel.name()));
    auto *layout = new QVBoxLayout(tile);
    auto *head = new QHBoxLayout();
    auto *sign = new QLabel();
    sign->setPixmap(kitPixmap(icon, themeColors().primary, 22));
    head->addWidget(sign);
    head->addWidget(formHeading(title), 1);
    layout->addLayout(head);
    return {tile, layout};
}

} // namespace bought_devices
