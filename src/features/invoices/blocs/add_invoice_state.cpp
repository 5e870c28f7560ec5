#include "features/invoices/blocs/add_invoice_state.h"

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
    if (changes.status)
        next.status = *changes.status;
    if (changes.invoice)
        next.invoice = changes.invoice;
    next.customer = changes.customer.applyTo(customer);
    if (changes.b2b)
        next.b2b = *changes.b2b;
    if (changes.date)
        next.date = *changes.date;
    if (changes.enableDeliveryDate)
        next.enableDeliveryDate = *changes.enableDeliveryDate;
    next.deliveryDate = changes.deliveryDate.applyTo(deliveryDate);
    if (changes.positions)
        next.positions = *changes.positions;
    if (changes.initialPayments)
        next.initialPayments = *changes.initialPayments;
    if (changes.jobNumbers)
        next.jobNumbers = *changes.jobNumbers;
    if (changes.message)
        next.message = changes.message;
    next.messageOverride = changes.messageOverride.value_or(false);
    return next;
}

} // namespace invoices
