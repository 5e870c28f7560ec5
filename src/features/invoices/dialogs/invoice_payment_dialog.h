#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace invoices {

class AddInvoiceBloc;
struct InvoiceServices;

// Records one payment on the editor's stored invoice: amount (capped at the open amount), method,
// day and whether it closes the invoice; adds AddInvoicePayment. Completes with the amount text after
// a save, none when closed otherwise.
QCoro::Task<std::optional<QString>> showInvoicePaymentDialog(QWidget *context, AddInvoiceBloc &bloc,
                                                             InvoiceServices services);

} // namespace invoices
