#pragma once

#include <memory>

#include "core/bloc/paged_list_bloc.h"
#include "features/invoices/blocs/invoice_state.h"

class CustomerRepository;
class FileOpener;
class InvoiceRepository;
class JobRepository;
class StatisticsRepository;

namespace invoices {

// The invoices page's holder. Loads follow the list pages' rules (offset clamp, the newest request
// wins); every message of the invoices topic reloads the page on screen under the same search, and the
// figures above it with it.
class InvoiceBloc : public PagedListBloc<InvoiceState> {
    Q_OBJECT

public:
    // `files` opens the printed range; `statistics` gives the figures (none: the page shows none).
    InvoiceBloc(std::shared_ptr<CustomerRepository> customerRepository,
                std::shared_ptr<InvoiceRepository> invoiceRepository, std::shared_ptr<JobRepository> jobRepository,
                std::shared_ptr<FileOpener> files, std::shared_ptr<StatisticsRepository> statistics = nullptr,
                QObject *parent = nullptr);

    // Handed on to the invoice editor and the customer dialog.
    const std::shared_ptr<CustomerRepository> &customerRepository() const { return m_customerRepository; }
    const std::shared_ptr<InvoiceRepository> &invoiceRepository() const { return m_invoiceRepository; }
    const std::shared_ptr<JobRepository> &jobRepository() const { return m_jobRepository; }

    void add(const InvoiceSubscribe &event);
    void add(const LoadInvoice &event);
    void add(const InvoiceLoadCustomerDialog &event);
    void add(const PrintInvoices &event);

protected:
    void onClose() override;

private:
    QCoro::Task<void> onLoad(LoadInvoice event);
    QCoro::Task<void> onChanged();
    QCoro::Task<void> onFigures();
    QCoro::Task<void> onCustomerDialog(InvoiceLoadCustomerDialog event);
    QCoro::Task<void> onPrint(PrintInvoices event);

    std::shared_ptr<CustomerRepository> m_customerRepository;
    std::shared_ptr<InvoiceRepository> m_invoiceRepository;
    std::shared_ptr<JobRepository> m_jobRepository;
    std::shared_ptr<FileOpener> m_files;
    std::shared_ptr<StatisticsRepository> m_statistics;
    LatestRequest m_latestFigures;
};

} // namespace invoices
