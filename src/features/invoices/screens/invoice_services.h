#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QString>

#include "navigation/entry_points.h"
#include "navigation/session_holders.h"

class CustomerRepository;
class DateTimePickers;
class FileOpener;
class InvoiceRepository;
class JobRepository;
class PartRepository;
class QWidget;

namespace invoices {

// What the invoice pages are built with: the shared client, the app-wide holders of the signed-in
// session (pushed pages receive them unchanged and never close them) and the desktop's dialogs, date
// pickers and file opener.
struct InvoiceServices {
    std::shared_ptr<ExpressApiRepository> api{};
    store::StoreBloc *store = nullptr;
    authentication::MyUserBloc *myUser = nullptr;
    authentication::PartnerBloc *partner = nullptr;
    home::HomeBloc *home = nullptr;
    std::shared_ptr<DialogService> dialogs{};
    std::shared_ptr<DateTimePickers> pickers{};
    std::shared_ptr<FileOpener> files{};
};

// Repositories on the shared client; the invoice and customer ones carry the shop's Lexware Office
// connection when there is one, the job repository has a customer repository of its own without it.
std::shared_ptr<InvoiceRepository> makeInvoiceRepository(const InvoiceServices &services);
std::shared_ptr<CustomerRepository> makeInvoiceCustomerRepository(const InvoiceServices &services, bool withLexware);
std::shared_ptr<JobRepository> makeInvoiceJobRepository(const InvoiceServices &services);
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
