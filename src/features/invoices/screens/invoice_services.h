#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QString>

#include "navigation/entry_points.h"
#include "navigation/session_holders.h"
#include "navigation/session_services.h"

class DateTimePickers;
class FileOpener;
class InvoiceRepository;
class PartRepository;
class QWidget;

namespace invoices {

// What the invoice pages are built with: the session's services and the desktop's date pickers and
// file opener.
struct InvoiceServices : SessionServices {
    std::shared_ptr<DateTimePickers> pickers{};
    std::shared_ptr<FileOpener> files{};
};

// Repositories on the shared client; the invoice one carries the shop's Lexware Office connection when
// there is one (the customer and job repositories come from customer_services.h).
std::shared_ptr<InvoiceRepository> makeInvoiceRepository(const InvoiceServices &services);
std::shared_ptr<PartRepository> makeInvoicePartRepository(const InvoiceServices &services);

// The invoice editor page with its own holder, started on `request`; the caller pushes it.
QWidget *buildInvoiceEditor(const InvoiceServices &services, InvoiceRouteRequest request);

// Pushes the invoice editor and completes when the page was closed.
QCoro::Task<void> routeToInvoice(QWidget *from, InvoiceServices services, InvoiceRouteRequest request);

// Makes `entryPoints().routeToInvoice` open this editor for the session these services belong to.
void installInvoiceEntryPoints(const InvoiceServices &services);

// The invoices page of the home screen, with its holder (a child of the page) loaded and subscribed.
QWidget *buildInvoicesPage(const InvoiceServices &services);

} // namespace invoices
