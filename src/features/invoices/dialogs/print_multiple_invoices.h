#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>

class QWidget;

namespace invoices {

class InvoiceBloc;
struct InvoiceServices;

// The date range whose invoices are printed as one PDF or exported as CSV: from the first of the
// current month to today, both days included. Hands the choice to `bloc` as PrintInvoices and closes
// at once; a start after the end is refused.
QCoro::Task<void> showPrintMultipleInvoicesDialog(QWidget *context, InvoiceBloc &bloc, InvoiceServices services,
                                                  QDateTime now = QDateTime::currentDateTime());

// The last moment of `day`, local time: a picked end day is included whole.
QDateTime printRangeEndOf(const QDate &day);

} // namespace invoices
