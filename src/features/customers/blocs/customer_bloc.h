#pragma once

#include <memory>

#include <QMetaObject>

#include "core/bloc/bloc_base.h"
#include "features/customers/blocs/customer_state.h"

class CustomerRepository;
class JobRepository;
struct TopicMessage;

namespace customers {

// The customers page's holder. Loads follow the list pages' rules (the newest request wins); every
// message of the customers topic reloads the page on screen under the same search and filters.
class CustomerBloc : public Bloc<CustomerState> {
    Q_OBJECT

public:
    CustomerBloc(std::shared_ptr<CustomerRepository> customerRepository, std::shared_ptr<JobRepository> jobRepository,
                 QObject *parent = nullptr);
    ~CustomerBloc() override;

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
    void onMessage(const TopicMessage &message);

    std::shared_ptr<CustomerRepository> m_customerRepository;
    std::shared_ptr<JobRepository> m_jobRepository;
    QMetaObject::Connection m_listener;
    quint64 m_latestLoad = 0;
};

} // namespace customers
