#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "components/custom_text_field.h"
#include "customer_repository/models/customer.h"

class CustomerRepository;
class QVBoxLayout;
enum class IconKind;

namespace bought_devices {

// The customer field of the purchase and the sale pages: suggestions from the customers who are not
// suppliers, `create` for a new one, and on leaving the field the highlighted suggestion handed to
// `pick` (none when nothing is highlighted; nothing happens while there are no suggestions).
CustomTextField::Options purchaseCustomerOptions(std::shared_ptr<CustomerRepository> customers,
                                                 std::function<void()> create,
                                                 std::function<void(std::optional<Customer>)> pick);

// Offers the customer editor for a new customer from `page`; a saved one goes to `take` while the page
// stands, and `field` has the focus again.
QCoro::Task<void> createPurchaseCustomer(QWidget *page, CustomTextField *field,
                                         std::shared_ptr<CustomerRepository> customers,
                                         std::function<void(const Customer &)> take);

// Shows `customer` in `field` as chosen, or empties the field for none.
void showPurchaseCustomer(CustomTextField *field, const std::optional<Customer> &customer);

// A rounded tile of the pages' summaries, named `name`: the icon and the bold `title` in its head row;
// the tile's own content goes into `layout` below it.
struct PurchaseTile {
    QWidget *tile = nullptr;
    QVBoxLayout *layout = nullptr;
};
PurchaseTile purchaseTile(IconKind icon, const QString &title, const QString &name);

} // namespace bought_devices
