#pragma once

#include <functional>
#include <memory>

#include <QDateTime>

#include "core/bloc/editor_bloc.h"
#include "core/bloc/state_with_status.h"
#include "features/invoices/blocs/add_invoice_event.h"
#include "features/invoices/blocs/add_invoice_state.h"

class CustomerRepository;
class FileOpener;
class InvoiceRepository;
class JobRepository;
class PartRepository;

namespace invoices {

// The invoice editor's holder: composes a new invoice or shows a stored one and performs what a
// stored invoice allows (mail, print, pay, cancel, open in Lexware Office). Handlers run concurrently;
// each backend handler emits loading, then its result or error.
class AddInvoiceBloc : public EditorBloc<AddInvoiceState, Invoice> {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // `files` opens printed invoices; `clock` dates new invoices (the current time when not given).
    AddInvoiceBloc(bool b2b, std::shared_ptr<CustomerRepository> customerRepository,
                   std::shared_ptr<InvoiceRepository> invoiceRepository, std::shared_ptr<JobRepository> jobRepository,
                   std::shared_ptr<PartRepository> partRepository, std::shared_ptr<FileOpener> files, Clock clock = {},
                   QObject *parent = nullptr);
    ~AddInvoiceBloc() override;

    // Used by the screen and the dialogs (customer search, customer editor, products and pieces).
    const std::shared_ptr<CustomerRepository> &customerRepository() const { return m_customerRepository; }
    const std::shared_ptr<InvoiceRepository> &invoiceRepository() const { return m_invoiceRepository; }
    const std::shared_ptr<JobRepository> &jobRepository() const { return m_jobRepository; }
    const std::shared_ptr<PartRepository> &partRepository() const { return m_partRepository; }

    void add(const add_invoice::LoadInvoiceById &event);
    void add(const add_invoice::ChangeData &event);
    void add(const add_invoice::ReloadCustomer &event);
    void add(const add_invoice::EditPosition &event);
    void add(const add_invoice::RemovePosition &event);
    void add(const add_invoice::AddInvoice &event);
    void add(const add_invoice::SendInvoiceEmail &event);
    void add(const add_invoice::AddInvoicePayment &event);
    void add(const add_invoice::AddInvoicePayments &event);
    void add(const add_invoice::StornoInvoice &event);
    void add(const add_invoice::GenerateInvoicePdf &event);
    void add(const add_invoice::OpenInvoiceInLexoffice &event);

private:
    QCoro::Task<void> onLoad(add_invoice::LoadInvoiceById event);
    QCoro::Task<void> onReloadCustomer(add_invoice::ReloadCustomer event);
    QCoro::Task<Invoice> prepareRecord(Invoice invoice, bool creating) override;
    QCoro::Task<Invoice> createRecord(Invoice invoice) override;
    AddInvoiceState savedState(const Invoice &sent, const Invoice &stored, bool created) const override;
    QCoro::Task<void> afterSaved(bool created) override;
    QCoro::Task<void> onSendInvoiceEmail();
    QCoro::Task<void> onPayments(QList<add_invoice::AddInvoicePayment> payments);
    QCoro::Task<void> onStorno();
    QCoro::Task<void> onPdf(add_invoice::GenerateInvoicePdf event);
    QCoro::Task<void> onOpenInLexoffice(QString lexwareInvoiceId);

    // Positions in index order, and a stored invoice as the backend returned it.
    void emitPositions(AddInvoiceStatus status, QList<InvoicePosition> positions);
    void emitStored(Invoice stored);
    // A step with `status`; the message override lasts only for the step that sets it.
    void emitStatus(AddInvoiceStatus status, std::optional<QString> message = std::nullopt,
                    bool messageOverride = false)
    {
        emitState(stateWithStatusAndOverride(state(), status, std::move(message), messageOverride));
    }
    QDateTime now() const;

    std::shared_ptr<CustomerRepository> m_customerRepository;
    std::shared_ptr<InvoiceRepository> m_invoiceRepository;
    std::shared_ptr<JobRepository> m_jobRepository;
    std::shared_ptr<PartRepository> m_partRepository;
    std::shared_ptr<FileOpener> m_files;
    Clock m_clock;
    // How the running save stores the invoice.
    add_invoice::AddInvoice m_saveOptions;
};

} // namespace invoices
