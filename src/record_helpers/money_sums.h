#pragma once

#include <QList>
#include <QString>

#include "device_repository/models/device.h"
#include "error_repository/models/error.h"
#include "invoice_repository/models/invoice.h"
#include "invoice_repository/models/invoice_position.h"
#include "kva_repository/models/kva.h"

// The money figures screens show before the backend has stored a sum. All return the exact double:
// whoever shows a figure rounds it to cents through `formatAmount`.

// The job's price from its device's catalogue prices: per chosen error the first matching price entry,
// net for businesses, gross otherwise; an entry is the error's by its index. An error chosen twice
// counts twice; a missing price counts 0.
double calculateJobSum(const Device &device, const QList<Error> &errors, bool isB2b);

// The estimate's base price (only without required groups) plus every selected option.
double calculateKvaSum(const Kva &kva);

// Lines are net on business invoices and gross on private ones; a line without a tax counts 19 %.
double calculateInvoiceSumBrutto(bool b2b, const QList<InvoicePosition> &positions);
double calculateInvoiceSumNetto(bool b2b, const QList<InvoicePosition> &positions);

// One line per tax rate in the order the rates first occur, each ending in a line feed:
// "Umsatzsteuer (19,00 %):   19,00 €", with " aus <base> €" after the rate when there are several.
QString generateTaxText(bool b2b, const QList<InvoicePosition> &positions);

// What is still to be paid on an invoice: its gross sum less the paid amount the backend reports
// (none counts 0), rounded to cents; 0 for paid, cancelled ("storno") and voided invoices. Every
// screen that shows or takes an open amount goes through here.
double invoiceOpenAmount(const Invoice &invoice);
