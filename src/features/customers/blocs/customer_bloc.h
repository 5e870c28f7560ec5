#pragma once

#include <memory>

#include "core/bloc/paged_list_bloc.h"
#include "features/customers/blocs/customer_state.h"

class CustomerRepository;
class JobRepository;

namespace customers {

// The customers page's holder. Loads follow the list pages' rules (the newest request wins); every
// message of the customers topic reloads the page on screen under the same search and filters.
class CustomerBloc : public PagedListBloc<CustomerState> {
    Q_OBJECT

public:
    CustomerBloc(std::shared_ptr<CustomerRepository> customerRepository, std::shared_ptr<JobRepository> jobRepository,
                 QObject *parent = nullptr);

    // Handed on to the editors the page opens.
    const std::shared_ptr<CustomerRepository> &customerRepository() const { return m_customerRepository; }
    const std::shared_ptr<JobRepository> &jobRepository() const { return m_jobRepository; }

    void add(const LoadCustomer &event);
    void add(const CustomerSubscribe &event);
    void add(const ExportCsvCustomer &event);

protected:
    void onClose() override;

private:
    QCoro::Task<void> onLoad(LoadCustomer event);
    QCoro::Task<void> onExport();

    std::shared_ptr<CustomerRepository> m_customerRepository;
    std::shared_ptr<JobRepository> m_jobRepository;
};

} // namespace customers
