#include "features/invoices/blocs/add_invoice_state.h"

#include "core/bloc/replace_if_given.h"

namespace invoices {

AddInvoiceState AddInvoiceState::inital(bool b2b, const QDateTime &now, AddInvoiceControllers controllers)
{
    AddInvoiceState state;
    state.controllers = std::move(controllers);
    state.b2b = b2b;
    state.date = now;
    return state;
}

AddInvoiceState AddInvoiceState::inital(const Invoice &invoice, const QDateTime &now, AddInvoiceControllers controllers)
{
    AddInvoiceState state;
    state.controllers = std::move(controllers);
    state.invoice = invoice;
    state.controllers.customer->setText(invoice.customer ? invoice.customer->toString() : QString());
    state.controllers.vatId->setText(invoice.vatId.value_or(QString()));
    state.controllers.footer->setText(invoice.footer.value_or(QString()));
    state.controllers.header->setText(invoice.header.value_or(QString()));
    state.customer = invoice.customer;
    state.b2b = invoice.b2b;
    state.date = invoice.date.isValid() ? invoice.date : now;
    state.enableDeliveryDate = invoice.deliveryDate.has_value();
    state.deliveryDate = invoice.deliveryDate;
    state.positions = invoice.positions;
    state.jobNumbers = invoice.jobs;
    return state;
}

AddInvoiceState AddInvoiceState::copyWith(const AddInvoiceChanges &changes) const
{
    AddInvoiceState next = *this;
    replaceIfGiven(next.status, changes.status);
    replaceIfGiven(next.invoice, changes.invoice);
    next.customer = changes.customer.applyTo(customer);
    replaceIfGiven(next.b2b, changes.b2b);
    replaceIfGiven(next.date, changes.date);
    replaceIfGiven(next.enableDeliveryDate, changes.enableDeliveryDate);
    next.deliveryDate = changes.deliveryDate.applyTo(deliveryDate);
    replaceIfGiven(next.positions, changes.positions);
    replaceIfGiven(next.initialPayments, changes.initialPayments);
    replaceIfGiven(next.jobNumbers, changes.jobNumbers);
    replaceIfGiven(next.message, changes.message);
    next.messageOverride = changes.messageOverride.value_or(false);
    return next;
}

} // namespace invoices
