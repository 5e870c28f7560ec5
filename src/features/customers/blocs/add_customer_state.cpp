#include "features/customers/blocs/add_customer_state.h"

namespace customers {

AddCustomerState AddCustomerState::initial(const std::optional<Customer> &customer, bool kiosk, Language language)
{
    AddCustomerState state;
    state.customer = customer;
    state.category = customer ? customer->category : Customer::customerCategory;
    if (state.category.isEmpty())
        state.category = Customer::customerCategory;
    state.language = language;
    state.kiosk = kiosk;
    state.parents = customer ? customer->parentCustomers : QList<Customer>{};
    return state;
}

AddCustomerState AddCustomerState::copyWith(AddCustomerStatus nextStatus, const AddCustomerChanges &changes) const
{
    AddCustomerState next = *this;
    next.status = nextStatus;
    if (changes.category)
        next.category = *changes.category;
    if (changes.customer)
        next.customer = *changes.customer;
    if (changes.customerJobHistory)
        next.customerJobHistory = *changes.customerJobHistory;
    if (changes.documentCount)
        next.documentCount = *changes.documentCount;
    if (changes.lexofficeCustomer)
        next.lexofficeCustomer = *changes.lexofficeCustomer;
    if (changes.message)
        next.message = *changes.message;
    next.messageOverride = changes.messageOverride.value_or(false);
    if (changes.offset)
        next.offset = *changes.offset;
    if (changes.parents)
        next.parents = *changes.parents;
    if (changes.showHistory)
        next.showHistory = *changes.showHistory;
    return next;
}

} // namespace customers
