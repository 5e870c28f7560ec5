#pragma once

#include <memory>

#include "loaner_repository/loaner_repository.h"

class ExpressApiRepository;
class WebSocketTopicSubscription;

class ApiLoanerRepository : public LoanerRepository {
public:
    explicit ApiLoanerRepository(std::shared_ptr<ExpressApiRepository> api);
    ~ApiLoanerRepository() override;

    TopicStream *loaner() override;
    QCoro::Task<void> cancelSubscription() override;

    QCoro::Task<std::pair<qint64, QList<Loaner>>> queryLoaners(QString search, int offset = 0,
                                                               bool showOnlyFree = false) override;
    QCoro::Task<Loaner> createLoaner(Loaner loaner) override;
    QCoro::Task<Loaner> updateLoaner(Loaner loaded, Loaner edited) override;
    QCoro::Task<void> deleteLoaner(Loaner loaner) override;

private:
    std::shared_ptr<ExpressApiRepository> m_api;
    std::unique_ptr<WebSocketTopicSubscription> m_subscription;
};
