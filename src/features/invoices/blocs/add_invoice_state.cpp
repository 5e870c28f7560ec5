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

} // namespace invoices
