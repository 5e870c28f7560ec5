#pragma once

#include <memory>

#include "core/bloc/editor_bloc.h"
#include "features/customers/blocs/add_customer_event.h"
#include "features/customers/blocs/add_customer_state.h"

class CustomerRepository;
class JobRepository;

namespace customers {

// The `cache()` key under which the editor leaves every customer it created.
inline const QString createdCustomerCacheKey = QStringLiteral("createdCustomer");

// The customer editor's holder, also behind the kiosk self-registration and the editor's dialogs
// (business access, parent customers, Lexware Office comparison).
//
// A save (create, edit, business registration) or delete while one runs is ignored. History loads drop
// an older answer that arrives after a newer one.
class AddCustomerBloc : public EditorBloc<AddCustomerState, Customer> {
    Q_OBJECT

public:
    AddCustomerBloc(std::shared_ptr<CustomerRepository> customerRepository,
                    std::shared_ptr<JobRepository> jobRepository, std::optional<Customer> customer = std::nullopt,
                    bool kiosk = false, Language language = Language::german, QObject *parent = nullptr);

    const std::shared_ptr<CustomerRepository> &customerRepository() const { return m_customerRepository; }
    const std::shared_ptr<JobRepository> &jobRepository() const { return m_jobRepository; }

    void add(const add_customer::InitializeCustomer &event);
    void add(const add_customer::AddCustomer &event);
    void add(const add_customer::EditCustomer &event);
    void add(const add_customer::DeleteCustomer &event);
    void add(const add_customer::ChangeCategory &event);
    void add(const add_customer::LoadCustomerJobHistory &event);
    void add(const add_customer::ToggleCustomerJobHistory &event);
    void add(const add_customer::OpenCustomerInLexoffice &event);
    void add(const add_customer::SendWelcomeEmail &event);
    void add(const add_customer::RegisterB2BCustomer &event);
    void add(const add_customer::GetLexofficeCustomer &event);
    void add(const add_customer::ToggleParentCustomer &event);

    // The offset a history load asks for: negative gives 0; beyond the total (and at least one page)
    // steps back one page.
    static int boundHistoryOffset(int offset, int documentCount);

private:
    void startSave(Customer customer, bool create, bool withJob, const QString &event);
    void recordCreated(const Customer &customer) override;
    AddCustomerState savedState(const Customer &sent, const Customer &stored, bool created) const override;
    QCoro::Task<void> afterSaved(bool created) override;
    AddCustomerStatus savedStatus() const;
    QCoro::Task<void> onLoadHistory(add_customer::LoadCustomerJobHistory event);
    QCoro::Task<void> onOpenInLexoffice();
    QCoro::Task<void> onSendWelcomeEmail();
    QCoro::Task<void> onRegisterB2B(add_customer::RegisterB2BCustomer event, SingleRun::Run saving);
    QCoro::Task<void> onGetLexofficeCustomer(add_customer::GetLexofficeCustomer event);
    void fail(const QString &logSentence, const std::exception &error, std::optional<QString> shown = std::nullopt);

    std::shared_ptr<CustomerRepository> m_customerRepository;
    std::shared_ptr<JobRepository> m_jobRepository;
    // The running save opens a repair job for the customer once stored.
    bool m_withJob = false;
    quint64 m_historyRequest = 0;
};

} // namespace customers
