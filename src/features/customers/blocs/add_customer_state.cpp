#include "features/customers/blocs/add_customer_state.h"

#include "core/bloc/replace_if_given.h"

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
    replaceIfGiven(next.category, changes.category);
    replaceIfGiven(next.customer, changes.customer);
    replaceIfGiven(next.customerJobHistory, changes.customerJobHistory);
    replaceIfGiven(next.documentCount, changes.documentCount);
    replaceIfGiven(next.lexofficeCustomer, changes.lexofficeCustomer);
    replaceIfGiven(next.message, changes.message);
    next.messageOverride = changes.messageOverride.value_or(false);
    replaceIfGiven(next.offset, changes.offset);
    replaceIfGiven(next.parents, changes.parents);
    replaceIfGiven(next.showHistory, changes.showHistory);
    return next;
}

} // namespace customers
