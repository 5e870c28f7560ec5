#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "cash_register_repository/models/receipt_position.h"
#include "features/invoices/blocs/add_invoice_event.h"
#include "invoice_repository/models/invoice.h"
#include "invoice_repository/models/invoice_position.h"

namespace invoices {

// The rules of invoice lines and of paying an invoice at the till, shared by the editor's screen and
// dialogs.
namespace invoice_rules {

// A line's tax rate in percent; 19 without a tax.
double taxRateOf(const std::optional<Tax> &tax);
double grossOf(double net, double rate);
double netOf(double gross, double rate);

// The index of a new line: 10 above the highest index on the invoice (10 for the first), so that a
// line added after a removal never shares its index with another.
int nextPositionIndex(const QList<InvoicePosition> &positions);

// Short ids of the pieces the invoice's lines sell, leaving out the line at `exceptIndex`.
QStringList shortIdsOnLines(const QList<InvoicePosition> &positions, std::optional<int> exceptIndex);

// The till's lines for a stored invoice: one per invoice line, priced at the line's own gross (a
// business line's net plus its tax), so the till asks for what the invoice shows.
QList<ReceiptPosition> tillLinesFor(const Invoice &invoice);

// The payments of a till result on an invoice with `open` still to be paid: card first, then cash,
// each only when not 0. Only the last one closes the invoice, and only when both together cover the
// open amount.
QList<add_invoice::AddInvoicePayment> tillPaymentsFor(double cash, double card, double open, const QDateTime &now);

} // namespace invoice_rules

} // namespace invoices
